// The simulated board: its model in-process, and the quelmaro-board tool on a
// real pseudo-terminal, checked with the host's own parsing rules.

#include "BoardLogic.h"
#include "DeviceTexts.h"
#include "Errors.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSerialPort>
#include <QTest>

#include <functional>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#endif

using namespace DeviceTexts;

namespace {

// Thirteen characters with no separators: sensitivity 05, relaxation 1200 ms, anti-loop 300 ms,
// then one character each for roger beep, beep, wave and debug. The values sit at fixed offsets,
// so one missing or extra digit shifts the fields after it.
const QByteArray kDefaultSettings = "0512003000010";
const QByteArray kDefaultIdentifier = "0      0";
// These values differ from the defaults in each field, so a field that was not stored shows up in
// the comparison. Read by offset they are 10, 1500, 050, then 1, 3, 0 and 1.
const QByteArray kNewSettings = "1015000501301";
// Eight characters: the flag 1, the call sign padded on the left to six (" PY2AB"), and the
// interval digit 3. The blank belongs to the call sign's width and must stay.
const QByteArray kNewIdentifier = "1 PY2AB3";
// The three replies in the order the input earns them: the first after the star, the second after
// the 13th settings character, the third after the 8th identifier character. Together they are 22
// bytes, the length the reopening test waits for.
const QByteArray kFullConversationReply = "CONFIG\r\nCONFOK\r\nCWOK\r\n";

QByteArrayList bytewise(const QByteArray& text)
{
    // One list entry per byte makes the caller call receive() once per byte, so the board has to
    // keep its place in the conversation between calls.
    QByteArrayList list;
    for (char c : text)
        list += QByteArray(1, c);
    return list;
}

// True once the text holds a whole report: "CW=", 8 characters and the line end.
bool holdsWholeReport(const QByteArray& text)
{
    // The line end is searched from the marker on, so the one after the settings line does not
    // count. For "CW=0      0\r\n" it must lie at least 3 + 8 = 11 bytes past the marker. With no
    // line end yet, indexOf gives -1 and the comparison is false.
    const qsizetype cw = text.indexOf(kCwMarker);
    return cw >= 0
        && text.indexOf("\r\n", cw)
        >= cw + kCwMarker.size() + Settings::TextLength(BoardText::Identifier);
}

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data fills the rows for the one
// named without that ending. The model tests drive a BoardLogic directly with bytes and options.
// The tool tests start the program through startTool(), take the device path from its first output
// line and talk to it over that path, so timing, closing and signals count there too.
class TestBoard : public QObject {
    Q_OBJECT

private slots:
    // --- the model -------------------------------------------------------
    void defaultReportIsWhatTheHostExpects();
    void layoutIsTheTables();
    void conversation_data();
    void conversation();
    void onlyTheSettingsAnswerIsAnAcknowledgement_data();
    void onlyTheSettingsAnswerIsAnAcknowledgement();
    void resetKeepsStoredValuesAndDropsHalfConfiguration();
    void badFieldSpoilsOnlyTheReport();
    void reportWithoutCwLineStillStoresTheIdentifier();
    void fragments_data();
    void fragments();
    void parseOptions_data();
    void parseOptions();

