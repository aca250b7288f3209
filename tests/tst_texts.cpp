// The board's texts: piece rule, integer conversion, settings and identifier
// texts, report parsing and the acknowledgement.
#include "BoardTextFixture.h"
#include "BoardTextGate.h"
#include "DeviceTexts.h"
#include "Errors.h"
#include "IntegerText.h"
#include "TextTools.h"

#include <QTest>

using namespace DeviceTexts;

namespace {
// Feeds literal byte strings to the functions that turn a board's texts into values and back, and
// compares values, texts and error messages. The smallest steps come first, cutting at a delimiter
// and reading one integer, then the two fixed-width texts, then whole reports built from them. The
// gate and plain-digits tests close the circle: a text let through must come back unchanged from a
// report, and a respelled one must keep its values. Rows with a zero byte give the array's size
// explicitly, because a plain literal would end there.
const QByteArray kMark = QByteArrayLiteral("\xC2\xA7");
// The mark is the two UTF-8 bytes of "§". The 13 characters after it are the settings, 25 1500 050
// 1 9 1 1: sensitivity, relaxation, anti-loop, roger beep, beep number, full wave and debug. The
// 14th, another 1, is passed over, and the eight characters after "CW=" are the identifier.
const QByteArray kFullReport = "VOX v1.3\r\n" + kMark + "25150005019111CW=1 PY2XX3\r\n";
} // namespace

class TstTexts : public QObject {
    Q_OBJECT
private slots:
    void pieces_data();
    void pieces();
    void upperCaseAndTrim();
    void parseInteger_data();
    void parseInteger();
    void settingsText_data();
    void settingsText();
    void identifierText();
    void fullReport();
    void reportWithoutIdentifier();
    void secondSection();
    void reportMarkers_data();
    void reportMarkers();
    void rejectedReports_data();
    void rejectedReports();
    void acknowledgement_data();
    void acknowledgement();
    void gate_data();
    void gate();
    void plainDigits_data();
    void plainDigits();
    void visibleBytes();
};

void TstTexts::pieces_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("delimiter");
    QTest::addColumn<QList<QByteArray>>("expected");
    using L = QList<QByteArray>;
    QTest::newRow("letter mark letter") << "a" + kMark + "b" << kMark << L{"a", "b"};
    QTest::newRow("mark at start") << kMark + "b" << kMark << L{"", "b"};
    // A delimiter at the very end opens no further piece, while one at the start leaves an empty
    // piece before it. A text that is just the mark therefore gives one empty piece, and an empty
    // text gives none.
    QTest::newRow("mark at end") << "a" + kMark << kMark << L{"a"};
    QTest::newRow("only the mark") << kMark << kMark << L{""};
    QTest::newRow("empty") << QByteArray() << kMark << L{};
    QTest::newRow("no mark") << QByteArray("abc") << kMark << L{"abc"};
    QTest::newRow("two marks in a row") << "a" + kMark + kMark + "b" << kMark << L{"a", "", "b"};
    // The scan stops at the zero byte, so the mark and the "b" after it are never reached.
    QTest::newRow("zero byte ends the scan")
        << QByteArray("a\0", 2) + kMark + "b" << kMark << L{"a"};
    // The literal is split because "\xC2b" would be read as one longer hex escape.
    QTest::newRow("half a mark is no mark")
        << QByteArray("a\xC2") + "b" << kMark << L{QByteArray("a\xC2") + "b"};
    QTest::newRow("ports") << QByteArray("COM3,COM4") << QByteArray(",") << L{"COM3", "COM4"};
    // The whole delimiter has to match, and it is dropped: "xCW=1 ABC" gives "x" and "1 ABC".
    QTest::newRow("multi-byte delimiter")
        << QByteArray("xCW=1 ABC") << QByteArray("CW=") << L{"x", "1 ABC"};
}

void TstTexts::pieces()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, delimiter);
    QFETCH(QList<QByteArray>, expected);
    QCOMPARE(TextTools::Pieces(text, delimiter), expected);
}

void TstTexts::upperCaseAndTrim()
{
    // Only ASCII letters are raised; "é" stays as it is, and so do the digits, the dash and the
    // slash.
    QCOMPARE(TextTools::UpperCaseAscii(QStringLiteral("py2xx-é/z")), QStringLiteral("PY2XX-é/Z"));
    // Blanks and control characters go from both ends, but the blank inside stays.
    QCOMPARE(TextTools::TrimControls(QByteArray("\t PY2 X\r\n")), QByteArray("PY2 X"));
}

