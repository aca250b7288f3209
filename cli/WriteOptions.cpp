/*
 * Turns command-line text into board settings, and a board report into a printed table, both by
 * walking the rows of Settings::kSettings. Single options are matched to their row, checked and
 * gathered in a GivenSettings, which is later laid over a base; two whole board texts are checked
 * for form, parsed, then held to the limits. Both parsers work on a local copy and assign the
 * output last, so an error leaves the caller's object as it was. Rows are told apart by address,
 * so a row pointer must point into the table itself.
 */
#include "WriteOptions.h"

#include "BoardTextGate.h"
#include "DeviceTexts.h"
#include "Errors.h"
#include "TextTools.h"

#include <algorithm>

namespace {

// The placeholder shown after an option in the help. A number from 1 to 9 gives "1-9"; choices 5,
// 10 and 20, when not a range, give "5|10|20".
QString valueName(const SettingDescription& row)
{
    switch (row.kind) {
    case SettingKind::Number:
        return QStringLiteral("%1-%2").arg(row.low).arg(row.high);
    case SettingKind::OnOff:
        return QString::fromUtf8(row.onWord) + u'|' + QString::fromUtf8(row.offWord);
    case SettingKind::Choice: {
        const std::span<const int> c = row.choices;
        // The first and last choices stand for the whole list, so it must not be empty.
        if (Settings::ChoicesAreRange(row))
            return QStringLiteral("%1-%2").arg(c.front()).arg(c.back());
        QStringList values;
        for (int v : c)
            values << QString::number(v);
        return values.join(u'|');
    }
    case SettingKind::Text:
        return QStringLiteral("TEXTO");
    }
    return {};
}

// The match is exact, case included. The pointer returned is the table's own row, which is what
// lets GivenSettings::gives compare addresses; a copy of the row would never be found.
const SettingDescription* rowForOption(const QString& name)
{
    for (const SettingDescription& row : Settings::kSettings) {
        if (name == QLatin1String(row.option))
            return &row;
    }
    return nullptr;
}

// Only the typed text is lowered, so the table's own words match only if they are lowercase there.
// "SIM" gives true, "Off" gives false, and a word in neither list gives no value, which the caller
// reports as invalid.
std::optional<bool> yesNo(const SettingDescription& row, const QString& text)
{
    const QString t = text.toLower();
    const QString on = QString::fromUtf8(row.onWord);
    const QString off = QString::fromUtf8(row.offWord);
    // The plain yes/no words are taken for every on/off setting.
    if (t == on || t == u"sim" || t == u"s" || t == u"1" || t == u"on")
        return true;
    if (t == off || t == u"nao" || t == u"não" || t == u"n" || t == u"0" || t == u"off")
        return false;
    return std::nullopt;
}

// The value given for one row into c, or an error message.
std::optional<QString> applyOne(const SettingDescription& row, const QString& value, WriteChoice& c)
{
    const QString option = QString::fromLatin1(row.option);
    const auto invalid = [&] {
        return QStringLiteral("--%1: valor \"%2\" inválido; o permitido é %3.")
            .arg(option, value, Settings::AllowedText(row));
    };
    switch (row.kind) {
    case SettingKind::Number:
    case SettingKind::Choice: {
        bool ok = false;
        // Base 10 is fixed, so "010" is ten and "0x10" is refused. Text that is no number, or one
        // too large for an int, clears ok and ends in the same message as a value outside the
        // limits.
        const int shown = value.toInt(&ok, 10);
        // The user types the number as shown; NumberFor gives the one the row stores, or nothing
        // when it is not allowed.
        const std::optional<int> number = ok ? Settings::NumberFor(row, shown) : std::nullopt;
        if (!number)
            return invalid();
        row.setNumber(c, *number);
        return std::nullopt;
    }
    case SettingKind::OnOff: {
        const auto on = yesNo(row, value);
        if (!on)
            return invalid();
        row.setNumber(c, *on);
        return std::nullopt;
    }
    case SettingKind::Text: {
        // Typed in any case, as the window raises letters as they are typed.
        const QString text = TextTools::UpperCaseAscii(value).trimmed();
        // The check sees the raised and trimmed text, but the message quotes the value as typed.
        // It has to come before toLatin1(), which replaces characters outside Latin-1.
        const QString problem =
            Settings::CallsignProblem(text, QStringLiteral("o valor \"%1\"").arg(value));
        if (!problem.isEmpty())
            return QStringLiteral("--%1: %2").arg(option, problem);
        row.setText(c, text.toLatin1());
        return std::nullopt;
    }
    }
    return invalid();
}

} // namespace

QList<QCommandLineOption> SettingOptions()
{
    QList<QCommandLineOption> options;
    for (const SettingDescription& row : Settings::kSettings) {
        QString help = QStringLiteral("write: ") + QString::fromUtf8(row.label);
        // The unit is a C string that is empty, not null, when the setting has none.
        if (*row.unit)
            help += QStringLiteral(", em ") + QString::fromUtf8(row.unit);
        options.append(QCommandLineOption(QString::fromLatin1(row.option), help, valueName(row)));
    }
    return options;
}

std::optional<QString> ParseSettingOptions(const QList<std::pair<QString, QString>>& given,
                                           GivenSettings& out)
{
    GivenSettings read;
    for (const auto& [name, value] : given) {
        const SettingDescription* row = rowForOption(name);
        if (!row)
            return QStringLiteral("--%1: opção desconhecida.").arg(name);
        if (auto error = applyOne(*row, value, read.value))
            return error;
        // A name given twice keeps its last value but is listed once: 5 then 7 leaves 7 and one
        // row. givesAll() compares the number of rows with the table's size, so a duplicate here
        // would make it wrong.
        if (!read.rows.contains(row))
            read.rows << row;
    }
    out = read;
    return std::nullopt;
}

