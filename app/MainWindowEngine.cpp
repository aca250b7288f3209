// The window's side of the engine: what it shows of each exchange, and the
// one rule for the exchange controls.
#include "MainWindow.h"

#include "Backups.h"
#include "ExchangeEngine.h"
#include "LogView.h"
#include "WriteInterruption.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QTimer>

#include <cstdio>

void MainWindow::connectEngine()
{
    ExchangeEngine* e = m_engine;
    // The engine's advice to read the board again names the button.
    e->setWording([this](ExchangeEngine::Named what) {
        switch (what) {
        case ExchangeEngine::Named::ReadCommand:
            return readButton->text();
        }
        return QString();
    });
    connect(e, &ExchangeEngine::stateChanged, this, &MainWindow::updateExchangeControls);
    connect(e, &ExchangeEngine::logLine, this,
            [this](const QString& line, ExchangeEngine::Line kind) {
                // The line is lost while a step waits for the board: the loss
                // is said once that step has said what it received, so that
                // the log reads in the order things happened.
                if (m_engine->exchange() != ExchangeEngine::Exchange::None
                    && kind == ExchangeEngine::Line::LineLost && m_heldLoss.isEmpty()) {
                    m_heldLoss = line;
                    return;
                }
                logExchangeLine(line);
                m_replyFollows = kind == ExchangeEngine::Line::Reply;
            });
    connect(e, &ExchangeEngine::logData, this, [this](const QByteArray& bytes) {
        panelLog()->addLine(bytes);
        const bool reply = std::exchange(m_replyFollows, false);
        if (m_engine->exchange() == ExchangeEngine::Exchange::None)
            return;
        m_exchangeLog.append(QString::fromUtf8(bytes).trimmed()); // as the log shows them
        // What a step received ends it.
        if (reply && !m_heldLoss.isEmpty())
            logExchangeLine(std::exchange(m_heldLoss, {}));
    });
    connect(e, &ExchangeEngine::monitorData, this,
            [this](const QByteArray& bytes) { panelLog()->appendRaw(bytes); });
    connect(e, &ExchangeEngine::replyReceived, this, [this](const QByteArray& reply) {
        // SHWMSG: the raw reply, before the exchange judges it.
        if (showRepliesCheck && showRepliesCheck->isChecked())
            m_dialogs->message(QString::fromUtf8(reply));
    });
    connect(e, &ExchangeEngine::reportRead, this, [this](const DeviceReport& report) {
        guarded([&] {
            takeReport(report, serialLink->device());
            logRead(serialLink->device(), report.identifier.has_value());
        });
    });
    // The settings a write replaces, kept once the board's report is whole.
    connect(e, &ExchangeEngine::reportBeforeWrite, this, [this](const QByteArray& reply) {
        for (const QString& line : BackUpBoardReply(reply, serialLink->device(), m_backupFolder))
            logExchangeLine(line);
    });
    // What the board holds after a write: the next write expects it there.
    connect(e, &ExchangeEngine::reportAfterWrite, this, [this](const DeviceReport& report) {
        m_binder->boardWritten(report, serialLink->device());
    });
    connect(e, &ExchangeEngine::progress, this, &MainWindow::showWriteProgress);
    connect(exchangeBarLinger, &QTimer::timeout, exchangeBar, &QWidget::hide);
    // An exchange's boxes come once the window shows its verdict (the line,
    // the bar, the log's last line), never while it still says "Gravando…".
    connect(e, &ExchangeEngine::message, this,
            [this](const QString& text, const QString& detail, ExchangeEngine::Tone tone) {
                const Dialogs::Icon icon = tone == ExchangeEngine::Tone::Failure
                    ? Dialogs::Icon::Critical
                    : tone == ExchangeEngine::Tone::Warning ? Dialogs::Icon::Warning
                                                            : Dialogs::Icon::None;
                const auto box = [this, text, detail, icon] {
                    m_dialogs->message(text, detail, Dialogs::Details::SerialLog, icon);
                };
                if (m_holdBoxes)
                    m_heldBoxes.push_back(box);
                else
                    box();
            });
    connect(e, &ExchangeEngine::failure, this, [this](const QString& text) {
        if (m_holdBoxes)
            m_heldBoxes.push_back([this, text] { showError(text); });
        else
            showError(text);
    });
    // The port closed under the monitor: the toggle comes up, as if released.
    connect(e, &ExchangeEngine::monitorEnded, this, [this] {
        if (monitorToggle)
            monitorToggle->setChecked(false);
    });
    connect(e, &ExchangeEngine::finished, this, &MainWindow::exchangeFinished);

    // A logout, a shutdown or a closed terminal during a write: as the
    // command line, the identifier step is finished first, and what the
    // board holds is said in the log and on standard error.
    m_interruption = new WriteInterruption(*e, this);
    connect(m_interruption, &WriteInterruption::said, this, [this](const QString& line) {
        panelLog()->addLine(line);
        std::fprintf(stderr, "quelmaro: %s\n", line.toLocal8Bit().constData());
        std::fflush(stderr);
    });
    connect(m_interruption, &WriteInterruption::stopped, this,
            [this](int signal) { emit quitRequested(128 + signal); });
}

