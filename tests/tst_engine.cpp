// The exchange engine in virtual time: the in-process board behind a fake
// link, a fake clock, every step at its exact millisecond.
#include "ExchangeEngine.h"
#include "FakeClock.h"
#include "FakeSerialLink.h"
#include "SettingsFile.h"

#include <QDir>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Outcome = ExchangeEngine::Outcome;
using Exchange = ExchangeEngine::Exchange;

const QString kSuccess = QStringLiteral("Configurações enviadas com sucesso!");
const QString kFailure =
    QStringLiteral("Falha ao tentar configurar a placa!\n\n"
                   "Confirme se a porta serial é a correta e o dispositivo ligado!");
const QString kNoAnswer = QStringLiteral("Dispositivo sem resposta!");
const QString kOpenFailed = QStringLiteral("Erro ao tentar conectar-se a porta serial!");
const QByteArray kMark = QByteArrayLiteral("\xC2\xA7");

// The engine on the fake board, with everything it says recorded.
struct Rig {
    std::shared_ptr<FakeLine> line;
    FakeClock* clock = nullptr;
    std::unique_ptr<FakeSerialLink> link;
    std::unique_ptr<ExchangeEngine> engine;
    QTemporaryDir backups;

    QStringList log;
    QStringList messages;
    QStringList details;
    QStringList failures;
    QByteArray monitor;
    QList<Outcome> outcomes;
    std::optional<DeviceReport> report;
    int monitorEnded = 0;
    qint64 finishedAt = -1;

    explicit Rig(BoardOptions options = {})
        : line(std::make_shared<FakeLine>(std::move(options)))
    {
        auto owned = std::make_unique<FakeClock>();
        clock = owned.get();
        line->now = [c = clock] { return c->nowMs(); };
        link = std::make_unique<FakeSerialLink>(line);
        engine = std::make_unique<ExchangeEngine>(*link, std::move(owned));
        engine->setBackupFolder(backups.path());
        ExchangeEngine* e = engine.get();
        QObject::connect(e, &ExchangeEngine::logLine, [this](const QString& l) { log.append(l); });
        QObject::connect(e, &ExchangeEngine::logData,
                         [this](const QByteArray& b) { log.append(QString::fromUtf8(b)); });
        QObject::connect(e, &ExchangeEngine::message, [this](const QString& t, const QString& d) {
            messages.append(t);
            details.append(d);
        });
        QObject::connect(e, &ExchangeEngine::failure,
                         [this](const QString& t) { failures.append(t); });
        QObject::connect(e, &ExchangeEngine::monitorData,
                         [this](const QByteArray& b) { monitor += b; });
        QObject::connect(e, &ExchangeEngine::reportRead,
                         [this](const DeviceReport& r) { report = r; });
        QObject::connect(e, &ExchangeEngine::monitorEnded, [this] { ++monitorEnded; });
        QObject::connect(e, &ExchangeEngine::finished, [this](Exchange, Outcome o) {
            outcomes.append(o);
            finishedAt = clock->nowMs();
        });
    }

    // The link's last events still read the clock the engine owns.
    ~Rig() { link->close(); }

    bool write(const QByteArray& settings = "2008003000010",
               const QByteArray& identifier = "1 PY2XX2")
    {
        const GatedText id = BoardTextGate::Pass(BoardText::Identifier, identifier);
        return engine->startWrite(
            QStringLiteral("FAKE0"),
            {BoardTextGate::Pass(BoardText::Settings, settings), [id] { return id; }});
    }

    // "ms what" for every line event, from the first one on.
    QStringList events(qsizetype from = 0) const
    {
        QStringList out;
        for (qsizetype i = from; i < line->events.size(); ++i)
            out.append(QStringLiteral("%1 %2").arg(line->events[i].ms).arg(line->events[i].what));
        return out;
    }
};

} // namespace

class TstEngine : public QObject {
    Q_OBJECT
private slots:
    void writeTimeline();
    void writeOutcomes_data();
    void writeOutcomes();
    void monitorWatchesWithoutTaking_data();
    void monitorWatchesWithoutTaking();
    void releasingMonitorMidWriteLeavesWriteAlone();
    void slowReportIsWaitedFor_data();
    void slowReportIsWaitedFor();
    void lateIdentifierLineIsWaitedFor_data();
    void lateIdentifierLineIsWaitedFor();
    void zeroByteBeforeReport();
    void lostLineEndsMonitor();
    void readLosingTheLine_data();
    void readLosingTheLine();
    void emptyPortOpensNothing();
    void abandonCancelsPendingSteps();
    void backupBeforeEveryWrite();
    void verification_data();
    void verification();
    void lostLineSaysWhatTheBoardMayHold_data();
    void lostLineSaysWhatTheBoardMayHold();
};

