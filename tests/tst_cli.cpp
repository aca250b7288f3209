// quelmaro-cli: its options checked as the window checks its controls, and
// the program itself against the simulated board, exit statuses included.
#include "BoardProcess.h"
#include "FileStore.h"
#include "FrmControls.h"
#include "MonitorView.h"
#include "Pty.h"
#include "SerialPort.h"
#include "WindowRig.h"
#include "WriteOptions.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <csignal>

namespace {

struct Run {
    int status = -1;
    QString out;
    QString err;
};

Run finished(QProcess& p)
{
    p.waitForFinished(30000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

// stdoutFile: where standard output goes instead of the pipe; dataHome:
// the XDG data folder, where a write keeps its backups.
Run cli(const QStringList& args, const QString& stdoutFile = {}, const QString& dataHome = {})
{
    QProcess p;
    if (!stdoutFile.isEmpty())
        p.setStandardOutputFile(stdoutFile);
    if (!dataHome.isEmpty()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
        p.setProcessEnvironment(env);
    }
    p.start(QStringLiteral(QUELMARO_CLI_EXE), args);
    return finished(p);
}

using Given = QList<std::pair<QString, QString>>;
// A signal to send once the program's stderr holds the text.
using SignalAt = QList<std::pair<QString, int>>;

// The program with signals sent at chosen moments of its run, as Ctrl+C, a
// closing terminal or a shutdown would.
Run interrupted(const QStringList& args, const SignalAt& sends)
{
    QProcess p;
    p.start(QStringLiteral(QUELMARO_CLI_EXE), args);
    QByteArray err;
    for (const auto& send : sends) {
        // Named here: clang before 16 cannot capture structured bindings.
        const QString& text = send.first;
        const int signal = send.second;
        const bool seen = QTest::qWaitFor(
            [&] {
                err += p.readAllStandardError();
                return err.contains(text.toUtf8()) || p.state() == QProcess::NotRunning;
            },
            15000);
        if (!seen || !err.contains(text.toUtf8()))
            return {-2, {}, QString::fromUtf8(err) + "\n(never saw: " + text + ")"};
        ::kill(pid_t(p.processId()), signal);
    }
    p.waitForFinished(15000);
    err += p.readAllStandardError();
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(err)};
}

} // namespace

class TstCli : public QObject {
    Q_OBJECT
private slots:
    void settingOptions_data();
    void settingOptions();
    void boardTexts_data();
    void boardTexts();
    void readStatuses_data();
    void readStatuses();
    void writeRoundTrip();
    void settingsFileRoundTrip();
    void jsonOfOneBoardWritesAnother();
    void backupOfValuesBeyondTheLimitsRestores();
    void portsAsPathsToOpen();
    void monitorViews();
    void monitorKeepsItsLog_data();
    void monitorKeepsItsLog();
    void writeStatuses_data();
    void writeStatuses();
    void restoreCheckedCharacterByCharacter();
    void partialWriteGoesOnlyToTheBoardRead_data();
    void partialWriteGoesOnlyToTheBoardRead();
    void closedOutputNeverStopsAWrite();
    void ctrlCWhileReadingStandardInput();
    void boardWithoutCwLine_data();
    void boardWithoutCwLine();
    void badArguments_data();
    void badArguments();
    void readLosingTheLineMidReport();
    void outputThatCannotBeWritten_data();
    void outputThatCannotBeWritten();
    void writeInterrupted_data();
    void writeInterrupted();
};

void TstCli::settingOptions_data()
{
    QTest::addColumn<Given>("given");
    QTest::addColumn<QString>("error"); // empty: accepted
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QByteArray>("identifier");
    const auto g = [](const char* n, const char* v) {
        return Given{{QString::fromLatin1(n), QString::fromUtf8(v)}};
    };
    QTest::newRow("defaults") << Given{} << "" << QByteArray("0512003000010")
                              << QByteArray("0      0");
    QTest::newRow("every setting")
        << Given{{"sensibilidade", "25"}, {"relaxamento", "100"}, {"antiloop", "0"},
                 {"roger-bip", "sim"},    {"bip", "10"},          {"onda", "meia"},
                 {"debug", "sim"},        {"cw", "sim"},          {"indicativo", "py2xx"},
                 {"intervalo", "80"}}
        << "" << QByteArray("2501000001901") << QByteArray("1 PY2XX4");
    QTest::newRow("sensitivity high")
        << g("sensibilidade", "26") << "de 5 a 25" << QByteArray() << QByteArray();
    QTest::newRow("relaxation low")
        << g("relaxamento", "99") << "de 100 a 2000" << QByteArray() << QByteArray();
    QTest::newRow("anti-loop not a number")
        << g("antiloop", "x") << "de 0 a 500" << QByteArray() << QByteArray();
    QTest::newRow("beep 0") << g("bip", "0") << "de 1 a 10" << QByteArray() << QByteArray();
    QTest::newRow("interval 15") << g("intervalo", "15") << "10, 20, 30, 60 ou 80" << QByteArray()
                                 << QByteArray();
    QTest::newRow("call sign too long")
        << g("indicativo", "PY2XXXX") << "o máximo é 6" << QByteArray() << QByteArray();
    QTest::newRow("call sign not ASCII")
        << g("indicativo", "PYÇ") << "ASCII" << QByteArray() << QByteArray();
    QTest::newRow("yes/no") << g("debug", "talvez") << "\"sim\" ou \"nao\"" << QByteArray()
                            << QByteArray();
    QTest::newRow("wave") << g("onda", "quadrada") << "\"completa\" ou \"meia\"" << QByteArray()
                          << QByteArray();
}

void TstCli::settingOptions()
{
    QFETCH(Given, given);
    QFETCH(QString, error);
    QFETCH(QByteArray, settings);
    QFETCH(QByteArray, identifier);
    WriteChoice choice;
    const WriteChoice before = choice;
    const auto result = ApplySettingOptions(given, choice);
    if (error.isEmpty()) {
        QVERIFY2(!result, qPrintable(result.value_or(QString())));
        QCOMPARE(DeviceTexts::BuildSettingsText(choice.settings), settings);
        QCOMPARE(DeviceTexts::BuildIdentifierText(choice.identifier), identifier);
    } else {
        QVERIFY(result);
        QVERIFY2(result->contains(error) && result->startsWith("--" + given.first().first),
                 qPrintable(*result));
        // All or nothing.
        QCOMPARE(choice.settings, before.settings);
    }
}

void TstCli::boardTexts_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QByteArray>("identifier");
    QTest::addColumn<QString>("error");
    QTest::newRow("good") << QByteArray("2515000501911") << QByteArray("1 PY2XX3") << "";
    QTest::newRow("short settings")
        << QByteArray("251500050191") << QByteArray("1 PY2XX3") << "--settings";
    QTest::newRow("letter in settings")
        << QByteArray("25150005019A1") << QByteArray("1 PY2XX3") << "--settings";
    QTest::newRow("sensitivity out of range")
        << QByteArray("3015000501911") << QByteArray("1 PY2XX3") << "de 5 a 25";
    QTest::newRow("interval 5") << QByteArray("2515000501911") << QByteArray("1 PY2XX5")
                                << "--identifier";
}

