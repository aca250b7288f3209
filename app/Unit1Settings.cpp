// The window's settings value: shown in the controls, edited through them,
// taken from the board or a file.
#include "Unit1.h"

#include "DeviceTexts.h"
#include "LogMemo.h"
#include "RUtils.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>

namespace {

// What the controls can show of a value: numbers within their ranges, a
// choice the list has (else the one shown before), the call sign in
// capitals within its length. The names of what had to change.
BoardSettings fitted(const BoardSettings& value, const BoardSettings& before, QStringList& changed)
{
    BoardSettings out = value;
    for (const SettingDescription& row : Settings::kSettings) {
        switch (row.kind) {
        case SettingKind::Number:
            row.setNumber(out, std::clamp(row.getNumber(value), row.low, row.high));
            break;
        case SettingKind::Choice:
            if (!Settings::ShownValue(row, row.getNumber(value)))
                row.setNumber(out, row.getNumber(before));
            break;
        case SettingKind::OnOff:
            break;
        case SettingKind::Text:
            row.setText(out,
                        RUtils::UpperCaseAscii(QString::fromLatin1(row.getText(value)))
                            .left(row.width)
                            .toLatin1());
            break;
        }
        const bool same = row.kind == SettingKind::Text
            ? row.getText(out) == row.getText(value)
            : row.getNumber(out) == row.getNumber(value);
        if (!same)
            changed << QString::fromUtf8(row.label);
    }
    return out;
}

} // namespace

QByteArray Tfrm::settingsText() const
{
    return DeviceTexts::BuildText(BoardText::Settings, m_settings.value);
}

QByteArray Tfrm::identifierText() const
{
    return DeviceTexts::BuildText(BoardText::Identifier, m_settings.value);
}

void Tfrm::showSettings()
{
    const VoxSettings& s = m_settings.value.settings;
    const CwIdentifier& id = m_settings.value.identifier;
    m_showingSettings = true;
    sensitivitySlider->setValue(s.sensitivity);
    relaxationSlider->setValue(s.relaxation);
    antiloopSlider->setValue(s.antiloop);
    rogerBeepCheck->setChecked(s.rogerBeep);
    beepSelector->setCurrentIndex(s.beepIndex);
    (s.fullWave ? fullWaveRadio : halfWaveRadio)->setChecked(true);
    if (debugCheck)
        debugCheck->setChecked(s.debug);
    identifierCheck->setChecked(id.on);
    callsignEdit->setText(QString::fromLatin1(id.callsign));
    intervalSelector->setCurrentIndex(id.interval);
    m_showingSettings = false;
    showCaptions();
    updateEnabledControls();
}

void Tfrm::updateEnabledControls()
{
    beepSelector->setEnabled(rogerBeepCheck->isChecked());
    callsignEdit->setEnabled(identifierCheck->isChecked());
    intervalSelector->setEnabled(identifierCheck->isChecked());
}

void Tfrm::settingEdited(Settings::Id id, int number)
{
    if (m_showingSettings)
        return;
    guarded([&] {
        const SettingDescription& row = Settings::Row(id);
        row.setNumber(m_settings.value, number);
        (row.text == BoardText::Settings ? m_settings.origin.settingsEdited
                                         : m_settings.origin.identifierEdited) = true;
        showCaptions();
        updateEnabledControls();
    });
}

void Tfrm::callsignEdited(const QString& text)
{
    guarded([&] {
        // Typing is upper-cased as it happens (CallSignValidator); this
        // catches text set by code. Touching the text, and so the caret,
        // only when something changes lets the user edit at any speed.
        const QString upper = RUtils::UpperCaseAscii(text);
        if (upper != text) {
            callsignEdit->setText(upper);
            callsignEdit->setCursorPosition(static_cast<int>(upper.size()));
            return; // the new text comes back here
        }
        m_settings.value.identifier.callsign = upper.toLatin1();
        if (!m_showingSettings)
            m_settings.origin.identifierEdited = true;
    });
}

void Tfrm::takeSettings(const BoardSettings& value, const SettingsOrigin& origin)
{
    QStringList changed;
    m_settings = {fitted(value, m_settings.value, changed), origin};
    showSettings();
    if (!changed.isEmpty())
        panelLog()->addLine(QStringLiteral("Valores fora do que a janela mostra (ajustados): %1.")
                                .arg(changed.join(QStringLiteral(", "))));
}

void Tfrm::takeReport(const DeviceReport& report, const QString& port)
{
    BoardSettings value = m_settings.value;
    value.settings = report.settings;
    if (report.identifier)
        value.identifier = *report.identifier;
    SettingsOrigin origin;
    origin.source = SettingsOrigin::Source::Board;
    origin.port = port;
    origin.at = QDateTime::currentDateTime();
    // What the window shows of the identifier is then not the board's.
    origin.identifierKnown = report.identifier.has_value();
    takeSettings(value, origin);
    m_boardRead = report;
}

void Tfrm::applyReport(const QByteArray& report)
{
    // Checked whole first: a report that fails half way must not leave the
    // window holding a mix of the board's values and old ones.
    takeReport(DeviceTexts::ParseDeviceReport(report), portSelector->currentText());
}
