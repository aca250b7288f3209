// fontconfig's start, off the start-up path.
#pragma once

#include <thread>

// The window's first font makes fontconfig read its configuration and font
// caches, about 3 ms on the main thread. Started before QApplication, which
// mostly waits on the display meanwhile, that work is done on another core
// by the time the window asks for a font. Where Qt does not use fontconfig
// (Windows) this does nothing.
class FontconfigWarmup {
public:
    FontconfigWarmup();
    ~FontconfigWarmup() { wait(); }
    FontconfigWarmup(const FontconfigWarmup&) = delete;
    FontconfigWarmup& operator=(const FontconfigWarmup&) = delete;

    // Before the first font: a second start racing this one would read the
    // configuration twice.
    void wait();

private:
    std::thread m_thread;
};