void TstCli::boardTexts()
{
    QFETCH(QByteArray, settings);
    QFETCH(QByteArray, identifier);
    QFETCH(QString, error);
    WriteChoice choice;
    const auto result = ParseBoardTexts(settings, identifier, choice);
    if (error.isEmpty()) {
        QVERIFY2(!result, qPrintable(result.value_or(QString())));
        QCOMPARE(DeviceTexts::BuildSettingsText(choice.settings), settings);
        QCOMPARE(DeviceTexts::BuildIdentifierText(choice.identifier), identifier);
    } else {
        QVERIFY(result && result->contains(error));
    }
}

void TstCli::readStatuses_data()
{
    QTest::addColumn<QStringList>("board");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    const QStringList report{"--settings", "2515000501911", "--identifier", "1 PY2XX3"};
    QTest::newRow("table") << report << QStringList{} << 0
                           << "Indicativo:" + QString(21, u' ') + "PY2XX\n"
                           << "";
    QTest::newRow("json") << report << QStringList{"--json"} << 0 << "\"sensibilidade\": 25"
                          << "";
    QTest::newRow("raw") << report << QStringList{"--raw"} << 0 << "§2515000501911\r\nCW=1 PY2XX3"
                         << "";
    // The CW line 350 ms behind a settings line printed just before 2.5 s.
    QTest::newRow("late CW line") << report
            + QStringList{"--boot-delay", "2300", "--cw-delay", "350"}
                                  << QStringList{} << 0
                                  << "Indicativo:" + QString(21, u' ') + "PY2XX\n"
                                  << "";
    QTest::newRow("silent board") << QStringList{"--silent"} << QStringList{} << 4 << ""
                                  << "Dispositivo sem resposta!";
    QTest::newRow("bad field") << QStringList{"--bad-field"} << QStringList{} << 5 << ""
                               << "\"Z5\" não é um número inteiro válido.";
    QTest::newRow("missing port") << QStringList{} << QStringList{"--port", "/dev/quelmaro-none"}
                                  << 3 << ""
                                  << "Erro ao tentar conectar-se a porta serial!";
}

void TstCli::readStatuses()
{
    QFETCH(QStringList, board);
    QFETCH(QStringList, options);
    QFETCH(int, status);
    QFETCH(QString, out);
    QFETCH(QString, err);
    BoardProcess b(board);
    QVERIFY(b.ok());
    const QStringList port =
        options.contains("--port") ? QStringList{} : QStringList{"--port", b.path()};
    const Run r = cli(QStringList{"read"} + port + options);
    QVERIFY2(r.status == status, qPrintable(QString::number(r.status) + " " + r.err));
    QVERIFY2(r.out.contains(out), qPrintable(r.out));
    QVERIFY2(r.err.contains(err), qPrintable(r.err));
}