void MainWindow::logRead(const QString& port, bool identifierCame)
{
    // A read of the values already on screen changes nothing one sees: the
    // log says it happened, when, and what the window now holds.
    const QString identifier = identifierCame ? QString::fromLatin1(identifierText())
                                              : QStringLiteral("(sem identificador CW)");
    logExchangeLine(QStringLiteral("Lido de %1 às %2: %3 %4")
                        .arg(port, now().toString(QStringLiteral("HH:mm:ss")),
                             QString::fromLatin1(settingsText()), identifier));
}

void MainWindow::logExchangeLine(const QString& line)
{
    panelLog()->addLine(line);
    if (m_engine->exchange() != ExchangeEngine::Exchange::None || m_holdBoxes)
        m_exchangeLog.append(line);
}

bool MainWindow::startExchange(const std::function<bool()>& start)
{
    m_exchangeLog.clear();
    m_heldLoss.clear();
    m_holdBoxes = true;
    const bool started = start();
    // Not started (the engine was busy), or over already (the port did not
    // open): whatever it said is shown now.
    if (m_engine->exchange() == ExchangeEngine::Exchange::None)
        showHeldBoxes();
    return started;
}

void MainWindow::showHeldBoxes()
{
    m_holdBoxes = false;
    const std::vector<std::function<void()>> boxes = std::exchange(m_heldBoxes, {});
    for (const auto& box : boxes)
        box();
}

void MainWindow::showWriteProgress(int done, int total)
{
    exchangeBar->setRange(0, total);
    exchangeBar->setValue(done);
    exchangeBar->setToolTip(QStringLiteral("Gravando: passo %1 de %2").arg(done).arg(total));
}

void MainWindow::exchangeFinished(ExchangeEngine::Exchange exchange,
                                  ExchangeEngine::Outcome outcome)
{
    using Outcome = ExchangeEngine::Outcome;
    // The loss, after what its step received.
    if (!m_heldLoss.isEmpty())
        logExchangeLine(std::exchange(m_heldLoss, {}));
    // The bar stays full a moment after an exchange that went well; the
    // boxes tell the rest.
    if (outcome == Outcome::Done) {
        exchangeBar->setRange(0, 1);
        exchangeBar->setValue(1);
        exchangeBar->setToolTip(exchange == ExchangeEngine::Exchange::Read
                                    ? QStringLiteral("Leitura concluída")
                                    : QStringLiteral("Gravação concluída"));
        exchangeBar->show();
        exchangeBarLinger->start();
    } else {
        exchangeBar->hide();
    }
    showExchangeOutcome(exchange, outcome);
    // Every failed exchange leaves its own line in the log: the outcome's
    // whole sentence.
    if (outcome != Outcome::Done && outcome != Outcome::Abandoned)
        logExchangeLine(m_outcomeForms.value(0));
    if (exchange == ExchangeEngine::Exchange::Write) {
        // A write that ended by itself after a signal (a failure while its
        // identifier step was being finished) still ends the program.
        if (const int signal = m_interruption->signalNumber();
            signal != 0 && outcome != Outcome::Abandoned)
            emit quitRequested(128 + signal);
        else if (signal == 0)
            m_interruption->unwatch();
    }
    // A port that did not open changed nothing.
    if (outcome == Outcome::OpenFailed) {
        showHeldBoxes();
        return;
    }
    if (exchange == ExchangeEngine::Exchange::Read)
        m_writeArmed = outcome == Outcome::Done;
    else
        m_writeArmed = true;
    // A board answered there: its adapter is the one to offer next time.
    if (outcome == Outcome::Done || outcome == Outcome::Unverified)
        guarded([&] { rememberAdapter(serialLink->device()); });
    updateExchangeControls();
    showHeldBoxes();
}