    // --- the tool on a pty -----------------------------------------------
    void toolReportsAfterBootDelay();
    void toolConfigurationSurvivesReopen_data();
    void toolConfigurationSurvivesReopen();
    void toolSendsNothingStaleAfterEarlyClose();
    void toolResetsOnAReopeningItSleptThrough();
    void toolHangsUp();
    void toolStopsOnSigterm_data();
    void toolStopsOnSigterm();
    void toolRejectsBadOptions();

private:
#ifdef QUELMARO_BOARD_EXE
    // Starts the tool and returns the device path from its first line.
    QString startTool(QProcess& process, const QStringList& args);
#endif
};

void TestBoard::defaultReportIsWhatTheHostExpects()
{
    BoardLogic board;
    QCOMPARE(board.bootOutput(),
             QByteArray("Quelmaro VOX board v1.3\r\n") + kSectionMark
                 + "0512003000010\r\nCW=0      0\r\n");
    // Host and board each hold their own defaults. Encoding the host's and parsing the board's
    // checks the agreement in both directions.
    QCOMPARE(BuildSettingsText(VoxSettings{}), board.settings());

    const DeviceReport report = ParseDeviceReport(board.bootOutput());
    QCOMPARE(report.settings, VoxSettings{});
    QVERIFY(report.identifier.has_value());
    QCOMPARE(*report.identifier, CwIdentifier{});
}

// The board keeps its own copy of the texts' layout on purpose; this holds
// that copy against the settings' table, so the two cannot drift: where it
// takes a text as whole, where its on/off digits are, and what its options
// and help ask for.
void TestBoard::layoutIsTheTables()
{
    const int settingsLength = Settings::TextLength(BoardText::Settings);
    const int identifierLength = Settings::TextLength(BoardText::Identifier);
    // Every digit a 2, which a board keeping flags as bits stores as 0 where
    // a flag is: the table's on/off rows, and nowhere else.
    const auto flagsZeroed = [](BoardText text) {
        // Builds the expected text by walking the table in order and adding each row's width in
        // characters, so it relies on the rows standing in the same order as in the text. A
        // four-character number adds "2222", an on/off row adds "0".
        QByteArray expected;
        for (const SettingDescription& row : Settings::kSettings) {
            if (row.text == text)
                expected += QByteArray(row.width, row.kind == SettingKind::OnOff ? '0' : '2');
        }
        return expected;
    };
    BoardOptions options;
    options.flagsAsZero = true;
    BoardLogic board(options);
    // One character short of the full length must bring only the answer to the star. The next
    // single character then brings CONFOK, which pins the board's length to exactly the table's.
    // The identifier below is cut at its last character for the same reason.
    QCOMPARE(board.receive("*" + QByteArray(settingsLength - 1, '2')), QByteArray("CONFIG\r\n"));
    QCOMPARE(board.receive("2"), QByteArray("CONFOK\r\n"));
    QCOMPARE(board.receive(QByteArray(identifierLength - 1, '2')), QByteArray());
    QCOMPARE(board.receive("2"), QByteArray("CWOK\r\n"));
    QCOMPARE(board.settings(), flagsZeroed(BoardText::Settings));
    QCOMPARE(board.identifier(), flagsZeroed(BoardText::Identifier));

    // Its options take texts of the table's lengths, and its help says so.
    const auto takes = [](const char* option, const QByteArray& value) {
        // Only the error text decides here; the parsed options are dropped. The values are made of
        // the digit 1, so a refusal comes from the length and not from the content.
        QString error;
        ParseBoardOptions({QString::fromLatin1(option), QString::fromLatin1(value)}, &error);
        return error.isEmpty();
    };
    for (int length : {settingsLength - 1, settingsLength + 1})
        QVERIFY(!takes("--settings", QByteArray(length, '1')));
    QVERIFY(takes("--settings", QByteArray(settingsLength, '1')));
    for (int length : {identifierLength - 1, identifierLength + 1})
        QVERIFY(!takes("--identifier", QByteArray(length, '1')));
    QVERIFY(takes("--identifier", QByteArray(identifierLength, '1')));
    QVERIFY(BoardUsage().contains(QStringLiteral("%1 digits").arg(settingsLength)));
    QVERIFY(BoardUsage().contains(QStringLiteral("%1 characters").arg(identifierLength)));
}

void TestBoard::conversation_data()
{
    QTest::addColumn<bool>("refuse");
    QTest::addColumn<bool>("silent");
    QTest::addColumn<QByteArrayList>("chunks");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QByteArray>("identifier");

    // The star plus 13 and 8 characters: 22 bytes in all.
    const QByteArray full = "*" + kNewSettings + kNewIdentifier;
    QTest::newRow("one chunk") << false << false << QByteArrayList{full} << kFullConversationReply
                               << kNewSettings << kNewIdentifier;
    QTest::newRow("byte by byte") << false << false << bytewise(full) << kFullConversationReply
                                  << kNewSettings << kNewIdentifier;
    // The second chunk holds the last 11 settings digits and the first two identifier characters,
    // "1" and the blank. The board therefore has to switch fields in the middle of a chunk and
    // carry the rest over.
    QTest::newRow("chunks across field borders")
        << false << false << QByteArrayList{"*10", "150005013011 ", "PY2AB3"}
        << kFullConversationReply << kNewSettings << kNewIdentifier;
    QTest::newRow("bytes before the star are ignored")
        << false << false << QByteArrayList{"0512\r\n", full} << kFullConversationReply
        << kNewSettings << kNewIdentifier;
    QTest::newRow("bytes after the identifier are ignored")
        << false << false << QByteArrayList{full + "0512"} << kFullConversationReply << kNewSettings
        << kNewIdentifier;
    // Only 6 of the 13 digits arrive, so the star is answered but nothing is stored: a settings
    // text takes effect only when whole.
    QTest::newRow("half the settings")
        << false << false << QByteArrayList{"*101500"} << QByteArray("CONFIG\r\n")
        << kDefaultSettings << kDefaultIdentifier;
    // The settings are stored as soon as their last digit arrives, without waiting for the
    // identifier, which keeps its old value.
    QTest::newRow("settings without identifier")
        << false << false << QByteArrayList{"*" + kNewSettings}
        << QByteArray("CONFIG\r\nCONFOK\r\n") << kNewSettings << kDefaultIdentifier;
    // The second star is obeyed because a complete identifier ends the first conversation. The new
    // identifier reads as flag 0, call sign "   AB1" and interval digit 2.
    QTest::newRow("two configurations")
        << false << false << QByteArrayList{full, "*" + kDefaultSettings + "0   AB12"}
        << kFullConversationReply + kFullConversationReply << kDefaultSettings
        << QByteArray("0   AB12");
    // The identifier bytes then arrive in normal mode and are ignored.
    QTest::newRow("refuse") << true << false << QByteArrayList{full}
                            << QByteArray("CONFIG\r\nCONFERR\r\n") << kDefaultSettings
                            << kDefaultIdentifier;
    // A silent board does more than withhold its replies: it stores nothing either.
    QTest::newRow("silent") << false << true << QByteArrayList{full} << QByteArray()
                            << kDefaultSettings << kDefaultIdentifier;
}

void TestBoard::conversation()
{
    QFETCH(bool, refuse);
    QFETCH(bool, silent);
    QFETCH(QByteArrayList, chunks);

    BoardOptions options;
    options.refuse = refuse;
    options.silent = silent;
    BoardLogic board(options);
    QByteArray reply;
    for (const QByteArray& chunk : chunks)
        reply += board.receive(chunk);

    QTEST(reply, "reply");
    QTEST(board.settings(), "settings");
    QTEST(board.identifier(), "identifier");
    // The record of received bytes holds the ones the conversation ignored too, such as those
    // before the star, and is kept when the board refuses or is silent.
    QCOMPARE(board.received(), chunks.join());
}

void TestBoard::onlyTheSettingsAnswerIsAnAcknowledgement_data()
{
    QTest::addColumn<bool>("refuse");
    QTest::newRow("accepting") << false;
    QTest::newRow("refusing") << true;
}

void TestBoard::onlyTheSettingsAnswerIsAnAcknowledgement()
{
    QFETCH(bool, refuse);
    BoardOptions options;
    options.refuse = refuse;
    BoardLogic board(options);

    // The star's answer must not hold the marker, or a host looking for it would take the settings
    // as accepted before sending them.
    const QByteArray toStar = board.receive("*");
    QVERIFY(!toStar.isEmpty());
    QVERIFY2(!toStar.contains(kAckMarker), toStar.constData());

    const QByteArray toSettings = board.receive(kNewSettings);
    QCOMPARE(IsAcknowledgement(toSettings), !refuse);

    const QByteArray toIdentifier = board.receive(kNewIdentifier);
    QVERIFY2(!toIdentifier.contains(kAckMarker), toIdentifier.constData());
    // After a refusal the board has left its configuration mode, so the identifier bytes get no
    // answer. An accepting board answers them, but without the marker.
    QCOMPARE(toIdentifier.isEmpty(), refuse);
}

void TestBoard::resetKeepsStoredValuesAndDropsHalfConfiguration()
{
    BoardLogic board;
    board.receive("*" + kNewSettings + kNewIdentifier);
    board.reset();
    const DeviceReport report = ParseDeviceReport(board.bootOutput());
    QCOMPARE(BuildSettingsText(report.settings), kNewSettings);
    QCOMPARE(BuildIdentifierText(*report.identifier), kNewIdentifier);

    // Interrupted in the middle of the settings: after the reset those
    // bytes are gone and plain bytes are ignored again.
    board.receive("*05120");
    board.reset();
    // These 21 bytes come without a star. Had the reset left the board in the middle of the
    // settings, they would have completed the text begun above and been answered.
    QCOMPARE(board.receive(kDefaultSettings + kDefaultIdentifier), QByteArray());
    QCOMPARE(board.settings(), kNewSettings);

    // A fresh configuration is not shifted by the dropped bytes.
    board.receive("*" + kDefaultSettings);
    // With the five old digits still held, the new text would have been stored five places off.
    // The reset has to clear the partial text as well as the mode.
    QCOMPARE(board.settings(), kDefaultSettings);

    // Interrupted between settings and identifier.
    board.reset();
    // The settings were complete before this reset, so they stay stored, but the board no longer
    // waits for an identifier. Without a star these eight bytes change nothing.
    board.receive("0   AB12");
    QCOMPARE(board.identifier(), kNewIdentifier);
}

void TestBoard::badFieldSpoilsOnlyTheReport()
{
    BoardOptions options;
    options.badField = true;
    BoardLogic board(options);
    const QByteArray output = board.bootOutput();
    // Only the first two characters of the printed settings are replaced: 0512003000010 goes out
    // as Z512003000010. The stored text is untouched, which the check of settings() further down
    // relies on.
    QVERIFY2(output.contains(kSectionMark + "Z5" + kDefaultSettings.mid(2) + "\r\n"),
             output.constData());
    QVERIFY(output.contains(kCwMarker + kDefaultIdentifier));
    QVERIFY_THROWS_EXCEPTION(QuelmaroError, DeviceTexts::ParseDeviceReport(output));
    QCOMPARE(board.settings(), kDefaultSettings);
    QCOMPARE(board.receive("*" + kNewSettings + kNewIdentifier), kFullConversationReply);
    QVERIFY(board.bootOutput().contains(kSectionMark + "Z5" + kNewSettings.mid(2)));
}

void TestBoard::reportWithoutCwLineStillStoresTheIdentifier()
{
    BoardOptions options;
    options.noIdentifierLine = true;
    BoardLogic board(options);
    QCOMPARE(board.bootOutput(),
             QByteArray("Quelmaro VOX board v1.3\r\n") + kSectionMark + kDefaultSettings + "\r\n");
    // A report without the CW line still parses. The missing identifier shows as an empty
    // optional, not as an error or a default value.
    QVERIFY(!ParseDeviceReport(board.bootOutput()).identifier);
    // The conversation is the usual one: the identifier is acknowledged and
    // kept, only never shown.
    QCOMPARE(board.receive("*" + kNewSettings + kNewIdentifier), kFullConversationReply);
    QCOMPARE(board.identifier(), kNewIdentifier);
    board.reset();
    const DeviceReport report = ParseDeviceReport(board.bootOutput());
    QCOMPARE(BuildSettingsText(report.settings), kNewSettings);
    QVERIFY(!report.identifier);
    QVERIFY(!board.bootOutput().contains(kCwMarker));
}

void TestBoard::fragments_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QList<int>>("lengths");
    // Size 0 means no splitting. Otherwise the output is cut into pieces of that size with the
    // rest last, so 8 bytes by 3 give 3, 3 and 2. Empty output gives no pieces at all, not one
    // empty piece.
    QTest::newRow("whole") << 0 << QByteArray("CONFOK\r\n") << QList<int>{8};
    QTest::newRow("even") << 4 << QByteArray("CONFOK\r\n") << QList<int>{4, 4};
    QTest::newRow("remainder") << 3 << QByteArray("CONFOK\r\n") << QList<int>{3, 3, 2};
    QTest::newRow("nothing") << 3 << QByteArray() << QList<int>{};
}