void TstEngine::writeTimeline()
{
    Rig rig;
    qint64 identifierAskedAt = -1;
    QVERIFY(rig.engine->startWrite(
        QStringLiteral("FAKE0"), {BoardTextGate::Pass(BoardText::Settings, "2008003000010"), [&] {
                                      identifierAskedAt = rig.clock->nowMs();
                                      return BoardTextGate::Pass(BoardText::Identifier, "1 PY2XX2");
                                  }}));
    rig.clock->advance(20000);
    // What the board sees, to the millisecond: 0.1 + 3.0 + 0.1 + 1.0 + 2.0
    // + 1.0 + 0.1 s.
    QCOMPARE(rig.events(),
             (QStringList{"0 open", "0 DTR on", "0 RTS on", "0 DTR on", "0 RTS on", "100 DTR off",
                          "100 RTS off", "3100 write *", "4200 write 2008003000010",
                          "6200 write 1 PY2XX2", "7200 DTR on", "7200 RTS on", "7300 DTR off",
                          "7300 RTS off",
                          // The board's report after its restart (0.7 s), then 100
                          // quiet ms.
                          "8000 RTS off", "8000 DTR off", "8000 close"}));
    QCOMPARE(identifierAskedAt, 6200);
    QCOMPARE(rig.log.filter(QStringLiteral("Cópia de segurança")).size(), 1);
    rig.log.removeIf([](const QString& l) { return l.startsWith(QStringLiteral("Cópia")); });
    QCOMPARE(rig.log,
             (QStringList{"POrta com aberta", "Exec Timer1", "send *", "Resposta:",
                          "Quelmaro VOX board v1.3\r\n" + QString::fromUtf8(kMark)
                              + "0512003000010\r\nCW=0      0\r\nCONFIG\r\n",
                          "GravConf Timer...", "2008003000010", "Exec Timer2...",
                          "Resposta:", "CONFOK\r\n", "Conf CW...", "1 PY2XX2",
                          "Resposta:", "CWOK\r\n", "Verificado: 2008003000010 1 PY2XX2"}));
    QCOMPARE(rig.messages, QStringList{kSuccess});
    QCOMPARE(rig.outcomes, QList<Outcome>{Outcome::Done});
    QCOMPARE(rig.finishedAt, 8000);
    QVERIFY(rig.engine->idle());
    QCOMPARE(rig.line->board.settings(), QByteArray("2008003000010"));
    QCOMPARE(rig.line->board.identifier(), QByteArray("1 PY2XX2"));
}

void TstEngine::writeOutcomes_data()
{
    QTest::addColumn<bool>("silent");
    QTest::addColumn<bool>("refuse");
    QTest::addColumn<qint64>("ackAt");  // a late answer from a silent board; -1: none
    QTest::addColumn<qint64>("lostAt"); // -1: the line stays
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("detail");
    // Once the settings text has left, every failure says what the board
    // may hold now and asks for a read.
    const QString mayHold = QStringLiteral(
        "já tinham sido enviadas: a placa pode estar agora com as configurações novas do VOX e o "
        "identificador antigo");
    QTest::newRow("refused") << false << true << qint64(-1) << qint64(-1)
                             << int(Outcome::NotAcknowledged) << mayHold;
    QTest::newRow("no answer") << true << false << qint64(-1) << qint64(-1)
                               << int(Outcome::NotAcknowledged) << mayHold;
    QTest::newRow("late acknowledgement")
        << true << false << qint64(6300) << qint64(-1) << int(Outcome::NotAcknowledged) << mayHold;
    QTest::newRow("hang-up after the settings text")
        << true << false << qint64(-1) << qint64(4300) << int(Outcome::LineLost) << mayHold;
    QTest::newRow("hang-up before the settings text")
        << true << false << qint64(-1) << qint64(4000) << int(Outcome::LineLost)
        << "Confira se a porta escolhida é a da placa";
}

