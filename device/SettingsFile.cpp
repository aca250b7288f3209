#include "SettingsFile.h"

#include "BoardTextGate.h"
#include "Errors.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>

namespace {

using namespace SettingsFile;

const QString kTexts = QStringLiteral("textos");
const QString kOrigin = QStringLiteral("origem");
const QString kFormat = QStringLiteral("formato");
const QString kVersionKey = QStringLiteral("versao");

const QString kSettingsText = QStringLiteral("configuracao");
const QString kIdentifierText = QStringLiteral("identificador");

const QString kReport = QStringLiteral("relatorio");

const QString kSavedAt = QStringLiteral("data_hora");
const QString kDescription = QStringLiteral("descricao");
const QString kPort = QStringLiteral("porta");
const QString kProgram = QStringLiteral("programa");

constexpr char kUtf8Bom[] = "\xEF\xBB\xBF";

// A board's report is a few dozen bytes; a reply far longer is mostly noise.
// Percent-encoded at most three bytes for one, this much stays well within
// what a settings file may hold.
constexpr qsizetype kMaxReportKept = 16 * 1024;

[[noreturn]] void fail(const QString& message)
{
    throw QuelmaroError(message);
}

// A board's report as the file keeps it: percent-encoded, every byte
// outside the visible ASCII and "%" itself as "%HH" (the "§" is "%C2%A7", a
// line end "%0D%0A"). The file stays plain ASCII, and a byte no text
// encoding would carry (a 0xE9 the board sent alone) comes back as it was.
QString escapedReport(const QByteArray& bytes)
{
    QByteArray visible;
    for (char c = 0x20; c < 0x7F; ++c) {
        if (c != '%')
            visible += c;
    }
    return QString::fromLatin1(bytes.toPercentEncoding(visible));
}

std::optional<QByteArray> unescapedReport(const QString& text)
{
    const auto isHex = [](QChar h) { return QStringLiteral("0123456789abcdefABCDEF").contains(h); };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < 0x20 || c >= 0x7F)
            return std::nullopt;
        if (c == u'%' && (i + 2 >= text.size() || !isHex(text.at(i + 1)) || !isHex(text.at(i + 2))))
            return std::nullopt;
    }
    return QByteArray::fromPercentEncoding(text.toLatin1());
}

// The board's text for `text` in a kept report, read in `layout`; empty
// when the report does not give one.
QByteArray reportText(const QByteArray& report, BoardText text, Settings::Table layout)
{
    if (report.isEmpty())
        return {};
    try {
        const DeviceReport r = DeviceTexts::ParseDeviceReport(report, layout);
        return text == BoardText::Settings ? r.settingsText : r.identifierText;
    } catch (const QuelmaroError&) {
        return {};
    }
}

QString quoted(const QString& name)
{
    return u'"' + name + u'"';
}

// As JSON writes it: shortest form that reads back the same, no "e+06" for
// a seven-digit integer.
QString number(double value)
{
    const QByteArray list = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return QString::fromLatin1(list.mid(1, list.size() - 2));
}

QString describe(const QJsonValue& v)
{
    switch (v.type()) {
    case QJsonValue::Bool:
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double:
        return number(v.toDouble());
    case QJsonValue::String:
        return quoted(v.toString());
    case QJsonValue::Array:
        return QStringLiteral("uma lista");
    case QJsonValue::Object:
        return QStringLiteral("um grupo { }");
    default:
        return QStringLiteral("null");
    }
}

// One group of the file ({ } under a name) read field by field; every read
// either returns a valid value or throws with the field's name.
class Group {
public:
    Group(const QJsonObject& object, const QString& name)
        : m_object(object)
        , m_name(name)
    {
    }

    static Group required(const QJsonObject& parent, const QString& name)
    {
        const QJsonValue v = parent.value(name);
        if (v.isUndefined())
            fail(QStringLiteral("Falta o grupo %1 no arquivo.").arg(quoted(name)));
        if (!v.isObject())
            fail(QStringLiteral("O campo %1 deve ser um grupo { }, mas vale %2.")
                     .arg(quoted(name), describe(v)));
        return Group(v.toObject(), name);
    }