void TestBoard::fragments()
{
    QFETCH(int, size);
    QFETCH(QByteArray, output);
    QFETCH(QList<int>, lengths);
    BoardOptions options;
    options.fragmentBytes = size;
    const QByteArrayList pieces = BoardLogic(options).fragments(output);
    QList<int> got;
    for (const QByteArray& piece : pieces)
        got += int(piece.size());
    QCOMPARE(got, lengths);
    // The lengths alone would not catch swapped or repeated bytes, so the joined pieces must give
    // back the original output.
    QCOMPARE(pieces.join(), output);
}

void TestBoard::parseOptions_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("valid");

    QTest::newRow("none") << QStringList{} << true;
    QTest::newRow("everything") << QStringList{"--settings",  "1015000501301",  "--identifier",
                                               "1 PY2AB3",    "--silent",       "--refuse",
                                               "--bad-field", "--slow",         "--boot-delay",
                                               "0",           "--hangup-after", "1500",
                                               "--no-cw"}
                                << true;
    QTest::newRow("settings too short") << QStringList{"--settings", "051200300001"} << false;
    QTest::newRow("settings too long") << QStringList{"--settings", "05120030000100"} << false;
    QTest::newRow("settings not digits") << QStringList{"--settings", "X512003000010"} << false;
    QTest::newRow("identifier too short") << QStringList{"--identifier", "0     0"} << false;
    // This text has the right eight characters, so it is refused for the character outside ASCII
    // and not for its length.
    QTest::newRow("identifier not ASCII")
        << QStringList{"--identifier", QString::fromUtf8("1 PY2AÇ3")} << false;
    QTest::newRow("boot delay not a number") << QStringList{"--boot-delay", "soon"} << false;
    QTest::newRow("negative hang-up") << QStringList{"--hangup-after", "-5"} << false;
    QTest::newRow("missing value") << QStringList{"--boot-delay"} << false;
    QTest::newRow("unknown option") << QStringList{"--fast"} << false;
    QTest::newRow("stray argument") << QStringList{"/dev/ttyUSB0"} << false;
}