void TstCli::writeRoundTrip()
{
    BoardProcess board({"--settings", "2515000501911", "--identifier", "1 PY2XX3"});
    QVERIFY(board.ok());
    // Only two settings given: the others stay as the board has them.
    Run r =
        cli({"write", "--port", board.path(), "--sensibilidade", "12", "--indicativo", "pu2abc"});
    QVERIFY2(r.status == 0, qPrintable(r.err));
    QVERIFY(r.err.contains(QStringLiteral("Configurações enviadas com sucesso!")));
    QVERIFY(r.err.contains(QStringLiteral("send *")));
    const auto sent = board.hostSent();
    QCOMPARE(sent.size(), 3);
    QCOMPARE(sent[1].text, QStringLiteral("1215000501911"));
    QCOMPARE(sent[2].text, QStringLiteral("1PU2ABC3"));

    // The whole texts, then the window reads what the command line wrote.
    r = cli({"write", "--port", board.path(), "--settings", "0708002501300", "--identifier",
             "0 PY2ZZ1"});
    QVERIFY2(r.status == 0, qPrintable(r.err));
    WindowRig rig;
    rig.ports->names = {board.path()};
    Tfrm& f = rig.make(std::make_unique<SerialPort>());
    ui(f).Button2->click();
    QTRY_VERIFY_WITH_TIMEOUT(ui(f).Button2->isEnabled(), 5000);
    QCOMPARE(f.settingsText(), QByteArray("0708002501300"));
    QCOMPARE(f.identifierText(), QByteArray("0 PY2ZZ1"));
}

void TstCli::settingsFileRoundTrip()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("placa.json"));
    {
        BoardProcess source({"--settings", "1907502001801", "--identifier", "1PU2ABC4"});
        QVERIFY(source.ok());
        const Run r = cli({"read", "--port", source.path(), "--save", path});
        QVERIFY2(r.status == 0, qPrintable(r.err));
    }
    // A bad file is refused before the board is touched.
    QFile bad(dir.filePath(QStringLiteral("cortado.json")));
    QVERIFY(bad.open(QIODevice::WriteOnly));
    QFile good(path);
    QVERIFY(good.open(QIODevice::ReadOnly));
    bad.write(good.readAll().left(100));
    bad.close();
    BoardProcess target;
    QVERIFY(target.ok());
    Run r = cli({"write", "--port", target.path(), "--file", bad.fileName()});
    QCOMPARE(r.status, 2);
    QVERIFY2(r.err.contains(bad.fileName()), qPrintable(r.err));
    QVERIFY(target.hostSent().isEmpty());

    r = cli({"write", "--port", target.path(), "--file", path});
    QVERIFY2(r.status == 0, qPrintable(r.err));
    const auto sent = target.hostSent();
    QCOMPARE(sent.size(), 3);
    QCOMPARE(sent[1].text, QStringLiteral("1907502001801"));
    QCOMPARE(sent[2].text, QStringLiteral("1PU2ABC4"));
}

void TstCli::jsonOfOneBoardWritesAnother()
{
    // read --json prints a settings file: the second board gets the first
    // one's texts byte for byte, through standard input too.
    BoardProcess source({"--settings", "1907502001801", "--identifier", "1PU2ABC4"});
    BoardProcess target;
    QVERIFY(source.ok() && target.ok());
    const Run read = cli({"read", "--port", source.path(), "--json"});
    QVERIFY2(read.status == 0, qPrintable(read.err));
    QProcess write;
    write.start(QStringLiteral(QUELMARO_CLI_EXE),
                {"write", "--port", target.path(), "--file", "-"});
    write.write(read.out.toUtf8());
    write.closeWriteChannel();
    QVERIFY(write.waitForFinished(30000));
    QVERIFY2(write.exitCode() == 0, write.readAllStandardError().constData());
    auto sent = target.hostSent();
    QCOMPARE(sent.size(), 3);
    QCOMPARE(sent[1].text, QStringLiteral("1907502001801"));
    QCOMPARE(sent[2].text, QStringLiteral("1PU2ABC4"));

    // One field changed by hand in an editor: the board gets that change,
    // and the window opens the file too.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("editado.json"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(read.out.toUtf8().replace("\"sensibilidade\": 19", "\"sensibilidade\": 12"));
    file.close();
    const Run edited = cli({"write", "--port", target.path(), "--file", path});
    QVERIFY2(edited.status == 0, qPrintable(edited.err));
    sent = target.hostSent();
    QCOMPARE(sent.size(), 6);
    QCOMPARE(sent[4].text, QStringLiteral("1207502001801"));

    WindowRig rig;
    Tfrm& f = rig.make();
    rig.dialogs->filePath = path;
    ui(f).MenuItem3->trigger();
    QVERIFY2(rig.dialogs->messages.isEmpty(), qPrintable(rig.dialogs->details.join(u'|')));
    QCOMPARE(f.settingsText(), QByteArray("1207502001801"));
}

