/*
 * Models the board's side of the serial conversation and reads the options that shape it. Host
 * bytes go through receive() one at a time; m_mode says whether a byte is ignored or gathered in
 * m_pending, and a full text is answered at once and, unless refused, stored. bootOutput() builds
 * the report from the stored texts, so a report after a write shows what was kept. Nothing here
 * waits: fragments() only cuts output, and the delays are left to the caller. ParseBoardOptions()
 * and BoardUsage() share one Options list, so parser and help agree.
 */
#include "BoardLogic.h"

#include <QCommandLineParser>

namespace {

const QByteArray kBanner = QByteArrayLiteral("Quelmaro VOX board v1.3\r\n");
const QByteArray kSectionMark = QByteArrayLiteral("\xC2\xA7");
const QByteArray kConfigReply = QByteArrayLiteral("CONFIG\r\n");
const QByteArray kSettingsAck = QByteArrayLiteral("CONFOK\r\n");
const QByteArray kSettingsRefused = QByteArrayLiteral("CONFERR\r\n");
const QByteArray kIdentifierAck = QByteArrayLiteral("CWOK\r\n");
// Two digits of sensitivity, four and then three of milliseconds, then one each for roger beep,
// beep, wave and debug: 2 + 4 + 3 + 4 = 13. No terminator ends the text, so receive() goes by this
// count alone.
constexpr qsizetype kSettingsLength = 13;
// The on/off flag, six characters of call sign and one for the interval: 1 + 6 + 1 = 8.
constexpr qsizetype kIdentifierLength = 8;
// Where the on/off digits are: roger beep, wave, debug; the CW flag.
constexpr int kSettingsFlags[] = {9, 11, 12};
constexpr int kIdentifierFlag = 0;

// Works in place; each place has to lie inside the text, which holds because receive() passes full
// texts only. A "1" stays and anything else becomes "0".
void zeroFlags(QByteArray& text, std::initializer_list<int> places)
{
    for (const int at : places) {
        if (text.at(at) != '1')
            text[at] = '0';
    }
}

bool allDigits(const QByteArray& text)
{
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// Bytes from 0x80 up fail whether char is signed or not: they are either below the blank or above
// the tilde.
bool allPrintable(const QByteArray& text)
{
    for (char c : text)
        if (c < ' ' || c > '~')
            return false;
    return true;
}

} // namespace

// The stored texts come from m_options, not from options, which is moved from by then; this needs
// m_options declared first in the class.
BoardLogic::BoardLogic(BoardOptions options)
    : m_options(std::move(options))
    , m_settings(m_options.settings)
    , m_identifier(m_options.identifier)
{
}

void BoardLogic::reset()
{
    m_mode = Mode::Normal;
    // Leftover bytes would count towards the next text: after 5 of them, new settings would be
    // taken as full 8 bytes in.
    m_pending.clear();
}

QByteArray BoardLogic::bootOutput() const
{
    if (m_options.silent)
        return {};
    QByteArray report = m_settings;
    if (m_options.badField)
        report.replace(0, 2, "Z5");
    // The CW line has to start right after a line end: the server finds it by "\nCW=" when it
    // delays that line.
    const QByteArray output = kBanner + kSectionMark + report + "\r\n";
    return m_options.noIdentifierLine ? output : output + "CW=" + m_identifier + "\r\n";
}

QByteArray BoardLogic::receive(const QByteArray& bytes)
{
    m_received += bytes;
    if (m_options.silent)
        return {};

    QByteArray reply;
    // The mode can change within one call: "*", 13 settings bytes and 8 identifier bytes arriving
    // together give all three answers in one reply.
    for (char c : bytes) {
        switch (m_mode) {
        case Mode::Normal:
            if (c == '*') {
                m_mode = Mode::Settings;
                reply += kConfigReply;
            }
            break;
        case Mode::Settings:
            // While a text is gathered, "*" is data like any other byte; only a full text or
            // reset() ends this mode.
            m_pending += c;
            if (m_pending.size() < kSettingsLength)
                break;
            if (m_options.refuse) {
                // Back to Normal without waiting for an identifier: one sent anyway is ignored
                // like other bytes there, unless it holds a "*".
                reply += kSettingsRefused;
                m_mode = Mode::Normal;
            } else {
                m_settings = m_pending;
                if (m_options.flagsAsZero)
                    zeroFlags(m_settings,
                              {kSettingsFlags[0], kSettingsFlags[1], kSettingsFlags[2]});
                // A faulty board: one digit of the sensitivity flipped.
                if (m_options.storeWrong)
                    m_settings[1] = m_settings.at(1) == '9' ? '8' : char(m_settings.at(1) + 1);
                reply += kSettingsAck;
                m_mode = Mode::Identifier;
            }
            m_pending.clear();
            break;
        case Mode::Identifier:
            m_pending += c;
            if (m_pending.size() < kIdentifierLength)
                break;
            m_identifier = m_pending;
            if (m_options.flagsAsZero)
                zeroFlags(m_identifier, {kIdentifierFlag});
            // The first character of the call sign always changes: "1PU2ABC2" is kept as
            // "1QU2ABC2", and a Q there becomes R.
            if (m_options.storeWrong)
                m_identifier[1] = m_identifier.at(1) == 'Q' ? 'R' : 'Q';
            // Counts a write even when it stores the same texts again, which comparing settings()
            // and identifier() would miss; without modem line reports the server restarts the
            // board on this count.
            ++m_configurationsDone;
            reply += kIdentifierAck;
            m_mode = Mode::Normal;
            m_pending.clear();
            break;
        }
    }
    return reply;
}

QByteArrayList BoardLogic::fragments(const QByteArray& output) const
{
    if (output.isEmpty())
        return {};
    const qsizetype size = m_options.fragmentBytes > 0 ? m_options.fragmentBytes : output.size();
    QByteArrayList pieces;
    for (qsizetype at = 0; at < output.size(); at += size)
        pieces += output.mid(at, size);
    return pieces;
}

namespace {

struct Options {
    QCommandLineOption settings{
        "settings", QStringLiteral("Stored settings at start: %1 digits.").arg(kSettingsLength),
        "chars"};
    QCommandLineOption identifier{
        "identifier",
        QStringLiteral("Stored identifier at start: %1 characters.").arg(kIdentifierLength),
        "chars"};
    QCommandLineOption oddSettings{
        "odd-settings",
        QStringLiteral("Stored settings at start: any %1 printable ASCII characters, as on a board "
                       "that spells its numbers otherwise (\"$A\" for 10, a blank before a "
                       "digit).")
            .arg(kSettingsLength),
        "chars"};
    QCommandLineOption demo{"demo",
                            "Start with settings of its own, none of them the window's initial "
                            "values, so that a read visibly changes the window (scripts/run "
                            "--demo); --settings and --identifier still take precedence."};
    QCommandLineOption silent{"silent", "Never print or answer anything."};
    QCommandLineOption refuse{"refuse", "Refuse settings (no acknowledgement, nothing stored)."};
    QCommandLineOption badField{"bad-field", "Report the sensitivity as \"Z5\"."};
    QCommandLineOption storeWrong{"store-wrong",
                                  "Acknowledge settings but store another sensitivity and "
                                  "call sign."};
    QCommandLineOption flagsAsZero{"flags-as-zero", "Store any on/off digit other than 1 as 0."};
    QCommandLineOption noCw{"no-cw",
                            "Print the report without its CW line (the identifier is still "
                            "received and stored)."};
    QCommandLineOption slow{"slow", "Send output 3 bytes at a time, 30 ms apart."};
    QCommandLineOption cwDelay{
        "cw-delay", "Print the report's CW line this many ms after its settings line.", "ms"};
    QCommandLineOption bootDelay{"boot-delay",
                                 "Milliseconds from reset to the report (default 700).", "ms"};
    QCommandLineOption hangupAfter{"hangup-after",
                                   "Close the line and exit this many ms after start.", "ms"};
    QCommandLineOption modemLines{
        "modem-lines",
        "Listen on this socket for the host's DTR and RTS changes (sent by the tests' preload "
        "library) and restart when DTR goes on; without it, restart about a second after a "
        "write's identifier, when the host's pulse would come.",
        "path"};

