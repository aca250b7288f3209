#include "WriteOptions.h"

#include "RUtils.h"

#include <QRegularExpression>

const QList<SettingOption> kSettingOptions{
    {"sensibilidade", "5-25", "sensibilidade do VOX"},
    {"relaxamento", "100-2000", "tempo de relaxamento (rabicho), em ms"},
    {"antiloop", "0-500", "tempo anti-loop, em ms"},
    {"roger-bip", "sim|nao", "roger bip ligado ou desligado"},
    {"bip", "1-10", "qual bip (Bip 1 a Bip 10)"},
    {"onda", "completa|meia", "modo de onda"},
    {"debug", "sim|nao", "modo de depuração da placa"},
    {"cw", "sim|nao", "identificador CW ligado ou desligado"},
    {"indicativo", "TEXTO", "indicativo de até 6 caracteres ASCII (maiúsculas)"},
    {"intervalo", "10|20|30|60|80", "intervalo do identificador CW, em minutos"},
};

namespace {

const QList<int> kIntervals(std::begin(Limits::kIntervalMinutes),
                            std::end(Limits::kIntervalMinutes));

QString outOfRange(const QString& option, const QString& value, const QString& allowed)
{
    return QStringLiteral("--%1: valor \"%2\" inválido; o permitido é %3.")
        .arg(option, value, allowed);
}

std::optional<int> number(const QString& text, int low, int high)
{
    bool ok = false;
    const int v = text.toInt(&ok, 10);
    if (!ok || v < low || v > high)
        return std::nullopt;
    return v;
}

std::optional<bool> yesNo(const QString& text)
{
    const QString t = text.toLower();
    if (t == u"sim" || t == u"s" || t == u"1" || t == u"on")
        return true;
    if (t == u"nao" || t == u"não" || t == u"n" || t == u"0" || t == u"off")
        return false;
    return std::nullopt;
}

} // namespace

std::optional<QString> ApplySettingOptions(const QList<std::pair<QString, QString>>& given,
                                           WriteChoice& base)
{
    WriteChoice c = base;
    for (const auto& option : given) {
        const QString& name = option.first;
        const QString& value = option.second;
        const auto within = [&](SettingRange r, int* into) -> std::optional<QString> {
            const auto v = number(value, r.low, r.high);
            if (!v)
                return outOfRange(name, value, QStringLiteral("de %1 a %2").arg(r.low).arg(r.high));
            *into = *v;
            return std::nullopt;
        };
        std::optional<QString> error;
        if (name == u"sensibilidade") {
            error = within(Limits::kSensitivity, &c.settings.sensitivity);
        } else if (name == u"relaxamento") {
            error = within(Limits::kRelaxation, &c.settings.relaxation);
        } else if (name == u"antiloop") {
            error = within(Limits::kAntiloop, &c.settings.antiloop);
        } else if (name == u"bip") {
            int beep = 0;
            error = within(Limits::kBeep, &beep);
            c.settings.beepIndex = beep - 1;
        } else if (name == u"intervalo") {
            const auto v = number(value, 10, 80);
            if (!v || !kIntervals.contains(*v))
                return outOfRange(name, value, QStringLiteral("10, 20, 30, 60 ou 80"));
            c.identifier.interval = int(kIntervals.indexOf(*v));
        } else if (name == u"onda") {
            if (value != u"completa" && value != u"meia")
                return outOfRange(name, value, QStringLiteral("\"completa\" ou \"meia\""));
            c.settings.fullWave = value == u"completa";
        } else if (name == u"indicativo") {
            // The board counts one byte per character and knows ASCII only.
            static const QRegularExpression ascii(
                QStringLiteral("^[ -~]{0,%1}$").arg(Limits::kCallsignLength));
            if (!ascii.match(value).hasMatch())
                return outOfRange(name, value, QStringLiteral("até 6 caracteres ASCII visíveis"));
            c.identifier.callsign = RUtils::UpperCaseAscii(value).trimmed().toLatin1();
        } else {
            const auto v = yesNo(value);
            if (!v)
                return outOfRange(name, value, QStringLiteral("\"sim\" ou \"nao\""));
            if (name == u"roger-bip")
                c.settings.rogerBeep = *v;
            else if (name == u"debug")
                c.settings.debug = *v;
            else if (name == u"cw")
                c.identifier.on = *v;
            else
                return QStringLiteral("--%1: opção desconhecida.").arg(name);
        }
        if (error)
            return error;
    }
    base = c;
    return std::nullopt;
}