void TestBoard::parseOptions()
{
    QFETCH(QStringList, args);
    QFETCH(bool, valid);

    // The error starts out filled, so a parser that succeeds without clearing it fails the valid
    // rows.
    QString error = "stale";
    const BoardOptions o = ParseBoardOptions(args, &error);
    QCOMPARE(error.isEmpty(), valid);
    // A failed parse must hand back plain defaults, not the options read before the bad one. The
    // early return leaves the checks below to the "everything" row alone; another valid row with
    // arguments would be compared with that row's values and needs its own expectations.
    if (!valid || args.isEmpty()) {
        const BoardOptions defaults;
        QCOMPARE(o.settings, defaults.settings);
        QCOMPARE(o.identifier, defaults.identifier);
        QCOMPARE(o.bootDelayMs, 700);
        QCOMPARE(o.hangupAfterMs, -1);
        QCOMPARE(o.fragmentBytes, 0);
        QVERIFY(!o.silent && !o.refuse && !o.badField && !o.noIdentifierLine);
        return;
    }
    QCOMPARE(o.settings, kNewSettings);
    QCOMPARE(o.identifier, kNewIdentifier);
    QVERIFY(o.silent && o.refuse && o.badField && o.noIdentifierLine);
    // These two values come from --slow: pieces of 3 bytes, 30 ms apart.
    QCOMPARE(o.fragmentBytes, 3);
    QCOMPARE(o.fragmentGapMs, 30);
    QCOMPARE(o.bootDelayMs, 0);
    QCOMPARE(o.hangupAfterMs, 1500);
}

