// Board replies: the report parser, the acknowledgement and the integer
// conversion its fields go through. Any input may come down the line, so
// nothing may crash, hang or throw anything but QuelmaroError; values are
// checked against independent readings of the same rules.
#include "BoardTextGate.h"
#include "DeviceTexts.h"
#include "Errors.h"
#include "IntegerText.h"
#include "SettingsFile.h"
#include "TextTools.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <QJsonDocument>
#include <QJsonObject>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>

namespace {

[[noreturn]] void fail(const char* what, const QByteArray& input)
{
    std::fprintf(stderr, "%s; input: %s\n", what, input.toHex(' ').constData());
    std::abort();
}

// The accepted forms read once more, the digits by std::from_chars.
std::optional<std::int32_t> referenceParseInteger(std::string_view s)
{
    size_t i = s.find_first_not_of(" \t");
    if (i == std::string_view::npos)
        return std::nullopt;
    bool negative = false;
    if (s[i] == '+' || s[i] == '-')
        negative = s[i++] == '-';
    int base = 10;
    const std::string_view rest = s.substr(i);
    if (rest.starts_with("0x") || rest.starts_with("0X"))
        base = 16, i += 2;
    else if (rest.starts_with('$') || rest.starts_with('x') || rest.starts_with('X'))
        base = 16, i += 1;
    else if (rest.starts_with('%'))
        base = 2, i += 1;
    else if (rest.starts_with('&'))
        base = 8, i += 1;
    const std::string_view digits = s.substr(std::min(i, s.size()));
    if (digits.empty())
        return std::nullopt;
    std::uint64_t magnitude = 0;
    const auto [end, ec] =
        std::from_chars(digits.data(), digits.data() + digits.size(), magnitude, base);
    if (ec != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    if (magnitude > (negative ? 2147483648ULL : 2147483647ULL))
        return std::nullopt;
    return static_cast<std::int32_t>(negative ? -static_cast<std::int64_t>(magnitude)
                                              : static_cast<std::int64_t>(magnitude));
}

void checkIntegerConversion(const QByteArray& text)
{
    const std::optional<qint32> got = TryParseInteger(text);
    if (got != referenceParseInteger(std::string_view(text.constData(), size_t(text.size()))))
        fail("TryParseInteger disagrees with the reference reading", text);
    try {
        const qint32 thrown = ParseInteger(text);
        if (!got || thrown != *got)
            fail("ParseInteger accepted what TryParseInteger rejected, or differs", text);
    } catch (const QuelmaroError& e) {
        if (got)
            fail("ParseInteger threw on a valid integer", text);
        if (!e.message().endsWith(QLatin1String("\" is an invalid integer")))
            fail("ParseInteger's message lost its ending", text);
    }
}

void checkParsedReport(const DeviceReport& r, const QByteArray& input)
{
    // Each field is at most as wide as its place in the text.
    const auto within = [](int v, int lo, int hi) { return v >= lo && v <= hi; };
    if (!within(r.settings.sensitivity, -9, 99) || !within(r.settings.relaxation, -999, 9999)
        || !within(r.settings.antiloop, -99, 999) || !within(r.settings.beepIndex, 0, 9))
        fail("a settings field is wider than its place", input);
    if (r.identifier) {
        const QByteArray& call = r.identifier->callsign;
        if (call.size() > 6 || !within(r.identifier->interval, 0, 9))
            fail("an identifier field is wider than its place", input);
        if (!call.isEmpty()
            && (static_cast<unsigned char>(call.front()) < 33
                || static_cast<unsigned char>(call.back()) < 33))
            fail("the call sign kept a blank or control at an end", input);
    }
}

// Whatever a board reported, its backup is kept and opens again, holding
// the report byte for byte; texts the gate passes come back byte for byte,
// and a text to send the gate refuses is named as one that cannot go back.
void checkBackup(const DeviceReport& r, const QByteArray& input)
{
    const bool gated = BoardTextGate::Problem(BoardText::Settings, r.settingsText).isEmpty()
        && (!r.identifier
            || BoardTextGate::Problem(BoardText::Identifier, r.identifierText).isEmpty());
    try {
        const SettingsFileData kept =
            LoadSettingsFile(SaveSettingsFile(SettingsFile::FromReport(r, {})));
        if (kept.identifier.has_value() != r.identifier.has_value())
            fail("a backup lost or made up the identifier", input);
        for (BoardText text : {BoardText::Settings, BoardText::Identifier}) {
            if (text == BoardText::Identifier && !r.identifier)
                continue;
            const QByteArray sent = SettingsFile::TextToSend(kept, text);
            if (gated && sent != (text == BoardText::Settings ? r.settingsText : r.identifierText))
                fail("a backup does not give the board's texts back", input);
            if (!BoardTextGate::Problem(text, sent).isEmpty()
                && !SettingsFile::ValuesNotShown(kept).join(u' ').contains(
                    QStringLiteral("não pode voltar")))
                fail("a backup would send a text the gate refuses without saying so", input);
        }
        if (r.reply.size() <= 16 * 1024 && kept.boardReport != r.reply)
            fail("a backup did not keep the board's report byte for byte", input);
    } catch (const QuelmaroError& e) {
        // Whatever the board held is kept; only a reply larger than a file
        // keeps (its report cut) may leave a text nowhere.
        if (input.size() <= 16 * 1024)
            fail(("a backup of a parsed report failed: " + e.message()).toUtf8().constData(),
                 input);
    }
}

void checkReport(const QByteArray& reply)
{
    if (!DeviceTexts::HoldsReport(reply))
        return;
    DeviceReport r;
    try {
        r = DeviceTexts::ParseDeviceReport(reply);
    } catch (const QuelmaroError&) {
        // A bad report is the user's error box, not a failure.
        return;
    }
    checkParsedReport(r, reply);
    checkBackup(r, reply);
}

void checkAcknowledgement(const QByteArray& reply)
{
    // Replies are searched whole: zero bytes are data.
    const qsizetype at = reply.indexOf("ONFO");
    const bool expected = at >= 0 && at + 4 < reply.size();
    if (DeviceTexts::IsAcknowledgement(reply) != expected)
        fail("IsAcknowledgement disagrees with \"ONFO followed by a byte\"", reply);
}

// What the window writes must read back as the same settings.
void checkRoundTrip(const uint8_t* data, size_t size)
{
    FuzzedDataProvider in(data, size);
    VoxSettings s;
    s.sensitivity = in.ConsumeIntegralInRange(5, 25);
    s.relaxation = in.ConsumeIntegralInRange(100, 2000);
    s.antiloop = in.ConsumeIntegralInRange(0, 500);
    s.rogerBeep = in.ConsumeBool();
    s.beepIndex = in.ConsumeIntegralInRange(0, 9);
    s.fullWave = in.ConsumeBool();
    s.debug = in.ConsumeBool();
    CwIdentifier id;
    id.on = in.ConsumeBool();
    id.interval = in.ConsumeIntegralInRange(0, 4);
    // The call sign field takes printable ASCII, as the window's validator does.
    for (int n = in.ConsumeIntegralInRange(0, 6); n > 0; --n)
        id.callsign += char(in.ConsumeIntegralInRange(32, 126));
    // A call sign holding the identifier's own marker cannot be told from it;
    // see the report on this target.
    const bool markerInCall = id.callsign.contains(DeviceTexts::kCwMarker);

    const QByteArray settingsText = DeviceTexts::BuildSettingsText(s);
    const QByteArray identifierText = DeviceTexts::BuildIdentifierText(id);
    if (settingsText.size() != Settings::TextLength(BoardText::Settings)
        || identifierText.size() != Settings::TextLength(BoardText::Identifier))
        fail("a built text has the wrong length", settingsText + '|' + identifierText);

    const QByteArray report = "VOX\r\n" + DeviceTexts::kSectionMark + settingsText
        + DeviceTexts::kCwMarker + identifierText + "\r\n";
    try {
        const DeviceReport r = DeviceTexts::ParseDeviceReport(report);
        if (!(r.settings == s))
            fail("settings changed on the way to the board and back", report);
        CwIdentifier want = id;
        want.callsign = TextTools::TrimControls(id.callsign);
        if (!markerInCall && !(r.identifier && *r.identifier == want))
            fail("identifier changed on the way to the board and back", report);
    } catch (const QuelmaroError&) {
        if (!markerInCall)
            fail("a report built by the program was rejected", report);
    }
}

// Any bytes as a settings file: if they open, what they send passes the
// gate, or (a board's text only its kept report holds) the file says it
// cannot go back.
void checkFileInput(const QByteArray& input)
{
    SettingsFileData opened;
    try {
        opened = LoadSettingsFile(input);
    } catch (const QuelmaroError&) {
        return;
    }
    for (BoardText text : {BoardText::Settings, BoardText::Identifier}) {
        if (!BoardTextGate::Problem(text, SettingsFile::TextToSend(opened, text)).isEmpty()
            && (opened.boardReport.isEmpty()
                || !SettingsFile::ValuesNotShown(opened).join(u' ').contains(
                    QStringLiteral("não pode voltar"))))
            fail("a settings file opened whose text to send the gate refuses", input);
    }
}

// Two candidate texts: the bytes as they came, or bent towards what the
// gate passes (digits where the board keeps digits, printable ASCII in the
// call sign) so that the property below is tried on many passing texts.
QByteArray candidate(FuzzedDataProvider& in, BoardText text)
{
    const bool bent = in.ConsumeBool();
    QByteArray out;
    for (int i = 0; i < Settings::TextLength(text); ++i) {
        const auto b = in.ConsumeIntegral<unsigned char>();
        if (!bent) {
            out += char(b);
            continue;
        }
        const bool callsign = text == BoardText::Identifier && i >= 1 && i <= 6;
        out += callsign ? char(32 + b % 95) : char('0' + b % 10);
    }
    return out;
}

// Every text the gate passes comes back unchanged in the report a board
// prints with it; every file that opens sends only what the gate passes.
void checkGate(const uint8_t* data, size_t size)
{
    FuzzedDataProvider in(data, size);
    const QByteArray settings = candidate(in, BoardText::Settings);
    const QByteArray identifier = candidate(in, BoardText::Identifier);
    const bool settingsPass = BoardTextGate::Problem(BoardText::Settings, settings).isEmpty();
    const bool identifierPass = BoardTextGate::Problem(BoardText::Identifier, identifier).isEmpty();
    if (settingsPass && identifierPass) {
        // As the board prints it after a reset.
        const QByteArray report = "VOX\r\n" + DeviceTexts::kSectionMark + settings + "\r\n"
            + DeviceTexts::kCwMarker + identifier + "\r\n";
        try {
            const DeviceReport r = DeviceTexts::ParseDeviceReport(report);
            if (r.settingsText != settings || !r.identifier || r.identifierText != identifier)
                fail("a text the gate passed came back changed in the board's report", report);
        } catch (const QuelmaroError&) {
            fail("a report of texts the gate passed was rejected", report);
        }
    }

    // A file with these texts beside fields of some value: whatever opens,
    // from the texts or the fields, passes the gate.
    BoardSettings value;
    try {
        DeviceTexts::ParseText(BoardText::Settings, settings, value);
        DeviceTexts::ParseText(BoardText::Identifier, identifier, value);
    } catch (const QuelmaroError&) {
        value = {};
    }
    SettingsFileData fields{value.settings, value.identifier, {}, {}, {}, {}};
    QJsonObject top;
    try {
        top = QJsonDocument::fromJson(SaveSettingsFile(fields)).object();
    } catch (const QuelmaroError&) {
        // Fields beyond the limits: the board's text beside them decides.
        fields = {};
        top = QJsonDocument::fromJson(SaveSettingsFile(fields)).object();
        BoardSettings shown{value};
        for (const SettingDescription& row : Settings::kSettings) {
            QJsonObject group = top.value(Settings::FileGroup(row.text)).toObject();
            QJsonValue v;
            switch (row.kind) {
            case SettingKind::Number:
                v = row.getNumber(shown);
                break;
            case SettingKind::OnOff:
                v = row.getNumber(shown) != 0;
                break;
            case SettingKind::Choice: {
                const auto seen = Settings::ShownValue(row, row.getNumber(shown));
                v = seen ? QJsonValue(*seen) : QJsonValue(QJsonValue::Null);
                break;
            }
            case SettingKind::Text:
                v = QString::fromLatin1(row.getText(shown));
                break;
            }
            group[QString::fromUtf8(row.fileKey)] = v;
            top[Settings::FileGroup(row.text)] = group;
        }
    }
    top[QStringLiteral("textos")] =
        QJsonObject{{QStringLiteral("configuracao"), QString::fromLatin1(settings)},
                    {QStringLiteral("identificador"), QString::fromLatin1(identifier)}};
    const QByteArray file = QJsonDocument(top).toJson();
    SettingsFileData opened;
    try {
        opened = LoadSettingsFile(file);
    } catch (const QuelmaroError&) {
        return;
    }
    if (!settingsPass || !identifierPass)
        fail("a file whose texts the gate refuses opened", file);
    for (BoardText text : {BoardText::Settings, BoardText::Identifier}) {
        if (!BoardTextGate::Problem(text, SettingsFile::TextToSend(opened, text)).isEmpty())
            fail("a file opened whose text to send the gate refuses", file);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    checkIntegerConversion(input);
    checkReport(input);
    checkAcknowledgement(input);
    checkRoundTrip(data, size);
    checkGate(data, size);
    checkFileInput(input);
    return 0;
}