    int integer(const QString& field, int min, int max) const
    {
        const double d = wholeNumber(field);
        if (d < min || d > max)
            fail(QStringLiteral("O campo %1 vale %2; o permitido é de %3 a %4.")
                     .arg(quoted(field), number(d), QString::number(min), QString::number(max)));
        return static_cast<int>(d);
    }

    // A choice is stored as the value people see; the board's digit is its
    // position in the list.
    int choice(const SettingDescription& row) const
    {
        const QString field = QString::fromUtf8(row.fileKey);
        const std::span<const int> c = row.choices;
        const bool range = Settings::ChoicesAreRange(row);
        const double d = range ? integer(field, c.front(), c.back()) : wholeNumber(field);
        const std::optional<int> digit =
            d >= c.front() && d <= c.back() ? Settings::NumberFor(row, int(d)) : std::nullopt;
        if (!digit) {
            QStringList allowed;
            for (int v : c)
                allowed << QString::number(v);
            const QString last = allowed.takeLast();
            fail(QStringLiteral("O campo %1 vale %2; os valores permitidos são %3 e %4.")
                     .arg(quoted(field), number(d), allowed.join(QStringLiteral(", ")), last));
        }
        return *digit;
    }

    bool boolean(const QString& field) const
    {
        const QJsonValue v = value(field);
        if (!v.isBool())
            fail(QStringLiteral("O campo %1 deve ser true ou false, mas vale %2.")
                     .arg(quoted(field), describe(v)));
        return v.toBool();
    }

    QString text(const QString& field) const
    {
        const QJsonValue v = value(field);
        if (!v.isString())
            fail(QStringLiteral("O campo %1 deve ser um texto entre aspas, mas vale %2.")
                     .arg(quoted(fullName(field)), describe(v)));
        return v.toString();
    }

    std::optional<QString> optionalText(const QString& field) const
    {
        if (!m_object.contains(field))
            return std::nullopt;
        return text(field);
    }

    // A field the format does not know is refused rather than dropped, so
    // that a misspelt name is not silently lost on the next save.
    void onlyKnown(const QStringList& known, int version) const
    {
        for (const QString& key : m_object.keys()) {
            if (known.contains(key))
                continue;
            const QString where =
                m_name.isEmpty() ? QString() : QStringLiteral(" em ") + quoted(m_name);
            fail(QStringLiteral("O campo %1%2 não faz parte do formato (versão %3).")
                     .arg(quoted(key), where, QString::number(version)));
        }
    }

    QString fullName(const QString& field) const
    {
        // Names under "configuracoes" and "identificador" are unique; the
        // texts' and notes' names repeat group names, so they carry their group.
        if (m_name == kTexts || m_name == kOrigin)
            return m_name + u'.' + field;
        return field;
    }

private:
    QJsonValue value(const QString& field) const
    {
        QJsonValue v = m_object.value(field);
        if (v.isUndefined())
            fail(QStringLiteral("Falta o campo %1 no grupo %2.")
                     .arg(quoted(fullName(field)), quoted(m_name)));
        return v;
    }

    double wholeNumber(const QString& field) const
    {
        const QJsonValue v = value(field);
        if (!v.isDouble() || std::trunc(v.toDouble()) != v.toDouble())
            fail(QStringLiteral("O campo %1 deve ser um número inteiro, mas vale %2.")
                     .arg(quoted(field), describe(v)));
        return v.toDouble();
    }

    QJsonObject m_object;
    QString m_name;
};

// How a text in the file differs from the one the fields make, naming the
// field, for the note that it was stale.
QString textDifference(const QString& name, const QString& inFile, BoardText text,
                       const QByteArray& built, Settings::Table table)
{
    const QString expected = QString::fromLatin1(built);
    if (inFile == expected)
        return {};
    qsizetype i = 0;
    while (i < inFile.size() && i < expected.size() && inFile.at(i) == expected.at(i))
        ++i;
    QString where = QStringLiteral("sobram caracteres no fim");
    if (i < expected.size()) {
        for (const SettingDescription& row : table) {
            if (row.text == text && i < row.offset + row.width) {
                where = QStringLiteral("difere em %1").arg(quoted(QString::fromUtf8(row.fileKey)));
                break;
            }
        }
    }
    return QStringLiteral("O campo %1 vale %2, mas os campos de %3 dão %4 (%5).")
        .arg(quoted(name), quoted(inFile), quoted(Settings::FileGroup(text)), quoted(expected),
             where);
}