// --- the tool on a pty ----------------------------------------------------

#if defined(QUELMARO_BOARD_EXE) && defined(Q_OS_UNIX)

namespace {

// Reads until the condition holds or the deadline passes; counts the reads
// so a slow line's pieces can be seen.
QByteArray readUntil(QSerialPort& port, const std::function<bool(const QByteArray&)>& done,
                     int timeoutMs = 5000, int* reads = nullptr)
{
    QByteArray text;
    QElapsedTimer timer;
    timer.start();
    // The condition is tried on the empty text first and again after each read. At the deadline
    // the text so far is returned without an error, so callers must check what they got.
    while (!done(text) && timer.elapsed() < timeoutMs) {
        // Bytes already buffered are taken first, because waitForReadyRead() waits for new ones.
        // The 50 ms slices let the deadline be looked at again.
        if (port.bytesAvailable() > 0 || port.waitForReadyRead(50)) {
            text += port.readAll();
            if (reads)
                ++*reads;
        }
    }
    return text;
}

bool openPort(QSerialPort& port, const QString& path)
{
    port.setPortName(path);
    port.setBaudRate(QSerialPort::Baud9600);
    port.setDataBits(QSerialPort::Data8);
    port.setParity(QSerialPort::NoParity);
    port.setStopBits(QSerialPort::OneStop);
    port.setFlowControl(QSerialPort::NoFlowControl);
    return port.open(QIODevice::ReadWrite);
}

// A process's state as /proc tells it ('T': stopped), or 0.
char processState(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray line = stat.readAll();
    // The line reads like "123 (name) T ...". The name may hold a closing bracket itself, so the
    // last one is searched; the state letter stands two places after it.
    const qsizetype end = line.lastIndexOf(')'); // the name may hold blanks
    return end >= 0 && end + 2 < line.size() ? line.at(end + 2) : 0;
}

// Ends the tool when a test leaves early through a failed check. It must be declared after the
// process it refers to, so that it is destroyed first. It asks politely, kills after 3 s, then
// waits so that QProcess is not destroyed with a running child.
struct ToolGuard {
    QProcess& process;
    ~ToolGuard()
    {
        if (process.state() != QProcess::NotRunning) {
            process.terminate();
            if (!process.waitForFinished(3000))
                process.kill();
            process.waitForFinished(1000);
        }
    }
};

} // namespace