void TstEngine::writeOutcomes()
{
    QFETCH(bool, silent);
    QFETCH(bool, refuse);
    QFETCH(qint64, ackAt);
    QFETCH(qint64, lostAt);
    QFETCH(int, outcome);
    QFETCH(QString, detail);
    BoardOptions options;
    options.silent = silent;
    options.refuse = refuse;
    Rig rig(options);
    QVERIFY(rig.write());
    if (ackAt >= 0)
        rig.line->pending.append({ackAt, "CONFOK\r\n"});
    if (lostAt >= 0) {
        rig.clock->advance(lostAt);
        rig.link->loseLine(QStringLiteral("Input/output error"));
    }
    rig.clock->advance(20000);
    QCOMPARE(rig.events().filter(QStringLiteral("write")).size(), 2);
    QCOMPARE(rig.messages, QStringList{kFailure});
    QVERIFY2(rig.details.first().contains(detail), qPrintable(rig.details.first()));
    QCOMPARE(rig.outcomes, QList<Outcome>{Outcome(outcome)});
    QCOMPARE(rig.finishedAt, 6200);
    // No identifier and no second reset pulse: the port just closes.
    QCOMPARE(rig.events().mid(rig.events().size() - 3),
             (QStringList{"6200 RTS off", "6200 DTR off", "6200 close"}));
    QCOMPARE(rig.events().filter(QStringLiteral("DTR on")).size(), 2);
    QVERIFY(!rig.log.contains(QStringLiteral("Conf CW...")));
}

void TstEngine::monitorWatchesWithoutTaking_data()
{
    QTest::addColumn<bool>("write");
    QTest::addColumn<bool>("monitor");
    for (const bool write : {false, true}) {
        for (const bool monitor : {false, true}) {
            QTest::addRow("%s %s", write ? "write" : "read",
                          monitor ? "under the monitor" : "alone")
                << write << monitor;
        }
    }
}

void TstEngine::monitorWatchesWithoutTaking()
{
    QFETCH(bool, write);
    QFETCH(bool, monitor);
    BoardOptions options;
    options.settings = "2515000501911";
    Rig rig(options);
    QVERIFY(write ? rig.write() : rig.engine->startRead(QStringLiteral("FAKE0")));
    rig.clock->advance(50);
    if (monitor)
        QVERIFY(rig.engine->startMonitor(QStringLiteral("ignored: the exchange's port is used")));
    rig.clock->advance(20000);

    // The same outcome with or without the monitor.
    QCOMPARE(rig.outcomes, QList<Outcome>{Outcome::Done});
    QCOMPARE(rig.messages, write ? QStringList{kSuccess} : QStringList{});
    if (!write)
        QCOMPARE(rig.report->settings.sensitivity, 25);
    if (monitor) {
        QVERIFY(rig.monitor.contains(kMark + "2515000501911"));
        QCOMPARE(rig.monitor.contains("CONFOK"), write);
    } else {
        QVERIFY(rig.monitor.isEmpty());
    }
    // A write closes the port, and the monitor with it; after a read the
    // monitor keeps the port.
    QCOMPARE(rig.line->active, monitor && !write);
    QCOMPARE(rig.engine->monitoring(), monitor && !write);
    QCOMPARE(rig.monitorEnded, monitor && write ? 1 : 0);
}

void TstEngine::releasingMonitorMidWriteLeavesWriteAlone()
{
    Rig rig;
    QVERIFY(rig.write());
    rig.clock->advance(50);
    QVERIFY(rig.engine->startMonitor(QString()));
    rig.clock->advance(4550); // 4.6 s: the settings are out, the acknowledgement due
    rig.engine->stopMonitor();
    QVERIFY(rig.line->active);
    QVERIFY(!rig.engine->idle());
    // Nothing else may start while the write's steps are pending.
    QVERIFY(!rig.engine->startRead(QStringLiteral("FAKE0")));
    QVERIFY(!rig.write());
    rig.clock->advance(20000);
    QCOMPARE(rig.outcomes, QList<Outcome>{Outcome::Done});
    QCOMPARE(rig.messages, QStringList{kSuccess});
    QCOMPARE(rig.events().filter(QStringLiteral("write")).size(), 3);
    QCOMPARE(rig.events().filter(QStringLiteral("close")).size(), 1);
    QCOMPARE(rig.events().last(), QStringLiteral("8000 close"));
}

void TstEngine::slowReportIsWaitedFor_data()
{
    QTest::addColumn<int>("gapMs");
    QTest::addColumn<qint64>("endsAt");
    QTest::addColumn<bool>("identifier");
    // The report (about 50 bytes) from 0.7 s on.
    QTest::newRow("all at once: read at 2.5 s") << 0 << qint64(2500) << true;
    QTest::newRow("a byte every 40 ms: read once quiet") << 40 << qint64(-1) << true;
    // Cut after the settings, before "CW=": the settings alone are taken.
    QTest::newRow("a byte every 68 ms: never past 3.5 s") << 68 << qint64(3500) << false;
}

