#include "BoardTextGate.h"

#include "DeviceTexts.h"
#include "Errors.h"

namespace {

QString textName(BoardText text)
{
    return text == BoardText::Settings ? QStringLiteral("O texto de configuração")
                                       : QStringLiteral("O texto do identificador");
}

const SettingDescription* rowAt(BoardText text, qsizetype offset, Settings::Table layout)
{
    for (const SettingDescription& row : layout) {
        if (row.text == text && offset >= row.offset && offset < row.offset + row.width)
            return &row;
    }
    return nullptr;
}

QString character(char c)
{
    const uchar u = uchar(c);
    if (u >= 0x20 && u < 0x7F)
        return u'"' + QString(QLatin1Char(c)) + u'"';
    if (u < 0x20 || u == 0x7F)
        return QStringLiteral("de controle %1").arg(DeviceTexts::Visible(QByteArray(1, c)));
    return QStringLiteral("de código 0x") + QString::number(u, 16).toUpper();
}

} // namespace

QString BoardTextGate::Problem(BoardText text, const QByteArray& bytes, Settings::Table layout)
{
    const QString shown = u'"' + DeviceTexts::Visible(bytes) + u'"';
    const int length = Settings::TextLength(text, layout);
    if (bytes.size() != length)
        return QStringLiteral("%1 %2 tem %3 caracteres; a placa usa %4.")
            .arg(textName(text), shown)
            .arg(bytes.size())
            .arg(length);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const SettingDescription& row = *rowAt(text, i, layout);
        const char c = bytes.at(i);
        const uchar u = uchar(c);
        QString allowed;
        if (row.kind != SettingKind::Text) {
            if (c >= '0' && c <= '9')
                continue;
            allowed = QStringLiteral("ali a placa guarda só algarismos");
        } else {
            // The report gives these back as they are; "*" would wake the
            // board into its configuration mode instead.
            if (u >= 0x20 && u < 0x7F && c != '*')
                continue;
            allowed = QStringLiteral("ali a placa guarda só caracteres ASCII visíveis e o "
                                     "espaço, sem \"*\"");
        }
        return QStringLiteral("%1 %2 tem o caractere %3 no campo \"%4\" (posição %5): %6.")
            .arg(textName(text), shown, character(c), QString::fromUtf8(row.fileKey))
            .arg(i + 1)
            .arg(allowed);
    }
    // The report marks the identifier with "CW=": a text holding it would
    // be read back cut short, and no later read of the board would work.
    if (const qsizetype at = bytes.indexOf(DeviceTexts::kCwMarker); at >= 0)
        return QStringLiteral("%1 %2 contém \"CW=\" no campo \"%3\", que a placa usa para marcar "
                              "o identificador no relatório: com ele a placa não poderia mais "
                              "ser lida.")
            .arg(textName(text), shown, QString::fromUtf8(rowAt(text, at, layout)->fileKey));
    return {};
}

GatedText BoardTextGate::Pass(BoardText text, const QByteArray& bytes, Settings::Table layout)
{
    if (const QString problem = Problem(text, bytes, layout); !problem.isEmpty())
        throw QuelmaroError(problem);
    return GatedText(text, bytes);
}

GatedTexts BoardTextGate::PassBoth(const QByteArray& settings, const QByteArray& identifier,
                                   Settings::Table layout)
{
    return {Pass(BoardText::Settings, settings, layout),
            Pass(BoardText::Identifier, identifier, layout)};
}

namespace DeviceTexts {

QString Visible(const QByteArray& bytes)
{
    QString out;
    out.reserve(bytes.size());
    const auto code = [&out](uint u) {
        out += QStringLiteral("\\x%1").arg(u, 2, 16, QLatin1Char('0'));
    };
    for (qsizetype i = 0; i < bytes.size();) {
        const uchar lead = uchar(bytes.at(i));
        // A whole UTF-8 character is shown as it is; a byte that begins
        // none (0xE9 from a Latin-1 board) by its code, never as the
        // replacement character, which would hide which byte it was.
        const qsizetype length = lead < 0x80 ? 1
            : lead >= 0xC2 && lead <= 0xDF   ? 2
            : lead >= 0xE0 && lead <= 0xEF   ? 3
            : lead >= 0xF0 && lead <= 0xF4   ? 4
                                             : 0;
        const QString c = length > 0 && i + length <= bytes.size()
            ? QString::fromUtf8(bytes.mid(i, length))
            : QString();
        if (c.isEmpty() || c.contains(QChar::ReplacementCharacter)) {
            code(lead);
            ++i;
            continue;
        }
        i += length;
        // Beyond the first plane (a surrogate pair) nothing is a control.
        const char32_t u = c.size() == 1 ? c.at(0).unicode() : 0xA0;
        if (u == U'\r')
            out += QStringLiteral("\\r");
        else if (u == U'\n')
            out += QStringLiteral("\\n");
        else if (u == U'\t')
            out += QStringLiteral("\\t");
        else if (u < 0x20 || (u >= 0x7F && u < 0xA0))
            code(u);
        else
            out += c;
    }
    return out;
}

} // namespace DeviceTexts
