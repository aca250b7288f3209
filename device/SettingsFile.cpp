#include "SettingsFile.h"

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

const QString kSettings = QStringLiteral("configuracoes");
const QString kIdentifier = QStringLiteral("identificador");
const QString kTexts = QStringLiteral("textos");
const QString kOrigin = QStringLiteral("origem");
const QString kFormat = QStringLiteral("formato");
const QString kVersionKey = QStringLiteral("versao");

const QString kSensitivity = QStringLiteral("sensibilidade");
const QString kRelaxation = QStringLiteral("relaxamento_ms");
const QString kAntiloop = QStringLiteral("anti_loop_ms");
const QString kRogerBeep = QStringLiteral("roger_bip");
const QString kBeep = QStringLiteral("bip");
const QString kFullWave = QStringLiteral("onda_completa");
const QString kDebug = QStringLiteral("debug");

const QString kOn = QStringLiteral("ligado");
const QString kCallsign = QStringLiteral("indicativo");
const QString kInterval = QStringLiteral("intervalo_min");

const QString kSettingsText = QStringLiteral("configuracao");
const QString kIdentifierText = QStringLiteral("identificador");

const QString kSavedAt = QStringLiteral("data_hora");
const QString kDescription = QStringLiteral("descricao");
const QString kPort = QStringLiteral("porta");
const QString kProgram = QStringLiteral("programa");

constexpr int kMaxCallsign = 6;
constexpr char kUtf8Bom[] = "\xEF\xBB\xBF";

// Which field each character of the board's texts comes from, so that a text
// that disagrees with the fields can name the field.
struct TextSpan {
    int end; // one past the field's last character
    const QString* field;
};
const TextSpan kSettingsSpans[] = {{2, &kSensitivity}, {6, &kRelaxation}, {9, &kAntiloop},
                                   {10, &kRogerBeep},  {11, &kBeep},      {12, &kFullWave},
                                   {13, &kDebug}};
const TextSpan kIdentifierSpans[] = {{1, &kOn}, {7, &kCallsign}, {8, &kInterval}};

