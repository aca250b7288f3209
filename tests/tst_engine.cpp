// The exchange engine in virtual time: the in-process board behind a fake
// link, a fake clock, every step at its exact millisecond.
#include "Backups.h"
#include "ExchangeEngine.h"
#include "FakeClock.h"
#include "FakeSerialLink.h"
#include "SettingsFile.h"
#include "Timings.h"

#include <QDir>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

Q_DECLARE_METATYPE(BoardOptions)

namespace {

using Outcome = ExchangeEngine::Outcome;
using Exchange = ExchangeEngine::Exchange;

const QString kSuccess = QStringLiteral("Configurações enviadas com sucesso!");
const QString kFailure =
    QStringLiteral("Falha ao tentar configurar a placa!\n\n"
                   "Confirme se a porta serial é a correta e o dispositivo ligado!");
const QString kNoAnswer = QStringLiteral("Dispositivo sem resposta!");
const QString kOpenFailed = QStringLiteral("Erro ao tentar conectar-se a porta serial!");
const QString kNotConfirmed = QStringLiteral("A placa não confirmou as configurações gravadas.");
const QString kUntouched = QStringLiteral("a placa não foi alterada");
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
    QList<qint64> stepsAt; // when each write step was reported under way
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
        ExchangeEngine* e = engine.get();
        // The front ends' listener: the backup, in the test's folder.
        QObject::connect(e, &ExchangeEngine::reportBeforeWrite, [this](const QByteArray& reply) {
            log.append(BackUpBoardReply(reply, QStringLiteral("FAKE0"), backups.path()));
        });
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
        QObject::connect(e, &ExchangeEngine::progress,
                         [this](int, int) { stepsAt.append(clock->nowMs()); });
        QObject::connect(e, &ExchangeEngine::finished, [this](Exchange, Outcome o) {
            outcomes.append(o);
            finishedAt = clock->nowMs();
        });
    }

    // The link's last events still read the clock the engine owns.
    ~Rig() { link->close(); }

    bool write(const QByteArray& settings = "2008003000010",
               const QByteArray& identifier = "1 PY2XX2",
               std::optional<DeviceReport> boardRead = std::nullopt, bool force = false)
    {
        GatedText id = BoardTextGate::Pass(BoardText::Identifier, identifier);
        return engine->startWrite(QStringLiteral("FAKE0"),
                                  {BoardTextGate::Pass(BoardText::Settings, settings),
                                   [id = std::move(id)] { return id; }, std::move(boardRead),
                                   force});
    }

    // The backups written so far, oldest first.
    QList<SettingsFileData> backupFiles() const
    {
        QList<SettingsFileData> files;
        const QDir dir(backups.path());
        for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
            QFile file(dir.filePath(name));
            if (file.open(QIODevice::ReadOnly))
                files << LoadSettingsFile(file.readAll());
        }
        return files;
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
    void monitorShowsBytesAsTheyArrive();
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
    void backupHoldsTheWholeReport_data();
    void backupHoldsTheWholeReport();
    void writeGoesOnlyToTheBoardRead_data();
    void writeGoesOnlyToTheBoardRead();
    void portThatNeitherReportsNorAnswers_data();
    void portThatNeitherReportsNorAnswers();
    void verification_data();
    void verification();
    void lostLineSaysWhatTheBoardMayHold_data();
    void lostLineSaysWhatTheBoardMayHold();
};

