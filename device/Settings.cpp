/*
 * Holds the constant table that says where each setting sits in its board text, which values it
 * may take and how it is read from and put into a BoardSettings, with the functions that walk it.
 * The compile-time checks after the table prove its order, layout, limits, names and defaults, so
 * the functions can index and convert without testing them again. Lookups by Id go straight to a
 * place in the table. Conversions switch on the row's kind, from the stored number to the shown
 * value and back, and the messages are built on top of them.
 */
#include "Settings.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>

namespace Settings {

// Rows of each text in the order of their places; the board's layout.
constexpr std::array<SettingDescription, kRowCount> kSettings{{
    {.id = Id::Sensitivity,
     .fileKey = "sensibilidade",
     .option = "sensibilidade",
     .label = "Sensibilidade",
     .caption = "Sensibilidade:",
     .unit = "",
     .text = BoardText::Settings,
     .offset = 0,
     .width = 2,
     .kind = SettingKind::Number,
     .low = 5,
     .high = 25,
     .byDefault = 5,
     .getNumber = [](const BoardSettings& v) { return v.settings.sensitivity; },
     .setNumber = [](BoardSettings& v, int n) { v.settings.sensitivity = n; }},
    {.id = Id::Relaxation,
     .fileKey = "relaxamento_ms",
     .option = "relaxamento",
     .label = "Tempo de relaxamento (rabicho)",
     .caption = "Tempo Relaxamento - rabicho:",
     .unit = "ms",
     .text = BoardText::Settings,
     .offset = 2,
     .width = 4,
     .kind = SettingKind::Number,
     .low = 100,
     .high = 2000,
     .byDefault = 1200,
     .getNumber = [](const BoardSettings& v) { return v.settings.relaxation; },
     .setNumber = [](BoardSettings& v, int n) { v.settings.relaxation = n; }},
    {.id = Id::Antiloop,
     .fileKey = "anti_loop_ms",
     .option = "antiloop",
     .label = "Anti-Loop",
     .caption = "Anti-Loop:",
     .unit = "ms",
     .text = BoardText::Settings,
     .offset = 6,
     .width = 3,
     .kind = SettingKind::Number,
     .low = 0,
     .high = 500,
     .byDefault = 300,
     .getNumber = [](const BoardSettings& v) { return v.settings.antiloop; },
     .setNumber = [](BoardSettings& v, int n) { v.settings.antiloop = n; }},
    {.id = Id::RogerBeep,
     .fileKey = "roger_bip",
     .option = "roger-bip",
     .label = "Roger Bip",
     .caption = "Roger Bip",
     .unit = "",
     .text = BoardText::Settings,
     .offset = 9,
     .width = 1,
     .kind = SettingKind::OnOff,
     .byDefault = 0,
     .getNumber = [](const BoardSettings& v) { return int(v.settings.rogerBeep); },
     .setNumber = [](BoardSettings& v, int n) { v.settings.rogerBeep = n != 0; }},
    {.id = Id::Beep,
     .fileKey = "bip",
     .option = "bip",
     .label = "Bip",
     .caption = "Bip",
     .unit = "",
     .text = BoardText::Settings,
     .offset = 10,
     .width = 1,
     .kind = SettingKind::Choice,
     .choices = kBeepChoices,
     .itemFormat = "Bip %1",
     .byDefault = 0,
     .getNumber = [](const BoardSettings& v) { return v.settings.beepIndex; },
     .setNumber = [](BoardSettings& v, int n) { v.settings.beepIndex = n; }},
    {.id = Id::FullWave,
     .fileKey = "onda_completa",
     .option = "onda",
     .label = "Onda",
     .caption = "Onda Completa",
     .unit = "",
     .text = BoardText::Settings,
     .offset = 11,
     .width = 1,
     .kind = SettingKind::OnOff,
     .onWord = "completa",
     .offWord = "meia",
     .byDefault = 1,
     .getNumber = [](const BoardSettings& v) { return int(v.settings.fullWave); },
     .setNumber = [](BoardSettings& v, int n) { v.settings.fullWave = n != 0; }},
    {.id = Id::Debug,
     .fileKey = "debug",
     .option = "debug",
     .label = "DEBUG",
     .caption = "DEBUG",
     .unit = "",
     .text = BoardText::Settings,
     .offset = 12,
     .width = 1,
     .kind = SettingKind::OnOff,
     .byDefault = 0,
     .getNumber = [](const BoardSettings& v) { return int(v.settings.debug); },
     .setNumber = [](BoardSettings& v, int n) { v.settings.debug = n != 0; }},
    {.id = Id::CwOn,
     .fileKey = "ligado",
     .option = "cw",
     .label = "Identificador CW",
     .caption = "Identificador CW:",
     .unit = "",
     .text = BoardText::Identifier,
     .offset = 0,
     .width = 1,
     .kind = SettingKind::OnOff,
     .byDefault = 0,
     .getNumber = [](const BoardSettings& v) { return int(v.identifier.on); },
     .setNumber = [](BoardSettings& v, int n) { v.identifier.on = n != 0; }},
    {.id = Id::Callsign,
     .fileKey = "indicativo",
     .option = "indicativo",
     .label = "Indicativo",
     .caption = "Indicativo",
     .unit = "",
     .text = BoardText::Identifier,
     .offset = 1,
     .width = kCallsignLength,
     .kind = SettingKind::Text,
     .byDefaultText = "",
     .getText = [](const BoardSettings& v) { return v.identifier.callsign; },
     .setText = [](BoardSettings& v, const QByteArray& t) { v.identifier.callsign = t; }},
    {.id = Id::Interval,
     .fileKey = "intervalo_min",
     .option = "intervalo",
     .label = "Intervalo do identificador",
     .caption = "Intervalo",
     .unit = "min",
     .text = BoardText::Identifier,
     .offset = 7,
     .width = 1,
     .kind = SettingKind::Choice,
     .choices = kIntervalMinutes,
     .itemFormat = "%1M",
     .byDefault = 0,
     .getNumber = [](const BoardSettings& v) { return v.identifier.interval; },
     .setNumber = [](BoardSettings& v, int n) { v.identifier.interval = n; }},
}};

namespace {

// Row(Id) finds a row by its place, so each row sits at its id's. The
// table is sized by Id::Count: an Id without its row leaves an empty row at
// its place, which fails here too.
constexpr bool rowsInIdOrder()
{
    for (std::size_t i = 0; i < kSettings.size(); ++i) {
        // A row left out at the end of the table is zero-initialised, so its id reads as
        // Sensitivity and matches no place but the first.
        if (kSettings[i].id != static_cast<Id>(i))
            return false;
    }
    return true;
}
static_assert(rowsInIdOrder(), "kSettings: each row at the place of its Id");

// The texts are built by joining a text's rows in the table's order, so
// each row starts where the one before it in its text ends.
constexpr bool rowsTileTheirTexts()
{
    for (BoardText text : {BoardText::Settings, BoardText::Identifier}) {
        int end = 0;
        for (const SettingDescription& row : kSettings) {
            if (row.text != text)
                continue;
            // For the settings text, end goes 2, 6, 9, 10, 11, 12, 13 as the rows pass. A width of
            // 0 is refused separately, because it would leave end where it was and the next row
            // would still seem to fit.
            if (row.offset != end || row.width < 1)
                return false;
            end += row.width;
        }
    }
    return true;
}
static_assert(rowsTileTheirTexts(),
              "kSettings: a text's rows in the order of their places, "
              "without gaps or overlaps");

// A file of an older format version keeps the board's texts of its day:
// they are today's texts cut before the first newer row, so a new row goes
// at the end of its text, never between two older ones.
constexpr bool newRowsAtTheEnd()
{
    for (BoardText text : {BoardText::Settings, BoardText::Identifier}) {
        int since = 1;
        for (const SettingDescription& row : kSettings) {
            if (row.text != text)
                continue;
            // Equal versions may follow one another; a drop fails. With rows of versions 1, 2, 1
            // in one text, taking out the newer row would leave a hole in the middle, and the
            // older text would no longer be the start of the newer one.
            if (row.since < since)
                return false;
            since = row.since;
        }
    }
    return true;
}
static_assert(newRowsAtTheEnd(),
              "kSettings: a row newer than the rest of its text goes at the end of that text");

// Counts decimal digits by repeated division: 2000 goes to 200, 20 and 2, which gives 4; 0 gives
// 1. A negative number would also give 1, so the caller first makes sure that the row's limits
// start at 0 or above.
constexpr int digitsOf(int n)
{
    int digits = 1;
    for (; n >= 10; n /= 10)
        ++digits;
    return digits;
}

// Numbers are written zero-padded in their places: the highest must fit
// there in plain digits, and none may need a sign. A choice's digit and a
// flag take one character.
constexpr bool valuesFitTheirPlaces()
{
    for (const SettingDescription& row : kSettings) {
        // A choice may have ten values at most, because its digit is a position from 0 to 9. A
        // text row has nothing to test here; the length of its default is checked in
        // defaultsAllowed.
        const bool fits = row.kind == SettingKind::Number
            ? row.low >= 0 && row.low <= row.high && digitsOf(row.high) <= row.width
            : row.kind == SettingKind::Choice
            ? row.width == 1 && !row.choices.empty() && row.choices.size() <= 10
            : row.kind == SettingKind::OnOff ? row.width == 1
                                             : true;
        if (!fits)
            return false;
    }
    return true;
}
static_assert(valuesFitTheirPlaces(),
              "kSettings: a number from 0 up, its highest value in at most its width of "
              "digits; a choice or a flag in one digit");

// A row left out has no names at all, and matches every other such row.
constexpr bool sameName(const char* a, const char* b)
{
    // The null tests must come first: a string_view cannot be made from a null pointer. One null
    // is enough to count as a clash, so a single row without names already fails namesUnique.
    return !a || !b || std::string_view(a) == std::string_view(b);
}

// Options name the settings on the command line, file keys in settings
// files (two groups, but a message names a field without its group): two
// rows sharing one would make one of them unreachable.
constexpr bool namesUnique()
{
    for (std::size_t i = 0; i < kSettings.size(); ++i) {
        // Starting after i compares each pair once and keeps a row from clashing with itself.
        for (std::size_t j = i + 1; j < kSettings.size(); ++j) {
            if (sameName(kSettings[i].option, kSettings[j].option)
                || sameName(kSettings[i].fileKey, kSettings[j].fileKey))
                return false;
        }
    }
    return true;
}
static_assert(namesUnique(), "kSettings: each option and each file key used by one row");

// What a valid default is depends on the kind. For a choice it is the digit, not the value people
// see: a default interval of 60 minutes would be written as 3. A text default is measured against
// the width alone; its characters are not looked at.
constexpr bool defaultsAllowed()
{
    for (const SettingDescription& row : kSettings) {
        const int d = row.byDefault;
        const bool ok = row.kind == SettingKind::Number ? d >= row.low && d <= row.high
            : row.kind == SettingKind::OnOff            ? d == 0 || d == 1
            : row.kind == SettingKind::Choice
            ? d >= 0 && std::size_t(d) < row.choices.size()
            : std::char_traits<char>::length(row.byDefaultText) <= std::size_t(row.width);
        if (!ok || row.since < 1)
            return false;
    }
    return true;
}
static_assert(defaultsAllowed(),
              "kSettings: each default within its row's limits, each "
              "format version from 1");

} // namespace

// Indexes by the number of the Id, which is right because rowsInIdOrder holds. Id::Count is one
// past the last row and must not be passed.
const SettingDescription& Row(Id id)
{
    return kSettings[static_cast<std::size_t>(id)];
}

// The member initialisers of VoxSettings and CwIdentifier call this, so a default-built value
// follows the table. The table is a compile-time constant, so this also works for objects built
// during static initialisation.
int DefaultNumber(Id id)
{
    return Row(id).byDefault;
}

QByteArray DefaultText(Id id)
{
    return QByteArray(Row(id).byDefaultText);
}

// Takes the furthest end rather than adding up widths, so the order of the rows does not matter.
// In kSettings the settings text ends at 12 + 1 = 13 and the identifier text at 7 + 1 = 8. A text
// without rows has length 0.
int TextLength(BoardText text, Table table)
{
    int end = 0;
    for (const SettingDescription& row : table) {
        if (row.text == text)
            end = std::max(end, row.offset + row.width);
    }
    return end;
}

// Starts from 1, so an empty table still has a valid version. No row of kSettings sets since,
// which leaves them all at 1, and the result for it is 1.
int FormatVersion(Table table)
{
    int version = 1;
    for (const SettingDescription& row : table)
        version = std::max(version, row.since);
    return version;
}

// Copies whole rows with their offsets, so the result can be used as a Table itself. A Table is
// only a view: the returned vector must outlive any made from it, as LoadSettingsFile does by
// keeping it in its Format.
std::vector<SettingDescription> RowsOfVersion(int version, Table table)
{
    std::vector<SettingDescription> rows;
    for (const SettingDescription& row : table) {
        if (row.since <= version)
            rows.push_back(row);
    }
    return rows;
}

// Saving and loading both take the group names from here. They are part of the file format: with a
// changed name, files already saved would be refused for an unknown field.
QString FileGroup(BoardText text)
{
    return text == BoardText::Settings ? QStringLiteral("configuracoes")
                                       : QStringLiteral("identificador");
}

// Each value must be exactly one more than the last: 1 to 10 passes, while 10, 20, 30, 60, 80
// fails at its first pair. A single value counts as a range and an empty list does not, so front()
// and back() can be used after a true result.
bool ChoicesAreRange(const SettingDescription& row)
{
    const std::span<const int> c = row.choices;
    for (std::size_t i = 1; i < c.size(); ++i) {
        if (c[i] != c[i - 1] + 1)
            return false;
    }
    return !c.empty();
}

// For a choice the number is a position: interval digit 3 gives 60, and digit 5 gives nothing, as
// the list has five values. Other kinds pass through as they are, even beyond their limits;
// NumberFor and Problem test those.
std::optional<int> ShownValue(const SettingDescription& row, int number)
{
    if (row.kind != SettingKind::Choice)
        return number;
    if (number < 0 || number >= int(row.choices.size()))
        return std::nullopt;
    return row.choices[std::size_t(number)];
}

std::optional<int> NumberFor(const SettingDescription& row, int shown)
{
    switch (row.kind) {
    case SettingKind::Number:
        if (shown < row.low || shown > row.high)
            return std::nullopt;
        return shown;
    case SettingKind::OnOff:
        if (shown != 0 && shown != 1)
            return std::nullopt;
        return shown;
    case SettingKind::Choice: {
        // The position found is the board's digit: 30 minutes sits at index 2 and gives 2, while
        // 40 is not in the list and is refused.
        const auto found = std::find(row.choices.begin(), row.choices.end(), shown);
        if (found == row.choices.end())
            return std::nullopt;
        return int(found - row.choices.begin());
    }
    case SettingKind::Text:
        break;
    }
    return std::nullopt;
}

// Needs at least two values. Callers take the range wording for a single one, and
// valuesFitTheirPlaces rules out an empty list in kSettings. lastJoin brings its own spaces: with
// " ou " the intervals read "10, 20, 30, 60 ou 80".
static QString listed(std::span<const int> values, const QString& lastJoin)
{
    QStringList parts;
    for (int v : values)
        parts << QString::number(v);
    const QString last = parts.takeLast();
    return parts.join(QStringLiteral(", ")) + lastJoin + last;
}

// Gives the limits alone, without field name or unit, so that Problem can set them after "o
// permitido é". Choices are told as people see them: the beep reads "de 1 a 10" although its
// digits run from 0 to 9.
QString AllowedText(const SettingDescription& row)
{
    switch (row.kind) {
    case SettingKind::Number:
        return QStringLiteral("de %1 a %2").arg(row.low).arg(row.high);
    case SettingKind::OnOff:
        return QStringLiteral("\"%1\" ou \"%2\"")
            .arg(QString::fromUtf8(row.onWord), QString::fromUtf8(row.offWord));
    case SettingKind::Choice:
        if (ChoicesAreRange(row))
            return QStringLiteral("de %1 a %2").arg(row.choices.front()).arg(row.choices.back());
        return listed(row.choices, QStringLiteral(" ou "));
    case SettingKind::Text:
        return QStringLiteral("até %1 caracteres ASCII visíveis, letras maiúsculas").arg(row.width);
    }
    return {};
}

QString ShownText(const SettingDescription& row, const BoardSettings& value)
{
    const QString unit = *row.unit ? u' ' + QString::fromUtf8(row.unit) : QString();
    switch (row.kind) {
    case SettingKind::Number:
        return QString::number(row.getNumber(value)) + unit;
    case SettingKind::OnOff: {
        const bool on = row.getNumber(value) != 0;
        const QString word = QString::fromUtf8(on ? row.onWord : row.offWord);
        // The row holds the unaccented spelling used on the command line; it gets its accent here,
        // for reading. Other words, such as "meia", pass unchanged.
        return word == u"nao" ? QStringLiteral("não") : word;
    }
    case SettingKind::Choice: {
        const int digit = row.getNumber(value);
        if (const auto shown = ShownValue(row, digit))
            return QString::number(*shown) + unit;
        // A digit beyond the list, such as 7 for the interval, is shown raw, so a strange value
        // held by a board can still be seen.
        return QStringLiteral("? (dígito %1 da placa)").arg(digit);
    }
    case SettingKind::Text:
        // Latin-1 turns each byte into one character, so a byte outside ASCII is still shown,
        // where UTF-8 decoding could replace it.
        return QString::fromLatin1(row.getText(value));
    }
    return {};
}

QString InWords(const BoardSettings& value, std::optional<BoardText> only)
{
    QStringList parts;
    for (const SettingDescription& row : kSettings) {
        if (only && row.text != *only)
            continue;
        // Trimmed so that a call sign made only of blanks counts as none, like an empty one.
        QString shown = ShownText(row, value).trimmed();
        if (shown.isEmpty())
            shown = QStringLiteral("(nenhum)");
        parts.append(QString::fromUtf8(row.label) + u' ' + shown);
    }
    return parts.join(QStringLiteral(", "));
}

static QString quoted(const char* name)
{
    return u'"' + QString::fromUtf8(name) + u'"';
}

// Reports the first broken rule: characters in the order they stand, then length, then the two
// sequences that mean something to the board. An empty call sign passes, and so do blanks within
// the length. The subject opens every message, so the caller chooses how the field is named.
QString CallsignProblem(const QString& callsign, const QString& subject)
{
    for (QChar c : callsign) {
        // Tested on its own because lower case is visible ASCII and would pass the next test.
        if (c >= u'a' && c <= u'z')
            return QStringLiteral("%1 tem a letra minúscula \"%2\"; o indicativo usa letras "
                                  "maiúsculas (como \"PY2XX\").")
                .arg(subject, QString(c));
        if (c < u' ' || c > u'~') {
            // A character that cannot be printed is told by its code, as quoting it would show
            // nothing: a tab reads "de código 9".
            const QString shown = c.isPrint() ? u'"' + QString(c) + u'"'
                                              : QStringLiteral("de código %1").arg(c.unicode());
            return QStringLiteral("%1 tem o caractere %2, que o indicativo não aceita: só letras "
                                  "de A a Z, algarismos, o espaço e sinais ASCII visíveis.")
                .arg(subject, shown);
        }
    }
    // Only ASCII is left after the loop, so size() is also the number of bytes the call sign takes
    // in the board's text.
    if (callsign.size() > kCallsignLength)
        return QStringLiteral("%1 tem %2 caracteres (\"%3\"); o máximo é %4.")
            .arg(subject, QString::number(callsign.size()), callsign,
                 QString::number(kCallsignLength));
    // "*" wakes the board into its configuration mode.
    if (callsign.contains(u'*'))
        return QStringLiteral("%1 tem o caractere \"*\", que a placa toma como pedido de "
                              "configuração: o indicativo não pode tê-lo.")
            .arg(subject);
    // The board's report marks the identifier with "CW=": a call sign
    // holding it would be read back cut short, and every later read of the
    // board would fail.
    if (callsign.contains(QStringLiteral("CW=")))
        return QStringLiteral("%1 contém \"CW=\", que a placa usa para marcar o identificador no "
                              "relatório: com ele a placa não poderia mais ser lida.")
            .arg(subject);
    return {};
}

QString Problem(const SettingDescription& row, const BoardSettings& value)
{
    const QString field = QStringLiteral("O campo ") + quoted(row.fileKey);
    switch (row.kind) {
    case SettingKind::Number: {
        const int n = row.getNumber(value);
        if (n < row.low || n > row.high)
            return QStringLiteral("%1 vale %2; o permitido é %3.")
                .arg(field)
                .arg(n)
                .arg(AllowedText(row));
        return {};
    }
    // The getters of these rows return a bool turned into an int, so nothing but 0 or 1 can come
    // out.
    case SettingKind::OnOff:
        return {};
    case SettingKind::Choice: {
        const int digit = row.getNumber(value);
        if (ShownValue(row, digit))
            return {};
        // The digit has no entry in the list, so its value is found by counting on from the first:
        // beep digit 12 is told as 13, beside the limits "de 1 a 10".
        if (ChoicesAreRange(row))
            return QStringLiteral("%1 vale %2; o permitido é %3.")
                .arg(field)
                .arg(row.choices.front() + digit)
                .arg(AllowedText(row));
        // Uneven steps give no value to count on to, so the message names the digit itself.
        return QStringLiteral("%1 tem o dígito %2 da placa, que não corresponde a nenhum valor; os "
                              "valores permitidos são %3.")
            .arg(field)
            .arg(digit)
            .arg(listed(row.choices, QStringLiteral(" e ")));
    }
    case SettingKind::Text:
        // Every Text row is held to the call sign's rules and length, whatever its own width; a
        // text setting with other rules needs a branch of its own here.
        return CallsignProblem(QString::fromLatin1(row.getText(value)), field);
    }
    return {};
}

// Goes in table order, so a problem in the settings text is told before one in the identifier. The
// call sign and the interval are tested even when the identifier is switched off.
QString Problem(const BoardSettings& value)
{
    for (const SettingDescription& row : kSettings) {
        if (QString p = Problem(row, value); !p.isEmpty())
            return p;
    }
    return {};
}

} // namespace Settings
