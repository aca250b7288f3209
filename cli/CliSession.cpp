#include "CliSession.h"

#include "ExitCodes.h"
#include "SerialLink.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <csignal>

namespace {

volatile std::sig_atomic_t g_interrupted = 0;

void onInterrupt(int)
{
    g_interrupted = 1;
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
    connect(e, &ExchangeEngine::logLine, this, [this](const QString& l) { progress(l); });
    connect(e, &ExchangeEngine::logData, this,
            [this](const QByteArray& b) { progress(QStringLiteral("  ") + oneLine(b)); });
    connect(e, &ExchangeEngine::replyReceived, this, [this](const QByteArray& r) { m_reply = r; });
    connect(e, &ExchangeEngine::reportRead, this, [this](const DeviceReport& r) { m_report = r; });
    connect(e, &ExchangeEngine::message, this, [this](const QString& text, const QString& detail) {
        m_err << QString(text).replace(QStringLiteral("\n\n"), QStringLiteral(" ")) << '\n';
        if (!detail.isEmpty())
            m_err << detail << '\n';
        m_err.flush();
    });
    connect(e, &ExchangeEngine::failure, this, [this](const QString& text) {
        m_err << text << '\n';
        m_err.flush();
    });
    connect(e, &ExchangeEngine::monitorData, this, [](const QByteArray& bytes) {
        QFile out;
        if (out.open(stdout, QIODevice::WriteOnly | QIODevice::Unbuffered))
            out.write(bytes);
    });
}

CliSession::~CliSession()
{
    m_engine->abandon();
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
    return ExitCode::ForOutcome(m_outcome);
}

int CliSession::read(const QString& port)
{
    return run([&] { return m_engine->startRead(port); });
}

int CliSession::write(const QString& port, const WriteChoice& choice)
{
    m_showProgress = true;
    const QByteArray settings = DeviceTexts::BuildSettingsText(choice.settings);
    QByteArray identifier = DeviceTexts::BuildIdentifierText(choice.identifier);
    m_err << QStringLiteral("Gravando %1 %2 em %3 (cerca de 7 s)...")
                 .arg(QString::fromLatin1(settings), QString::fromLatin1(identifier), port)
          << '\n';
    m_err.flush();
    return run([&] {
        return m_engine->startWrite(port,
                                    {settings, [identifier] { return QByteArray(identifier); }});
    });
}

int CliSession::monitor(const QString& port)
{
    if (!m_engine->startMonitor(port))
        return ExitCode::kCannotOpen;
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
        if (g_interrupted)
            loop.quit();
    });
    watch.start(50);
    loop.exec();
    m_engine->stopMonitor();
    return status;
}