void TstCli::backupOfValuesBeyondTheLimitsRestores()
{
    // Sensitivity 30, anti-loop 999, a debug digit 2, a lower-case call sign
    // and an interval digit 9: nothing the window could make.
    const QByteArray held = "3012009990012";
    const QByteArray heldIdentifier = "1 py2xx9";
    BoardProcess board({"--settings", held, "--identifier", heldIdentifier});
    QVERIFY(board.ok());
    QTemporaryDir home;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.path());
    p.setProcessEnvironment(env);

    // A write of one setting: the others go back as the board held them.
    p.start(QStringLiteral(QUELMARO_CLI_EXE),
            {"write", "--port", board.path(), "--relaxamento", "1500"});
    Run r = finished(p);
    QVERIFY2(r.status == 0, qPrintable(r.err));
    auto sent = board.hostSent();
    QCOMPARE(sent.size(), 3);
    QCOMPARE(sent[1].text, QStringLiteral("3015009990012"));
    QCOMPARE(sent[2].text, QString::fromLatin1(heldIdentifier));
    const QString marker = QStringLiteral("Cópia de segurança das configurações anteriores: ");
    QVERIFY2(r.err.contains(marker), qPrintable(r.err));
    const QString backup = r.err.mid(r.err.indexOf(marker) + marker.size()).section(u'\n', 0, 0);
    QVERIFY2(backup.startsWith(home.path()), qPrintable(backup));

    // The backup gives the board back what it held, byte for byte, and says
    // what it carries beyond the limits.
    p.start(QStringLiteral(QUELMARO_CLI_EXE), {"write", "--port", board.path(), "--file", backup});
    r = finished(p);
    QVERIFY2(r.status == 0, qPrintable(r.err));
    QVERIFY2(r.err.contains(QStringLiteral("\"sensibilidade\" vale 30")), qPrintable(r.err));
    sent = board.hostSent();
    QCOMPARE(sent.size(), 6);
    QCOMPARE(sent[4].text, QString::fromLatin1(held));
    QCOMPARE(sent[5].text, QString::fromLatin1(heldIdentifier));

    // The window does not take what it cannot show, and says what to do.
    WindowRig rig;
    Tfrm& f = rig.make();
    const QByteArray before = f.settingsText();
    rig.dialogs->filePath = backup;
    ui(f).MenuItem3->trigger();
    QCOMPARE(rig.dialogs->messages.size(), 1);
    const QString detail = rig.dialogs->details.join(u'|');
    for (const char* field : {"sensibilidade", "anti_loop_ms", "debug", "indicativo",
                              "intervalo_min", "quelmaro-cli write"})
        QVERIFY2(detail.contains(QLatin1String(field)), qPrintable(detail));
    QCOMPARE(f.settingsText(), before);
}

void TstCli::portsAsPathsToOpen()
{
    // Each port as the path --port and any script open, in text and JSON alike.
    const Run text = cli({"ports"});
    const Run json = cli({"ports", "--json"});
    QCOMPARE(text.status, 0);
    QCOMPARE(json.status, 0);
    const QStringList lines = text.out.split(u'\n', Qt::SkipEmptyParts);
    const QJsonArray list = QJsonDocument::fromJson(json.out.toUtf8()).array();
    QCOMPARE(list.size(), lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString path = lines[i].section(u'\t', 0, 0);
        QVERIFY2(path.startsWith(u'/'), qPrintable(path));
        QCOMPARE(list[i].toObject().value(QStringLiteral("porta")).toString(), path);
    }
}

void TstCli::monitorViews()
{
    // Pieces as the port gives them: a line split across two reads.
    MonitorView plain(false, false);
    QByteArray p = plain.take("VOX\r");
    p += plain.take("\nok");
    QCOMPARE(p, QByteArray("VOX\r\nok"));

    MonitorView timed(true, false);
    QByteArray t = timed.take("ab\ncd");
    t += timed.take("e\n");
    const QList<QByteArray> lines = t.split('\n');
    QCOMPARE(lines.size(), 3); // two lines and the empty rest
    for (qsizetype i = 0; i < 2; ++i)
        QVERIFY2(lines[i].startsWith("[") && lines[i].contains(" s] "), t.constData());
    QVERIFY2(lines[0].endsWith("ab") && lines[1].endsWith("cde"), t.constData());

    MonitorView hex(false, true);
    const QByteArray first = hex.take(QByteArray("0123456789abcdef\r\nZ"));
    QCOMPARE(first,
             QByteArray("30 31 32 33 34 35 36 37 38 39 61 62 63 64 65 66  "
                        "|0123456789abcdef|\n"));
    QCOMPARE(hex.finish(), QByteArray("0d 0a 5a").leftJustified(47, ' ') + "  |..Z|\n");
}

void TstCli::monitorKeepsItsLog_data()
{
    QTest::addColumn<int>("signal"); // 0: the reader of standard output goes away first
    QTest::newRow("Ctrl+C") << int(SIGINT);
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGHUP") << int(SIGHUP);
    QTest::newRow("output closed, then Ctrl+C") << 0;
}

