// "Monitor Serial": everything the board sends, as it comes, in the log.
#include "Unit1.h"

#include "ExchangeEngine.h"
#include "LogMemo.h"

#include <QComboBox>
#include <QPushButton>

void Tfrm::monitorToggled(bool on)
{
    guarded([&] {
        if (on) {
            if (m_engine->startMonitor(selectedPort()))
                logView->clearLog();
        } else {
            m_engine->stopMonitor();
            m_writeArmed = true;
            updateExchangeControls();
        }
    });
}