void TstTexts::parseInteger_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("value");
    // Accepted forms.
    QTest::newRow("decimal") << QByteArray("25") << true << 25;
    QTest::newRow("leading zeros") << QByteArray("0050") << true << 50;
    QTest::newRow("blanks and tabs before") << QByteArray(" \t7") << true << 7;
    QTest::newRow("plus") << QByteArray("+3") << true << 3;
    QTest::newRow("minus") << QByteArray("-3") << true << -3;
    // "$", "x", "X" and "0x" all introduce hexadecimal: $1f is 1 * 16 + 15 = 31.
    QTest::newRow("dollar hex") << QByteArray("$1f") << true << 31;
    QTest::newRow("x hex") << QByteArray("x10") << true << 16;
    QTest::newRow("capital X hex") << QByteArray("X5") << true << 5;
    QTest::newRow("0x hex") << QByteArray("0x1A") << true << 26;
    // "%" is base 2, so 101 is 4 + 1 = 5; "&" below is base 8, so 17 is 8 + 7 = 15.
    QTest::newRow("binary") << QByteArray("%101") << true << 5;
    QTest::newRow("octal") << QByteArray("&17") << true << 15;
    // The sign stands before the base prefix, not after it.
    QTest::newRow("negative hex") << QByteArray("-$10") << true << -16;
    QTest::newRow("max") << QByteArray("2147483647") << true << 2147483647;
    // 2147483648 does not fit an int, so the constant is written as a long long and converted
    // after the minus sign.
    QTest::newRow("min") << QByteArray("-2147483648") << true << int(-2147483648LL);
    // Rejected forms.
    QTest::newRow("empty") << QByteArray() << false << 0;
    QTest::newRow("blank only") << QByteArray(" ") << false << 0;
    // Blanks are taken before a number but not after it.
    QTest::newRow("trailing blank") << QByteArray("5 ") << false << 0;
    QTest::newRow("letter") << QByteArray("Z5") << false << 0;
    QTest::newRow("sign only") << QByteArray("-") << false << 0;
    QTest::newRow("prefix only") << QByteArray("$") << false << 0;
    QTest::newRow("binary digit 2") << QByteArray("%12") << false << 0;
    QTest::newRow("octal digit 8") << QByteArray("&8") << false << 0;
    QTest::newRow("overflow") << QByteArray("2147483648") << false << 0;
    // This is 2 to the 32nd power, one more than 32 bits can hold; it must be refused, not wrapped
    // round to 0.
    QTest::newRow("hex overflow") << QByteArray("$100000000") << false << 0;
    QTest::newRow("zero byte") << QByteArray("1\0", 2) << false << 0;
}

void TstTexts::parseInteger()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, valid);
    QFETCH(int, value);
    if (valid) {
        QCOMPARE(ParseInteger(text), value);
        return;
    }
    try {
        ParseInteger(text);
        // Reached only when ParseInteger returns instead of throwing.
        QFAIL("accepted " + text.toHex());
    } catch (const QuelmaroError& e) {
        // The message quotes the text exactly as given, with its blanks and even a zero byte, so
        // the faulty field can be recognised.
        QCOMPARE(e.message(), u'"' + QString::fromUtf8(text) + "\" is an invalid integer");
    }
}

void TstTexts::settingsText_data()
{
    QTest::addColumn<VoxSettings>("settings");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("built"); // false: only a board writes this text
    // Reads as 05 1200 300 0 0 1 0: numbers are padded with zeros to their width, and full wave is
    // the one flag that starts on.
    QTest::newRow("defaults") << VoxSettings{} << QByteArray("0512003000010") << true;
    // Relaxation 100 becomes "0100" and anti-loop 0 becomes "000", so the later fields keep their
    // places.
    QTest::newRow("relaxation 100, anti-loop 0")
        << VoxSettings{25, 100, 0, true, 9, false, true} << QByteArray("2501000001901") << true;
    QTest::newRow("anti-loop 50") << VoxSettings{10, 2000, 50, false, 3, true, false}
                                  << QByteArray("1020000500310") << true;
    // Only "1" is on.
    QTest::newRow("flag digits 2 and 9 read as off")
        << VoxSettings{5, 1200, 300, false, 0, false, false} << QByteArray("0512003002090")
        << false;
}

