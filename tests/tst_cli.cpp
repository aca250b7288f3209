// quelmaro-cli: its options checked as the window checks its controls, and
// the program itself against the simulated board, exit statuses included.
#include "BoardProcess.h"
#include "CommandLine.h"
#include "Commands.h"
#include "EngineTexts.h"
#include "FileStore.h"
#include "MonitorView.h"
#include "PortLock.h"
#include "Pty.h"
#include "SerialPort.h"
#include "SettingsFileStore.h"
#include "WindowControls.h"
#include "WindowRig.h"
#include "WriteOptions.h"

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <csignal>

#include <sys/resource.h>
#include <sys/stat.h>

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

// "monitor --hex --log" on a board's port, the log in a folder of its own.
struct HexMonitor {
    QTemporaryDir dir;
    const QString logPath = dir.filePath(QStringLiteral("monitor.log"));
    QProcess process;

    explicit HexMonitor(const QString& port)
    {
        process.start(QStringLiteral(QUELMARO_CLI_EXE),
                      {"monitor", "--port", port, "--hex", "--log", logPath});
    }
};

// A fresh window asked to open a file, as "Abrir configurações…" does.
struct WindowOpening {
    WindowRig rig;
    MainWindow& window;
    const QByteArray before; // the settings text it had
    QString detail;          // what its boxes said in their details

    explicit WindowOpening(const QString& path)
        : window(rig.make())
        , before(window.settingsText())
    {
        rig.dialogs->filePath = path;
        ui(window).MenuItem3->trigger();
        detail = rig.dialogs->details.join(u'|');
    }
};

} // namespace

class TstCli : public QObject {
    Q_OBJECT
private slots:
    void generalHelp();
    void commandHelp_data();
    void commandHelp();
    void settingOptions_data();
    void settingOptions();
    void boardTexts_data();
    void boardTexts();
    void readStatuses_data();
    void readStatuses();
    void writeRoundTrip();
    void writeStepsInWords_data();
    void writeStepsInWords();
    void failuresWordedFromWhatFailed();
    void settingsFileRoundTrip();
    void jsonOfOneBoardWritesAnother();
    void backupOfValuesBeyondTheLimitsRestores();
    void hostileFilesAreRefused_data();
    void hostileFilesAreRefused();
    void portsAsPathsToOpen();
    void autoRefusalListsThePortsAsPortsDoes();
    void monitorViews();
    void monitorKeepsItsLog_data();
    void monitorKeepsItsLog();
    void monitorShowsARowOnceTheLineIsQuiet();
    void writeStatuses_data();
    void writeStatuses();
    void restoreCheckedCharacterByCharacter();
    void partialWriteGoesOnlyToTheBoardRead_data();
    void partialWriteGoesOnlyToTheBoardRead();
    void closedOutputNeverStopsAWrite();
    void ctrlCWhileReadingStandardInput();
    void boardWithoutCwLine_data();
    void boardWithoutCwLine();
    void fileWithoutIdentifierNeedsItWhole();
    void boardSpellingNumbersOtherwise_data();
    void boardSpellingNumbersOtherwise();
    void badArguments_data();
    void badArguments();
    void readLosingTheLineMidReport();
    void noCommandEndsOnAnUncaughtError_data();
    void noCommandEndsOnAnUncaughtError();
    void backupsHidesNothing();
    void lockFileTheSizeLimitRefuses();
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
    QTest::newRow("call sign with the wake-up character")
        << g("indicativo", "PY*XX") << "\"*\"" << QByteArray() << QByteArray();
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
    GivenSettings read;
    const auto result = ParseSettingOptions(given, read);
    read.applyTo(choice);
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
    // A flag digit other than 0 or 1 is a board's, never a person's: it
    // would be read as off and sent as 0.
    QTest::newRow("roger flag digit 2")
        << QByteArray("2515000502911") << QByteArray("1 PY2XX3") << "--settings";
    QTest::newRow("debug flag digit 9")
        << QByteArray("2515000501919") << QByteArray("1 PY2XX3") << "--settings";
    QTest::newRow("identifier flag digit 2")
        << QByteArray("2515000501911") << QByteArray("2 PY2XX3") << "--identifier";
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
    // A flag digit other than 0 or 1 is not plainly "não".
    QTest::newRow("table: roger flag digit 2")
        << QStringList{"--settings", "2515000502911", "--identifier", "1 py2xx3"} << QStringList{}
        << 0 << "Roger Bip:" + QString(22, u' ') + "não (dígito 2 da placa)\n"
        << "";
    QTest::newRow("json") << report << QStringList{"--json"} << 0 << "\"sensibilidade\": 25"
                          << "";
    // Every line of the window's log, timed: what the board sent, what was read.
    QTest::newRow("verbose") << report << QStringList{"--verbose"} << 0
                             << "Indicativo:" + QString(21, u' ') + "PY2XX\n"
                             << "s] Resposta:\n[";
    QTest::newRow("verbose: what was read") << report << QStringList{"--verbose"} << 0 << ""
                                            << "s] Lido de ";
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
                               << "\"Z5\" não é um número inteiro válido. (campo Sensibilidade do "
                                  "relatório da placa)";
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
    QVERIFY2(r.err.contains(QStringLiteral("Enviando as configurações…")), qPrintable(r.err));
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
    MainWindow& f = rig.make(std::make_unique<SerialPort>());
    ui(f).Button2->click();
    QTRY_VERIFY_WITH_TIMEOUT(ui(f).Button2->isEnabled(), 5000);
    QCOMPARE(f.settingsText(), QByteArray("0708002501300"));
    QCOMPARE(f.identifierText(), QByteArray("0 PY2ZZ1"));
}