void TstCli::monitorKeepsItsLog()
{
    // However the monitor ends, it writes its log whole: what it showed.
    QFETCH(int, signal);
    BoardProcess board;
    QVERIFY(board.ok());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("monitor.log"));
    QProcess p;
    p.start(QStringLiteral(QUELMARO_CLI_EXE),
            {"monitor", "--port", board.path(), "--hex", "--log", path});
    QByteArray out;
    const bool shown = QTest::qWaitFor(
        [&] {
            out += p.readAllStandardOutput();
            return out.contains('|');
        },
        10000);
    QVERIFY2(shown, (out + p.readAllStandardError()).constData());
    if (signal != 0) {
        ::kill(pid_t(p.processId()), signal);
    } else {
        // The hex view's last, partial row is printed at the end, into the
        // closed pipe.
        p.closeReadChannel(QProcess::StandardOutput);
        QTest::qWait(300);
        ::kill(pid_t(p.processId()), SIGINT);
    }
    QVERIFY(p.waitForFinished(10000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QFile log(path);
    QVERIFY(log.open(QIODevice::ReadOnly));
    if (signal != 0) {
        out += p.readAllStandardOutput();
        QCOMPARE(p.exitCode(), 0);
        QCOMPARE(log.readAll(), out);
    } else {
        QVERIFY(log.readAll().startsWith(out));
    }
}

void TstCli::writeStatuses_data()
{
    QTest::addColumn<QStringList>("board");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("err");
    QTest::addColumn<QStringList>("absent"); // from stderr
    // The settings text has left: the board may hold it, whatever the answer.
    QTest::newRow("refused") << QStringList{"--refuse"} << 4
                             << "Falha ao tentar configurar a placa! Confirme se a porta serial é "
                                "a correta e o dispositivo ligado!\nA placa não confirmou as "
                                "configurações do VOX, mas elas já tinham sido enviadas: a placa "
                                "pode estar agora com as configurações novas do VOX e o "
                                "identificador antigo."
                             << QStringList{};
    QTest::newRow("line lost after the acknowledgement")
        << QStringList{"--hangup-after", "5000"} << 6
        << "configurações novas do VOX e o identificador antigo" << QStringList{};
    QTest::newRow("stores something else")
        << QStringList{"--store-wrong"} << 7 << "em: Sensibilidade, Indicativo." << QStringList{};
    // The CW line 2.45 s behind its settings line is waited for, as the read
    // waits, and the identifier checked with the settings.
    QTest::newRow("late CW line") << QStringList{"--cw-delay", "2450"} << 0
                                  << "Verificado: 0512003000010 0      0" << QStringList{};
    // Lost 1.5 s in: nothing had left, nothing is logged as done.
    QTest::newRow("line lost before the probe")
        << QStringList{"--hangup-after", "1500"} << 6
        << "caiu antes do envio das configurações: a placa não foi alterada."
        << QStringList{"send *", "GravConf Timer..."};
    // Lost while the board restarts: the port's status, not a board that
    // stored something else.
    QTest::newRow("line lost during the check")
        << QStringList{"--hangup-after", "7700"} << 6 << "caiu antes de a placa, reiniciada"
        << QStringList{};
}

void TstCli::writeStatuses()
{
    QFETCH(QStringList, board);
    QFETCH(int, status);
    QFETCH(QString, err);
    QFETCH(QStringList, absent);
    BoardProcess b(board);
    QVERIFY(b.ok());
    const Run r = cli(
        {"write", "--port", b.path(), "--settings", "0512003000010", "--identifier", "0      0"});
    QVERIFY2(r.status == status, qPrintable(QString::number(r.status) + " " + r.err));
    QVERIFY2(r.err.contains(err), qPrintable(r.err));
    for (const QString& text : absent)
        QVERIFY2(!r.err.contains(text), qPrintable(text + " in:\n" + r.err));
    // One verdict, last, after the check; advice names what to run here.
    const QString success = QStringLiteral("Configurações enviadas com sucesso!");
    QCOMPARE(r.err.contains(success), status == 0);
    if (status == 0)
        QCOMPARE(r.err.trimmed().split(u'\n').last(), success);
    QVERIFY2(!r.err.contains(QStringLiteral("não pôde ser conferido")), qPrintable(r.err));
    QVERIFY2(!r.err.contains(QStringLiteral("1.Ler")), qPrintable(r.err));
    if (status == 7)
        QVERIFY2(r.err.contains(QStringLiteral("quelmaro-cli read --port ") + b.path()),
                 qPrintable(r.err));
}

void TstCli::restoreCheckedCharacterByCharacter()
{
    // A backup holding a roger flag digit 2, restored to a board that keeps
    // any flag digit other than 1 as 0: read back as values, both are "off";
    // the texts differ, and the check says where.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("copia.json"));
    const SettingsFileData backup =
        SettingsFile::FromReport(DeviceTexts::ParseDeviceReport("\xC2\xA7"
                                                                "3012003002010\r\nCW=1 PY2XX3\r\n"),
                                 {QStringLiteral("2026-01-01T00:00:00"),
                                  QStringLiteral("configurações da placa antes da gravação"),
                                  QStringLiteral("/dev/x"), QStringLiteral("Quelmaro")});
    SaveFileWhole(path, SaveSettingsFile(backup));
    BoardProcess board({"--flags-as-zero"});
    QVERIFY(board.ok());
    const Run r = cli({"write", "--port", board.path(), "--file", path});
    QVERIFY2(r.status == 7, qPrintable(QString::number(r.status) + " " + r.err));
    QCOMPARE(board.hostSent().value(1).text, QStringLiteral("3012003002010"));
    for (const QString& part :
         {QStringLiteral("em: Roger Bip."), QStringLiteral("Enviado: 3012003002010 1 PY2XX3"),
          QStringLiteral("a placa informou: 3012003000010 1 PY2XX3")})
        QVERIFY2(r.err.contains(part), qPrintable(part + " not in:\n" + r.err));
    QVERIFY2(!r.err.contains(QStringLiteral("Verificado")), qPrintable(r.err));
    QVERIFY2(!r.err.contains(QStringLiteral("sucesso")), qPrintable(r.err));
}

namespace {
// Until a program opens the pty's slave, the master's reads fail with EIO.
bool waitForOpening(const Pty& pty)
{
    QElapsedTimer waited;
    waited.start();
    char byte = 0;
    while (::read(pty.master(), &byte, 1) < 0 && errno == EIO) {
        if (waited.elapsed() > 8000)
            return false;
        QThread::msleep(5);
    }
    return true;
}
} // namespace

void TstCli::partialWriteGoesOnlyToTheBoardRead_data()
{
    QTest::addColumn<bool>("force");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("sent");
    // Another board under the same name between the read and the write:
    // nothing but the probe reaches it. --force writes anyway (this board
    // then does not acknowledge: 4).
    QTest::newRow("another board") << false << 8 << QByteArray("*");
    QTest::newRow("another board, --force") << true << 4 << QByteArray("*1215000501911");
}

void TstCli::partialWriteGoesOnlyToTheBoardRead()
{
    QFETCH(bool, force);
    QFETCH(int, status);
    QFETCH(QByteArray, sent);
    Pty pty;
    QVERIFY(pty.ok());
    QProcess p;
    QStringList args{"write", "--port", pty.path(), "--sensibilidade", "12"};
    if (force)
        args << "--force";
    p.start(QStringLiteral(QUELMARO_CLI_EXE), args);
    // The read: one board's report.
    QVERIFY(waitForOpening(pty));
    QThread::msleep(300); // past the opening's emptying of the queues
    pty.write("\xC2\xA7"
              "2515000501911\r\nCW=1 PY2XX3\r\n");
    // The write opens the port again at once, too soon to see it closed:
    // its first line says it is opening.
    QByteArray err;
    QVERIFY(QTest::qWaitFor(
        [&] {
            err += p.readAllStandardError();
            return err.contains("Gravando");
        },
        10000));
    // The write's reset: another board answers.
    QVERIFY(waitForOpening(pty));
    QThread::msleep(300);
    pty.write("\xC2\xA7"
              "0512003000010\r\nCW=0      0\r\n");
    QByteArray got;
    QVERIFY(QTest::qWaitFor(
        [&] {
            got += pty.read(20);
            return p.state() == QProcess::NotRunning;
        },
        15000));
    Run r = finished(p);
    r.err.prepend(QString::fromUtf8(err));
    QVERIFY2(r.status == status, qPrintable(QString::number(r.status) + " " + r.err));
    QCOMPARE(got, sent);
    if (!force) {
        // Both reports named, and what to do.
        for (const QString& part :
             {QStringLiteral("2515000501911 1 PY2XX3"), QStringLiteral("0512003000010 0      0"),
              QStringLiteral("a placa ficou como estava"), QStringLiteral("--force")})
            QVERIFY2(r.err.contains(part), qPrintable(part + " not in:\n" + r.err));
        QVERIFY2(!r.err.contains(QStringLiteral("Cópia de segurança")), qPrintable(r.err));
    }
}

void TstCli::closedOutputNeverStopsAWrite()
{
    // The reader of the messages goes away mid-write (as | head does): the
    // write still ends whole, the identifier after the settings.
    BoardProcess board;
    QVERIFY(board.ok());
    QProcess p;
    p.start(QStringLiteral(QUELMARO_CLI_EXE),
            {"write", "--port", board.path(), "--settings", "0708002501300", "--identifier",
             "0 PY2ZZ1"});
    QByteArray err;
    QVERIFY(QTest::qWaitFor(
        [&] {
            err += p.readAllStandardError();
            return err.contains("GravConf Timer...");
        },
        10000));
    p.closeReadChannel(QProcess::StandardError);
    QVERIFY(p.waitForFinished(15000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 0);
    const auto sent = board.hostSent();
    QCOMPARE(sent.size(), 3);
    QCOMPARE(sent[2].text, QStringLiteral("0 PY2ZZ1"));
}

void TstCli::ctrlCWhileReadingStandardInput()
{
    // Waiting for a settings file on standard input that never comes.
    BoardProcess board;
    QVERIFY(board.ok());
    QProcess p;
    p.start(QStringLiteral(QUELMARO_CLI_EXE), {"write", "--port", board.path(), "--file", "-"});
    QVERIFY(p.waitForStarted());
    QTest::qWait(500);
    ::kill(pid_t(p.processId()), SIGINT);
    QVERIFY2(p.waitForFinished(5000), "Ctrl+C did not end the program");
    QVERIFY(p.exitStatus() == QProcess::CrashExit || p.exitCode() != 0);
    QVERIFY(board.hostSent().isEmpty());
}

void TstCli::boardWithoutCwLine_data()
{
    QTest::addColumn<QStringList>("args"); // after the command's --port
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    QTest::addColumn<QStringList>("sent"); // what the board received
    QTest::newRow("read: the identifier is not known")
        << QStringList{"read"} << 0 << "(a placa não informou)"
        << "A placa não informou o identificador CW (indicativo e intervalo)." << QStringList{};
    // Only the settings can be checked after the write, and that is said,
    // not warned about; the backup keeps what the board showed.
    QTest::newRow("write giving the identifier")
        << QStringList{"write",        "--sensibilidade", "12",          "--cw", "sim",
                       "--indicativo", "pu2abc",          "--intervalo", "30"}
        << 0 << ""
        << "O identificador CW não pôde ser conferido: a placa não o informa no relatório."
        << QStringList{"*", "1215000501911", "1PU2ABC2"};
    // Writing would wipe the call sign the board holds but did not show.
    QTest::newRow("write without the identifier is refused")
        << QStringList{"write", "--sensibilidade", "12"} << 2 << ""
        << "O relatório da placa não traz o identificador CW" << QStringList{};
}

void TstCli::boardWithoutCwLine()
{
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QString, out);
    QFETCH(QString, err);
    QFETCH(QStringList, sent);
    BoardProcess board({"--no-cw", "--settings", "2515000501911", "--identifier", "1 PY2XX3"});
    QVERIFY(board.ok());
    QTemporaryDir dataHome;
    const Run r =
        cli(QStringList{args.first(), "--port", board.path()} + args.mid(1), {}, dataHome.path());
    QVERIFY2(r.status == status, qPrintable(QString::number(r.status) + " " + r.err));
    QVERIFY2(r.out.contains(out), qPrintable(r.out));
    QVERIFY2(r.err.contains(err), qPrintable(r.err));
    QVERIFY2(!r.err.contains(QStringLiteral("A placa não confirmou")), qPrintable(r.err));
    QStringList got;
    for (const BoardProcess::Event& e : board.hostSent())
        got << e.text;
    QCOMPARE(got, sent);

    // A backup exactly when something was sent: the settings the board
    // showed, and no identifier made up for it.
    static const QRegularExpression kept(
        QStringLiteral("Cópia de segurança das configurações anteriores: (.+)$"),
        QRegularExpression::MultilineOption);
    const QRegularExpressionMatch backup = kept.match(r.err);
    QCOMPARE(backup.hasMatch(), !sent.isEmpty());
    if (sent.isEmpty()) {
        QDirIterator files(dataHome.path(), {QStringLiteral("*.json")}, QDir::Files,
                           QDirIterator::Subdirectories);
        const QString stray = files.hasNext() ? files.next() : QString();
        QVERIFY2(stray.isEmpty(), qPrintable(stray));
        return;
    }
    const QString path = backup.captured(1);
    QVERIFY2(path.startsWith(dataHome.path() + u'/'), qPrintable(path));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // No identifier group, and a backup that says it lacks one.
    const QByteArray json = file.readAll();
    QVERIFY2(!json.contains("\"identificador\":"), json.constData());
    QVERIFY2(json.contains("sem o identificador CW"), json.constData());
    const SettingsFileData data = LoadSettingsFileFrom(path);
    QCOMPARE(DeviceTexts::BuildSettingsText(data.settings), QByteArray("2515000501911"));
    QVERIFY(!data.identifier);
    QVERIFY(board.firstEvent(QStringLiteral("identifier stored: \"1PU2ABC2\"")) >= 0);
}

void TstCli::writeInterrupted_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<SignalAt>("sends");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("textsReceived"); // by the board: "*", settings, identifier
    QTest::addColumn<QString>("err");
    const QStringList texts{"--settings", "0708002501300", "--identifier", "0 PY2ZZ1"};
    const QString untouched =
        QStringLiteral("Interrompido antes do envio das configurações: a placa não foi alterada.");
    const QString settingsOut = QStringLiteral("GravConf Timer...");
    QTest::newRow("Ctrl+C during the read before the write")
        << QStringList{"--sensibilidade", "12"}
        << SignalAt{{"Lendo as configurações atuais", SIGINT}} << 128 + SIGINT << 0 << untouched;
    QTest::newRow("SIGTERM before the settings text")
        << texts << SignalAt{{"POrta com aberta", SIGTERM}} << 128 + SIGTERM << 0 << untouched;
    QTest::newRow("SIGHUP after the settings text: the identifier follows")
        << texts << SignalAt{{settingsOut, SIGHUP}} << 128 + SIGHUP << 3
        << "Interrompido depois do envio do identificador CW: a placa confirmou as "
           "configurações e o identificador novos";
    // Right after the identifier text: its answer is waited for; a second
    // signal then stops at once, saying the identifier's fate is unknown.
    QTest::newRow("SIGTERM right after the identifier text")
        << texts << SignalAt{{"Conf CW...", SIGTERM}} << 128 + SIGTERM << 3
        << "Interrompido depois do envio do identificador CW: a placa confirmou as "
           "configurações e o identificador novos";
    QTest::newRow("a second signal right after the identifier text")
        << texts << SignalAt{{"Conf CW...", SIGINT}, {"Outro sinal interrompe já.", SIGINT}}
        << 128 + SIGINT << 3 << "Interrompido de novo logo depois do envio do identificador CW";
    QTest::newRow("a second Ctrl+C stops at once")
        << texts << SignalAt{{settingsOut, SIGINT}, {"Outro sinal interrompe já.", SIGINT}}
        << 128 + SIGINT << 2
        << "a placa pode estar agora com as configurações novas do VOX e o identificador antigo.";
}