void TstEngine::slowReportIsWaitedFor()
{
    QFETCH(int, gapMs);
    QFETCH(qint64, endsAt);
    QFETCH(bool, identifier);
    BoardOptions options;
    options.identifier = "1 PY2XX3";
    options.fragmentBytes = gapMs > 0 ? 1 : 0;
    options.fragmentGapMs = gapMs;
    Rig rig(options);
    QVERIFY(rig.engine->startRead(QStringLiteral("FAKE0")));
    rig.clock->advance(20000);
    QCOMPARE(rig.outcomes, QList<Outcome>{Outcome::Done});
    QVERIFY(rig.report);
    QCOMPARE(rig.report->identifier.has_value(), identifier);
    if (endsAt >= 0) {
        QCOMPARE(rig.finishedAt, endsAt);
    } else {
        // The last byte, then 100 quiet ms (seen by the 50 ms poll).
        const qint64 lastByte = rig.line->board.bootOutput().size() * gapMs + 700 - gapMs;
        QVERIFY2(rig.finishedAt >= lastByte + 100 && rig.finishedAt <= lastByte + 160,
                 qPrintable(
                     QStringLiteral("last byte %1, read at %2").arg(lastByte).arg(rig.finishedAt)));
    }
    if (identifier)
        QCOMPARE(rig.report->identifier->callsign, QByteArray("PY2XX"));
}

void TstEngine::lateIdentifierLineIsWaitedFor_data()
{
    QTest::addColumn<qint64>("settingsAt");
    QTest::addColumn<qint64>("cwAt"); // -1: the board prints no CW line
    QTest::addColumn<qint64>("endsAt");
    QTest::addColumn<bool>("identifier");
    // The CW line, then 100 quiet ms.
    QTest::newRow("150 ms behind, late boot")
        << qint64(2400) << qint64(2550) << qint64(2650) << true;
    QTest::newRow("350 ms behind, late boot")
        << qint64(2400) << qint64(2750) << qint64(2850) << true;
    QTest::newRow("2 s behind") << qint64(700) << qint64(2700) << qint64(2800) << true;
    // Without a CW line by 2.5 s, it is listened for one second more.
    QTest::newRow("none") << qint64(700) << qint64(-1) << qint64(3500) << false;
    QTest::newRow("3 s behind") << qint64(700) << qint64(3700) << qint64(3500) << false;
}

void TstEngine::lateIdentifierLineIsWaitedFor()
{
    QFETCH(qint64, settingsAt);
    QFETCH(qint64, cwAt);
    QFETCH(qint64, endsAt);
    QFETCH(bool, identifier);
    Rig rig;
    QVERIFY(rig.engine->startRead(QStringLiteral("FAKE0")));
    rig.line->pending = {{settingsAt, "Quelmaro VOX board v1.3\r\n" + kMark + "2515000501911\r\n"}};
    if (cwAt >= 0)
        rig.line->pending.append({cwAt, "CW=1 PY2XX3\r\n"});
    rig.clock->advance(20000);
    QCOMPARE(rig.outcomes, QList<Outcome>{Outcome::Done});
    QCOMPARE(rig.report->identifier.has_value(), identifier);
    QCOMPARE(rig.report->settings.sensitivity, 25);
    QCOMPARE(rig.finishedAt, endsAt);
}

void TstEngine::zeroByteBeforeReport()
{
    Rig rig;
    QVERIFY(rig.engine->startRead(QStringLiteral("FAKE0")));
    // Adapters and boards often send a zero byte at reset.
    rig.line->pending.prepend({10, QByteArray(1, '\0')});
    rig.clock->advance(5000);
    QCOMPARE(rig.outcomes, QList<Outcome>{Outcome::Done});
    QVERIFY(rig.messages.isEmpty());
}