void TstCli::writeStepsInWords_data()
{
    QTest::addColumn<bool>("verbose");
    QTest::addColumn<bool>("terminal"); // standard error on a terminal
    QTest::newRow("to a pipe") << false << false;
    QTest::newRow("on a terminal") << false << true;
    QTest::newRow("--verbose") << true << false;
}

void TstCli::writeStepsInWords()
{
    // The window's debugging lines only with --verbose; otherwise the steps
    // in words, one line each to a pipe, one line drawn again on a terminal.
    QFETCH(bool, verbose);
    QFETCH(bool, terminal);
    BoardProcess board;
    QVERIFY(board.ok());
    Pty tty;
    QVERIFY(tty.ok());
    QTemporaryDir data; // the write's backup goes there
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), data.path());
    p.setProcessEnvironment(env);
    if (terminal)
        p.setStandardErrorFile(tty.path());
    QStringList args{"write",         "--port",       board.path(), "--settings",
                     "0708002501300", "--identifier", "0 PY2ZZ1"};
    if (verbose)
        args << "--verbose";
    p.start(QStringLiteral(QUELMARO_CLI_EXE), args);
    QByteArray fromTerminal;
    QVERIFY(QTest::qWaitFor(
        [&] {
            if (terminal)
                fromTerminal += tty.read(50);
            return p.state() == QProcess::NotRunning;
        },
        30000));
    fromTerminal += terminal ? tty.read(200) : QByteArray();
    QCOMPARE(p.exitCode(), 0);
    const QString err =
        terminal ? QString::fromUtf8(fromTerminal) : QString::fromUtf8(p.readAllStandardError());
    const QStringList trace{"POrta com aberta", "Exec Timer1", "send *", "GravConf Timer..."};
    for (const QString& line : trace)
        QVERIFY2(err.contains(line) == verbose, qPrintable(line + " in:\n" + err));
    QVERIFY2(err.contains(QStringLiteral("Configurações enviadas com sucesso!")), qPrintable(err));
    const QStringList steps{"Reiniciando a placa…", "Chamando a placa…",
                            "Enviando as configurações…", "Conferindo o que a placa guardou…"};
    for (const QString& step : steps) {
        QVERIFY2(err.contains(step) == !verbose, qPrintable(step + " in:\n" + err));
        // To a pipe each step is said once, on a line of its own.
        if (!verbose && !terminal)
            QCOMPARE(err.count(step + u'\n'), 1);
    }
    // The terminal's step line is drawn again in place (a carriage return),
    // with its bar, and blanked out before any other line.
    QCOMPARE(err.contains(QStringLiteral("\r[")), terminal);
    if (terminal)
        QVERIFY2(!err.contains(QStringLiteral("]") + QString(u'\n')), qPrintable(err));
}

