#include "FontconfigWarmup.h"

#ifdef QUELMARO_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

FontconfigWarmup::FontconfigWarmup()
{
#ifdef QUELMARO_HAVE_FONTCONFIG
    // Qt's font database starts with FcInit() too, which returns at once
    // once this one has finished.
    m_thread = std::thread([] { FcInit(); });
#endif
}

void FontconfigWarmup::wait()
{
    if (m_thread.joinable())
        m_thread.join();
}