    void addTo(QCommandLineParser& parser) const
    {
        parser.addOption(cwDelay);
        parser.addOptions({settings, oddSettings, identifier, demo, silent, refuse, badField,
                           storeWrong, flagsAsZero, noCw, slow, bootDelay, hangupAfter,
                           modemLines});
    }
};

// An option not given leaves *out at its default and counts as success. Text, a negative number or
// one too large for int is refused.
bool readMs(const QCommandLineParser& parser, const QCommandLineOption& option, int* out,
            QString* error)
{
    if (!parser.isSet(option))
        return true;
    bool ok = false;
    const int value = parser.value(option).toInt(&ok);
    if (!ok || value < 0) {
        *error = QStringLiteral("--%1 needs a number of milliseconds, not \"%2\"")
                     .arg(option.names().constFirst(), parser.value(option));
        return false;
    }
    *out = value;
    return true;
}

} // namespace

BoardOptions ParseBoardOptions(const QStringList& args, QString* error)
{
    QString dummy;
    if (!error)
        error = &dummy;
    error->clear();

    const Options o;
    QCommandLineParser parser;
    o.addTo(parser);
    // parse() skips the first entry as the program's name, which args does not hold; unlike
    // process(), it reports a bad option instead of ending the program.
    if (!parser.parse(QStringList{QStringLiteral("quelmaro-board")} + args)) {
        *error = parser.errorText();
        return {};
    }
    if (!parser.positionalArguments().isEmpty()) {
        *error = QStringLiteral("unexpected argument \"%1\"")
                     .arg(parser.positionalArguments().constFirst());
        return {};
    }

    BoardOptions result;
    if (parser.isSet(o.demo)) {
        // Sensitivity 18, 800 ms, anti-loop 150 ms, roger beep on, beep 5,
        // full wave, debug on; identifier on, PU2VOX every 30 minutes.
        result.settings = "1808001501411";
        result.identifier = "1PU2VOX2";
    }
    if (parser.isSet(o.settings)) {
        const QByteArray value = parser.value(o.settings).toLatin1();
        if (value.size() != kSettingsLength || !allDigits(value)) {
            *error = QStringLiteral("--settings needs exactly %1 digits").arg(kSettingsLength);
            return {};
        }
        result.settings = value;
    }
    if (parser.isSet(o.oddSettings)) {
        const QString text = parser.value(o.oddSettings);
        const QByteArray value = text.toLatin1();
        // toLatin1() may turn a character it cannot hold into "?", which is printable; converting
        // back and comparing catches that. --settings needs no such step, as "?" is not a digit.
        if (parser.isSet(o.settings) || value.size() != kSettingsLength || !allPrintable(value)
            || QString::fromLatin1(value) != text) {
            *error = QStringLiteral("--odd-settings needs exactly %1 printable ASCII characters, "
                                    "without --settings")
                         .arg(kSettingsLength);
            return {};
        }
        result.settings = value;
    }
    if (parser.isSet(o.identifier)) {
        const QString text = parser.value(o.identifier);
        const QByteArray value = text.toLatin1();
        if (value.size() != kIdentifierLength || !allPrintable(value)
            || QString::fromLatin1(value) != text) {
            *error = QStringLiteral("--identifier needs exactly %1 printable ASCII characters")
                         .arg(kIdentifierLength);
            return {};
        }
        result.identifier = value;
    }
    result.silent = parser.isSet(o.silent);
    result.refuse = parser.isSet(o.refuse);
    result.badField = parser.isSet(o.badField);
    result.storeWrong = parser.isSet(o.storeWrong);
    result.flagsAsZero = parser.isSet(o.flagsAsZero);
    result.noIdentifierLine = parser.isSet(o.noCw);
    // With the 30 ms gap left at its default, an 8-byte answer leaves in three pieces, at 0, 30
    // and 60 ms.
    if (parser.isSet(o.slow))
        result.fragmentBytes = 3;
    result.modemLines = parser.value(o.modemLines);
    // An empty path means to the server that no lines are reported, so accepting one would quietly
    // switch to restarts on a timer.
    if (parser.isSet(o.modemLines) && result.modemLines.isEmpty()) {
        *error = QStringLiteral("--modem-lines needs a socket path");
        return {};
    }
    if (!readMs(parser, o.bootDelay, &result.bootDelayMs, error)
        || !readMs(parser, o.hangupAfter, &result.hangupAfterMs, error)
        || !readMs(parser, o.cwDelay, &result.cwDelayMs, error))
        return {};
    return result;
}

QString BoardUsage()
{
    const Options o;
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Simulated Quelmaro VOX board on a pseudo-terminal. Prints the device path "
                       "as the first line, then serves until SIGTERM/SIGINT."));
    o.addTo(parser);
    // Added for the text only: ParseBoardOptions() does not know these two, so the program has to
    // answer them before calling it.
    parser.addOption(QCommandLineOption({"h", "help"}, "Show this help."));
    parser.addOption(QCommandLineOption({"v", "version"}, "Show the version."));
    return parser.helpText();
}