// Copies row by row because the fields of value outside rows hold nothing the user gave, and
// assigning it whole would wipe the base. With a base of 5 and 8 and only the second setting given
// as 3, the result is 5 and 3.
void GivenSettings::applyTo(WriteChoice& base) const
{
    for (const SettingDescription* row : rows) {
        if (row->kind == SettingKind::Text)
            row->setText(base, row->getText(value));
        else
            row->setNumber(base, row->getNumber(value));
    }
}

std::optional<QString> ParseBoardTexts(const QByteArray& settingsText,
                                       const QByteArray& identifierText, WriteChoice& out)
{
    // The exact length, digits where the board has digits: what the board
    // is given whole must be a text it could have sent.
    const auto form = [](BoardText text, const QByteArray& bytes) {
        // The length comes first, so that the offsets below fall inside the text.
        if (bytes.size() != Settings::TextLength(text))
            return false;
        for (const SettingDescription& row : Settings::kSettings) {
            if (row.text != text || row.kind == SettingKind::Text)
                continue;
            // In a field three wide "015" passes, while " 15" and "$0F" do not. An on/off field
            // takes only 0 or 1. Text rows were skipped above, as their characters need not be
            // digits.
            for (char ch : bytes.mid(row.offset, row.width)) {
                if (ch < '0' || ch > '9' || (row.kind == SettingKind::OnOff && ch > '1'))
                    return false;
            }
        }
        return true;
    };
    // The fields and their widths in table order, for the error messages, as in "label 3, label
    // 1".
    const auto layout = [](BoardText text) {
        QStringList parts;
        for (const SettingDescription& row : Settings::kSettings) {
            if (row.text == text)
                parts << QStringLiteral("%1 %2").arg(QString::fromUtf8(row.label)).arg(row.width);
        }
        return parts.join(QStringLiteral(", "));
    };
    if (!form(BoardText::Settings, settingsText))
        return QStringLiteral("--settings: \"%1\" não é um texto de configuração (%2 caracteres: "
                              "%3).")
            .arg(DeviceTexts::Visible(settingsText))
            .arg(Settings::TextLength(BoardText::Settings))
            .arg(layout(BoardText::Settings));
    if (!form(BoardText::Identifier, identifierText))
        return QStringLiteral("--identifier: \"%1\" não é um texto de identificador (%2 "
                              "caracteres: %3).")
            .arg(DeviceTexts::Visible(identifierText))
            .arg(Settings::TextLength(BoardText::Identifier))
            .arg(layout(BoardText::Identifier));
    // Both texts fill the same object, each its own rows, so the limits are checked only once both
    // are in.
    WriteChoice c;
    try {
        DeviceTexts::ParseText(BoardText::Settings, settingsText, c);
        DeviceTexts::ParseText(BoardText::Identifier, identifierText, c);
    } catch (const QuelmaroError& e) {
        // Returned as a message so that the caller answers with bad arguments, as for every other
        // refusal here, instead of an exception reaching main.
        return QStringLiteral("--settings/--identifier: ") + e.message();
    }
    // The same limits as the options.
    if (const QString problem = Settings::Problem(c); !problem.isEmpty())
        return QStringLiteral("--settings/--identifier: ") + problem;
    out = c;
    return std::nullopt;
}

QString SettingsTable(const DeviceReport& report)
{
    // Without an identifier a default one fills the place; its values are not printed, since the
    // loop below puts the "not reported" text in those rows.
    const BoardSettings value{report.settings, report.identifier.value_or(CwIdentifier{})};
    QList<const SettingDescription*> notCarried =
        DeviceTexts::RowsNotCarried(BoardText::Settings, report.settingsText, value);
    // Compared only when reported, or the default identifier would be checked against a text it
    // did not come from.
    if (report.identifier)
        notCarried +=
            DeviceTexts::RowsNotCarried(BoardText::Identifier, report.identifierText, value);
    // Measured on the decoded label, so an accented letter counts as one column and not as its two
    // UTF-8 bytes.
    qsizetype width = 0;
    for (const SettingDescription& row : Settings::kSettings)
        width = std::max(width, QString::fromUtf8(row.label).size());
    QString out;
    for (const SettingDescription& row : Settings::kSettings) {
        QString shown = row.text == BoardText::Identifier && !report.identifier
            ? QStringLiteral("(a placa não informou)")
            : DeviceTexts::Visible(Settings::ShownText(row, value).toUtf8());
        // What the value cannot say (a flag digit 2 is not plainly "não").
        if (notCarried.contains(&row)) {
            const QByteArray& text =
                row.text == BoardText::Settings ? report.settingsText : report.identifierText;
            // The row's own characters as the board sent them, cut from the text that the row
            // belongs to.
            const QByteArray held = text.mid(row.offset, row.width);
            shown += row.kind == SettingKind::OnOff
                ? QStringLiteral(" (dígito %1 da placa)").arg(DeviceTexts::Visible(held))
                : QStringLiteral(" (na placa: \"%1\")").arg(DeviceTexts::Visible(held));
        }
        // The 2 is the colon and at least one space: with a longest label of 14, each value starts
        // after 16 columns.
        out += (QString::fromUtf8(row.label) + u':').leftJustified(width + 2) + shown + u'\n';
    }
    return out;
}