void TstEngine::lostLineEndsMonitor()
{
    Rig rig;
    QVERIFY(rig.engine->startMonitor(QStringLiteral("FAKE0")));
    rig.clock->advance(1000);
    QVERIFY(rig.monitor.contains(kMark));
    rig.link->loseLine(QStringLiteral("Input/output error"));
    QCOMPARE(rig.monitorEnded, 1);
    QVERIFY(!rig.line->active);
    QVERIFY(rig.engine->idle());
    QCOMPARE(rig.log, QStringList{"Conexão perdida com a porta serial: Input/output error"});

    // Watching a read: the read ends as it would, and the monitor with it.
    Rig reading;
    QVERIFY(reading.engine->startRead(QStringLiteral("FAKE0")));
    QVERIFY(reading.engine->startMonitor(QString()));
    reading.clock->advance(300);
    reading.link->loseLine(QStringLiteral("Input/output error"));
    QCOMPARE(reading.monitorEnded, 0);
    reading.clock->advance(5000);
    QCOMPARE(reading.outcomes, QList<Outcome>{Outcome::LineLost});
    QCOMPARE(reading.monitorEnded, 1);
    QVERIFY(!reading.line->active);
    QVERIFY(reading.engine->idle());
}

void TstEngine::readLosingTheLine_data()
{
    QTest::addColumn<qint64>("lostAt");
    QTest::addColumn<int>("outcome");
    // The report (about 50 bytes) comes a byte every 10 ms from 0.7 s on.
    QTest::newRow("before the report") << qint64(300) << int(Outcome::LineLost);
    QTest::newRow("mid-report") << qint64(800) << int(Outcome::LineLost);
    QTest::newRow("after a whole report") << qint64(1500) << int(Outcome::Done);
}

void TstEngine::readLosingTheLine()
{
    QFETCH(qint64, lostAt);
    QFETCH(int, outcome);
    BoardOptions options;
    options.identifier = "1 PY2XX3";
    options.fragmentBytes = 1;
    options.fragmentGapMs = 10;
    Rig rig(options);
    QVERIFY(rig.engine->startRead(QStringLiteral("FAKE0")));
    rig.clock->advance(lostAt);
    rig.link->loseLine(QStringLiteral("a porta deixou de responder"));
    rig.clock->advance(10000);
    QCOMPARE(rig.outcomes, QList<Outcome>{Outcome(outcome)});
    QVERIFY(!rig.line->active);
    if (outcome == int(Outcome::Done)) {
        // Bytes that came before the loss are still the board's report.
        QVERIFY(rig.report && rig.report->identifier);
        QVERIFY(rig.messages.isEmpty());
        return;
    }
    // Said as a lost line, never as a report that does not parse.
    QVERIFY(!rig.report);
    QVERIFY2(rig.failures.isEmpty(), qPrintable(rig.failures.join(u'|')));
    QCOMPARE(rig.messages, QStringList{kNoAnswer});
    QVERIFY2(rig.details.first().contains(QStringLiteral("caiu durante a leitura")),
             qPrintable(rig.details.first()));
}

void TstEngine::emptyPortOpensNothing()
{
    for (const QString& port : {QString(), QStringLiteral(" ")}) {
        Rig rig;
        QVERIFY(!rig.engine->startRead(port));
        QVERIFY(rig.line->events.isEmpty());
        QCOMPARE(rig.messages, QStringList{kOpenFailed});
        QVERIFY2(rig.details.first().contains(QStringLiteral("Nenhuma porta serial selecionada")),
                 qPrintable(rig.details.first()));
        QCOMPARE(rig.outcomes, QList<Outcome>{Outcome::OpenFailed});
        QVERIFY(!rig.engine->startMonitor(port));
        QCOMPARE(rig.failures, QStringList{"Could not open device "});
    }
}

void TstEngine::abandonCancelsPendingSteps()
{
    Rig rig;
    QVERIFY(rig.write());
    rig.clock->advance(4600);
    const qsizetype before = rig.line->events.size();
    rig.engine->abandon();
    rig.clock->advance(20000);
    QCOMPARE(rig.outcomes, QList<Outcome>{Outcome::Abandoned});
    QCOMPARE(rig.events(before), (QStringList{"4600 RTS off", "4600 DTR off", "4600 close"}));
    QVERIFY(rig.messages.isEmpty());
}

