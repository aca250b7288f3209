// "2.Gravar": reset, probe, settings, acknowledgement, identifier, reset.
// Each step is a one-shot timer that stops itself first.
#include "Unit1.h"

#include "DeviceTexts.h"
#include "LogMemo.h"
#include "RUtils.h"
#include "SerialLink.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>
#include <QTimer>

void Tfrm::Button1Click()
{
    guarded([&] {
        edtcallsign->setText(RUtils::UpperCaseAscii(edtcallsign->text()));
        Button1->setEnabled(false);
        Button2->setEnabled(false);
        cmbSerial->setEnabled(false);
        ConfigText = BuildSettingsText();
        dadosconf->setText(QString::fromLatin1(ConfigText));
        dadosconfLabel->setText(QStringLiteral("Dados de Config: (%1)").arg(ConfigText.size()));
        try {
            LazSerial->setDevice(cmbSerial->currentText());
            LazSerial->open();
            ResetPulse(*LazSerial);
            Timer1->start();
            Memo1->addLine(QStringLiteral("POrta com aberta"));
        } catch (const std::exception& e) {
            abandonExchange(e, true);
        }
    });
}

void Tfrm::Timer1Timer()
{
    guarded([&] {
        Memo1->addLine(QStringLiteral("Exec Timer1"));
        Memo1->addLine(QStringLiteral("send *"));
        Timer1->stop();
        LazSerial->write(DeviceTexts::kProbe);
        QThread::msleep(100);
        const QByteArray reply = LazSerial->read();
        Memo1->addLine(QStringLiteral("Resposta:"));
        Memo1->addLine(reply);
        gravarConfigSerial->start();
    });
}

void Tfrm::gravarConfigSerialTimer()
{
    guarded([&] {
        Memo1->addLine(QStringLiteral("GravConf Timer..."));
        gravarConfigSerial->stop();
        LazSerial->write(ConfigText);
        Memo1->addLine(ConfigText);
        Timer2->start();
    });
}

void Tfrm::Timer2Timer()
{
    guarded([&] {
        Memo1->addLine(QStringLiteral("Exec Timer2..."));
        Timer2->stop();
        const QByteArray reply = LazSerial->read();
        Memo1->addLine(QStringLiteral("Resposta:"));
        Memo1->addLine(reply);
        if (CheckBox2->isChecked())
            m_dialogs->message(reportText(reply));

        const QString failure = QStringLiteral("Falha ao tentar configurar a placa!\n\n"
                                               "Confirme se a porta serial é a correta e o "
                                               "dispositivo ligado!");
        // An answer that came before the line died does not make the write
        // a success: the identifier cannot reach the board any more.
        if (!DeviceTexts::IsAcknowledgement(reply) || LazSerial->lost()) {
            m_dialogs->message(failure);
        } else {
            const QByteArray identifier = BuildIdentifierText();
            Memo1->addLine(QStringLiteral("Conf CW..."));
            LazSerial->write(identifier);
            Memo1->addLine(identifier);
            QThread::msleep(1000);
            Memo1->addLine(QStringLiteral("Resposta:"));
            Memo1->addLine(LazSerial->read());
            if (LazSerial->lost()) {
                m_dialogs->message(failure);
            } else {
                m_dialogs->message(QStringLiteral("Configurações enviadas com sucesso!"));
                // The board starts again with what it was just sent.
                ResetPulse(*LazSerial);
            }
        }
        setExchangeControlsEnabled(true);
        LazSerial->close();
    });
}