void TstTexts::settingsText()
{
    QFETCH(VoxSettings, settings);
    QFETCH(QByteArray, text);
    QFETCH(bool, built);
    QCOMPARE(ParseSettingsText(text), settings);
    // Rebuilding would write 0 for the digits 2 and 9, so such a text cannot make the round trip.
    if (!built)
        return;
    QCOMPARE(BuildSettingsText(settings), text);
    // Ties the built text to the length the settings table gives, so that a field added in one
    // place alone is noticed.
    QCOMPARE(BuildSettingsText(settings).size(), Settings::TextLength(BoardText::Settings));
}

void TstTexts::identifierText()
{
    // Eight characters: the flag, six for the call sign aligned to the right, and the interval.
    // "PY2XX" gets one blank before it, "PU2ABC" fills its room, and no call sign at all leaves
    // six blanks.
    QCOMPARE(BuildIdentifierText({}), QByteArray("0      0"));
    QCOMPARE(BuildIdentifierText({true, "PY2XX", 2}), QByteArray("1 PY2XX2"));
    QCOMPARE(BuildIdentifierText({true, "PU2ABC", 4}), QByteArray("1PU2ABC4"));
}

void TstTexts::fullReport()
{
    QVERIFY(HoldsReport(kFullReport));
    const DeviceReport r = ParseDeviceReport(kFullReport);
    QCOMPARE(r.settings, (VoxSettings{25, 1500, 50, true, 9, true, true}));
    // Must come before the dereference below: a failed QVERIFY returns, so an absent identifier is
    // never read.
    QVERIFY(r.identifier);
    QCOMPARE(*r.identifier, (CwIdentifier{true, "PY2XX", 3}));
}

void TstTexts::reportWithoutIdentifier()
{
    // Values come back unclamped; the track bars clamp them.
    const DeviceReport r = ParseDeviceReport("boot\r\n" + kMark + "3000500000000\r\n");
    // The text splits as 30 0050 000 0 0 0 0. The parser reports what the board holds, even a
    // value that no control could show.
    QCOMPARE(r.settings, (VoxSettings{30, 50, 0, false, 0, false, false}));
    QVERIFY(!r.identifier);
}

// Only the first section is read; the report says what was taken and
// that the rest was not.
void TstTexts::secondSection()
{
    // The CW line stands after the second mark, so it belongs to the section that is not read, and
    // the result has no identifier.
    const QByteArray second =
        "VOX\r\n" + kMark + "2515000501911\r\n" + kMark + "0512003000010\r\nCW=1 PY2XX3\r\n";
    const DeviceReport r = ParseDeviceReport(second);
    QCOMPARE(r.settingsText, QByteArray("2515000501911"));
    QVERIFY(!r.identifier);
    const QString note = SectionsNote(r);
    // "ignorad" is a stem, so the check holds whatever ending the sentence gives the word.
    for (const char* part : {"2 seções", "2515000501911", "sem o identificador CW", "ignorad"})
        QVERIFY2(note.contains(QString::fromUtf8(part)), qPrintable(note));

    // Here the first section has its own CW line. That one must win over the identifier of the
    // section that follows.
    const DeviceReport whole =
        ParseDeviceReport(kFullReport + kMark + "0512003000010\r\nCW=0 PU2ABC1\r\n");
    QCOMPARE(whole.identifierText, QByteArray("1 PY2XX3"));
    QVERIFY2(SectionsNote(whole).contains(QStringLiteral("2515000501911 1 PY2XX3")),
             qPrintable(SectionsNote(whole)));
    // A report with one section gives an empty note, so there is nothing to tell the user.
    QCOMPARE(SectionsNote(ParseDeviceReport(kFullReport)), QString());
}

void TstTexts::reportMarkers_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("holdsReport");
    // A mark with nothing behind it is not yet a report; data has to follow.
    QTest::newRow("only mark at the end") << "banner\r\n" + kMark << false;
    QTest::newRow("mark then data") << kMark + "0512003000010" << true;
    QTest::newRow("no mark") << QByteArray("0512003000010") << false;
    QTest::newRow("mark after a zero byte (replies are searched whole)")
        << QByteArray("x\0", 2) + kMark + "0512003000010" << true;
    QTest::newRow("nothing") << QByteArray() << false;
}

void TstTexts::reportMarkers()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, holdsReport);
    QCOMPARE(HoldsReport(reply), holdsReport);
}