std::optional<QString> ParseBoardTexts(const QByteArray& settingsText,
                                       const QByteArray& identifierText, WriteChoice& out)
{
    static const QRegularExpression settingsForm(QStringLiteral("^[0-9]{9}[01][0-9][01][01]$"));
    static const QRegularExpression identifierForm(QStringLiteral("^[01][ -~]{6}[0-4]$"));
    if (!settingsForm.match(QString::fromLatin1(settingsText)).hasMatch())
        return QStringLiteral("--settings: \"%1\" não é um texto de configuração (13 dígitos: "
                              "sensibilidade 2, relaxamento 4, anti-loop 3, roger bip 0/1, bip "
                              "0-9, onda 0/1, debug 0/1).")
            .arg(QString::fromLatin1(settingsText));
    if (!identifierForm.match(QString::fromLatin1(identifierText)).hasMatch())
        return QStringLiteral("--identifier: \"%1\" não é um texto de identificador (8 "
                              "caracteres: 0/1, indicativo em 6, intervalo 0-4).")
            .arg(QString::fromLatin1(identifierText));
    const DeviceReport r = DeviceTexts::ParseDeviceReport(
        DeviceTexts::kSectionMark + settingsText + DeviceTexts::kCwMarker + identifierText);
    WriteChoice c;
    c.settings = r.settings;
    c.identifier = *r.identifier;
    // The same limits as the options, through the same checks.
    const QList<std::pair<QString, QString>> asOptions{
        {QStringLiteral("sensibilidade"), QString::number(c.settings.sensitivity)},
        {QStringLiteral("relaxamento"), QString::number(c.settings.relaxation)},
        {QStringLiteral("antiloop"), QString::number(c.settings.antiloop)},
        {QStringLiteral("indicativo"), QString::fromLatin1(c.identifier.callsign)},
    };
    if (auto error = ApplySettingOptions(asOptions, c))
        return QStringLiteral("--settings/--identifier: ") + *error;
    out = c;
    return std::nullopt;
}

QString SettingsTable(const WriteChoice& c)
{
    const auto yes = [](bool on) { return on ? QStringLiteral("sim") : QStringLiteral("não"); };
    const VoxSettings& s = c.settings;
    const CwIdentifier& id = c.identifier;
    QStringList rows{
        QStringLiteral("Sensibilidade:          %1").arg(s.sensitivity),
        QStringLiteral("Relaxamento (rabicho):  %1 ms").arg(s.relaxation),
        QStringLiteral("Anti-Loop:              %1 ms").arg(s.antiloop),
        QStringLiteral("Roger Bip:              %1 (Bip %2)")
            .arg(yes(s.rogerBeep))
            .arg(s.beepIndex + 1),
        QStringLiteral("Onda:                   %1")
            .arg(s.fullWave ? QStringLiteral("completa") : QStringLiteral("meia")),
        QStringLiteral("DEBUG:                  %1").arg(yes(s.debug)),
        QStringLiteral("Identificador CW:       %1").arg(yes(id.on)),
        QStringLiteral("Indicativo:             %1").arg(QString::fromLatin1(id.callsign)),
        QStringLiteral("Intervalo:              %1")
            .arg(id.interval >= 0 && id.interval < kIntervals.size()
                     ? QStringLiteral("%1 min").arg(kIntervals[id.interval])
                     : QStringLiteral("? (%1)").arg(id.interval)),
    };
    return rows.join(u'\n') + u'\n';
}