[[noreturn]] void fail(const QString& message)
{
    throw QuelmaroError(message);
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

QString listed(const QList<int>& values)
{
    QStringList parts;
    for (int v : values)
        parts << QString::number(v);
    const QString last = parts.takeLast();
    return parts.join(QStringLiteral(", ")) + QStringLiteral(" e ") + last;
}

QString outOfRange(const QString& field, double value, int min, int max)
{
    return QStringLiteral("O campo %1 vale %2; o permitido é de %3 a %4.")
        .arg(quoted(field), number(value), QString::number(min), QString::number(max));
}

QString intervalNotListed(double minutes)
{
    const QList<int> allowed(std::begin(kIntervalMinutes), std::end(kIntervalMinutes));
    return QStringLiteral("O campo %1 vale %2; os valores permitidos são %3.")
        .arg(quoted(kInterval), number(minutes), listed(allowed));
}

// The window's edit takes blank to "~"; the board shows capitals only, and
// the window raises letters as they are typed.
QString callsignProblem(const QString& callsign)
{
    for (QChar c : callsign) {
        if (c >= u'a' && c <= u'z')
            return QStringLiteral("O campo %1 tem a letra minúscula \"%2\"; o indicativo usa "
                                  "letras maiúsculas (como \"PY2XX\").")
                .arg(quoted(kCallsign), QString(c));
        if (c < u' ' || c > u'~') {
            const QString shown = c.isPrint() ? u'"' + QString(c) + u'"'
                                              : QStringLiteral("de código %1").arg(c.unicode());
            return QStringLiteral("O campo %1 tem o caractere %2, que o indicativo não aceita: só "
                                  "letras de A a Z, algarismos, o espaço e sinais ASCII visíveis.")
                .arg(quoted(kCallsign), shown);
        }
    }
    if (callsign.size() > kMaxCallsign)
        return QStringLiteral("O campo %1 tem %2 caracteres (%3); o máximo é %4.")
            .arg(quoted(kCallsign), QString::number(callsign.size()), quoted(callsign),
                 QString::number(kMaxCallsign));
    return {};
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
            fail(outOfRange(field, d, min, max));
        return static_cast<int>(d);
    }

    int intervalIndex() const
    {
        const double d = wholeNumber(kInterval);
        const auto* found = std::find(std::begin(kIntervalMinutes), std::end(kIntervalMinutes), d);
        if (found == std::end(kIntervalMinutes))
            fail(intervalNotListed(d));
        return static_cast<int>(found - std::begin(kIntervalMinutes));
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
    void onlyKnown(const QStringList& known) const
    {
        for (const QString& key : m_object.keys()) {
            if (known.contains(key))
                continue;
            const QString where =
                m_name.isEmpty() ? QString() : QStringLiteral(" em ") + quoted(m_name);
            fail(QStringLiteral("O campo %1%2 não faz parte do formato (versão %3).")
                     .arg(quoted(key), where, QString::number(kVersion)));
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

template <std::size_t N>
QString fieldAt(const TextSpan (&spans)[N], qsizetype position)
{
    for (const TextSpan& span : spans) {
        if (position < span.end)
            return quoted(*span.field);
    }
    return {};
}

template <std::size_t N>
void checkText(const QString& name, const QString& inFile, const QByteArray& built,
               const QString& group, const TextSpan (&spans)[N])
{
    const QString expected = QString::fromLatin1(built);
    if (inFile == expected)
        return;
    qsizetype i = 0;
    while (i < inFile.size() && i < expected.size() && inFile.at(i) == expected.at(i))
        ++i;
    const QString where = i < expected.size()
        ? QStringLiteral("difere em %1").arg(fieldAt(spans, i))
        : QStringLiteral("sobram caracteres no fim");
    fail(QStringLiteral("O campo %1 vale %2, mas os campos de %3 dão %4 (%5). Corrija um ou outro.")
             .arg(quoted(name), quoted(inFile), quoted(group), quoted(expected), where));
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

QJsonObject parseTop(QByteArray bytes)
{
    if (bytes.size() > kMaxFileSize)
        fail(QStringLiteral("O arquivo tem %1 bytes; um arquivo de configurações tem menos de %2 "
                            "KiB. Verifique se é o arquivo certo.")
                 .arg(bytes.size())
                 .arg(kMaxFileSize / 1024));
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
    return doc.object();
}

void checkFormatAndVersion(const QJsonObject& top)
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
    if (v > kVersion)
        fail(QStringLiteral("Este arquivo vem de um Quelmaro mais novo (formato versão %1); esta "
                            "versão do Quelmaro lê até a versão %2. Atualize o Quelmaro para "
                            "abri-lo.")
                 .arg(number(v), QString::number(kVersion)));
    if (v < 1)
        fail(QStringLiteral("O campo %1 vale %2; as versões começam em 1.")
                 .arg(quoted(kVersionKey), number(v)));
}

QJsonObject toJson(const SettingsFileData& data)
{
    const VoxSettings& s = data.settings;
    const CwIdentifier& id = data.identifier;
    QJsonObject top;
    top[kFormat] = QLatin1String(kFormatName);
    top[kVersionKey] = kVersion;
    top[kSettings] = QJsonObject{
        {kSensitivity, s.sensitivity},
        {kRelaxation, s.relaxation},
        {kAntiloop, s.antiloop},
        {kRogerBeep, s.rogerBeep},
        {kBeep, s.beepIndex + 1},
        {kFullWave, s.fullWave},
        {kDebug, s.debug},
    };
    top[kIdentifier] = QJsonObject{
        {kOn, id.on},
        {kCallsign, QString::fromLatin1(id.callsign)},
        {kInterval, kIntervalMinutes[id.interval]},
    };
    top[kTexts] = QJsonObject{
        {kSettingsText, QString::fromLatin1(DeviceTexts::BuildSettingsText(s))},
        {kIdentifierText, QString::fromLatin1(DeviceTexts::BuildIdentifierText(id))},
    };
    QJsonObject origin;
    const std::pair<const QString&, const QString&> notes[] = {
        {kSavedAt, data.origin.savedAt},
        {kDescription, data.origin.description},
        {kPort, data.origin.port},
        {kProgram, data.origin.program},
    };
    for (const auto& [key, value] : notes) {
        if (!value.isEmpty())
            origin[key] = value;
    }
    if (!origin.isEmpty())
        top[kOrigin] = origin;
    return top;
}

} // namespace

namespace SettingsFile {

QString Problem(const SettingsFileData& data)
{
    const VoxSettings& s = data.settings;
    const CwIdentifier& id = data.identifier;
    if (!Limits::kSensitivity.contains(s.sensitivity))
        return outOfRange(kSensitivity, s.sensitivity, Limits::kSensitivity.low,
                          Limits::kSensitivity.high);
    if (!Limits::kRelaxation.contains(s.relaxation))
        return outOfRange(kRelaxation, s.relaxation, Limits::kRelaxation.low,
                          Limits::kRelaxation.high);
    if (!Limits::kAntiloop.contains(s.antiloop))
        return outOfRange(kAntiloop, s.antiloop, Limits::kAntiloop.low, Limits::kAntiloop.high);
    if (!Limits::kBeep.contains(s.beepIndex + 1))
        return outOfRange(kBeep, s.beepIndex + 1, Limits::kBeep.low, Limits::kBeep.high);
    if (id.interval < 0 || id.interval >= int(std::size(kIntervalMinutes)))
        return QStringLiteral("O intervalo do identificador tem o dígito %1; os do Quelmaro vão "
                              "de 0 a %2 (%3 minutos).")
            .arg(id.interval)
            .arg(int(std::size(kIntervalMinutes)) - 1)
            .arg(listed({std::begin(kIntervalMinutes), std::end(kIntervalMinutes)}));
    return callsignProblem(QString::fromLatin1(id.callsign));
}

} // namespace SettingsFile

QByteArray SaveSettingsFile(const SettingsFileData& data)
{
    const QString problem = SettingsFile::Problem(data);
    if (!problem.isEmpty())
        throw QuelmaroError(problem);
    return QJsonDocument(toJson(data)).toJson(QJsonDocument::Indented);
}

SettingsFileData LoadSettingsFile(const QByteArray& bytes)
{
    const QJsonObject top = parseTop(bytes);
    checkFormatAndVersion(top);
    Group(top, QString())
        .onlyKnown({kFormat, kVersionKey, kSettings, kIdentifier, kTexts, kOrigin});

    SettingsFileData data;
    VoxSettings& s = data.settings;
    const Group settings = Group::required(top, kSettings);
    s.sensitivity =
        settings.integer(kSensitivity, Limits::kSensitivity.low, Limits::kSensitivity.high);
    s.relaxation = settings.integer(kRelaxation, Limits::kRelaxation.low, Limits::kRelaxation.high);
    s.antiloop = settings.integer(kAntiloop, Limits::kAntiloop.low, Limits::kAntiloop.high);
    s.rogerBeep = settings.boolean(kRogerBeep);
    s.beepIndex = settings.integer(kBeep, Limits::kBeep.low, Limits::kBeep.high) - 1;
    s.fullWave = settings.boolean(kFullWave);
    s.debug = settings.boolean(kDebug);
    settings.onlyKnown(
        {kSensitivity, kRelaxation, kAntiloop, kRogerBeep, kBeep, kFullWave, kDebug});

    CwIdentifier& id = data.identifier;
    const Group identifier = Group::required(top, kIdentifier);
    id.on = identifier.boolean(kOn);
    const QString callsign = identifier.text(kCallsign);
    if (const QString problem = callsignProblem(callsign); !problem.isEmpty())
        fail(problem);
    id.callsign = callsign.toLatin1();
    id.interval = identifier.intervalIndex();
    identifier.onlyKnown({kOn, kCallsign, kInterval});

    const Group texts = Group::required(top, kTexts);
    checkText(texts.fullName(kSettingsText), texts.text(kSettingsText),
              DeviceTexts::BuildSettingsText(s), kSettings, kSettingsSpans);
    checkText(texts.fullName(kIdentifierText), texts.text(kIdentifierText),
              DeviceTexts::BuildIdentifierText(id), kIdentifier, kIdentifierSpans);
    texts.onlyKnown({kSettingsText, kIdentifierText});

    if (top.contains(kOrigin)) {
        const Group origin = Group::required(top, kOrigin);
        data.origin.savedAt = origin.optionalText(kSavedAt).value_or(QString());
        data.origin.description = origin.optionalText(kDescription).value_or(QString());
        data.origin.port = origin.optionalText(kPort).value_or(QString());
        data.origin.program = origin.optionalText(kProgram).value_or(QString());
        origin.onlyKnown({kSavedAt, kDescription, kPort, kProgram});
    }
    return data;
}
