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

namespace {

// The monitor's signals: any of them ends it, its log written.
volatile std::sig_atomic_t g_monitorSignals = 0;

void onMonitorSignal(int)
{
    g_monitorSignals = g_monitorSignals + 1;
}

QString oneLine(const QByteArray& bytes)
{
    QString text = QString::fromUtf8(bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\\r\\n"));
    text.replace(u'\r', QStringLiteral("\\r")).replace(u'\n', QStringLiteral("\\n"));
    return text.replace(QChar(0), QStringLiteral("\\0"));
}

} // namespace

CliSession::CliSession(std::unique_ptr<SerialLink> link)
    : m_link(std::move(link))
    , m_err(stderr)
{
    m_engine = new ExchangeEngine(*m_link, {}, this);
    ExchangeEngine* e = m_engine;
    connect(e, &ExchangeEngine::logLine, this,
            [this](const QString& l) { progress(withCommands(l)); });
    connect(e, &ExchangeEngine::logData, this,
            [this](const QByteArray& b) { progress(QStringLiteral("  ") + oneLine(b)); });
    connect(e, &ExchangeEngine::replyReceived, this, [this](const QByteArray& r) { m_reply = r; });
    connect(e, &ExchangeEngine::reportRead, this, [this](const DeviceReport& r) { m_report = r; });
    connect(e, &ExchangeEngine::message, this, [this](const QString& text, const QString& detail) {
        m_err << QString(text).replace(QStringLiteral("\n\n"), QStringLiteral(" ")) << '\n';
        if (!detail.isEmpty())
            m_err << withCommands(detail) << '\n';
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
            [this](const QString& line) { say(withCommands(line)); });
    connect(e, &ExchangeEngine::failure, this, [this](const QString& text) {
        m_err << CommandLineText(text) << '\n';
        m_err.flush();
    });
}

CliSession::~CliSession()
{
    m_engine->abandon();
}

QString CliSession::withCommands(const QString& text) const
{
    // The engine names the window's button; here the advice is what to run.
    return QString(text).replace(
        QStringLiteral("(1.Ler)"),
        QStringLiteral("(quelmaro-cli read --port %1)").arg(m_link->device()));
}

void CliSession::say(const QString& line)
{
    m_err << line << '\n';
    m_err.flush();
}

void CliSession::progress(const QString& line)
{
    if (!m_showProgress)
        return;
    m_err << QStringLiteral("[%1 s] ").arg(double(m_clock.elapsed()) / 1000.0, 4, 'f', 1) << line
          << '\n';
    m_err.flush();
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

int CliSession::write(const QString& port, const QByteArray& settings, const QByteArray& identifier,
                      const std::optional<DeviceReport>& boardRead)
{
    m_showProgress = true;
    m_err << QStringLiteral("Gravando %1 %2 em %3 (cerca de 7 s)...")
                 .arg(QString::fromLatin1(settings), QString::fromLatin1(identifier), port)
          << '\n';
    m_err.flush();
    return run([&] {
        return m_engine->startWrite(
            port, {settings, [identifier] { return QByteArray(identifier); }, boardRead});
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
    const auto shown = connect(m_engine, &ExchangeEngine::monitorData, this,
                               [&](const QByteArray& bytes) { show(view.take(bytes)); });
    // Whatever way the monitor ends, what was shown is printed whole and
    // the log file written.
    const auto finish = [&](int status) {
        disconnect(shown);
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
