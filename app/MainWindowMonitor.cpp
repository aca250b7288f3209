// "Monitor Serial": everything the board sends, as it comes, in the log.
#include "MainWindow.h"

#include "ExchangeEngine.h"
#include "LogView.h"

#include <QComboBox>
#include <QPushButton>

void MainWindow::monitorToggled(bool on)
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