void TstCli::failuresWordedFromWhatFailed()
{
    // The command line words an engine's failure from what failed: the
    // window's words for it (here made up) may change without changing it.
    using Kind = ExchangeEngine::Failure::Kind;
    const QString reworded = QStringLiteral("Texto qualquer da janela");
    QCOMPARE(CommandLineText(reworded, {Kind::OpenFailed, "/dev/ttyUSB9", {}}),
             QStringLiteral("Não foi possível abrir a porta /dev/ttyUSB9."));
    QCOMPARE(CommandLineText(reworded, {Kind::OpenFailed, {}, {}}),
             QStringLiteral("Não foi possível abrir a porta: nenhuma porta foi indicada."));
    QCOMPARE(CommandLineText(reworded, {Kind::BadField, "Z5", "Sensibilidade"}),
             QStringLiteral("\"Z5\" não é um número inteiro válido."));
    QCOMPARE(CommandLineText(reworded, {}), reworded);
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
    MainWindow& f = rig.make();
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
    WindowOpening opening(backup);
    WindowRig& rig = opening.rig;
    MainWindow& f = opening.window;
    const QByteArray& before = opening.before;
    const QString& detail = opening.detail;
    QCOMPARE(rig.dialogs->messages.size(), 1);
    for (const char* field : {"sensibilidade", "anti_loop_ms", "debug", "indicativo",
                              "intervalo_min", "quelmaro-cli write"})
        QVERIFY2(detail.contains(QLatin1String(field)), qPrintable(detail));
    QCOMPARE(f.settingsText(), before);

    // Both writes kept a backup: "backups" lists them newest first, plain
    // and in JSON, with time, port and settings in words; the window's
    // restore list offers the same and refuses this one as the open does.
    p.start(QStringLiteral(QUELMARO_CLI_EXE), {"backups"});
    r = finished(p);
    QCOMPARE(r.status, 0);
    QVERIFY2(r.out.count(board.path()) == 2 && r.out.contains(backup)
                 && r.out.contains(QStringLiteral("Sensibilidade 30, ")),
             qPrintable(r.out));
    p.start(QStringLiteral(QUELMARO_CLI_EXE), {"backups", "--json"});
    r = finished(p);
    const QJsonArray list = QJsonDocument::fromJson(r.out.toUtf8()).array();
    QCOMPARE(list.size(), 2);
    QCOMPARE(list[1].toObject().value(QStringLiteral("arquivo")).toString(), backup);
    QCOMPARE(list[1].toObject().value(QStringLiteral("porta")).toString(), board.path());
    QVERIFY(QDateTime::fromString(list[0].toObject().value(QStringLiteral("data_hora")).toString(),
                                  Qt::ISODate)
            >= QDateTime::fromString(
                list[1].toObject().value(QStringLiteral("data_hora")).toString(), Qt::ISODate));
    f.setBackupFolder(QFileInfo(backup).absolutePath());
    rig.dialogs->backupChoice = 1;
    f.findChild<QAction*>(QStringLiteral("restaurarCopia"))->trigger();
    QCOMPARE(rig.dialogs->backupLists.size(), 1);
    QCOMPARE(rig.dialogs->backupLists[0].size(), 2);
    QCOMPARE(rig.dialogs->backupLists[0][1].path, backup);
    QCOMPARE(rig.dialogs->messages.size(), 2);
    QCOMPARE(rig.dialogs->details.last(), rig.dialogs->details.first());
    QCOMPARE(f.settingsText(), before);
}

void TstCli::hostileFilesAreRefused_data()
{
    // Changes to a good file (group -> fields; a null group is left out),
    // and what the refusal names.
    QTest::addColumn<QJsonObject>("patch");
    QTest::addColumn<QStringList>("named");
    QTest::addColumn<bool>("windowRefuses");
    const auto texts = [](const QString& settings, const QString& identifier) {
        QJsonObject t;
        if (!settings.isEmpty())
            t["configuracao"] = settings;
        if (!identifier.isEmpty())
            t["identificador"] = identifier;
        return QJsonObject{{"textos", t}};
    };
    // Each text reads into the fields beside it, as a board's copy would.
    QJsonObject marker = texts({}, "1\r\n*CW=0");
    marker["identificador"] = QJsonObject{{"indicativo", "*CW="}, {"intervalo_min", 10}};
    QTest::newRow("call sign *CW= beside its text")
        << marker << QStringList{"textos.identificador", "indicativo", "\\r"} << true;
    QTest::newRow("settings text ending in the section mark")
        << texts(QStringLiteral("05120030000\u00C2\u00A7"), {})
        << QStringList{"textos.configuracao", "onda_completa", "0xC2"} << true;
    QTest::newRow("hex field and the wake-up character")
        << texts("05$4B0300*010", {}) << QStringList{"relaxamento_ms", "\"$\""} << true;
    QTest::newRow("tab") << texts("\t512003000010", {}) << QStringList{"sensibilidade", "\\t"}
                         << true;
    QJsonObject minus = texts("051200-000010", {});
    minus["configuracoes"] = QJsonObject{{"anti_loop_ms", 0}};
    QTest::newRow("minus") << minus << QStringList{"anti_loop_ms", "\"-\""} << true;
    QTest::newRow("NUL") << texts(QString::fromLatin1("051200300\0"
                                                      "010",
                                                      13),
                                  {})
                         << QStringList{"roger_bip", "\\x00"} << true;
    QJsonObject flagZ = texts({}, "Z PY2XX3");
    flagZ["identificador"] = QJsonObject{{"ligado", false}};
    QTest::newRow("flag Z") << flagZ << QStringList{"ligado", "\"Z\""} << true;
    QTest::newRow("bare CR") << texts({}, "1\rPY2XX3") << QStringList{"indicativo", "\\r"} << true;
    QTest::newRow("bare LF") << texts({}, "1\nPY2XX3") << QStringList{"indicativo", "\\n"} << true;
    QTest::newRow("15-character settings text")
        << texts("051200300001099", {}) << QStringList{"textos.configuracao", "15 caracteres"}
        << true;
    // Without the identifier, the write would wipe the call sign.
    QTest::newRow("settings only")
        << QJsonObject{{"identificador", QJsonValue::Null}, {"textos", QJsonValue::Null}}
        << QStringList{"não traz o identificador CW"} << false;
}