// Line and column of a byte offset, counted as an editor does.
QString position(const QByteArray& text, qsizetype offset)
{
    const QByteArray before = text.left(offset);
    const qsizetype line = before.count('\n') + 1;
    // Columns count characters, as an editor shows them, not UTF-8 bytes.
    const qsizetype column = QString::fromUtf8(before.mid(before.lastIndexOf('\n') + 1)).size() + 1;
    return QStringLiteral("linha %1, coluna %2").arg(line).arg(column);
}

// QJsonDocument keeps the last of two equal keys in a group, so a file
// that reads as sensitivity 5 to an eye stopping at the first could send
// 25. The text is walked once more (it is valid JSON by now) and a key
// given twice in one group is refused.
void refuseRepeatedKeys(const QByteArray& json)
{
    struct Level {
        bool object = false;
        bool expectKey = false;
        QString name; // the key the group is under; empty at the top
        QStringList keys;
    };
    QList<Level> levels;
    QString lastKey;
    for (qsizetype i = 0; i < json.size(); ++i) {
        const char c = json.at(i);
        if (c == '{' || c == '[') {
            levels.append({c == '{', c == '{', lastKey, {}});
        } else if (c == '}' || c == ']') {
            if (!levels.isEmpty())
                levels.removeLast();
        } else if (c == ',') {
            if (!levels.isEmpty())
                levels.last().expectKey = levels.last().object;
        } else if (c == '"') {
            qsizetype end = i + 1;
            while (end < json.size() && json.at(end) != '"')
                end += json.at(end) == '\\' ? 2 : 1;
            if (!levels.isEmpty() && levels.last().expectKey) {
                // Decoded by the JSON reader itself, escapes and all.
                const QString key = QJsonDocument::fromJson('[' + json.mid(i, end + 1 - i) + ']')
                                        .array()
                                        .at(0)
                                        .toString();
                Level& level = levels.last();
                if (level.keys.contains(key))
                    fail(level.name.isEmpty()
                             ? QStringLiteral("O campo %1 aparece duas vezes no arquivo; "
                                              "deixe só um.")
                                   .arg(quoted(key))
                             : QStringLiteral("O campo %1 aparece duas vezes no grupo %2; "
                                              "deixe só um.")
                                   .arg(quoted(key), quoted(level.name)));
                level.keys << key;
                level.expectKey = false;
                lastKey = key;
            }
            i = end;
        }
    }
}

QJsonObject parseTop(QByteArray bytes)
{
    if (bytes.size() > kMaxFileSize)
        fail(TooLarge(QStringLiteral("O arquivo"), QString::number(bytes.size())));
    if (bytes.startsWith(kUtf8Bom))
        bytes.remove(0, 3);
    if (bytes.trimmed().isEmpty())
        fail(QStringLiteral("O arquivo está vazio."));

    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError) {
        // A file cut short fails at its last byte; say so, the likely cause
        // is an interrupted copy or save.
        qsizetype end = bytes.size();
        while (end > 0 && QChar::isSpace(uchar(bytes.at(end - 1))))
            --end;
        if (error.offset >= end)
            fail(QStringLiteral("O arquivo termina antes da hora (o texto acaba na %1): parece "
                                "cortado.")
                     .arg(position(bytes, end - 1)));
        // Qt reports where it stopped reading, at or just after the fault.
        fail(QStringLiteral("O arquivo não é um texto JSON válido: erro perto da %1.")
                 .arg(position(bytes, error.offset)));
    }
    if (!doc.isObject())
        fail(QStringLiteral("O arquivo não é um arquivo de configurações do Quelmaro: o texto "
                            "não começa por \"{\"."));
    refuseRepeatedKeys(bytes);
    return doc.object();
}

