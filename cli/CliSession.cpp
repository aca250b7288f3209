#include "CliSession.h"

#include "EngineTexts.h"
#include "ExitCodes.h"
#include "SerialLink.h"
#include "SettingsFile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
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

QJsonObject toJson(const DeviceReport& r)
{
    QJsonObject o{
        {QStringLiteral("sensibilidade"), r.settings.sensitivity},
        {QStringLiteral("relaxamento_ms"), r.settings.relaxation},
        {QStringLiteral("antiloop_ms"), r.settings.antiloop},
        {QStringLiteral("roger_bip"), r.settings.rogerBeep},
        {QStringLiteral("bip"), r.settings.beepIndex + 1},
        {QStringLiteral("onda_completa"), r.settings.fullWave},
        {QStringLiteral("debug"), r.settings.debug},
        {QStringLiteral("texto_configuracao"),
         QString::fromLatin1(DeviceTexts::BuildSettingsText(r.settings))},
    };
    if (r.identifier) {
        o.insert(QStringLiteral("cw"), r.identifier->on);
        o.insert(QStringLiteral("indicativo"), QString::fromLatin1(r.identifier->callsign));
        o.insert(QStringLiteral("intervalo_indice"), r.identifier->interval);
        o.insert(QStringLiteral("texto_identificador"),
                 QString::fromLatin1(DeviceTexts::BuildIdentifierText(*r.identifier)));
    }
    return o;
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
        m_err << CommandLineText(text) << '\n';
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

int CliSession::read(const QString& port, ReadFormat format, const QString& savePath)
{
    const int status = run([&] { return m_engine->startRead(port); });
    if (status != ExitCode::kOk || !m_report)
        return status;
    if (!savePath.isEmpty()) {
        if (!m_report->identifier) {
            m_err << QStringLiteral("O relatório da placa veio sem o identificador CW: nada foi "
                                    "salvo em %1.")
                         .arg(savePath)
                  << '\n';
            return ExitCode::kBadReport;
        }
        SettingsFileData data{m_report->settings, *m_report->identifier, {}};
        data.origin = {QDateTime::currentDateTime().toString(Qt::ISODate),
                       QStringLiteral("lida da placa"), port,
                       QStringLiteral("Quelmaro " QUELMARO_VERSION)};
        try {
            const QByteArray bytes = SaveSettingsFile(data);
            QSaveFile file(savePath);
            if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()
                || !file.commit())
                throw QuelmaroError(file.errorString());
        } catch (const QuelmaroError& e) {
            m_err << QStringLiteral("Não foi possível salvar %1: %2").arg(savePath, e.message())
                  << '\n';
            return ExitCode::kUnexpected;
        }
        m_err << QStringLiteral("Configurações salvas em %1").arg(savePath) << '\n';
    }
    QTextStream out(stdout);
    switch (format) {
    case ReadFormat::Raw:
        out.flush();
        {
            QFile raw;
            if (raw.open(stdout, QIODevice::WriteOnly | QIODevice::Unbuffered))
                raw.write(m_reply);
        }
        break;
    case ReadFormat::Json:
        out << QJsonDocument(toJson(*m_report)).toJson(QJsonDocument::Indented);
        break;
    case ReadFormat::Table: {
        WriteChoice shown;
        shown.settings = m_report->settings;
        if (m_report->identifier)
            shown.identifier = *m_report->identifier;
        out << SettingsTable(shown);
        if (!m_report->identifier)
            out << QStringLiteral("(a placa não informou o identificador CW)\n");
        break;
    }
    }
    return status;
}

int CliSession::readCurrent(const QString& port, WriteChoice& into)
{
    m_err << QStringLiteral("Lendo as configurações atuais da placa...") << '\n';
    m_err.flush();
    const int status = run([&] { return m_engine->startRead(port); });
    if (status != ExitCode::kOk || !m_report)
        return status;
    into.settings = m_report->settings;
    if (m_report->identifier)
        into.identifier = *m_report->identifier;
    return status;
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