void TstCli::writeInterrupted()
{
    QFETCH(QStringList, options);
    QFETCH(SignalAt, sends);
    QFETCH(int, status);
    QFETCH(int, textsReceived);
    QFETCH(QString, err);
    BoardProcess board({"--settings", "2515000501911", "--identifier", "1 PY2XX3"});
    QVERIFY(board.ok());
    const Run r = interrupted(QStringList{"write", "--port", board.path()} + options, sends);
    QVERIFY2(r.status == status, qPrintable(QString::number(r.status) + " " + r.err));
    QVERIFY2(r.err.contains(err), qPrintable(r.err));
    // The write stopped where it said, and never got to its closing check.
    QVERIFY2(!r.err.contains(QStringLiteral("Verificado")), qPrintable(r.err));
    const auto sent = board.hostSent();
    QCOMPARE(sent.size(), textsReceived);
    if (textsReceived >= 2)
        QCOMPARE(sent[1].text, QStringLiteral("0708002501300"));
    if (textsReceived == 3)
        QCOMPARE(sent[2].text, QStringLiteral("0 PY2ZZ1"));
}

void TstCli::badArguments_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("err");
    QTest::newRow("no command") << QStringList{} << "diga um comando";
    QTest::newRow("unknown command") << QStringList{"erase"} << "comando desconhecido";
    QTest::newRow("no port") << QStringList{"read"} << "falta a porta";
    QTest::newRow("nothing to write") << QStringList{"write", "--port", "x"} << "diga o que gravar";
    QTest::newRow("out of range") << QStringList{"write", "--port", "x", "--antiloop", "501"}
                                  << "de 0 a 500";
    QTest::newRow("texts and options")
        << QStringList{"write",        "--port",   "x",       "--settings", "0512003000010",
                       "--identifier", "0      0", "--debug", "sim"}
        << "vão juntos";
    QTest::newRow("unknown option") << QStringList{"read", "--porta", "x"} << "porta";
}