// The file's format version, one `table` reads.
int checkFormatAndVersion(const QJsonObject& top, Settings::Table table)
{
    const QString notOurs = QStringLiteral("O arquivo não é um arquivo de configurações do "
                                           "Quelmaro: ");
    const QJsonValue format = top.value(kFormat);
    if (format.isUndefined())
        fail(notOurs + QStringLiteral("falta o campo %1.").arg(quoted(kFormat)));
    if (format != QJsonValue(QLatin1String(kFormatName)))
        fail(notOurs
             + QStringLiteral("o campo %1 vale %2, e não \"%3\".")
                   .arg(quoted(kFormat), describe(format), QLatin1String(kFormatName)));

    const QJsonValue version = top.value(kVersionKey);
    if (version.isUndefined())
        fail(QStringLiteral("Falta o campo %1 no arquivo.").arg(quoted(kVersionKey)));
    const double v = version.toDouble(-1);
    if (!version.isDouble() || std::trunc(v) != v)
        fail(QStringLiteral("O campo %1 deve ser um número inteiro, mas vale %2.")
                 .arg(quoted(kVersionKey), describe(version)));
    const int newest = Settings::FormatVersion(table);
    if (v > newest)
        fail(QStringLiteral("Este arquivo vem de um Quelmaro mais novo (formato versão %1); esta "
                            "versão do Quelmaro lê até a versão %2. Atualize o Quelmaro para "
                            "abri-lo.")
                 .arg(number(v), QString::number(newest)));
    if (v < 1)
        fail(QStringLiteral("O campo %1 vale %2; as versões começam em 1.")
                 .arg(quoted(kVersionKey), number(v)));
    return int(v);
}

QJsonValue fieldValue(const SettingDescription& row, const BoardSettings& value)
{
    switch (row.kind) {
    case SettingKind::Number:
        return row.getNumber(value);
    case SettingKind::OnOff:
        return row.getNumber(value) != 0;
    case SettingKind::Choice: {
        // A digit with no value people know is kept by the board's text.
        const std::optional<int> shown = Settings::ShownValue(row, row.getNumber(value));
        return shown ? QJsonValue(*shown) : QJsonValue(QJsonValue::Null);
    }
    case SettingKind::Text:
        return QString::fromLatin1(row.getText(value));
    }
    return {};
}

QJsonObject fieldsOf(BoardText text, const BoardSettings& value,
                     Settings::Table table = Settings::kSettings)
{
    QJsonObject group;
    for (const SettingDescription& row : table) {
        if (row.text == text)
            group[QString::fromUtf8(row.fileKey)] = fieldValue(row, value);
    }
    return group;
}

// The notes, each left out when empty, the group too when all are.
void addOrigin(QJsonObject& top, const SettingsFileOrigin& notesOf)
{
    QJsonObject origin;
    const std::pair<const QString&, const QString&> notes[] = {
        {kSavedAt, notesOf.savedAt},
        {kDescription, notesOf.description},
        {kPort, notesOf.port},
        {kProgram, notesOf.program},
    };
    for (const auto& [key, value] : notes) {
        if (!value.isEmpty())
            origin[key] = value;
    }
    if (!origin.isEmpty())
        top[kOrigin] = origin;
}

// The report as a file keeps it. More than a report's worth is noise on the
// line: what follows the section mark is kept.
QByteArray keptReport(const QByteArray& reply)
{
    if (reply.size() <= kMaxReportKept)
        return reply;
    return reply.mid(qMax<qsizetype>(0, reply.indexOf(DeviceTexts::kSectionMark)))
        .left(kMaxReportKept);
}

QJsonObject toJson(const SettingsFileData& data)
{
    const BoardSettings value{data.settings, data.identifier.value_or(CwIdentifier{})};
    QJsonObject top;
    top[kFormat] = QLatin1String(kFormatName);
    top[kVersionKey] = Settings::FormatVersion();
    QJsonObject texts;
    for (BoardText text : {BoardText::Settings, BoardText::Identifier}) {
        if (text == BoardText::Identifier && !data.identifier)
            continue;
        top[Settings::FileGroup(text)] = fieldsOf(text, value);
        // A board's text that could never go back is kept by its report
        // alone: "textos" hold only what may be sent.
        const QByteArray sent = TextToSend(data, text);
        if (BoardTextGate::Problem(text, sent).isEmpty())
            texts[text == BoardText::Settings ? kSettingsText : kIdentifierText] =
                QString::fromLatin1(sent);
    }
    top[kTexts] = texts;
    if (!data.boardReport.isEmpty())
        top[kReport] = escapedReport(data.boardReport);
    addOrigin(top, data.origin);
    return top;
}