void TstCli::hostileFilesAreRefused()
{
    QFETCH(QJsonObject, patch);
    QFETCH(QStringList, named);
    QFETCH(bool, windowRefuses);
    SettingsFileData good;
    good.identifier = CwIdentifier{true, "PY2XX", 3};
    QJsonObject top = QJsonDocument::fromJson(SaveSettingsFile(good)).object();
    for (auto group = patch.begin(); group != patch.end(); ++group) {
        if (group.value().isNull()) {
            top.remove(group.key());
            continue;
        }
        QJsonObject fields = top.value(group.key()).toObject();
        const QJsonObject changes = group.value().toObject();
        for (auto field = changes.begin(); field != changes.end(); ++field)
            fields[field.key()] = field.value();
        top[group.key()] = fields;
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("hostil.json"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(top).toJson());
    file.close();

    // Refused before the port opens: the board gets nothing.
    BoardProcess board;
    QVERIFY(board.ok());
    const Run r = cli({"write", "--port", board.path(), "--file", path});
    QVERIFY2(r.status == 2, qPrintable(QString::number(r.status) + " " + r.err));
    for (const QString& part : named)
        QVERIFY2(r.err.contains(part), qPrintable(r.err));
    // What reaches the terminal shows control bytes, never sends them.
    for (QChar c : r.err)
        QVERIFY2(c == u'\n' || (c.unicode() >= 0x20 && c.unicode() != 0x7F), qPrintable(r.err));
    QVERIFY(board.hostSent().isEmpty());
    QVERIFY(board.firstEvent(QStringLiteral("client opened")) < 0);

    // The window refuses it too, naming the same, and recommends no command.
    if (!windowRefuses)
        return;
    const WindowOpening opening(path);
    QCOMPARE(opening.rig.dialogs->messages.size(), 1);
    for (const QString& part : named)
        QVERIFY2(opening.detail.contains(part), qPrintable(opening.detail));
    QVERIFY2(!opening.detail.contains(QStringLiteral("quelmaro-cli")), qPrintable(opening.detail));
    QCOMPARE(opening.window.settingsText(), opening.before);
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
        // The path to open, then what the adapter is: the window's name.
        const QString path = lines[i].section(QStringLiteral(" — "), 0, 0);
        QVERIFY2(path.startsWith(u'/'), qPrintable(path));
        QCOMPARE(list[i].toObject().value(QStringLiteral("porta")).toString(), path);
        QCOMPARE(list[i].toObject().value(QStringLiteral("nome")).toString(), lines[i]);
    }
}

void TstCli::autoRefusalListsThePortsAsPortsDoes()
{
    // With no adapter known, --port auto refuses and lists every port by
    // the very name "ports" prints (the window's too), none left out.
    BoardProcess one;
    BoardProcess two;
    QVERIFY(one.ok() && two.ok());
    QTemporaryDir config;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QUELMARO_EXTRA_PORTS"), one.path() + u':' + two.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path()); // nothing remembered
    const auto run = [&](const QStringList& args) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(QUELMARO_CLI_EXE), args);
        return finished(p);
    };
    const Run ports = run({"ports"});
    QCOMPARE(ports.status, 0);
    const QStringList listed = ports.out.split(u'\n', Qt::SkipEmptyParts);
    QVERIFY2(listed.size() >= 2 && listed.startsWith(one.path()) && listed.at(1) == two.path(),
             qPrintable(ports.out));
    const Run refused = run({"read", "--port", "auto"});
    if (refused.status == 0 || !refused.err.contains(QStringLiteral("Portas:")))
        QSKIP("this machine has a USB serial adapter that auto takes");
    QCOMPARE(refused.status, 2);
    QStringList named;
    for (const QString& line : refused.err.split(u'\n'))
        if (line.startsWith(QStringLiteral("  ")))
            named.append(line.mid(2));
    QCOMPARE(named, listed);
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
    HexMonitor monitor(board.path());
    QProcess& p = monitor.process;
    const QString& path = monitor.logPath;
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

