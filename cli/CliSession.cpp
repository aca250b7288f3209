#include "CliSession.h"

#include "EngineTexts.h"
#include "Errors.h"
#include "ExitCodes.h"
#include "FileStore.h"
#include "MonitorView.h"
#include "SerialLink.h"
#include "Timings.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <csignal>
#include <cstdio>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

// Only these two are touched in the handler; the event loop looks at them.
volatile std::sig_atomic_t g_firstSignal = 0;
volatile std::sig_atomic_t g_signalCount = 0;

void onInterrupt(int signal)
{
    if (g_firstSignal == 0)
        g_firstSignal = signal;
    g_signalCount = g_signalCount + 1;
}

// How long the line stays silent before the monitor prints a hex row that is
// not full: at 9600 baud a board's line comes a byte a millisecond, so this
// is well past the gaps inside one.
constexpr std::chrono::milliseconds kQuietLine{250};

bool stderrIsTerminal()
{
#ifdef Q_OS_WIN
    return _isatty(_fileno(stderr)) != 0;
#else
    return isatty(fileno(stderr)) != 0;
#endif
}

} // namespace

CliSession::CliSession(std::unique_ptr<SerialLink> link)
    : m_link(std::move(link))
    , m_err(stderr)
    , m_terminal(stderrIsTerminal())
{
    m_engine = new ExchangeEngine(*m_link, {}, this);
    ExchangeEngine* e = m_engine;
    connect(e, &ExchangeEngine::logLine, this, [this](const QString& l) { progress(l); });
    connect(e, &ExchangeEngine::logData, this, &CliSession::logData);
    connect(e, &ExchangeEngine::progress, this, &CliSession::writeStep);
    // The seconds on the terminal's step line go on between steps.
    m_stepTicker = new QTimer(this);
    m_stepTicker->setInterval(200);
    connect(m_stepTicker, &QTimer::timeout, this, [this] { writeStep(m_stepDone, m_stepTotal); });
    connect(e, &ExchangeEngine::replyReceived, this, [this](const QByteArray& r) { m_reply = r; });
    connect(e, &ExchangeEngine::reportRead, this, [this](const DeviceReport& r) { m_report = r; });
    connect(e, &ExchangeEngine::message, this, [this](const QString& text, const QString& detail) {
        endStepLine();
        m_err << QString(text).replace(QStringLiteral("\n\n"), QStringLiteral(" ")) << '\n';
        if (!detail.isEmpty())
            m_err << detail << '\n';
        m_err.flush();
        // The engine may be stopped from here: it looks before going on.
        if (m_finishingWrite)
            handleInterruption();
    });
    connect(e, &ExchangeEngine::failure, this, [this](const QString& text) {
        endStepLine();
        m_err << CommandLineText(text);
        // Which setting the board's report held wrong.
        if (m_engine->exchange() == ExchangeEngine::Exchange::Read
            && !m_engine->rejectedField().isEmpty())
            m_err << QStringLiteral(" (campo %1 do relatório da placa)")
                         .arg(m_engine->rejectedField());
        m_err << '\n';
        m_err.flush();
    });
}

CliSession::~CliSession()
{
    m_engine->abandon();
}

void CliSession::say(const QString& line)
{
    endStepLine();
    m_err << line << '\n';
    m_err.flush();
}

void CliSession::progress(const QString& line)
{
    // --verbose: the window's log, timed; else what a person needs to
    // know (the backup, the check), without the debugging lines.
    if (m_engine->monitoring())
        return; // the monitor prints its own lines
    if (m_verbose) {
        m_err << QStringLiteral("[%1 s] ").arg(double(m_clock.elapsed()) / 1000.0, 4, 'f', 1)
              << line << '\n';
        m_err.flush();
        return;
    }
    if (!m_showProgress || IsTraceLine(line))
        return;
    say(line);
}

void CliSession::logData(const QByteArray& bytes)
{
    if (m_verbose)
        progress(QStringLiteral("  ") + DeviceTexts::Visible(bytes));
}

