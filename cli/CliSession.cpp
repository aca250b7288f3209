#include "CliSession.h"

#include "Backups.h"
#include "EngineTexts.h"
#include "Errors.h"
#include "ExitCodes.h"
#include "FileStore.h"
#include "MonitorView.h"
#include "SerialLink.h"
#include "Timings.h"
#include "WriteInterruption.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <utility>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

// The monitor's signals: any of them ends it, its log written.
volatile std::sig_atomic_t g_monitorSignals = 0;

void onMonitorSignal(int)
{
    g_monitorSignals = g_monitorSignals + 1;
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
    // The engine's advice to read the board again names what to run here.
    e->setWording([this](ExchangeEngine::Named what) {
        switch (what) {
        case ExchangeEngine::Named::ReadCommand:
            return QStringLiteral("quelmaro-cli read --port %1").arg(m_link->device());
        }
        return QString();
    });
    connect(e, &ExchangeEngine::logLine, this, [this](const QString& l, ExchangeEngine::Line kind) {
        // The window's debugging steps are shown with --verbose only.
        const bool trace =
            kind == ExchangeEngine::Line::Trace || kind == ExchangeEngine::Line::Reply;
        const bool shown = !m_engine->monitoring() && (m_verbose || (m_showProgress && !trace));
        m_lastLogLine = shown ? std::optional(kind) : std::nullopt;
        if (m_verbose || !trace)
            progress(l);
    });
    connect(e, &ExchangeEngine::logData, this, [this](const QByteArray& bytes) {
        m_lastLogLine.reset();
        logData(bytes);
    });
    connect(e, &ExchangeEngine::progress, this, &CliSession::writeStep);
    // The seconds on the terminal's step line go on between steps.
    m_stepTicker = new QTimer(this);
    m_stepTicker->setInterval(200);
    connect(m_stepTicker, &QTimer::timeout, this, [this] { writeStep(m_stepDone, m_stepTotal); });
    connect(e, &ExchangeEngine::replyReceived, this, [this](const QByteArray& r) {
        m_reply = r;
        // A read has no steps of its own to log: --verbose shows what the
        // board sent, as it came.
        if (m_verbose && m_engine->exchange() == ExchangeEngine::Exchange::Read) {
            progress(QStringLiteral("Resposta:"));
            logData(r);
        }
    });
    connect(e, &ExchangeEngine::reportRead, this, [this](const DeviceReport& r) {
        m_report = r;
        // What was read, as the window's log says it.
        if (m_verbose)
            progress(QStringLiteral("Lido de %1: %2 %3")
                         .arg(m_link->device(), QString::fromLatin1(r.settingsText),
                              r.identifier ? QString::fromLatin1(r.identifierText)
                                           : QStringLiteral("(sem identificador CW)")));
    });
    connect(e, &ExchangeEngine::message, this, [this](const QString& text, const QString& detail) {
        // The window logs some warnings and also shows them in a box; here
        // both would be lines on stderr: what the log line said is not
        // printed again.
        const std::optional<ExchangeEngine::Line> logged = std::exchange(m_lastLogLine, {});
        if (logged == ExchangeEngine::Line::Verdict)
            return;
        const bool detailLogged = logged == ExchangeEngine::Line::Cancelled;
        endStepLine();
        m_err << QString(text).replace(QStringLiteral("\n\n"), QStringLiteral(" ")) << '\n';
        if (!detail.isEmpty() && !detailLogged)
            m_err << detail << '\n';
        m_err.flush();
    });
    // The write's backup: the settings it replaces, once the board's report
    // is whole.
    connect(e, &ExchangeEngine::reportBeforeWrite, this, [this](const QByteArray& reply) {
        for (const QString& line : BackUpBoardReply(reply, m_link->device()))
            progress(line);
    });
    m_interruption = new WriteInterruption(*m_engine, this);
    connect(m_interruption, &WriteInterruption::said, this,
            [this](const QString& line) { say(line); });
    connect(e, &ExchangeEngine::failure, this,
            [this](const QString& text, const ExchangeEngine::Failure& what) {
                endStepLine();
                m_err << CommandLineText(text, what);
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
    if (!m_showProgress)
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
    const QString step = WriteStepText(ExchangeEngine::WriteStep(done));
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
    m_clock.start();
    if (start() || m_outcome != ExchangeEngine::Outcome::Abandoned) {
        if (!m_engine->idle())
            loop.exec();
    }
    disconnect(done);
    endStepLine();
    m_step.clear();
    if (const int signal = m_interruption->signalNumber(); signal != 0)
        return ExitCode::ForSignal(signal);
    return ExitCode::ForOutcome(m_outcome);
}

void CliSession::catchInterruptions()
{
    m_interruption->watch();
}

int CliSession::read(const QString& port)
{
    return run([&] { return m_engine->startRead(port); });
}

int CliSession::write(const QString& port, const GatedText& settings, const GatedText& identifier,
                      const std::optional<DeviceReport>& boardRead, bool force)
{
    m_showProgress = true;
    m_err << QStringLiteral("Gravando %1 %2 em %3 (cerca de %4 s)...")
                 .arg(DeviceTexts::Visible(settings.bytes()),
                      DeviceTexts::Visible(identifier.bytes()), port,
                      QString::number(Timings::kWriteSeconds))
          << '\n';
    m_err.flush();
    return run([&] {
        return m_engine->startWrite(
            port, {settings, [identifier] { return identifier; }, boardRead, force});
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
    bool outputClosed = false;
    const auto show = [&](const QByteArray& shown) {
        if (!logPath.isEmpty())
            kept += shown;
        // A reader gone (| head): nothing more to show; the log is still kept.
        if (!shown.isEmpty() && !outputClosed && out.write(shown) != shown.size())
            outputClosed = true;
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
    // Every way out (Ctrl+C, kill, a closed terminal) ends here, log written.
    std::signal(SIGINT, onMonitorSignal);
    std::signal(SIGTERM, onMonitorSignal);
#ifdef SIGHUP
    std::signal(SIGHUP, onMonitorSignal);
#endif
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
        if (g_monitorSignals != 0 || outputClosed)
            loop.quit();
    });
    watch.start(50);
    loop.exec();
    m_engine->stopMonitor();
    if (outputClosed && status == ExitCode::kOk) {
        m_err << QStringLiteral("A saída padrão foi fechada: o monitor parou.") << '\n';
        m_err.flush();
        status = ExitCode::kUnexpected;
    }
    return finish(status);
}