void TstEngine::writeTimeline()
{
    Rig rig;
    qint64 identifierAskedAt = -1;
    // How far the write is, as a signal arriving then would find it.
    QStringList stages;
    QObject::connect(
        rig.engine.get(), &ExchangeEngine::writeStageChanged,
        [&](ExchangeEngine::WriteStage stage) {
            stages << QStringLiteral("%1 %2")
                          .arg(rig.clock->nowMs())
                          .arg(QString::fromLatin1(
                              QMetaEnum::fromType<ExchangeEngine::WriteStage>().valueToKey(
                                  int(stage))));
        });
    QVERIFY(rig.engine->startWrite(QStringLiteral("FAKE0"),
                                   {BoardTextGate::Pass(BoardText::Settings, "2008003000010"),
                                    [&] {
                                        identifierAskedAt = rig.clock->nowMs();
                                        return BoardTextGate::Pass(BoardText::Identifier,
                                                                   "1 PY2XX2");
                                    },
                                    std::nullopt}));
    rig.clock->advance(20000);
    QCOMPARE(rig.engine->writeStage(), ExchangeEngine::WriteStage::Restarted);
    QCOMPARE(stages,
             (QStringList{"4200 SettingsSent", "6200 IdentifierSent", "7200 IdentifierAnswered",
                          "7300 Restarted"}));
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
    // A board that neither reports nor answers is written only when forced.
    QVERIFY(rig.write("2008003000010", "1 PY2XX2", std::nullopt, silent));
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

// What the monitor shows comes with the link's word that bytes arrived,
// never with a poll's next turn: at once after a quiet frame, else at the
// frame's end, together.
void TstEngine::monitorShowsBytesAsTheyArrive()
{
    Rig rig;
    rig.line->tellsArrivals = true;
    QVERIFY(rig.engine->startMonitor(QStringLiteral("FAKE0")));
    rig.line->pending.clear(); // the board's start-up report aside
    rig.link->arrive("PTT ON\r\n");
    QCOMPARE(rig.monitor, QByteArray("PTT ON\r\n"));
    rig.clock->advance(5);
    rig.link->arrive("PT");
    rig.link->arrive("T OFF");
    QCOMPARE(rig.monitor, QByteArray("PTT ON\r\n"));
    rig.clock->advance(Timings::kFrame.count() - 6);
    QCOMPARE(rig.monitor, QByteArray("PTT ON\r\n"));
    rig.clock->advance(1);
    QCOMPARE(rig.monitor, QByteArray("PTT ON\r\nPTT OFF"));
    rig.clock->advance(Timings::kFrame.count());
    rig.link->arrive("\r\n");
    QCOMPARE(rig.monitor, QByteArray("PTT ON\r\nPTT OFF\r\n"));

    // A stream that flows on, a piece every 10 ms: taken a frame apart at
    // first, then at the steady pace; after a quiet moment at once again.
    rig.clock->advance(Timings::kSteadyFrame.count());
    QList<qint64> takes;
    const auto connection = QObject::connect(rig.engine.get(), &ExchangeEngine::monitorData,
                                             [&] { takes.append(rig.clock->nowMs()); });
    const qint64 start = rig.clock->nowMs();
    for (int i = 0; i < 60; ++i) {
        rig.link->arrive("x");
        rig.clock->advance(10);
    }
    rig.clock->advance(2 * Timings::kSteadyFrame.count()); // the last take, then quiet
    rig.link->arrive("y");
    QObject::disconnect(connection);
    QCOMPARE(takes.first(), start);
    for (qsizetype i = 1; i + 1 < takes.size(); ++i) {
        const qint64 gap = takes[i] - takes[i - 1];
        const qint64 pace =
            (takes[i - 1] - start < Timings::kSteadyAfter.count() ? Timings::kFrame
                                                                  : Timings::kSteadyFrame)
                .count();
        QVERIFY2(gap >= pace && gap < pace + 10,
                 qPrintable(QStringLiteral("take %1 at %2 ms").arg(i).arg(takes[i] - start)));
    }
    QCOMPARE(takes.last(), rig.clock->nowMs());
    QVERIFY(rig.monitor.endsWith(QByteArray(60, 'x') + 'y'));

    // A read beside it keeps its timeline and its reply, and the monitor
    // goes on showing arrivals once it ended.
    rig.engine->stopMonitor();
    rig.monitor.clear();
    const qint64 readAt = rig.clock->nowMs();
    QVERIFY(rig.engine->startRead(QStringLiteral("FAKE0")));
    QVERIFY(rig.engine->startMonitor(QString()));
    rig.clock->advance(2500);
    QCOMPARE(rig.outcomes, QList<Outcome>{Outcome::Done});
    QCOMPARE(rig.finishedAt, readAt + 2500);
    QVERIFY(rig.report.has_value());
    rig.monitor.clear();
    rig.clock->advance(Timings::kSteadyFrame.count());
    rig.link->arrive("VOX");
    QCOMPARE(rig.monitor, QByteArray("VOX"));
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
    // The settings line whole (its last byte at 1.11 s), the CW line not
    // begun: cut short by the loss, not a report without identifier.
    QTest::newRow("between the settings line and the CW line")
        << qint64(1115) << int(Outcome::LineLost);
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

void TstEngine::backupHoldsTheWholeReport_data()
{
    QTest::addColumn<int>("cwDelay"); // after the settings line; -1: no CW line at all
    QTest::addColumn<bool>("identifier");
    QTest::addColumn<QByteArray>("held"); // the board's identifier text
    QTest::newRow("CW line with the settings") << 0 << true << QByteArray("1 PY2XX3");
    // The CW line 2.65 s behind comes after the probe's reply (3.2 s), still
    // within what a read waits for: the backup has it.
    QTest::newRow("CW line 2.65 s behind") << 2650 << true << QByteArray("1 PY2XX3");
    QTest::newRow("no CW line") << -1 << false << QByteArray("1 PY2XX3");
    // What could never be sent back is kept all the same.
    QTest::newRow("call sign with the wake-up character") << 0 << true << QByteArray("1 PY*XX3");
}

void TstEngine::backupHoldsTheWholeReport()
{
    QFETCH(int, cwDelay);
    QFETCH(bool, identifier);
    QFETCH(QByteArray, held);
    BoardOptions options;
    options.settings = "2515000501911";
    options.identifier = held;
    options.cwDelayMs = std::max(cwDelay, 0);
    options.noIdentifierLine = cwDelay < 0;
    Rig rig(options);
    QVERIFY(rig.write());
    rig.clock->advance(20000);
    const QList<SettingsFileData> files = rig.backupFiles();
    QCOMPARE(files.size(), 1);
    QCOMPARE(DeviceTexts::BuildSettingsText(files.first().settings), QByteArray("2515000501911"));
    QCOMPARE(files.first().identifier.has_value(), identifier);
    // A backup without the identifier says so, in itself and in the log.
    const QString lacking = QStringLiteral("sem o identificador CW");
    QCOMPARE(files.first().origin.description.contains(lacking), !identifier);
    QCOMPARE(rig.log.filter(lacking).size(), identifier ? 0 : 1);
    if (identifier)
        QCOMPARE(SettingsFile::TextToSend(files.first(), BoardText::Identifier), held);
    // The report itself, as the board printed it.
    QVERIFY(files.first().boardReport.contains(kMark + "2515000501911\r\n"));
}

void TstEngine::writeGoesOnlyToTheBoardRead_data()
{
    QTest::addColumn<QByteArray>("readSettings");   // the report the settings came from
    QTest::addColumn<QByteArray>("readIdentifier"); // empty: that report had no CW line
    QTest::addColumn<int>("cwDelay");
    QTest::addColumn<bool>("silent");
    QTest::addColumn<QString>("found"); // empty: the write goes on
    QTest::addColumn<qint64>("endsAt"); // when it stops, nothing sent
    // The board on the line holds 2515000501911 and 1 PY2XX3; its report
    // comes 0.7 s after the reset.
    QTest::newRow("the board read")
        << QByteArray("2515000501911") << QByteArray("1 PY2XX3") << 0 << false << "" << qint64(-1);
    QTest::newRow("the board read, its CW line 2.65 s behind")
        << QByteArray("2515000501911") << QByteArray("1 PY2XX3") << 2650 << false << ""
        << qint64(-1);
    // The read stopped listening 3.5 s after the reset; a CW line 3.6 s after
    // it could not be in the read, and is no sign of another board.
    QTest::newRow("read without CW line, its CW line 3.6 s after the reset")
        << QByteArray("2515000501911") << QByteArray() << 2900 << false << "" << qint64(-1);
    // Decided by the report when the probe is due: not even "*" is sent.
    QTest::newRow("another board") << QByteArray("0512003000010") << QByteArray("0      0") << 0
                                   << false << "2515000501911 1 PY2XX3" << qint64(3100);
    QTest::newRow("another identifier only")
        << QByteArray("2515000501911") << QByteArray("1 PY2XX4") << 0 << false
        << "2515000501911 1 PY2XX3" << qint64(3100);
    QTest::newRow("one character of the settings")
        << QByteArray("2515000501912") << QByteArray("1 PY2XX3") << 0 << false
        << "2515000501911 1 PY2XX3" << qint64(3100);
    // A CW line as early as this one the read would have had.
    QTest::newRow("read without CW line, now with one")
        << QByteArray("2515000501911") << QByteArray() << 0 << false << "2515000501911 1 PY2XX3"
        << qint64(3100);
    // Listened to as long as a CW line could still come.
    QTest::newRow("a board that prints nothing")
        << QByteArray("2515000501911") << QByteArray("1 PY2XX3") << 0 << true << "nenhum relatório"
        << qint64(3600);
}

void TstEngine::writeGoesOnlyToTheBoardRead()
{
    QFETCH(QByteArray, readSettings);
    QFETCH(QByteArray, readIdentifier);
    QFETCH(int, cwDelay);
    QFETCH(bool, silent);
    QFETCH(QString, found);
    QFETCH(qint64, endsAt);
    BoardOptions options;
    options.settings = "2515000501911";
    options.identifier = "1 PY2XX3";
    options.cwDelayMs = cwDelay;
    options.silent = silent;
    Rig rig(options);
    const DeviceReport read = DeviceTexts::ParseDeviceReport(
        kMark + readSettings + (readIdentifier.isEmpty() ? "" : "\r\nCW=" + readIdentifier));
    QVERIFY(rig.write("2515000501901", "1 PY2XX3", read));
    rig.clock->advance(20000);
    // A CW line the read could not have had is said, never held against it.
    const QString late = QStringLiteral("que a leitura não viu");
    if (found.isEmpty()) {
        QCOMPARE(rig.outcomes, QList<Outcome>{Outcome::Done});
        QCOMPARE(rig.line->board.settings(), QByteArray("2515000501901"));
        QCOMPARE(rig.log.filter(late).size(), readIdentifier.isEmpty() ? 1 : 0);
        return;
    }
    // Stopped before anything reached the board, which still holds what it
    // held, and no backup was taken.
    QCOMPARE(rig.outcomes, QList<Outcome>{Outcome::OtherBoard});
    QCOMPARE(rig.finishedAt, endsAt);
    QCOMPARE(rig.events().filter(QStringLiteral("write")), QStringList{});
    QCOMPARE(rig.line->board.settings(), QByteArray("2515000501911"));
    QVERIFY(rig.backupFiles().isEmpty());
    QVERIFY(!rig.log.contains(QStringLiteral("send *")));
    QVERIFY(rig.log.filter(late).isEmpty());
    QCOMPARE(rig.messages, QStringList{"A placa na porta não é a que foi lida."});
    // Both reports named.
    const QString detail = rig.details.first();
    QVERIFY2(detail.contains(QString::fromLatin1(readSettings)) && detail.contains(found),
             qPrintable(detail));
    QVERIFY2(detail.contains(QStringLiteral("Nada foi enviado: a placa ficou como estava")),
             qPrintable(detail));
}

void TstEngine::portThatNeitherReportsNorAnswers_data()
{
    QTest::addColumn<bool>("force");
    QTest::newRow("stopped before the settings text") << false;
    QTest::newRow("--force: written") << true;
}

void TstEngine::portThatNeitherReportsNorAnswers()
{
    // Nothing is known of what is on the port: no report after the reset,
    // nothing in answer to the probe.
    QFETCH(bool, force);
    BoardOptions options;
    options.silent = true;
    Rig rig(options);
    QVERIFY(rig.write("2008003000010", "1 PY2XX2", std::nullopt, force));
    rig.clock->advance(20000);
    QCOMPARE(rig.events().filter(QStringLiteral("write")).size(), force ? 2 : 1);
    if (force) {
        QCOMPARE(rig.outcomes, QList<Outcome>{Outcome::NotAcknowledged});
        return;
    }
    QCOMPARE(rig.outcomes, QList<Outcome>{Outcome::NoAnswer});
    QCOMPARE(rig.finishedAt, 4200);
    QCOMPARE(rig.messages, QStringList{kNoAnswer});
    QVERIFY2(rig.details.first().contains(QStringLiteral("não foram enviadas: a placa, se houver "
                                                         "uma, ficou como estava")),
             qPrintable(rig.details.first()));
    QVERIFY(!rig.log.contains(QStringLiteral("GravConf Timer...")));
    QCOMPARE(rig.engine->writeStage(), ExchangeEngine::WriteStage::Untouched);
}

void TstEngine::verification_data()
{
    QTest::addColumn<BoardOptions>("board");
    QTest::addColumn<QByteArray>("settings");   // sent
    QTest::addColumn<QByteArray>("identifier"); // sent
    QTest::addColumn<qint64>("lostAt");         // -1: the line stays
    QTest::addColumn<bool>("noReport");
    QTest::addColumn<int>("outcome");
    // Each in the warning; verified: the "Verificado" line, then any other
    // line the log must hold.
    QTest::addColumn<QStringList>("detail");
    QTest::addColumn<qint64>("endsAt");
    const QByteArray settings = "2008003000010";
    const QByteArray identifier = "1 PY2XX2";
    const auto board = [](auto change) {
        BoardOptions o;
        change(o);
        return o;
    };
    const BoardOptions normal;
    const BoardOptions storeWrong = board([](BoardOptions& o) { o.storeWrong = true; });
    const BoardOptions flagsAsZero = board([](BoardOptions& o) { o.flagsAsZero = true; });
    const BoardOptions noCw = board([](BoardOptions& o) { o.noIdentifierLine = true; });
    const BoardOptions lateCw = board([](BoardOptions& o) { o.cwDelayMs = 2450; });
    const QString checked = QStringLiteral("Verificado: 2008003000010 1 PY2XX2");
    // Only what was compared is named.
    const QStringList settingsOnly{QStringLiteral("Verificado: 2008003000010"),
                                   QStringLiteral("O identificador CW não pôde ser conferido")};
    QTest::newRow("verified") << normal << settings << identifier << qint64(-1) << false
                              << int(Outcome::Done) << QStringList{checked} << qint64(8000);
    QTest::newRow("stores something else")
        << storeWrong << settings << identifier << qint64(-1) << false << int(Outcome::Unverified)
        << QStringList{"em: Sensibilidade, Indicativo.", "a placa informou: 2108003000010 1QPY2XX2"}
        << qint64(8000);
    // A value read back cannot see it: 2 and 0 both read as "off".
    QTest::newRow("a flag digit 2 stored as 0")
        << flagsAsZero << QByteArray("3012003002010") << identifier << qint64(-1) << false
        << int(Outcome::Unverified)
        << QStringList{"em: Roger Bip.", "Enviado: 3012003002010 1 PY2XX2",
                       "a placa informou: 3012003000010 1 PY2XX2"}
        << qint64(8000);
    // The CW line 2.45 s behind its settings line is waited for, as a read
    // waits, and the identifier checked too.
    QTest::newRow("late CW line") << lateCw << settings << identifier << qint64(-1) << false
                                  << int(Outcome::Done) << QStringList{checked} << qint64(10450);
    // Later than the check listens: the settings alone were checked.
    QTest::newRow("CW line 3 s behind")
        << board([](BoardOptions& o) { o.cwDelayMs = 3000; }) << settings << identifier
        << qint64(-1) << false << int(Outcome::Done)
        << QStringList{settingsOnly.first(), "não o informou a tempo (3,5 s depois de reiniciar)"}
        << qint64(10800);
    QTest::newRow("late CW line, identifier stored otherwise")
        << board([](BoardOptions& o) {
               o.cwDelayMs = 2450;
               o.flagsAsZero = true;
           })
        << settings << QByteArray("2 PY2XX2") << qint64(-1) << false << int(Outcome::Unverified)
        << QStringList{"em: Identificador CW."} << qint64(10450);
    // Without a CW line only the settings can be checked; they still are.
    QTest::newRow("no CW line") << noCw << settings << identifier << qint64(-1) << false
                                << int(Outcome::Done) << settingsOnly << qint64(10800);
    QTest::newRow("no CW line, settings stored otherwise") << board([](BoardOptions& o) {
        o.noIdentifierLine = true;
        o.storeWrong = true;
    }) << settings << identifier << qint64(-1) << false << int(Outcome::Unverified)
                                                           << QStringList{"em: Sensibilidade."}
                                                           << qint64(10800);
    QTest::newRow("no report after the restart")
        << normal << settings << identifier << qint64(-1) << true << int(Outcome::Unverified)
        << QStringList{"não enviou o relatório"} << qint64(10300);
    // A lost line, not a board that said nothing.
    QTest::newRow("line lost during the check")
        << normal << settings << identifier << qint64(7500) << false << int(Outcome::LineLost)
        << QStringList{"caiu antes de a placa, reiniciada", "2008003000010 1 PY2XX2"}
        << qint64(7550); // the check's next look
    QTest::newRow("line lost between the settings line and a late CW line")
        << lateCw << settings << identifier << qint64(8500) << false << int(Outcome::LineLost)
        << QStringList{"caiu antes de a placa, reiniciada"} << qint64(8550);
}

void TstEngine::verification()
{
    QFETCH(BoardOptions, board);
    QFETCH(QByteArray, settings);
    QFETCH(QByteArray, identifier);
    QFETCH(qint64, lostAt);
    QFETCH(bool, noReport);
    QFETCH(int, outcome);
    QFETCH(QStringList, detail);
    QFETCH(qint64, endsAt);
    Rig rig(board);
    QVERIFY(rig.write(settings, identifier));
    rig.clock->advance(7350);
    if (noReport)
        rig.line->pending.clear();
    if (lostAt >= 0) {
        rig.clock->advance(lostAt - 7350);
        rig.link->loseLine(QStringLiteral("Input/output error"));
    }
    rig.clock->advance(20000);
    QCOMPARE(rig.outcomes, QList<Outcome>{Outcome(outcome)});
    QCOMPARE(rig.finishedAt, endsAt);
    QVERIFY(!rig.line->active);
    // One verdict, after the check: the success box only once it passed.
    if (outcome == int(Outcome::Done)) {
        QCOMPARE(rig.messages, QStringList{kSuccess});
        QCOMPARE(rig.log.filter(QRegularExpression(QStringLiteral("^Verificado"))),
                 QStringList{detail.first()});
        for (const QString& line : detail.mid(1))
            QVERIFY2(rig.log.filter(line).size() == 1, qPrintable(rig.log.join(u'|')));
        // Checked whole wherever the board shows the identifier.
        QCOMPARE(rig.log.filter(QStringLiteral("não pôde ser conferido")).size(),
                 int(detail.size() - 1));
    } else {
        QCOMPARE(rig.messages, QStringList{kNotConfirmed});
        for (const QString& part : detail)
            QVERIFY2(rig.details.first().contains(part), qPrintable(rig.details.first()));
    }
}

void TstEngine::lostLineSaysWhatTheBoardMayHold_data()
{
    QTest::addColumn<qint64>("lostAt");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<QStringList>("written"); // what left for the board
    QTest::addColumn<qint64>("endsAt");
    // Before the settings text: ended at once, the board said untouched,
    // and no step that did not happen logged as done.
    QTest::newRow("before the probe")
        << qint64(1500) << kUntouched << QStringList{} << qint64(1500);
    QTest::newRow("after the probe, before the settings text")
        << qint64(4000) << kUntouched << QStringList{"3100 write *"} << qint64(4000);
    QTest::newRow("after the acknowledgement")
        << qint64(5000) << "configurações novas do VOX e o identificador antigo"
        << QStringList{"3100 write *", "4200 write 2008003000010"} << qint64(6200);
    QTest::newRow("after the identifier")
        << qint64(6500) << "não se sabe se a placa o recebeu"
        << QStringList{"3100 write *", "4200 write 2008003000010", "6200 write 1 PY2XX2"}
        << qint64(7200);
}

void TstEngine::lostLineSaysWhatTheBoardMayHold()
{
    QFETCH(qint64, lostAt);
    QFETCH(QString, detail);
    QFETCH(QStringList, written);
    QFETCH(qint64, endsAt);
    Rig rig;
    QVERIFY(rig.write());
    rig.clock->advance(lostAt);
    rig.link->loseLine(QStringLiteral("Input/output error"));
    rig.clock->advance(20000);
    QCOMPARE(rig.outcomes, QList<Outcome>{Outcome::LineLost});
    QCOMPARE(rig.finishedAt, endsAt);
    QCOMPARE(rig.messages, QStringList{kFailure});
    QVERIFY2(rig.details.first().contains(detail), qPrintable(rig.details.first()));
    QCOMPARE(rig.events().filter(QStringLiteral("write")), written);
    // After the loss no step is said to be under way.
    QVERIFY2(rig.stepsAt.last() <= lostAt, qPrintable(QString::number(rig.stepsAt.last())));
    if (!written.contains(QStringLiteral("3100 write *")))
        QVERIFY2(!rig.log.contains(QStringLiteral("send *")), qPrintable(rig.log.join(u'|')));
    if (written.size() < 2)
        QVERIFY2(!rig.log.contains(QStringLiteral("GravConf Timer...")),
                 qPrintable(rig.log.join(u'|')));
}

QTEST_GUILESS_MAIN(TstEngine)
#include "tst_engine.moc"
