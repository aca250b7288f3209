// "1.Ler": the board prints its report when the opening resets it; the
// window takes what has arrived 2.5 s later.
#include "Unit1.h"

#include "DeviceTexts.h"
#include "LogMemo.h"
#include "OpenFailure.h"
#include "SerialLink.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

void Tfrm::Button2Click()
{
    guarded([&] {
        Label9->clear();
        const bool button1WasEnabled = Button1->isEnabled();
        try {
            LazSerial->setDevice(cmbSerial->currentText());
            LazSerial->open();
            lerdados->start();
            Button1->setEnabled(false);
            Button2->setEnabled(false);
            cmbSerial->setEnabled(false);
        } catch (const std::exception& e) {
            abandonExchange(e, button1WasEnabled);
        }
    });
}

void Tfrm::lerdadosTimer()
{
    guarded([&] {
        lerdados->stop();
        if (!LazSerial->active())
            return;
        const QByteArray reply = LazSerial->read();
        if (CheckBox2->isChecked())
            m_dialogs->message(reportText(reply));

        bool applied = false;
        if (DeviceTexts::HoldsReport(reply)) {
            try {
                ApplyDeviceReport(reply);
                applied = true;
            } catch (const QuelmaroError& e) {
                // Shown, then the exchange ends like a read that got nothing.
                ShowException(e.message());
            }
        } else {
            m_dialogs->message(QStringLiteral("Dispositivo sem resposta!"));
        }

        // With the monitor on, the port and the controls are the monitor's.
        if (!ToggleBox1->isChecked()) {
            if (applied)
                Button1->setEnabled(true);
            Button2->setEnabled(true);
            cmbSerial->setEnabled(true);
            LazSerial->close();
        }
    });
}

void Tfrm::abandonExchange(const std::exception& error, bool button1WasEnabled)
{
    // The user's edits stay in the window; the program goes on.
    lerdados->stop();
    Timer1->stop();
    if (const auto* openError = dynamic_cast<const SerialOpenError*>(&error)) {
        for (const QString& line : OpenFailureLogLines(*openError, DeviceGroup(openError->path)))
            Memo1->addLine(line);
    } else {
        Memo1->addLine(QString::fromUtf8(error.what()));
    }
    m_dialogs->message(QStringLiteral("Erro ao tentar conectar-se a porta serial!"));
    LazSerial->close();
    Button1->setEnabled(button1WasEnabled);
    Button2->setEnabled(true);
    cmbSerial->setEnabled(true);
}