void TstTexts::rejectedReports_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("message");
    const QString incomplete = QStringLiteral("Resposta incompleta do dispositivo!");
    // The first field is two characters wide, so the message names "Z5" and not the "Z" alone.
    QTest::newRow("bad sensitivity") << kMark + "Z512003000010"
                                     << "\"Z5\" is an invalid integer";
    QTest::newRow("bad beep") << kMark + "0512003000A10"
                              << "\"A\" is an invalid integer";
    QTest::newRow("bad interval") << kMark + "0512003000010CW=1 PY2XXz"
                                  << "\"z\" is an invalid integer";
    QTest::newRow("trailing blank in field") << kMark + "5 12003000010"
                                             << "\"5 \" is an invalid integer";
    // Twelve characters where 13 are needed: a length error, reported before any talk of a bad
    // number.
    QTest::newRow("short data") << kMark + "051200300001" << incomplete;
    // The relaxation field is the four bytes 1, 2, 0 and zero. The zero byte neither ends the text
    // nor vanishes: it appears in the message before the closing quote.
    QTest::newRow("zero byte inside a field")
        << kMark + QByteArray("05120", 5) + '\0' + "03000010"
        << QStringLiteral("\"120") + QChar(0) + QStringLiteral("\" is an invalid integer");
    QTest::newRow("short identifier") << kMark + "0512003000010CW=1 PY2X" << incomplete;
    // The second mark ends the section after four characters. The digits behind it would make up
    // 13, but they must not be joined to the first ones.
    QTest::newRow("data cut by a second mark")
        << kMark + "0512" + kMark + "003000010" << incomplete;
    // A line shorter than its text: the line end is no setting's character.
    QTest::newRow("settings line of 12 digits") << kMark + "251500050191\r\nCW=1 PY2XX3\r\n"
                                                << incomplete;
    QTest::newRow("settings line of 12 digits, bare LF") << kMark + "251500050191\n" << incomplete;
    // "1PY2XX3" lacks the blank that pads a short call sign. With seven characters there is no
    // telling which field is short, so the text is refused, not shifted.
    QTest::newRow("identifier line of 7 characters") << kMark + "2515000501911\r\nCW=1PY2XX3\r\n"
                                                     << incomplete;
}

void TstTexts::rejectedReports()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, message);
    try {
        ParseDeviceReport(reply);
        // The reply is printed in hex, since it may hold control bytes.
        QFAIL("accepted " + reply.toHex(' '));
    } catch (const QuelmaroError& e) {
        QCOMPARE(e.message(), message);
    }
}

void TstTexts::acknowledgement_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("ack");
    QTest::newRow("CONFOK") << QByteArray("CONFIG\r\nCONFOK\r\n") << true;
    // The rule is "ONFO" with at least one character after it, whatever that is. "CONFOK" meets it
    // through its K, while "CONFO" may still be an unfinished reply.
    QTest::newRow("one character after") << QByteArray("ONFOx") << true;
    QTest::newRow("ends with ONFO") << QByteArray("CONFO") << false;
    QTest::newRow("no ONFO") << QByteArray("CONFERR\r\n") << false;
    // The search covers the whole reply, unlike the cutting into pieces, which stops at a zero
    // byte.
    QTest::newRow("ONFO after a zero byte") << QByteArray("\0CONFOK", 7) << true;
}

void TstTexts::acknowledgement()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, ack);
    QCOMPARE(IsAcknowledgement(reply), ack);
}