// The file's format: its version, the table that reads it, and the layout
// of its version (the table's rows not newer than it), in which its texts
// and its report are written.
struct Format {
    int version;
    Settings::Table table;
    std::vector<SettingDescription> layout;

    bool older() const { return version < Settings::FormatVersion(table); }
};

// The rows of `text` a file of this format lacks (brought by a later version).
QList<const SettingDescription*> rowsAfter(const Format& format, BoardText text)
{
    QList<const SettingDescription*> rows;
    for (const SettingDescription& row : format.table) {
        if (row.text == text && row.since > format.version)
            rows << &row;
    }
    return rows;
}

// One text's group read field by field into value; a row the file's
// version did not have yet takes its default.
void readGroup(const QJsonObject& top, BoardText text, BoardSettings& value, const Format& format)
{
    const Group group = Group::required(top, Settings::FileGroup(text));
    // The defaults first: a field that fails below still leaves them set
    // for a board's text read in its place.
    for (const SettingDescription* row : rowsAfter(format, text)) {
        if (row->kind == SettingKind::Text)
            row->setText(value, QByteArray(row->byDefaultText));
        else
            row->setNumber(value, row->byDefault);
    }
    QStringList known;
    for (const SettingDescription& row : format.layout) {
        if (row.text != text)
            continue;
        const QString key = QString::fromUtf8(row.fileKey);
        known << key;
        switch (row.kind) {
        case SettingKind::Number:
            row.setNumber(value, group.integer(key, row.low, row.high));
            break;
        case SettingKind::OnOff:
            row.setNumber(value, group.boolean(key));
            break;
        case SettingKind::Choice:
            row.setNumber(value, group.choice(row));
            break;
        case SettingKind::Text: {
            const QString t = group.text(key);
            if (const QString problem =
                    Settings::CallsignProblem(t, QStringLiteral("O campo ") + quoted(key));
                !problem.isEmpty())
                fail(problem);
            row.setText(value, t.toLatin1());
            break;
        }
        }
    }
    group.onlyKnown(known, format.version);
}

// As JSON reads it back, so that a group built here compares with one
// parsed from a file (numbers alike).
QJsonObject asParsed(const QJsonObject& object)
{
    return QJsonDocument::fromJson(QJsonDocument(object).toJson(QJsonDocument::Compact)).object();
}

// The file's text for `text` in "textos", one byte per character as the
// board's bytes were stored; empty when there is none.
QByteArray textInFile(const QJsonObject& top, BoardText text)
{
    const QJsonValue inFile = top.value(kTexts).toObject().value(
        text == BoardText::Settings ? kSettingsText : kIdentifierText);
    const QString chars = inFile.toString();
    if (std::any_of(chars.begin(), chars.end(), [](QChar c) { return c.unicode() > 0xFF; }))
        return {};
    return chars.toLatin1();
}

// When a board's text (kept in "textos", or in the report) reads into
// exactly the group's fields in the file's layout, it is the board's own (a
// backup): the value it reads into goes into `value`, and the text is
// returned. Otherwise nothing.
std::optional<QByteArray> boardCopy(const QJsonObject& top, BoardText text, const QByteArray& bytes,
                                    BoardSettings& value, Settings::Table layout)
{
    const QJsonValue group = top.value(Settings::FileGroup(text));
    if (!group.isObject() || bytes.size() != Settings::TextLength(text, layout))
        return std::nullopt;
    BoardSettings read = value;
    try {
        DeviceTexts::ParseText(text, bytes, read, layout);
    } catch (const QuelmaroError&) {
        return std::nullopt;
    }
    if (asParsed(fieldsOf(text, read, layout)) != group.toObject())
        return std::nullopt;
    value = read;
    return bytes;
}

// A board's text of an older layout in today's: the rows it lacks, which
// sit at its end, take their characters from the value (their defaults).
QByteArray widened(BoardText text, QByteArray bytes, const BoardSettings& value,
                   const Format& format)
{
    for (const SettingDescription* row : rowsAfter(format, text)) {
        const QByteArray part = DeviceTexts::BuildText(text, value, std::span(row, 1));
        if (bytes.size() < row->offset + row->width)
            bytes.resize(row->offset + row->width, ' ');
        bytes.replace(row->offset, row->width, part);
    }
    return bytes;
}

} // namespace