void CliSession::writeStep(int done, int total)
{
    if (m_verbose || total <= 0)
        return;
    const QString step = WriteStepText(done);
    m_stepDone = done;
    m_stepTotal = total;
    if (!m_terminal) {
        // A log or a pipe gets each step once, as a line.
        if (step != m_step)
            say(step + QStringLiteral("…"));
        m_step = step;
        return;
    }
    m_step = step;
    // One line, drawn again in place: a bar, the step and the seconds.
    // Blanks, not a terminal's erase sequence, cover a longer line drawn
    // before: every console (Windows' too) shows them alike.
    const int filled = done * 20 / total;
    const QString line = u'[' + QString(filled, u'#') + QString(20 - filled, u'.')
        + QStringLiteral("] %1 s  ").arg(double(m_clock.elapsed()) / 1000.0, 0, 'f', 1) + step
        + QStringLiteral("…");
    m_err << '\r' << line.leftJustified(m_stepLineLength);
    m_err.flush();
    m_stepLineLength = int(line.size());
    if (!m_stepTicker->isActive())
        m_stepTicker->start();
}

void CliSession::endStepLine()
{
    m_stepTicker->stop();
    if (m_stepLineLength == 0)
        return;
    m_err << '\r' << QString(m_stepLineLength, u' ') << '\r';
    m_err.flush();
    m_stepLineLength = 0;
}

int CliSession::run(const std::function<bool()>& start)
{
    QEventLoop loop;
    m_outcome = ExchangeEngine::Outcome::Abandoned;
    m_report.reset();
    const auto done = connect(m_engine, &ExchangeEngine::finished, &loop,
                              [&](ExchangeEngine::Exchange, ExchangeEngine::Outcome outcome) {
                                  m_outcome = outcome;
                                  loop.quit();
                              });
    // The handler only counts signals; they are acted on here, on the
    // event loop, between the engine's steps.
    QTimer watch;
    if (m_catchInterruptions) {
        connect(&watch, &QTimer::timeout, this, &CliSession::handleInterruption);
        watch.start(Timings::kLinePoll);
    }
    m_clock.start();
    if (start() || m_outcome != ExchangeEngine::Outcome::Abandoned) {
        if (!m_engine->idle())
            loop.exec();
    }
    disconnect(done);
    endStepLine();
    m_step.clear();
    if (m_interruptedBy != 0)
        return ExitCode::ForSignal(m_interruptedBy);
    return ExitCode::ForOutcome(m_outcome);
}

void CliSession::catchInterruptions()
{
    m_catchInterruptions = true;
#ifdef SIGHUP
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
#else
    // Windows has no hang-up; its console sends Ctrl+Break instead.
    for (const int signal : {SIGINT, SIGTERM, SIGBREAK})
#endif
        std::signal(signal, onInterrupt);
}

void CliSession::handleInterruption()
{
    using Stage = ExchangeEngine::WriteStage;
    const ExchangeEngine::Exchange exchange = m_engine->exchange();
    if (exchange == ExchangeEngine::Exchange::None)
        return;
    // A read (the one before a write) never changes the board.
    const Stage stage =
        exchange == ExchangeEngine::Exchange::Write ? m_engine->writeStage() : Stage::Untouched;
    const int count = g_signalCount;
    const bool newSignal = count != m_signalsHandled;
    m_signalsHandled = count;
    if (newSignal && m_interruptedBy == 0) {
        m_interruptedBy = g_firstSignal;
        // Stopping between the two texts would leave the board with the new
        // settings and its old identifier: finish the identifier first.
        if (stage == Stage::SettingsSent || stage == Stage::IdentifierSent) {
            m_finishingWrite = true;
            say(QStringLiteral("Interrompido depois do envio das configurações: terminando o "
                               "envio do identificador CW (cerca de 3 s). Outro sinal "
                               "interrompe já."));
            return;
        }
    } else if (!newSignal && !(m_finishingWrite && stage == Stage::IdentifierAnswered)) {
        return;
    }
    m_finishingWrite = false;
    m_engine->abandon();

    const QString readAgain = QStringLiteral(" Leia a placa de novo (1.Ler) para conferir.");
    switch (stage) {
    case Stage::Untouched:
        say(QStringLiteral(
            "Interrompido antes do envio das configurações: a placa não foi alterada."));
        break;
    case Stage::SettingsSent:
        say(QStringLiteral("Interrompido de novo antes do envio do identificador CW: a placa "
                           "pode estar agora com as configurações novas do VOX e o "
                           "identificador antigo.")
            + readAgain);
        break;
    case Stage::IdentifierSent:
        say(QStringLiteral("Interrompido de novo logo depois do envio do identificador CW: a "
                           "placa pode estar agora com as configurações novas do VOX, e não se "
                           "sabe se recebeu o identificador novo.")
            + readAgain);
        break;
    case Stage::IdentifierAnswered:
        say(QStringLiteral("Interrompido depois do envio do identificador CW: a placa confirmou "
                           "as configurações e o identificador novos, mas não foi reiniciada "
                           "nem conferida.")
            + readAgain);
        break;
    }
}