void TstCli::badArguments()
{
    QFETCH(QStringList, args);
    QFETCH(QString, err);
    const Run r = cli(args);
    QCOMPARE(r.status, 2);
    QVERIFY2(r.err.contains(err), qPrintable(r.err));
}

// The board's line goes while its report is coming: a lost line (6), not a
// report that does not parse (5).
void TstCli::readLosingTheLineMidReport()
{
    Pty pty;
    QVERIFY(pty.ok());
    QProcess p;
    p.start(QStringLiteral(QUELMARO_CLI_EXE), {"read", "--port", pty.path()});
    // Until the program opens the port, the master's reads fail with EIO.
    QElapsedTimer waited;
    waited.start();
    char byte = 0;
    while (!(::read(pty.master(), &byte, 1) < 0 && errno == EAGAIN)) {
        QVERIFY2(waited.elapsed() < 5000, "the program never opened the port");
        QThread::msleep(5);
    }
    QThread::msleep(300); // past the opening's emptying of the queues
    pty.write(QByteArray("\xC2\xA7"
                         "25150005"));
    QThread::msleep(100);
    pty.hangUp();
    const Run r = finished(p);
    QVERIFY2(r.status == 6, qPrintable(QString::number(r.status) + " " + r.err));
    QVERIFY2(r.err.contains(QStringLiteral("caiu durante a leitura")), qPrintable(r.err));
    QVERIFY(r.out.isEmpty());
}

void TstCli::outputThatCannotBeWritten_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("read --json") << QStringList{"read", "--json"};
    QTest::newRow("read --raw") << QStringList{"read", "--raw"};
    QTest::newRow("read") << QStringList{"read"};
    QTest::newRow("--help") << QStringList{"--help"};
}

// A script that sends the results to a full disk must not take the silence
// for success.
void TstCli::outputThatCannotBeWritten()
{
    QFETCH(QStringList, args);
    if (!QFileInfo::exists(QStringLiteral("/dev/full")))
        QSKIP("no /dev/full here");
    std::optional<BoardProcess> board;
    if (args.first() == u"read") {
        board.emplace();
        QVERIFY(board->ok());
        args << "--port" << board->path();
    }
    const Run r = cli(args, QStringLiteral("/dev/full"));
    QVERIFY2(r.status == 1, qPrintable(QString::number(r.status) + " " + r.err));
    QVERIFY2(r.err.contains(QStringLiteral("não foi possível escrever a saída")),
             qPrintable(r.err));
}

QTEST_MAIN(TstCli)
#include "tst_cli.moc"