QString TestBoard::startTool(QProcess& process, const QStringList& args)
{
    // Error output is kept apart so that the first line read from standard output is the device
    // path and not a message.
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(QStringLiteral(QUELMARO_BOARD_EXE), args);
    if (!process.waitForStarted(5000))
        return {};
    QElapsedTimer timer;
    timer.start();
    // Waits for a whole line, since one read may bring only part of the path. The loop also ends
    // after 5 s or when the tool exits; the text returned then does not begin with "/dev/", which
    // START_TOOL checks.
    while (!process.canReadLine() && timer.elapsed() < 5000 && process.state() == QProcess::Running)
        process.waitForReadyRead(100);
    return QString::fromLocal8Bit(process.readLine()).trimmed();
}

// A macro and not a function, because QVERIFY2 returns from the function it stands in and must end
// the test itself. It also leaves the process, its guard and the path in the test's scope. The
// arguments are variadic because a braced list holds commas.
#define START_TOOL(process, path, ...)                                                             \
    QProcess process;                                                                              \
    ToolGuard process##Guard{process};                                                             \
    const QString path = startTool(process, __VA_ARGS__);                                          \
    QVERIFY2(path.startsWith("/dev/"),                                                             \
             qPrintable("no device path: " + path + " / "                                          \
                        + QString::fromLocal8Bit(process.readAllStandardError())))

void TestBoard::toolReportsAfterBootDelay()
{
    START_TOOL(tool, path,
               {"--boot-delay", "400", "--settings", QString(kNewSettings), "--identifier",
                QString(kNewIdentifier)});
    QSerialPort port;
    QElapsedTimer sinceOpen;
    // Started before the port opens, so the measured time cannot come out shorter than the wait
    // after opening. The lower limit of 300 ms leaves room below the 400 ms delay, and the upper
    // one allows for a loaded machine.
    sinceOpen.start();
    QVERIFY2(openPort(port, path), qPrintable(port.errorString()));

    QVERIFY(port.waitForReadyRead(5000));
    const qint64 firstByteMs = sinceOpen.elapsed();
    const QByteArray text = readUntil(port, holdsWholeReport);
    QVERIFY2(firstByteMs >= 300 && firstByteMs < 3000, qPrintable(QString::number(firstByteMs)));

    QVERIFY2(holdsWholeReport(text), text.constData());
    const QByteArray banner = text.left(text.indexOf("\r\n"));
    QVERIFY2(!banner.isEmpty() && !banner.contains(kSectionMark), text.constData());
    QVERIFY(text.contains(kSectionMark + kNewSettings + "\r\n"));
    QVERIFY(text.contains(kCwMarker + kNewIdentifier));
    const DeviceReport report = ParseDeviceReport(text);
    QCOMPARE(BuildSettingsText(report.settings), kNewSettings);
}

void TestBoard::toolConfigurationSurvivesReopen_data()
{
    QTest::addColumn<bool>("slow");
    QTest::newRow("whole") << false;
    QTest::newRow("slow") << true;
}