void TstEngine::backupBeforeEveryWrite()
{
    BoardOptions options;
    options.settings = "2515000501911";
    options.identifier = "1 PY2XX3";
    Rig rig(options);
    for (int i = 0; i < 2; ++i) {
        QVERIFY(rig.write());
        rig.clock->advance(20000);
    }
    // One file per write, none overwritten, each the board's settings
    // before that write.
    const QDir dir(rig.backups.path());
    const QStringList files = dir.entryList(QDir::Files, QDir::Name);
    QCOMPARE(files.size(), 2);
    QSet<QByteArray> settingsTexts;
    for (const QString& name : files) {
        QVERIFY2(QRegularExpression(QStringLiteral("^quelmaro-\\d{8}-\\d{6}-FAKE0(-\\d+)?\\.json$"))
                     .match(name)
                     .hasMatch(),
                 qPrintable(name));
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const SettingsFileData kept = LoadSettingsFile(file.readAll());
        QCOMPARE(kept.origin.port, QStringLiteral("FAKE0"));
        settingsTexts.insert(DeviceTexts::BuildSettingsText(kept.settings)
                             + DeviceTexts::BuildIdentifierText(*kept.identifier));
    }
    QCOMPARE(settingsTexts, (QSet<QByteArray>{"25150005019111 PY2XX3", "20080030000101 PY2XX2"}));
    QCOMPARE(
        rig.log.filter(QStringLiteral("Cópia de segurança das configurações anteriores: ")).size(),
        2);

    // No report in the probe's reply: said in the log, and the write goes on.
    Rig quiet;
    QVERIFY(quiet.write());
    quiet.line->pending.clear();
    quiet.clock->advance(20000);
    QVERIFY(quiet.log.contains(QStringLiteral("Sem cópia de segurança: a resposta da placa não "
                                              "trouxe o relatório das configurações.")));
    QCOMPARE(quiet.messages.first(), kSuccess);
    QVERIFY(QDir(quiet.backups.path()).isEmpty());
}

void TstEngine::verification_data()
{
    QTest::addColumn<bool>("storeWrong");
    QTest::addColumn<bool>("noReport");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<qint64>("endsAt");
    QTest::newRow("verified") << false << false << int(Outcome::Done) << "" << qint64(8000);
    QTest::newRow("stores something else") << true << false << int(Outcome::Unverified)
                                           << "em: Sensibilidade, Indicativo." << qint64(8000);
    QTest::newRow("no report after the restart")
        << false << true << int(Outcome::Unverified) << "não enviou o relatório" << qint64(10300);
}

void TstEngine::verification()
{
    QFETCH(bool, storeWrong);
    QFETCH(bool, noReport);
    QFETCH(int, outcome);
    QFETCH(QString, detail);
    QFETCH(qint64, endsAt);
    BoardOptions options;
    options.storeWrong = storeWrong;
    Rig rig(options);
    QVERIFY(rig.write());
    rig.clock->advance(7350);
    if (noReport)
        rig.line->pending.clear();
    rig.clock->advance(20000);
    QCOMPARE(rig.outcomes, QList<Outcome>{Outcome(outcome)});
    QCOMPARE(rig.finishedAt, endsAt);
    QVERIFY(!rig.line->active);
    // The success box first, as ever; a warning after it when unconfirmed.
    QCOMPARE(rig.messages.first(), kSuccess);
    if (detail.isEmpty()) {
        QCOMPARE(rig.messages.size(), 1);
        QVERIFY(rig.log.last().startsWith(QStringLiteral("Verificado: ")));
    } else {
        QCOMPARE(rig.messages.size(), 2);
        QCOMPARE(rig.messages.last(),
                 QStringLiteral("A placa não confirmou as configurações gravadas."));
        QVERIFY2(rig.details.last().contains(detail), qPrintable(rig.details.last()));
    }
}

void TstEngine::lostLineSaysWhatTheBoardMayHold_data()
{
    QTest::addColumn<qint64>("lostAt");
    QTest::addColumn<QString>("detail");
    QTest::newRow("before the probe") << qint64(2000) << "Confira se a porta";
    QTest::newRow("after the acknowledgement")
        << qint64(5000) << "configurações novas do VOX e o identificador antigo";
    QTest::newRow("after the identifier") << qint64(6500) << "não se sabe se a placa o recebeu";
}

void TstEngine::lostLineSaysWhatTheBoardMayHold()
{
    QFETCH(qint64, lostAt);
    QFETCH(QString, detail);
    Rig rig;
    QVERIFY(rig.write());
    rig.clock->advance(lostAt);
    rig.link->loseLine(QStringLiteral("Input/output error"));
    rig.clock->advance(20000);
    QCOMPARE(rig.outcomes, QList<Outcome>{Outcome::LineLost});
    QCOMPARE(rig.messages, QStringList{kFailure});
    QVERIFY2(rig.details.first().contains(detail), qPrintable(rig.details.first()));
}

QTEST_GUILESS_MAIN(TstEngine)
#include "tst_engine.moc"