void TstCli::monitorShowsARowOnceTheLineIsQuiet()
{
    // The board's banner and report end in a row not full, then nothing
    // comes. That row shows while the monitor still runs, in the terminal
    // and in the log alike.
    BoardProcess board;
    QVERIFY(board.ok());
    HexMonitor monitor(board.path());
    QProcess& p = monitor.process;
    const QString& path = monitor.logPath;
    // A row whose text column holds fewer than 16 characters, ending all.
    const QRegularExpression partial(QStringLiteral("  \\|[^|\\n]{1,15}\\|\\n$"));
    QByteArray out;
    const bool shown = QTest::qWaitFor(
        [&] {
            out += p.readAllStandardOutput();
            return partial.match(QString::fromLatin1(out)).hasMatch()
                || p.state() == QProcess::NotRunning;
        },
        10000);
    QVERIFY2(shown && p.state() == QProcess::Running, (out + p.readAllStandardError()).constData());
    const qsizetype rows = out.count('\n');
    ::kill(pid_t(p.processId()), SIGINT);
    QVERIFY(p.waitForFinished(10000));
    out += p.readAllStandardOutput();
    QCOMPARE(p.exitCode(), 0);
    QCOMPARE(out.count('\n'), rows); // nothing held back for the end
    QFile log(path);
    QVERIFY(log.open(QIODevice::ReadOnly));
    QCOMPARE(log.readAll(), out);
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
    // Lost before the acknowledgement was due: the identifier's step was
    // never under way.
    QTest::newRow("line lost after the settings text")
        << QStringList{"--hangup-after", "5000"} << 6
        << "configurações novas do VOX e o identificador antigo"
        << QStringList{"Enviando o identificador CW"};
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
    // Nothing known of what is on the port: the settings text stays home.
    QTest::newRow("neither a report nor an answer to the probe")
        << QStringList{"--silent"} << 4
        << "não se sabe o que está nessa porta. As configurações não foram enviadas"
        << QStringList{"Enviando as configurações"};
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
    // Said once, not as a log line and again as a message.
    QVERIFY2(r.err.count(err) == 1, qPrintable(r.err));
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
    // nothing reaches it, not even the probe. --force writes anyway (this board
    // then does not acknowledge: 4).
    QTest::newRow("another board") << false << 8 << QByteArray();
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
             "0 PY2ZZ1", "--verbose"});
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
    // Nor is a part of it made into a whole: the call sign would be lost.
    QTest::newRow("write with part of the identifier is refused")
        << QStringList{"write", "--intervalo", "30"} << 2 << ""
        << "Falta: --cw (Identificador CW), --indicativo (Indicativo)." << QStringList{};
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

void TstCli::fileWithoutIdentifierNeedsItWhole()
{
    // A settings file without the identifier, and one of its settings given:
    // the call sign and the interval would be made up.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sem-cw.json"));
    SaveFileWhole(path, SaveSettingsFile(SettingsFileData{}));
    BoardProcess board;
    QVERIFY(board.ok());
    const Run r = cli({"write", "--port", board.path(), "--file", path, "--cw", "sim"});
    QVERIFY2(r.status == 2, qPrintable(QString::number(r.status) + " " + r.err));
    QVERIFY2(r.err.contains(QStringLiteral(
                 "Falta: --indicativo (Indicativo), --intervalo (Intervalo do identificador).")),
             qPrintable(r.err));
    QVERIFY(board.hostSent().isEmpty());
}

void TstCli::boardSpellingNumbersOtherwise_data()
{
    QTest::addColumn<QString>("held"); // the board's settings text, as its report has it
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("sent");
    QTest::addColumn<QString>("said");
    // Hexadecimal numbers the reader takes: sensitivity 10, tail 2000 ms,
    // anti-loop 31 ms. What the option does not name goes in plain digits,
    // the same value.
    QTest::newRow("hexadecimal") << "$A$7D0x1F1910" << QStringList{"--sensibilidade", "12"}
                                 << "1220000311910"
                                 << "Tempo de relaxamento (rabicho) \"$7D0\" vai como \"2000\"";
    QTest::newRow("a blank before a digit")
        << " 712000000000" << QStringList{"--debug", "sim"} << "0712000000001"
        << "Sensibilidade \" 7\" vai como \"07\"";
}