void TstTexts::gate_data()
{
    // A text and what the refusal names (field and character); empty: passes.
    QTest::addColumn<bool>("identifier");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("named");
    const auto settings = [](const char* name, const QByteArray& text, const QStringList& named) {
        QTest::newRow(name) << false << text << named;
    };
    const auto identifier = [](const char* name, const QByteArray& text, const QStringList& named) {
        QTest::newRow(name) << true << text << named;
    };
    // A board's own texts pass, whatever the window can show of them.
    settings("window's", "2515000501911", {});
    // Splits as 30 1200 999 2 0 1 9. The gate checks length and characters, not ranges, so values
    // beyond the window's limits pass.
    settings("sensitivity 30, flag digits 2 and 9", "3012009992019", {});
    identifier("window's", "1 PY2XX3", {});
    identifier("lower case, interval 9, flag 2", "2 py2xx9", {});
    // The call sign here is "/-+=. " with its blank. A lone "=" is allowed; it is the sequence
    // "CW=" that is not.
    identifier("signs and blanks", "1/-+=. 0", {});
    identifier("left-aligned", "1PY2XX 3", {});

    using Settings::Id;
    // Positions count from 1: two digits of sensitivity come first, so the "$" is at position 3.
    // The parser would read $4B0 as 1200, but the gate accepts plain digits only.
    settings("hex field and wake-up",
             SettingsWith({{Id::Relaxation, "$4B0"}, {Id::RogerBeep, "*"}}),
             {"relaxamento_ms", "\"$\"", "posição 3"});
    // Eleven digits and the two bytes of the mark make the right length of 13, so the character
    // check has to catch it. In a report these bytes would open another section.
    settings("ends in the section mark", "05120030000\xC2\xA7", {"onda_completa", "0xC2"});
    settings("tab", SettingsWith({{Id::Beep, "\t"}}), {"bip", "\\t"});
    // The parser takes "-5" as a number; the gate is stricter.
    settings("minus", SettingsWith({{Id::Sensitivity, "-5"}}), {"sensibilidade", "\"-\""});
    settings("NUL", SettingsWith({{Id::Antiloop, QByteArray("30\0", 3)}}),
             {"anti_loop_ms", "\\x00"});
    // With a wrong length no field can be located, so the refusal gives the length found and the
    // length needed.
    settings("15 characters", "051200300001099", {"15 caracteres", "13"});
    settings("12 characters", "051200300001", {"12 caracteres"});
    const QByteArray window = "1 PY2XX3";
    identifier("flag Z", IdentifierWith({{Id::CwOn, "Z"}}, window), {"ligado", "\"Z\""});
    // The refusal has to name the carriage return, the first bad character, though a line feed, a
    // "*" and the marker follow it.
    identifier("line ends and the marker", "1\r\n*CW=0", {"indicativo", "\\r"});
    identifier("wake-up character", IdentifierWith({{Id::Callsign, " PY*XX"}}, window),
               {"indicativo", "\"*\""});
    // Each character passes on its own, but together they spell the marker at which a report is
    // cut, so the identifier would not come back whole.
    identifier("marker", "1 PYCW=3", {"indicativo", "CW="});
    identifier("interval letter", IdentifierWith({{Id::Interval, "A"}}, window),
               {"intervalo_min", "\"A\""});
    // The two bytes of "é" fall on the last place of the call sign and on the interval; the first
    // one is reported.
    identifier("beyond ASCII", "1 PY2X\xC3\xA9", {"indicativo", "0xC3"});
    identifier("a byte that is no UTF-8", "1 PY\xE9XX3",
               {"indicativo", "0xE9", "\"1 PY\\xe9XX3\""});
    // The literal is split so that the 3 does not become part of the hex escape.
    identifier("DEL",
               "1 PY2X\x7F"
               "3",
               {"indicativo", "\\x7f"});
    identifier("9 characters", "1 PY2XX33", {"9 caracteres"});
}

void TstTexts::gate()
{
    QFETCH(bool, identifier);
    QFETCH(QByteArray, text);
    QFETCH(QStringList, named);
    const BoardText which = identifier ? BoardText::Identifier : BoardText::Settings;
    const QString problem = BoardTextGate::Problem(which, text);
    if (named.isEmpty()) {
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        // Pass has to hand on the very bytes it was given, without trimming or respelling them.
        QCOMPARE(BoardTextGate::Pass(which, text).bytes(), text);
        // What the gate passes comes back unchanged in the board's report.
        const DeviceReport r =
            ParseDeviceReport("VOX\r\n" + kMark + (identifier ? "0512003000010" : text)
                              + "\r\nCW=" + (identifier ? text : "1 PY2XX3") + "\r\n");
        // Compares the raw text kept in the report, not the parsed values, so a changed blank or
        // digit would show.
        QCOMPARE(identifier ? r.identifierText : r.settingsText, text);
        return;
    }
    for (const QString& part : named)
        QVERIFY2(problem.contains(part), qPrintable(problem));
    // Shown on a terminal, a refusal carries no control byte, and no byte
    // is lost to a replacement character.
    for (QChar c : problem)
        QVERIFY2(c.unicode() >= 0x20 && c.unicode() != 0x7F && c != QChar::ReplacementCharacter,
                 qPrintable(problem));
    // Pass must refuse exactly where Problem has something to say, so that a caller who skips
    // Problem is still stopped.
    QVERIFY_THROWS_EXCEPTION(QuelmaroError, BoardTextGate::Pass(which, text));
}

