// "Monitor Serial": everything the board sends, as it comes, in the log.
#include "Unit1.h"

#include "ExchangeEngine.h"
#include "LogMemo.h"

#include <QComboBox>
#include <QPushButton>

void Tfrm::ToggleBox1Change()
{
    guarded([&] {
        if (ToggleBox1->isChecked()) {
            if (m_engine->startMonitor(cmbSerial->currentText()))
                Memo1->clearLog();
        } else {
            m_engine->stopMonitor();
            m_writeArmed = true;
            updateExchangeControls();
        }
    });
}