void TstCli::boardSpellingNumbersOtherwise()
{
    QFETCH(QString, held);
    QFETCH(QStringList, options);
    QFETCH(QString, sent);
    QFETCH(QString, said);
    BoardProcess board({"--odd-settings", held, "--identifier", "1N0CALL4"});
    QVERIFY(board.ok());
    QTemporaryDir dataHome;
    const Run r = cli(QStringList{"write", "--port", board.path()} + options, {}, dataHome.path());
    QVERIFY2(r.status == 0, qPrintable(QString::number(r.status) + " " + r.err));
    QVERIFY2(r.err.contains(said), qPrintable(r.err));
    QStringList got;
    for (const BoardProcess::Event& e : board.hostSent())
        got << e.text;
    QCOMPARE(got, (QStringList{"*", sent, "1N0CALL4"}));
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
    const QString settingsOut = QStringLiteral("Enviando as configurações…");
    QTest::newRow("Ctrl+C during the read before the write")
        << QStringList{"--sensibilidade", "12"}
        << SignalAt{{"Lendo as configurações atuais", SIGINT}} << 128 + SIGINT << 0 << untouched;
    QTest::newRow("SIGTERM before the settings text")
        << texts << SignalAt{{"Esperando a placa iniciar", SIGTERM}} << 128 + SIGTERM << 0
        << untouched;
    QTest::newRow("SIGHUP after the settings text: the identifier follows")
        << texts << SignalAt{{settingsOut, SIGHUP}} << 128 + SIGHUP << 3
        << "Interrompido depois do envio do identificador CW: a placa confirmou as "
           "configurações e o identificador novos";
    // Right after the identifier text: its answer is waited for; a second
    // signal then stops at once, saying the identifier's fate is unknown.
    // The identifier's step shows in the window's log lines (--verbose).
    const QStringList traced = texts + QStringList{"--verbose"};
    QTest::newRow("SIGTERM right after the identifier text")
        << traced << SignalAt{{"Conf CW...", SIGTERM}} << 128 + SIGTERM << 3
        << "Interrompido depois do envio do identificador CW: a placa confirmou as "
           "configurações e o identificador novos";
    QTest::newRow("a second signal right after the identifier text")
        << traced << SignalAt{{"Conf CW...", SIGINT}, {"Outro sinal interrompe já.", SIGINT}}
        << 128 + SIGINT << 3 << "Interrompido de novo logo depois do envio do identificador CW";
    // The final reset went out: the board restarted, only the check is left.
    QTest::newRow("SIGTERM during the check")
        << texts << SignalAt{{"Conferindo o que a placa guardou", SIGTERM}} << 128 + SIGTERM << 3
        << "Interrompido durante a conferência: a placa confirmou as configurações e o "
           "identificador novos e foi reiniciada";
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

// The general help names the program as a person types it, as each
// command's help does, not by the path it was started from.
void TstCli::generalHelp()
{
    const Run r = cli({QStringLiteral("--help")});
    QCOMPARE(r.status, 0);
    QVERIFY2(r.out.startsWith(QStringLiteral("Uso: quelmaro-cli ")), qPrintable(r.out));
}

void TstCli::commandHelp_data()
{
    QTest::addColumn<QString>("name");
    for (const Command& c : Commands())
        QTest::newRow(c.name) << QString::fromLatin1(c.name);
}

// Each command's own help, from the command table: how it is called, its
// options and no other command's, an example, its exit statuses.
void TstCli::commandHelp()
{
    QFETCH(QString, name);
    const Command& command = *FindCommand(name);
    const Run asOption = cli({name, QStringLiteral("--help")});
    QCOMPARE(asOption.status, 0);
    const Run asCommand = cli({QStringLiteral("help"), name});
    QCOMPARE(asCommand.status, 0);
    QCOMPARE(asCommand.out, asOption.out);
    const QString& help = asOption.out;
    QVERIFY2(help.startsWith(QStringLiteral("Uso: quelmaro-cli %1 ").arg(name)), qPrintable(help));
    QVERIFY2(help.contains(QStringLiteral("Exemplo:\n  ") + QString::fromUtf8(command.example)),
             qPrintable(help));

    // Options are listed one a line, as "  --name" or "  -p, --name".
    const auto longName = [](const QCommandLineOption& o) {
        for (const QString& n : o.names()) {
            if (n.size() > 1)
                return n;
        }
        return QString();
    };
    const auto lists = [&](const QCommandLineOption& o) {
        const QRegularExpression line(
            QStringLiteral("^  (-., )?--%1\\b").arg(QRegularExpression::escape(longName(o))),
            QRegularExpression::MultilineOption);
        return help.contains(line);
    };
    CommandLine args;
    QStringList own = QString::fromLatin1(command.options).split(u' ', Qt::SkipEmptyParts);
    own << QStringLiteral("help");
    if (command.settingOptions) {
        for (const QCommandLineOption& o : args.settingOptions)
            own << longName(o);
    }
    for (const QCommandLineOption* o : args.options()) {
        const bool takes = own.contains(longName(*o));
        QVERIFY2(lists(*o) == takes, qPrintable(longName(*o) + u'\n' + help));
    }

    const QString codes = help.mid(help.indexOf(QStringLiteral("Códigos de saída:")));
    for (const QString& code :
         QString::fromLatin1(command.exitCodes).split(u' ', Qt::SkipEmptyParts))
        QVERIFY2(codes.contains(QStringLiteral("\n  ") + code), qPrintable(code + u'\n' + help));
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
    // Qt's own help is not ours to give.
    QTest::newRow("--help-all") << QStringList{"--help-all"} << "Opção desconhecida 'help-all'";
    QTest::newRow("help for no such command")
        << QStringList{"help", "erase"} << "comando desconhecido: \"erase\"";
    QTest::newRow("a word too many")
        << QStringList{"read", "agora", "--port", "x"} << "argumento a mais para read: \"agora\"";
    QTest::newRow("repeated setting")
        << QStringList{"write", "--port", "x", "--sensibilidade", "10", "--sensibilidade", "20"}
        << "--sensibilidade foi dada 2 vezes (10, 20)";
    QTest::newRow("repeated port")
        << QStringList{"read", "-p", "x", "--port", "y"} << "--port foi dada 2 vezes (x, y)";
    QTest::newRow("repeated flag")
        << QStringList{"read", "--port", "x", "--json", "--json"} << "--json foi dada 2 vezes;";
    // An option of another command would be taken and quietly do nothing.
    QTest::newRow("a setting option to read")
        << QStringList{"read", "--port", "x", "--sensibilidade", "10"}
        << "read não aceita --sensibilidade (opção de write).";
    QTest::newRow("read's and monitor's options to write")
        << QStringList{"write",  "--port", "x",      "--debug", "sim",
                       "--save", "x.json", "--json", "--hex"}
        << "write não aceita --save (opção de read), --json (opção de ports, read e backups), "
           "--hex (opção de monitor).";
    QTest::newRow("a short name, named long")
        << QStringList{"backups", "-p", "x"}
        << "backups não aceita --port (opção de read, write e "
           "monitor).";
    QTest::newRow("--verbose to monitor")
        << QStringList{"monitor", "--port", "x", "--verbose"}
        << "monitor não aceita --verbose (opção de read e write).";
    QTest::newRow("an option to help")
        << QStringList{"help", "read", "--force"} << "help não aceita --force (opção de write).";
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

void TstCli::noCommandEndsOnAnUncaughtError_data()
{
    // Each environment with no place for backups: HOME unset, HOME "/",
    // and HOME unset beside a relative XDG_DATA_HOME.
    using Env = QList<std::pair<QString, QString>>;
    QTest::addColumn<Env>("env");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("err");
    const QList<std::pair<const char*, Env>> places{
        {"no HOME", {{"HOME", {}}, {"XDG_DATA_HOME", {}}}},
        {"HOME /", {{"HOME", "/"}, {"XDG_DATA_HOME", {}}}},
        {"relative XDG_DATA_HOME", {{"HOME", {}}, {"XDG_DATA_HOME", "dados"}}}};
    const QString board = QStringLiteral("{board}");
    for (const auto& entry : places) {
        // Named here: clang before 16 cannot capture structured bindings.
        const char* place = entry.first;
        const Env& env = entry.second;
        const auto row = [&](const char* command) -> QTestData& {
            return QTest::addRow("%s, %s", command, place) << env;
        };
        row("ports") << QStringList{"ports"} << 0 << QString();
        row("read") << QStringList{"read", "--port", board} << 0 << QString();
        row("write") << QStringList{"write",         "--port",       board,     "--settings",
                                    "0713004500011", "--identifier", "1 PY2XX3"}
                     << 0 << "Sem cópia de segurança: não há pasta";
        row("monitor") << QStringList{"monitor", "--port", "/dev/quelmaro-none"} << 3 << QString();
        row("backups") << QStringList{"backups"} << 1 << "Não há pasta para as cópias de segurança";
        row("backups --json") << QStringList{"backups", "--json"} << 1
                              << "Não há pasta para as cópias de segurança";
        row("help") << QStringList{"help", "backups"} << 0 << QString();
    }
}

// Whatever the environment, a command ends with its own status and says
// why, never on an uncaught exception (abort, 134).
void TstCli::noCommandEndsOnAnUncaughtError()
{
    using Env = QList<std::pair<QString, QString>>;
    QFETCH(Env, env);
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QString, err);
    std::optional<BoardProcess> board;
    if (args.contains(QStringLiteral("{board}"))) {
        board.emplace();
        QVERIFY(board->ok());
        args.replaceInStrings(QStringLiteral("{board}"), board->path());
    }
    QTemporaryDir cwd;
    QProcess p;
    p.setWorkingDirectory(cwd.path());
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    for (const auto& [name, value] : env) {
        if (value.isNull())
            e.remove(name);
        else
            e.insert(name, value);
    }
    p.setProcessEnvironment(e);
    p.start(QStringLiteral(QUELMARO_CLI_EXE), args);
    const Run r = finished(p);
    QVERIFY2(r.status == status, qPrintable(QString::number(r.status) + u'\n' + r.err));
    QVERIFY2(!r.err.contains(QStringLiteral("terminate")), qPrintable(r.err));
    QVERIFY2(r.err.contains(err), qPrintable(r.err));
    // Nothing is kept where the XDG rules put nothing.
    QVERIFY(!QFileInfo::exists(cwd.filePath(QStringLiteral("dados"))));
}

// backups lists every file named as one, as unreadable where it does not
// open (a dangling link, a FIFO, an empty file), shows a file name
// that holds a line end written out, and says when the folder is a file.
void TstCli::backupsHidesNothing()
{
    QTemporaryDir home;
    const QString folder = home.filePath(QStringLiteral("Quelmaro/backups"));
    QVERIFY(QDir().mkpath(folder));
    const QString dangling = folder + QStringLiteral("/quelmaro-20261214-090500-dev_ttyUSB0.json");
    QVERIFY(QFile::link(QStringLiteral("/quelmaro-nenhum"), dangling));
    const QString fifo = folder + QStringLiteral("/quelmaro-20261215-090500-dev_ttyUSB0.json");
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString twoLines = folder + QStringLiteral("/quelmaro-20261216-090500-a\nb.json");
    {
        QFile f(twoLines);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    Run r = cli({"backups"}, {}, home.path());
    QVERIFY2(r.status == 0, qPrintable(r.err));
    const QStringList lines = r.out.split(u'\n', Qt::SkipEmptyParts);
    QVERIFY2(lines.size() == 9 && r.out.count(QStringLiteral("ilegível: ")) == 3,
             qPrintable(r.out));
    QCOMPARE(lines[2],
             QStringLiteral("  ") + folder
                 + QStringLiteral("/quelmaro-20261216-090500-a\\nb.json"));
    QCOMPARE(lines[5], QStringLiteral("  ") + fifo);
    QCOMPARE(lines[8], QStringLiteral("  ") + dangling);

    r = cli({"backups", "--json"}, {}, home.path());
    QCOMPARE(r.status, 0);
    const QJsonArray list = QJsonDocument::fromJson(r.out.toUtf8()).array();
    QCOMPARE(list.size(), 3);
    QCOMPARE(list[0].toObject().value(QStringLiteral("arquivo")).toString(), twoLines);
    for (const auto& b : list)
        QCOMPARE(b.toObject().value(QStringLiteral("legivel")).toBool(), false);

    QVERIFY(QDir(folder).removeRecursively());
    {
        QFile f(folder);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    r = cli({"backups"}, {}, home.path());
    QCOMPARE(r.status, 1);
    QVERIFY2(r.err.contains(folder + QStringLiteral(" não é uma pasta")), qPrintable(r.err));
}

// Under a file-size limit (ulimit -f 0) the port's lock cannot be written:
// the program says so (not that the port is in use), is not killed making
// it, and leaves no empty lock that would refuse every later opening.
void TstCli::lockFileTheSizeLimitRefuses()
{
    BoardProcess board;
    QVERIFY(board.ok());
    QProcess p;
    p.setChildProcessModifier([] {
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = 0;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    });
    p.start(QStringLiteral(QUELMARO_CLI_EXE), {"read", "--port", board.path()});
    const Run r = finished(p);
    QVERIFY2(r.status == 3, qPrintable(QString::number(r.status) + u'\n' + r.err));
    QVERIFY2(r.err.contains(QStringLiteral("limite de tamanho de arquivo (ulimit -f)"))
                 && !r.err.contains(QStringLiteral("em uso")),
             qPrintable(r.err));
    QVERIFY(!QFileInfo::exists(PortLockPath(board.path())));
    QCOMPARE(cli({"read", "--port", board.path()}).status, 0);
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