void MainWindow::showExchangeOutcome(ExchangeEngine::Exchange exchange,
                                     ExchangeEngine::Outcome outcome)
{
    using O = ExchangeEngine::Outcome;
    if (outcome == O::Abandoned)
        return;
    const QString port = serialLink->device();
    const bool lost = outcome == O::LineLost;
    QString why;
    switch (outcome) {
    case O::OpenFailed:
        why = QStringLiteral("a porta não abriu");
        break;
    case O::NoAnswer:
        why = QStringLiteral("a placa não respondeu");
        break;
    case O::BadReport:
        why = m_engine->rejectedField().isEmpty()
            ? QStringLiteral("o relatório da placa tem um valor inválido")
            : QStringLiteral("valor inválido no campo %1").arg(m_engine->rejectedField());
        break;
    case O::NotAcknowledged:
        why = QStringLiteral("a placa não confirmou");
        break;
    case O::LineLost:
        why = QStringLiteral("a conexão caiu");
        break;
    case O::Unverified:
        why = QStringLiteral("a placa não confirmou o que guardou");
        break;
    case O::OtherBoard:
        why = QStringLiteral("a placa não é a que foi lida; nada foi enviado");
        break;
    case O::Done:
    case O::Abandoned:
        break;
    }
    if (exchange == ExchangeEngine::Exchange::Read) {
        if (outcome == O::Done)
            showOutcome(Outcome::Done, QStringLiteral("Lido"),
                        QStringLiteral("Lido de %1").arg(port));
        else
            showOutcome(Outcome::Failed, QStringLiteral("Leitura falhou"),
                        QStringLiteral("Leitura de %1 falhou").arg(port), why);
    } else if (outcome == O::Done) {
        showOutcome(Outcome::Done, QStringLiteral("Gravado"),
                    QStringLiteral("Gravado em %1").arg(port));
    } else if (outcome == O::Unverified) {
        showOutcome(Outcome::Failed, QStringLiteral("Gravado sem conferir"),
                    QStringLiteral("Gravado em %1 sem conferir").arg(port), why);
    } else if (outcome == O::OtherBoard) {
        showOutcome(Outcome::Failed, QStringLiteral("Nada gravado"),
                    QStringLiteral("Nada gravado em %1").arg(port), why);
    } else {
        showOutcome(Outcome::Failed, QStringLiteral("Gravação falhou"),
                    QStringLiteral("Gravação em %1 falhou").arg(port), why);
    }
    // An unplug that ended it is said in the same sentence once the list
    // shows the adapter gone.
    m_lostOnPort = lost ? port : QString();
    m_lostExchange = lost ? exchange : ExchangeEngine::Exchange::None;
}

void MainWindow::updateExchangeControls()
{
    // Whoever holds the port (an exchange or the monitor) keeps the others out.
    const bool free = m_engine->idle();
    // The bar runs while an exchange does: steps for a write (the engine
    // reports them), a busy bar for the read's one wait.
    const ExchangeEngine::Exchange running = m_engine->exchange();
    if (running != ExchangeEngine::Exchange::None
        && (exchangeBar->isHidden() || exchangeBarLinger->isActive())) {
        exchangeBarLinger->stop();
        if (running == ExchangeEngine::Exchange::Read) {
            exchangeBar->setRange(0, 0);
            exchangeBar->setToolTip(QStringLiteral("Lendo a placa"));
        }
        exchangeBar->show();
    }
    // The focus, before the controls it may be on are disabled.
    QWidget* had = focusWidget();
    // Without a port chosen the buttons that need one cannot be used.
    const bool port = !selectedPort().isEmpty();
    writeButton->setEnabled(free && m_writeArmed && port);
    readButton->setEnabled(free && port);
    portSelector->setEnabled(free);
    if (monitorToggle)
        monitorToggle->setEnabled(port || monitorToggle->isChecked());
    // During a write nothing that feeds it can change: what the board gets
    // is what was on screen at the click.
    const bool writing = m_engine->exchange() == ExchangeEngine::Exchange::Write;
    m_binder->setWriting(writing);
    openSettingsAction->setEnabled(!writing);
    keepFocusDuringExchange(had);
}

void MainWindow::keepFocusDuringExchange(QWidget* had)
{
    // Qt hands the focus of a control being disabled to the next one that
    // takes it (during a write, the maker's link, framed): it is taken
    // back and given again to that control when the port is free.
    if (!m_engine->idle()) {
        if (had && !had->isEnabled()) {
            if (!m_focusReturn)
                m_focusReturn = had;
            if (QWidget* now = focusWidget(); now && now != had)
                now->clearFocus();
        }
        return;
    }
    if (QWidget* back = m_focusReturn.data()) {
        m_focusReturn = nullptr;
        const QWidget* now = focusWidget();
        if (back->isEnabled() && back->isVisibleTo(this) && (!now || now == back))
            back->setFocus(Qt::OtherFocusReason);
    }
}

void MainWindow::closeEvent(QCloseEvent* event)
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
