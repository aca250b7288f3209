// The window's side of the engine: what it shows of each exchange, and the
// one rule for the exchange controls.
#include "Unit1.h"

#include "ExchangeEngine.h"
#include "LogMemo.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QPushButton>

void Tfrm::connectEngine()
{
    ExchangeEngine* e = m_engine;
    connect(e, &ExchangeEngine::stateChanged, this, &Tfrm::updateExchangeControls);
    connect(e, &ExchangeEngine::logLine, this,
            [this](const QString& line) { panelLog()->addLine(line); });
    connect(e, &ExchangeEngine::logData, this,
            [this](const QByteArray& bytes) { panelLog()->addLine(bytes); });
    connect(e, &ExchangeEngine::monitorData, this, [this](const QByteArray& bytes) {
        LogMemo* log = panelLog();
        log->appendRaw(bytes);
        log->moveCaretToEnd();
    });
    connect(e, &ExchangeEngine::replyReceived, this, [this](const QByteArray& reply) {
        // SHWMSG: the raw reply, before the exchange judges it.
        if (CheckBox2 && CheckBox2->isChecked())
            m_dialogs->message(reportText(reply));
    });
    connect(e, &ExchangeEngine::reportRead, this,
            [this](const DeviceReport& report) { guarded([&] { applyReport(report); }); });
    connect(e, &ExchangeEngine::message, this, [this](const QString& text, const QString& detail) {
        m_dialogs->message(text, detail);
    });
    connect(e, &ExchangeEngine::failure, this, &Tfrm::ShowException);
    // The port closed under the monitor: the toggle comes up, as if released.
    connect(e, &ExchangeEngine::monitorEnded, this, [this] {
        if (ToggleBox1)
            ToggleBox1->setChecked(false);
    });
    connect(e, &ExchangeEngine::finished, this,
            [this](ExchangeEngine::Exchange exchange, ExchangeEngine::Outcome outcome) {
                exchangeFinished(static_cast<int>(exchange), static_cast<int>(outcome));
            });
}

void Tfrm::exchangeFinished(int exchange, int outcome)
{
    using Outcome = ExchangeEngine::Outcome;
    const auto o = static_cast<Outcome>(outcome);
    // A port that did not open changed nothing.
    if (o == Outcome::OpenFailed)
        return;
    if (static_cast<ExchangeEngine::Exchange>(exchange) == ExchangeEngine::Exchange::Read)
        m_writeArmed = o == Outcome::Done;
    else
        m_writeArmed = true;
    updateExchangeControls();
}

void Tfrm::updateExchangeControls()
{
    // Whoever holds the port (an exchange or the monitor) keeps the others out.
    const bool free = m_engine->idle();
    Button1->setEnabled(free && m_writeArmed);
    Button2->setEnabled(free);
    cmbSerial->setEnabled(free);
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