void TestBoard::toolConfigurationSurvivesReopen()
{
    QFETCH(bool, slow);
    QStringList args{"--boot-delay", "100"};
    if (slow)
        args += "--slow";
    START_TOOL(tool, path, args);

    QSerialPort port;
    QVERIFY2(openPort(port, path), qPrintable(port.errorString()));
    int reads = 0;
    QByteArray text = readUntil(port, holdsWholeReport, 5000, &reads);
    QVERIFY2(text.contains(kSectionMark + kDefaultSettings), text.constData());
    if (slow)
        QVERIFY2(reads >= 5, qPrintable(QString::number(reads))); // about 25 pieces, 30 ms apart

    // Sent in awkward pieces, as a host might.
    for (const QByteArray& piece :
         {QByteArray("*1"), QByteArray("0150005013011"), QByteArray(" PY2AB3")}) {
        // The pieces ignore the field borders: the star with one digit, the other 12 digits with
        // the identifier's flag, then its last seven characters.
        port.write(piece);
        QVERIFY(port.waitForBytesWritten(1000));
    }
    text = readUntil(port,
                     [](const QByteArray& t) { return t.size() >= kFullConversationReply.size(); });
    QCOMPARE(text, kFullConversationReply);
    port.close();

    // Opening the port again resets the board. The fresh report must show the new values, so they
    // were kept by the running tool and not just echoed in the conversation.
    QVERIFY2(openPort(port, path), qPrintable(port.errorString()));
    text = readUntil(port, holdsWholeReport);
    QVERIFY2(text.contains(kSectionMark + kNewSettings + "\r\n" + kCwMarker + kNewIdentifier),
             text.constData());
}

void TestBoard::toolSendsNothingStaleAfterEarlyClose()
{
    START_TOOL(tool, path, {"--boot-delay", "300"});
    QSerialPort port;
    QVERIFY2(openPort(port, path), qPrintable(port.errorString()));
    // The port closes 100 ms into a 300 ms boot delay. The 400 ms wait after it runs past the
    // moment the first report was due, so a report wrongly sent to the closed port would lie
    // waiting for the next opening.
    QTest::qWait(100);
    port.close(); // before the report is due
    QTest::qWait(400);

    QVERIFY2(openPort(port, path), qPrintable(port.errorString()));
    QByteArray text = readUntil(port, holdsWholeReport);
    QVERIFY(holdsWholeReport(text));
    // The condition is never true, so this listens for the full 300 ms. A second, late report
    // would raise the count of section marks above one.
    text += readUntil(
        port, [](const QByteArray&) { return false; }, 300);
    QVERIFY2(text.startsWith("Quelmaro"), text.constData());
    QCOMPARE(text.count(kSectionMark), 1);
}

// A port closed and opened again while the board's process was not
// running (a loaded machine, Wine closing one handle and opening the next
// at once) is still a reset: a real board's reset line sees both edges.
void TestBoard::toolResetsOnAReopeningItSleptThrough()
{
    START_TOOL(tool, path, {"--boot-delay", "100"});
    QSerialPort port;
    QVERIFY2(openPort(port, path), qPrintable(port.errorString()));
    QVERIFY(holdsWholeReport(readUntil(port, holdsWholeReport)));
    // Into its configuration mode, which only a reset leaves.
    port.write("*");
    QVERIFY(port.waitForBytesWritten(1000));
    QCOMPARE(readUntil(port, [](const QByteArray& t) { return t.endsWith("\r\n"); }),
             QByteArray("CONFIG\r\n"));

    const auto pid = pid_t(tool.processId());
    ::kill(pid, SIGSTOP);
    // The signal lands when the process next runs: wait until it stopped.
    QVERIFY(QTest::qWaitFor([&] { return processState(pid) == 'T'; }, 2000));
    // Closing and opening both happen while the tool is stopped, so it cannot see the port closed
    // in between.
    port.close();
    // The result is kept and checked only after SIGCONT. A check failing here would leave the tool
    // stopped, and a stopped process does not act on the guard's SIGTERM.
    const bool reopened = openPort(port, path);
    ::kill(pid, SIGCONT);
    QVERIFY2(reopened, qPrintable(port.errorString()));
    // In configuration mode the board would send no report by itself, so a whole one proves that
    // the reset took place.
    const QByteArray text = readUntil(port, holdsWholeReport, 3000);
    QVERIFY2(holdsWholeReport(text), text.constData());
    QCOMPARE(text.count(kSectionMark), 1);
}