namespace SettingsFile {

QString TooLarge(const QString& what, const QString& size)
{
    return QStringLiteral("%1 tem %2 bytes; um arquivo de configurações tem no máximo %3 KiB. "
                          "Verifique se é o arquivo certo.")
        .arg(what, size)
        .arg(kMaxFileSize / 1024);
}

QString Problem(const SettingsFileData& data)
{
    BoardSettings value{data.settings, data.identifier.value_or(CwIdentifier{})};
    for (const SettingDescription& row : Settings::kSettings) {
        if (row.text == BoardText::Identifier && !data.identifier)
            continue;
        if (!BoardTextOf(data, row.text).isEmpty())
            continue;
        if (QString p = Settings::Problem(row, value); !p.isEmpty())
            return p;
    }
    // A kept text must be the one the values were read from: the file
    // stores both, and opening it compares them.
    for (BoardText text : {BoardText::Settings, BoardText::Identifier}) {
        const QByteArray& kept = BoardTextOf(data, text);
        if (kept.isEmpty())
            continue;
        BoardSettings read = value;
        try {
            DeviceTexts::ParseText(text, kept, read);
        } catch (const QuelmaroError& e) {
            return e.message();
        }
        if (kept.size() != Settings::TextLength(text) || read != value
            || (text == BoardText::Identifier && !data.identifier))
            return QStringLiteral("O texto da placa \"%1\" não corresponde aos valores guardados "
                                  "com ele.")
                .arg(QString::fromLatin1(kept));
        // One that cannot go back is found again only in the report.
        if (!BoardTextGate::Problem(text, kept).isEmpty()
            && reportText(data.boardReport, text, Settings::kSettings) != kept)
            return QStringLiteral("O texto da placa \"%1\" não pode voltar à placa e não está no "
                                  "relatório guardado com ele.")
                .arg(DeviceTexts::Visible(kept));
    }
    return {};
}

// One sentence per row of `bytes` whose value the fields cannot say as the
// board holds it: outside the limits, or not giving its part of the text back.
static QStringList beyondFields(BoardText text, const QByteArray& bytes, const BoardSettings& value,
                                Settings::Table table = Settings::kSettings)
{
    const QList<const SettingDescription*> notCarried =
        DeviceTexts::RowsNotCarried(text, bytes, value, table);
    QStringList said;
    for (const SettingDescription& row : table) {
        if (row.text != text)
            continue;
        if (QString p = Settings::Problem(row, value); !p.isEmpty())
            said << p;
        else if (notCarried.contains(&row))
            said << QStringLiteral("O campo \"%1\" tem \"%2\" no texto da placa, que o valor "
                                   "\"%3\" não reproduz.")
                        .arg(QString::fromUtf8(row.fileKey),
                             QString::fromLatin1(bytes.mid(row.offset, row.width)),
                             Settings::ShownText(row, value));
    }
    return said;
}

SettingsFileData FromReport(const DeviceReport& report, const SettingsFileOrigin& origin)
{
    SettingsFileData data{report.settings, report.identifier, origin, {}, {}, {}, {}, {}};
    // The report itself, whatever it holds.
    data.boardReport = keptReport(report.reply);
    const BoardSettings value{report.settings, report.identifier.value_or(CwIdentifier{})};
    // A text is kept whole when the fields cannot say all it holds. One the
    // gate refuses (a board written with "$4B0" by an older program) goes
    // back as its values in the board's plain digits when they make a text
    // the board takes ("1200"), the same setting; otherwise it is kept as it
    // came, and only the report holds it: it cannot go back, and opening
    // the file says so.
    const auto kept = [&](BoardText text, const QByteArray& bytes) {
        QByteArray sendable = bytes;
        if (!BoardTextGate::Problem(text, bytes).isEmpty()) {
            sendable = DeviceTexts::BuildText(text, value);
            if (!BoardTextGate::Problem(text, sendable).isEmpty())
                return bytes;
        }
        return beyondFields(text, sendable, value).isEmpty() ? QByteArray() : sendable;
    };
    data.boardSettingsText = kept(BoardText::Settings, report.settingsText);
    if (report.identifier)
        data.boardIdentifierText = kept(BoardText::Identifier, report.identifierText);
    return data;
}

const QByteArray& BoardTextOf(const SettingsFileData& data, BoardText text)
{
    return text == BoardText::Settings ? data.boardSettingsText : data.boardIdentifierText;
}

QByteArray TextToSend(const SettingsFileData& data, BoardText text, Settings::Table table)
{
    const QByteArray& kept = BoardTextOf(data, text);
    if (!kept.isEmpty())
        return kept;
    return DeviceTexts::BuildText(text, {data.settings, data.identifier.value_or(CwIdentifier{})},
                                  table);
}

QStringList ValuesNotShown(const SettingsFileData& data, Settings::Table table)
{
    const BoardSettings value{data.settings, data.identifier.value_or(CwIdentifier{})};
    QStringList said;
    for (BoardText text : {BoardText::Settings, BoardText::Identifier}) {
        const QByteArray& kept = BoardTextOf(data, text);
        if (kept.isEmpty())
            continue;
        said << beyondFields(text, kept, value, table);
        if (const QString problem = BoardTextGate::Problem(text, kept, table); !problem.isEmpty())
            said << QStringLiteral("%1 A cópia guarda esse texto como a placa o informou, mas "
                                   "ele não pode voltar a ela assim; para gravar o resto, dê um "
                                   "valor novo a esse campo.")
                        .arg(problem);
    }
    return said;
}

} // namespace SettingsFile

