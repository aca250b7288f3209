// The window's side of the engine: what it shows of each exchange, and the
// one rule for the exchange controls.
#include "Unit1.h"

#include "ExchangeEngine.h"
#include "LogMemo.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

void Tfrm::connectEngine()
{
    ExchangeEngine* e = m_engine;
    connect(e, &ExchangeEngine::stateChanged, this, &Tfrm::updateExchangeControls);
    connect(e, &ExchangeEngine::logLine, this,
            [this](const QString& line) { panelLog()->addLine(line); });
    connect(e, &ExchangeEngine::logData, this,
            [this](const QByteArray& bytes) { panelLog()->addLine(bytes); });
    connect(e, &ExchangeEngine::monitorData, this,
            [this](const QByteArray& bytes) { panelLog()->appendRaw(bytes); });
    connect(e, &ExchangeEngine::replyReceived, this, [this](const QByteArray& reply) {
        // SHWMSG: the raw reply, before the exchange judges it.
        if (showRepliesCheck && showRepliesCheck->isChecked())
            m_dialogs->message(QString::fromUtf8(reply));
    });
    connect(e, &ExchangeEngine::reportRead, this, [this](const DeviceReport& report) {
        guarded([&] { takeReport(report, serialLink->device()); });
    });
    connect(e, &ExchangeEngine::message, this, [this](const QString& text, const QString& detail) {
        m_dialogs->message(text, detail);
    });
    connect(e, &ExchangeEngine::failure, this, &Tfrm::showError);
    // The port closed under the monitor: the toggle comes up, as if released.
    connect(e, &ExchangeEngine::monitorEnded, this, [this] {
        if (monitorToggle)
            monitorToggle->setChecked(false);
    });
    connect(e, &ExchangeEngine::finished, this, &Tfrm::exchangeFinished);
}

void Tfrm::exchangeFinished(ExchangeEngine::Exchange exchange, ExchangeEngine::Outcome outcome)
{
    using Outcome = ExchangeEngine::Outcome;
    // A port that did not open changed nothing.
    if (outcome == Outcome::OpenFailed)
        return;
    if (exchange == ExchangeEngine::Exchange::Read)
        m_writeArmed = outcome == Outcome::Done;
    else
        m_writeArmed = true;
    updateExchangeControls();
}

void Tfrm::updateExchangeControls()
{
    // Whoever holds the port (an exchange or the monitor) keeps the others out.
    const bool free = m_engine->idle();
    writeButton->setEnabled(free && m_writeArmed);
    readButton->setEnabled(free);
    portSelector->setEnabled(free);
    // During a write nothing that feeds it can change: what the board gets
    // is what was on screen at the click.
    const bool writing = m_engine->exchange() == ExchangeEngine::Exchange::Write;
    for (QWidget* control :
         std::initializer_list<QWidget*>{sensitivitySlider, relaxationSlider, antiloopSlider,
                                         rogerBeepCheck, identifierCheck, debugCheck})
        if (control)
            control->setEnabled(!writing);
    openSettingsAction->setEnabled(!writing);
    if (writing) {
        beepSelector->setEnabled(false);
        callsignEdit->setEnabled(false);
        intervalSelector->setEnabled(false);
    } else {
        updateEnabledControls();
    }
}

void Tfrm::closeEvent(QCloseEvent* event)
{
    // Closing mid-write can leave the board with the new settings and its
    // old identifier; a read or the monitor can simply stop.
    if (m_engine->exchange() == ExchangeEngine::Exchange::Write
        && !m_dialogs->confirm(QStringLiteral("A gravação ainda está em andamento. Se a janela "
                                              "for fechada agora, a placa pode ficar com parte "
                                              "das configurações novas.\n\nFechar mesmo assim?"),
                               QStringLiteral("Fechar"), QStringLiteral("Continuar gravando"))) {
        event->ignore();
        return;
    }
    m_engine->abandon();
    event->accept();
}