int CliSession::read(const QString& port)
{
    return run([&] { return m_engine->startRead(port); });
}

int CliSession::write(const QString& port, const GatedText& settings, const GatedText& identifier)
{
    m_showProgress = true;
    m_err << QStringLiteral("Gravando %1 %2 em %3 (cerca de %4 s)...")
                 .arg(DeviceTexts::Visible(settings.bytes()),
                      DeviceTexts::Visible(identifier.bytes()), port,
                      QString::number(Timings::kWriteSeconds))
          << '\n';
    m_err.flush();
    return run([&] {
        return m_engine->startWrite(port, {settings, [identifier] { return identifier; }});
    });
}

int CliSession::monitor(const QString& port, bool timestamps, bool hex, const QString& logPath)
{
    MonitorView view(timestamps, hex);
    QByteArray kept;
    // By its descriptor: through C's stdout a pipe (| tee, a script) would
    // get nothing until the monitor ends.
    QFile out;
    out.open(fileno(stdout), QIODevice::WriteOnly | QIODevice::Unbuffered);
    const auto show = [&](const QByteArray& shown) {
        out.write(shown);
        if (!logPath.isEmpty())
            kept += shown;
    };
    // A hex row not yet full is printed once the line has been quiet a
    // moment, as terminals do: a board's last line shows when it comes, not
    // at Ctrl+C. The next bytes then begin a row of their own.
    QTimer quiet;
    quiet.setSingleShot(true);
    quiet.setInterval(kQuietLine);
    connect(&quiet, &QTimer::timeout, this, [&] { show(view.finish()); });
    const auto shown =
        connect(m_engine, &ExchangeEngine::monitorData, this, [&](const QByteArray& bytes) {
            show(view.take(bytes));
            if (view.hex())
                quiet.start();
        });
    // Whatever way the monitor ends, what was shown is printed whole and
    // the log file written.
    const auto finish = [&](int status) {
        disconnect(shown);
        quiet.stop();
        show(view.finish());
        if (logPath.isEmpty())
            return status;
        try {
            SaveFileWhole(logPath, kept);
        } catch (const QuelmaroError& e) {
            m_err << QStringLiteral("Não foi possível salvar o registro em ") << e.message()
                  << '\n';
            m_err.flush();
            return status == ExitCode::kOk ? int(ExitCode::kUnexpected) : status;
        }
        return status;
    };
    if (!m_engine->startMonitor(port)) {
        disconnect(shown);
        return ExitCode::kCannotOpen;
    }
    std::signal(SIGINT, onInterrupt);
    std::signal(SIGTERM, onInterrupt);
    QEventLoop loop;
    int status = ExitCode::kOk;
    connect(m_engine, &ExchangeEngine::monitorEnded, &loop, [&] {
        status = ExitCode::kLineLost;
        loop.quit();
    });
    connect(m_engine, &ExchangeEngine::logLine, &loop, [this](const QString& l) {
        m_err << l << '\n';
        m_err.flush();
    });
    // Ctrl+C only sets a flag; the port is closed here, on the event loop.
    QTimer watch;
    connect(&watch, &QTimer::timeout, &loop, [&] {
        if (g_signalCount != 0)
            loop.quit();
    });
    watch.start(50);
    loop.exec();
    m_engine->stopMonitor();
    return finish(status);
}
