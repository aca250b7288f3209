// "Monitor Serial": everything the board sends, as it comes, in the log.
#include "Unit1.h"

#include "LogMemo.h"
#include "SerialLink.h"

#include <QComboBox>
#include <QPushButton>
#include <QTimer>

void Tfrm::ToggleBox1Change()
{
    guarded([&] {
        if (ToggleBox1->isChecked()) {
            LazSerial->setDevice(cmbSerial->currentText());
            LazSerial->open();
            monitorserial->start();
            Button1->setEnabled(false);
            Button2->setEnabled(false);
            Memo1->clearLog();
            cmbSerial->setEnabled(false);
        } else {
            LazSerial->close();
            monitorserial->stop();
            setExchangeControlsEnabled(true);
        }
    });
}

void Tfrm::monitorserialTimer()
{
    guarded([&] {
        if (!LazSerial->active()) {
            monitorserial->stop();
            ToggleBox1->setChecked(false);
            return;
        }
        Memo1->appendRaw(LazSerial->read());
        Memo1->moveCaretToEnd();
    });
}
