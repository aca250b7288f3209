/*
 * Turns settings values into the fixed-width texts the board takes, and reads the board's replies
 * back into values, by walking the rows of a layout table. Building and parsing are the two
 * directions; the splicing and comparing functions use the same row offsets and widths on raw
 * texts, because a parsed value can say less than the characters it came from. A reply that holds
 * a report has its first section cut out, its settings parsed and then its identifier, and the raw
 * texts kept beside the values. Nothing is remembered between calls.
 */
#include "DeviceTexts.h"

#include "BoardTextGate.h"
#include "Errors.h"
#include "IntegerText.h"
#include "TextTools.h"

#include <algorithm>

namespace DeviceTexts {

// A reply is searched whole: a zero byte the board or the adapter sent at
// reset must not hide the report behind it.
constexpr TextTools::ZeroByte kWholeReply = TextTools::ZeroByte::IsData;

static QString incomplete()
{
    return QStringLiteral("Resposta incompleta do dispositivo!");
}

// The board ends each line of its report with a line end: one inside a
// text means its line was shorter than the text.
static bool holdsLineEnd(const QByteArray& text)
{
    return text.contains('\r') || text.contains('\n');
}

// The result can be wider than the row: rightJustified pads but does not cut, so 5 in a width of 2
// gives "05" while 100 stays "100". Callers that splice it into a text must check its size first.
static QByteArray buildRow(const SettingDescription& row, const BoardSettings& value)
{
    switch (row.kind) {
    case SettingKind::Number:
    case SettingKind::Choice:
        return QByteArray::number(row.getNumber(value)).rightJustified(row.width, '0');
    case SettingKind::OnOff:
        return row.getNumber(value) ? "1" : "0";
    case SettingKind::Text:
        return row.getText(value).rightJustified(row.width, ' ');
    }
    return {};
}

QByteArray BuildText(BoardText text, const BoardSettings& value, Settings::Table table)
{
    QByteArray out;
    for (const SettingDescription& row : table) {
        // Parts are joined in table order without looking at offsets, so a table must list each
        // text's rows in offset order and without gaps for the parsing side to find them again.
        if (row.text == text)
            out += buildRow(row, value);
    }
    return out;
}

QByteArray RebuildText(BoardText text, const QByteArray& base, const BoardSettings& value,
                       const std::function<bool(const SettingDescription&)>& rebuilt)
{
    if (base.size() != Settings::TextLength(text))
        return BuildText(text, value);
    QByteArray out = base;
    for (const SettingDescription& row : Settings::kSettings) {
        // A number too wide for its place cannot be spliced in; the whole
        // text is then built, and the limits checked elsewhere refuse it.
        if (row.text != text || !rebuilt(row))
            continue;
        const QByteArray part = buildRow(row, value);
        // Splicing "100" into a two-character place would shift every later field by one. Falling
        // back here also gives up the bytes of `base` kept so far.
        if (part.size() != row.width)
            return BuildText(text, value);
        out.replace(row.offset, row.width, part);
    }
    return out;
}

QByteArray PlainDigits(BoardText text, const QByteArray& base,
                       QList<const SettingDescription*>* respelled)
{
    if (base.size() != Settings::TextLength(text))
        return base;
    QByteArray out = base;
    for (const SettingDescription& row : Settings::kSettings) {
        if (row.text != text || row.kind == SettingKind::Text)
            continue;
        const QByteArray field = base.mid(row.offset, row.width);
        // A field already in digits is left alone even when its value says less: a flag "2" stays
        // "2" and does not become "0".
        if (std::all_of(field.begin(), field.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        // As the report's reader takes the field (ParseText).
        const std::optional<qint32> value = row.kind == SettingKind::OnOff
            ? std::optional<qint32>(field.at(0) == '1')
            : TryParseInteger(field);
        // With a width of 2, "$A" reads as 10 and is written "10", while "-1" is skipped here and
        // stays as it came.
        if (!value || *value < 0)
            continue;
        const QByteArray plain = QByteArray::number(*value).rightJustified(row.width, '0');
        if (plain.size() != row.width)
            continue;
        out.replace(row.offset, row.width, plain);
        if (respelled)
            *respelled << &row;
    }
    return out;
}

QList<const SettingDescription*> RowsNotCarried(BoardText text, const QByteArray& bytes,
                                                const BoardSettings& value, Settings::Table table)
{
    QList<const SettingDescription*> rows;
    for (const SettingDescription& row : table) {
        // A flag "2" reads as off and would be built as "0", so its row is listed.
        if (row.text == text && bytes.mid(row.offset, row.width) != buildRow(row, value))
            rows << &row;
    }
    return rows;
}

QStringList DifferingRows(BoardText text, const QByteArray& a, const QByteArray& b)
{
    QStringList labels;
    for (const SettingDescription& row : Settings::kSettings) {
        const QByteArray left = a.mid(row.offset, row.width);
        // The size test matters when both copies end early: their missing parts would compare
        // equal, yet the row has to count as differing.
        if (row.text == text && (left.size() != row.width || left != b.mid(row.offset, row.width)))
            labels << QString::fromUtf8(row.label);
    }
    return labels;
}

QByteArray BuildSettingsText(const VoxSettings& s)
{
    return BuildText(BoardText::Settings, {s, {}});
}

QByteArray BuildIdentifierText(const CwIdentifier& id)
{
    return BuildText(BoardText::Identifier, {{}, id});
}

void ParseText(BoardText text, const QByteArray& bytes, BoardSettings& into, Settings::Table table)
{
    // This check also guarantees that every field below has its full width, which field.at(0)
    // relies on.
    if (bytes.size() < Settings::TextLength(text, table))
        throw QuelmaroError(incomplete());
    // Read whole into a copy first: a field that fails leaves `into` as it was.
    BoardSettings read = into;
    for (const SettingDescription& row : table) {
        if (row.text != text)
            continue;
        const QByteArray field = bytes.mid(row.offset, row.width);
        switch (row.kind) {
        case SettingKind::Number:
        case SettingKind::Choice:
            try {
                row.setNumber(read, ParseInteger(field));
            } catch (const FieldError&) {
                // FieldError derives from QuelmaroError, so it must be caught first; the handler
                // below would otherwise replace the field it already names.
                throw;
            } catch (const QuelmaroError& e) {
                throw FieldError(e.message(), QString::fromUtf8(row.label),
                                 QString::fromUtf8(field));
            }
            break;
        case SettingKind::OnOff:
            // Any character other than "1" reads as off, without an error.
            row.setNumber(read, field.at(0) == '1');
            break;
        case SettingKind::Text:
            row.setText(read, TextTools::TrimControls(field));
            break;
        }
    }
    into = read;
}

VoxSettings ParseSettingsText(const QByteArray& bytes)
{
    BoardSettings value;
    ParseText(BoardText::Settings, bytes, value);
    return value.settings;
}

CwIdentifier ParseIdentifierText(const QByteArray& bytes)
{
    BoardSettings value;
    ParseText(BoardText::Identifier, bytes, value);
    return value.identifier;
}

bool HoldsReport(const QByteArray& reply)
{
    return TextTools::Pieces(reply, kSectionMark, kWholeReply).size() >= 2;
}

DeviceReport ParseDeviceReport(const QByteArray& reply, Settings::Table table)
{
    const QByteArrayList sections = TextTools::Pieces(reply, kSectionMark, kWholeReply);
    if (sections.size() < 2)
        throw QuelmaroError(incomplete());
    const QByteArray& data = sections.at(1);
    DeviceReport r;
    r.sections = sections.size() - 1;
    BoardSettings value;
    r.settingsText = data.left(Settings::TextLength(BoardText::Settings, table));
    // Tested before parsing, so that a line cut short is reported as an incomplete reply and not
    // as a field that failed to convert.
    if (holdsLineEnd(r.settingsText))
        throw QuelmaroError(incomplete());
    ParseText(BoardText::Settings, data, value, table);
    r.settings = value.settings;
    // The marker is looked for in the first section only; a "CW=" after a second section mark does
    // not count.
    const QByteArrayList cw = TextTools::Pieces(data, kCwMarker, kWholeReply);
    if (cw.size() >= 2) {
        r.identifierText = cw.at(1).left(Settings::TextLength(BoardText::Identifier, table));
        if (holdsLineEnd(r.identifierText))
            throw QuelmaroError(incomplete());
        // Only identifier rows are written here, so the settings already in `value` stay.
        ParseText(BoardText::Identifier, cw.at(1), value, table);
        r.identifier = value.identifier;
    }
    r.reply = reply;
    return r;
}

QString SectionsNote(const DeviceReport& report)
{
    if (report.sections < 2)
        return {};
    QString taken = Visible(report.settingsText);
    if (report.identifier)
        taken += u' ' + Visible(report.identifierText);
    // The texts go in through one arg() call with two strings, so a "%3" among the board's own
    // characters is not taken for a placeholder.
    return QStringLiteral("O relatório da placa tem %1 seções \"§\": foi lida só a primeira "
                          "(%2%3); o que vem a partir da segunda foi ignorado.")
        .arg(report.sections)
        .arg(taken, report.identifier ? QString() : QStringLiteral(", sem o identificador CW"));
}

bool IsAcknowledgement(const QByteArray& reply)
{
    // "CONFOK" splits into "C" and "K" and is accepted; a reply that stops right after "ONFO" is
    // not yet an answer.
    return TextTools::Pieces(reply, kAckMarker, kWholeReply).size() >= 2;
}

} // namespace DeviceTexts