void TestBoard::toolHangsUp()
{
    START_TOOL(tool, path, {"--boot-delay", "50", "--hangup-after", "600"});
    // Plain POSIX here: the point is what the line itself does.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    QVERIFY2(fd >= 0, strerror(errno));
    QElapsedTimer timer;
    timer.start();
    QByteArray text;
    bool lineDied = false;
    while (!lineDied && timer.elapsed() < 5000) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0)
            continue;
        char buffer[128];
        // The descriptor does not block, so EAGAIN only means that nothing is there yet. End of
        // file or another error, such as EIO once the other side of a pty is gone, counts as the
        // line's death.
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0)
            text.append(buffer, n);
        else if (n == 0 || errno != EAGAIN)
            lineDied = true;
    }
    const qint64 diedMs = timer.elapsed();
    ::close(fd);

    QVERIFY2(lineDied, "the line stayed up");
    // The limit of 400 ms leaves slack below the 600 ms asked for, and still catches a line that
    // dropped at once.
    QVERIFY2(diedMs >= 400, qPrintable(QString::number(diedMs)));
    QVERIFY2(holdsWholeReport(text), text.constData()); // it talked before hanging up
    QVERIFY(tool.waitForFinished(3000));
    QCOMPARE(tool.exitStatus(), QProcess::NormalExit);
    QCOMPARE(tool.exitCode(), 0);
}

void TestBoard::toolStopsOnSigterm_data()
{
    QTest::addColumn<bool>("clientOpen");
    QTest::newRow("idle") << false;
    QTest::newRow("client open") << true;
}

void TestBoard::toolStopsOnSigterm()
{
    QFETCH(bool, clientOpen);
    START_TOOL(tool, path, {"--boot-delay", "50"});
    QSerialPort port;
    if (clientOpen) {
        QVERIFY2(openPort(port, path), qPrintable(port.errorString()));
        QVERIFY(holdsWholeReport(readUntil(port, holdsWholeReport)));
    }
    tool.terminate();
    QVERIFY(tool.waitForFinished(3000));
    // A process killed by an unhandled SIGTERM is reported as CrashExit. A normal exit with code 0
    // shows that the tool caught the signal and ended by itself, with or without a client on the
    // port.
    QCOMPARE(tool.exitStatus(), QProcess::NormalExit);
    QCOMPARE(tool.exitCode(), 0);
}

void TestBoard::toolRejectsBadOptions()
{
    QProcess tool;
    // Three digits instead of 13. START_TOOL does not fit here, as it demands a device path, and
    // this run must print none: a caller reading standard output would take any line there for the
    // path.
    tool.start(QStringLiteral(QUELMARO_BOARD_EXE), {"--settings", "123"});
    QVERIFY(tool.waitForFinished(5000));
    QCOMPARE(tool.exitStatus(), QProcess::NormalExit);
    QCOMPARE(tool.exitCode(), 2);
    QVERIFY(tool.readAllStandardOutput().isEmpty());
    QVERIFY(tool.readAllStandardError().contains("--settings"));
}

#else

void TestBoard::toolReportsAfterBootDelay()
{
    // QSKIP records the test as skipped, with this reason, so a build without the tool does not
    // look as if it had passed.
    QSKIP("the pty board is built on Unix only");
}
void TestBoard::toolConfigurationSurvivesReopen_data()
{
}
void TestBoard::toolConfigurationSurvivesReopen()
{
    QSKIP("the pty board is built on Unix only");
}
void TestBoard::toolSendsNothingStaleAfterEarlyClose()
{
    QSKIP("the pty board is built on Unix only");
}
void TestBoard::toolHangsUp()
{
    QSKIP("the pty board is built on Unix only");
}
void TestBoard::toolStopsOnSigterm_data()
{
}
void TestBoard::toolStopsOnSigterm()
{
    QSKIP("the pty board is built on Unix only");
}
void TestBoard::toolRejectsBadOptions()
{
    QSKIP("the pty board is built on Unix only");
}

#endif

// The guiless main creates a QCoreApplication, enough for the processes and ports used here, so
// the tests need no display.
QTEST_GUILESS_MAIN(TestBoard)
#include "tst_board.moc"