void TstTexts::plainDigits_data()
{
    QTest::addColumn<bool>("identifier");
    QTest::addColumn<QByteArray>("held"); // as the board's report has it
    QTest::addColumn<QByteArray>("sent"); // as it goes back
    QTest::newRow("plain digits stay")
        << false << QByteArray("3012009992019") << QByteArray("3012009992019");
    // $A is 10, $7D0 is 2000 and x1F is 31, which becomes "031" to fill its three places. The
    // remaining digits 1910 are plain and stay.
    QTest::newRow("hexadecimal") << false << QByteArray("$A$7D0x1F1910")
                                 << QByteArray("1020000311910");
    // " 7" is the number 7 and goes back as "07", the same width as before.
    QTest::newRow("a blank before a digit")
        << false << QByteArray(" 712000000000") << QByteArray("0712000000000");
    // A flag the reader takes as off goes as 0.
    QTest::newRow("flag \"*\"") << false << QByteArray("05$4B0300*010")
                                << QByteArray("0512003000010");
    // Neither sent back nor written in digits: left for the gate to refuse.
    QTest::newRow("negative") << false << QByteArray("-512003000010")
                              << QByteArray("-512003000010");
    // The parser would reject "A" as an interval, so there is no value to respell; the text stays
    // as it is.
    QTest::newRow("interval letter") << true << QByteArray("1 PY2XXA") << QByteArray("1 PY2XXA");
    // "$" counts as a base prefix in number fields only; a call sign is text and is never read as
    // a number.
    QTest::newRow("call sign untouched")
        << true << QByteArray("1 py$xx3") << QByteArray("1 py$xx3");
}

void TstTexts::plainDigits()
{
    QFETCH(bool, identifier);
    QFETCH(QByteArray, held);
    QFETCH(QByteArray, sent);
    const BoardText which = identifier ? BoardText::Identifier : BoardText::Settings;
    QList<const SettingDescription*> rows;
    QCOMPARE(DeviceTexts::PlainDigits(which, held, &rows), sent);
    // The list names the settings that were respelled, so it must be empty exactly when the text
    // did not change.
    QCOMPARE(rows.isEmpty(), held == sent);
    // An unchanged text may be one that the gate refuses or the parser cannot read, so the checks
    // below do not apply to it.
    if (held == sent)
        return;
    // The same values, in characters the gate passes.
    QVERIFY2(BoardTextGate::Problem(which, sent).isEmpty(),
             qPrintable(BoardTextGate::Problem(which, sent)));
    // Both spellings are parsed into fresh structures and compared as values. This is what shows
    // that respelling changed the characters alone.
    BoardSettings before;
    BoardSettings after;
    DeviceTexts::ParseText(which, held, before);
    DeviceTexts::ParseText(which, sent, after);
    QVERIFY(after == before);
}

void TstTexts::visibleBytes()
{
    // The size of 10 keeps the zero byte and what follows. The escape byte is shown by its code,
    // so a terminal never receives the sequence "\x1B[2J".
    QCOMPARE(Visible(QByteArray("a\r\n\t\0\x1B[2J\x7F", 10)),
             QStringLiteral("a\\r\\n\\t\\x00\\x1b[2J\\x7f"));
    // The mark is valid UTF-8 and printable, so it is shown as "§" and not as two codes.
    QCOMPARE(Visible(kMark + "2515000501911"), QStringLiteral("§2515000501911"));
    // Bytes that are no UTF-8 by their code; whole characters as they are.
    QCOMPARE(Visible("PY\xE9XX \xC3\xA9 \xC3"), QStringLiteral("PY\\xe9XX é \\xc3"));
    // The first three bytes encode a surrogate and the next two an overlong form; neither is valid
    // UTF-8, so each byte is shown by itself. C2 85 is valid and stands for the control character
    // U+0085, hence the single \x85.
    QCOMPARE(Visible("\xED\xA0\x80\xC0\xAF\xC2\x85"),
             QStringLiteral("\\xed\\xa0\\x80\\xc0\\xaf\\x85"));
}

// Needs no QApplication, so these tests run without any display or platform plugin.
QTEST_GUILESS_MAIN(TstTexts)
#include "tst_texts.moc"