QByteArray SaveReportOnlyFile(const QByteArray& reply, const SettingsFileOrigin& origin)
{
    QJsonObject top;
    top[kFormat] = QLatin1String(kFormatName);
    top[kVersionKey] = Settings::FormatVersion();
    top[kReport] = escapedReport(keptReport(reply));
    addOrigin(top, origin);
    return QJsonDocument(top).toJson(QJsonDocument::Indented);
}

QByteArray SaveSettingsFile(const SettingsFileData& data)
{
    const QString problem = SettingsFile::Problem(data);
    if (!problem.isEmpty())
        throw QuelmaroError(problem);
    return QJsonDocument(toJson(data)).toJson(QJsonDocument::Indented);
}

SettingsFileData LoadSettingsFile(const QByteArray& bytes, Settings::Table table)
{
    const QJsonObject top = parseTop(bytes);
    const int version = checkFormatAndVersion(top, table);
    // Everything below reads the file in the layout of its own version.
    const Format format{version, table, Settings::RowsOfVersion(version, table)};
    const Settings::Table layout = format.layout;
    const QString settingsGroup = Settings::FileGroup(BoardText::Settings);
    const QString identifierGroup = Settings::FileGroup(BoardText::Identifier);
    Group(top, QString())
        .onlyKnown({kFormat, kVersionKey, settingsGroup, identifierGroup, kTexts, kOrigin, kReport},
                   format.version);

    // Whatever the texts say, they are the board's form or the file is
    // refused: a kept text goes to the board as it is.
    if (const QJsonValue texts = top.value(kTexts); texts.isObject()) {
        const std::pair<const QString&, BoardText> both[] = {
            {kSettingsText, BoardText::Settings}, {kIdentifierText, BoardText::Identifier}};
        for (const auto& [key, text] : both) {
            const QJsonValue v = texts.toObject().value(key);
            if (!v.isString())
                continue;
            const QString chars = v.toString();
            const QString name = quoted(kTexts + u'.' + key);
            for (QChar ch : chars) {
                if (ch.unicode() > 0xFF)
                    fail(QStringLiteral("O campo %1 tem o caractere \"%2\", que a placa não "
                                        "guarda.")
                             .arg(name, QString(ch)));
            }
            if (const QString problem = BoardTextGate::Problem(text, chars.toLatin1(), layout);
                !problem.isEmpty())
                fail(QStringLiteral("O campo %1 não pode ir para a placa. %2").arg(name, problem));
        }
    }

    SettingsFileData data;
    if (top.contains(kReport)) {
        const QJsonValue v = top.value(kReport);
        const std::optional<QByteArray> report =
            v.isString() ? unescapedReport(v.toString()) : std::nullopt;
        if (!report)
            fail(QStringLiteral("O campo %1 deve ser o relatório da placa num texto entre aspas, "
                                "com %HH para cada byte que não for ASCII visível e para o "
                                "próprio \"%\", mas vale %2.")
                     .arg(quoted(kReport), describe(v)));
        data.boardReport = *report;
    }

    // A report kept alone: the board's settings could not be read from it.
    if (!top.contains(settingsGroup) && !data.boardReport.isEmpty()) {
        try {
            DeviceTexts::ParseDeviceReport(data.boardReport, layout);
        } catch (const QuelmaroError& e) {
            fail(QStringLiteral("O arquivo guarda só o relatório da placa, que não pôde ser lido "
                                "(%1): não há configurações para restaurar. O relatório está no "
                                "campo %2, como a placa o enviou.")
                     .arg(e.message(), quoted(kReport)));
        }
    }

    BoardSettings value;
    // A group within the limits is read as it is; one beyond them only
    // with the board's own text beside it, in "textos" or, for a text that
    // could not go back, in the report. Either way, a text that reads into
    // exactly the fields is kept to be sent as it is, widened to today's
    // layout when the file is older.
    const auto readWithText = [&](BoardText text) {
        std::optional<QByteArray> copy;
        try {
            readGroup(top, text, value, format);
            copy = boardCopy(top, text, textInFile(top, text), value, layout);
            if (copy && *copy == DeviceTexts::BuildText(text, value, layout))
                copy.reset();
        } catch (const QuelmaroError&) {
            copy = boardCopy(top, text, textInFile(top, text), value, layout);
            if (!copy)
                copy =
                    boardCopy(top, text, reportText(data.boardReport, text, layout), value, layout);
            if (!copy)
                throw;
        }
        (text == BoardText::Settings ? data.boardSettingsText : data.boardIdentifierText) =
            copy ? widened(text, *copy, value, format) : QByteArray();
    };
    readWithText(BoardText::Settings);
    data.settings = value.settings;
    if (top.contains(identifierGroup)) {
        readWithText(BoardText::Identifier);
        data.identifier = value.identifier;
    }

    // The texts are for the eye: the fields decide, and a disagreement is
    // only noted (a person changed a field by hand).
    if (top.contains(kTexts)) {
        const Group texts = Group::required(top, kTexts);
        QStringList stale;
        const std::pair<const QString&, BoardText> both[] = {
            {kSettingsText, BoardText::Settings}, {kIdentifierText, BoardText::Identifier}};
        for (const auto& [key, text] : both) {
            if (const auto inFile = texts.optionalText(key)) {
                if (text == BoardText::Identifier && !data.identifier)
                    continue;
                if (!SettingsFile::BoardTextOf(data, text).isEmpty())
                    continue;
                const QString d =
                    textDifference(texts.fullName(key), *inFile, text,
                                   DeviceTexts::BuildText(text, value, layout), layout);
                if (!d.isEmpty())
                    stale << d;
            }
        }
        texts.onlyKnown({kSettingsText, kIdentifierText}, format.version);
        data.staleTexts = stale.join(u' ');
    }

    if (top.contains(kOrigin)) {
        const Group origin = Group::required(top, kOrigin);
        data.origin.savedAt = origin.optionalText(kSavedAt).value_or(QString());
        data.origin.description = origin.optionalText(kDescription).value_or(QString());
        data.origin.port = origin.optionalText(kPort).value_or(QString());
        data.origin.program = origin.optionalText(kProgram).value_or(QString());
        origin.onlyKnown({kSavedAt, kDescription, kPort, kProgram}, format.version);
    }

    QStringList defaulted;
    for (BoardText text : {BoardText::Settings, BoardText::Identifier}) {
        if (text == BoardText::Identifier && !data.identifier)
            continue;
        for (const SettingDescription* row : rowsAfter(format, text))
            defaulted << QStringLiteral("%1 = %2").arg(quoted(QString::fromUtf8(row->fileKey)),
                                                       describe(fieldValue(*row, value)));
    }
    if (!defaulted.isEmpty())
        data.olderFormat = QStringLiteral("O arquivo é do formato versão %1, e este Quelmaro grava "
                                          "a versão %2: o que o arquivo não tinha ficou com o "
                                          "valor padrão (%3).")
                               .arg(format.version)
                               .arg(Settings::FormatVersion(table))
                               .arg(defaulted.join(QStringLiteral(", ")));
    return data;
}
