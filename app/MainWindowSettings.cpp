// The window's settings value: shown in the controls, edited through them,
// taken from the board or a file.
#include "MainWindow.h"

#include "BoardTextGate.h"
#include "DeviceTexts.h"
#include "LogView.h"
#include "TextTools.h"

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
                        TextTools::UpperCaseAscii(QString::fromLatin1(row.getText(value)))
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

QByteArray MainWindow::settingsText() const
{
    return m_settings.textToSend(BoardText::Settings);
}

QByteArray MainWindow::identifierText() const
{
    return m_settings.textToSend(BoardText::Identifier);
}

void MainWindow::showSetting(const SettingControl& control)
{
    QWidget* widget = m_settingControls[static_cast<std::size_t>(control.id)];
    if (!widget) // in the panel, not built yet: shown as it is built
        return;
    const SettingDescription& row = Settings::Row(control.id);
    switch (control.kind) {
    case ControlKind::TrackBar:
        static_cast<QSlider*>(widget)->setValue(row.getNumber(m_settings.value));
        break;
    case ControlKind::CheckBox:
        static_cast<QCheckBox*>(widget)->setChecked(row.getNumber(m_settings.value) != 0);
        break;
    case ControlKind::List:
        static_cast<QComboBox*>(widget)->setCurrentIndex(row.getNumber(m_settings.value));
        break;
    case ControlKind::CallSign:
        static_cast<QLineEdit*>(widget)->setText(
            QString::fromLatin1(row.getText(m_settings.value)));
        break;
    case ControlKind::Radios:
        (row.getNumber(m_settings.value) ? static_cast<QRadioButton*>(widget)
                                         : m_offRadios[static_cast<std::size_t>(control.id)])
            ->setChecked(true);
        break;
    }
}

void MainWindow::showSettings()
{
    m_showingSettings = true;
    for (const SettingControl& control : SettingControls::kControls)
        showSetting(control);
    m_showingSettings = false;
    showCaptions();
    updateEnabledControls();
}

void MainWindow::updateEnabledControls()
{
    // From the value: a control follows the setting that turns it on, not
    // another control.
    for (const SettingControl& control : SettingControls::kControls) {
        if (control.enabledBy)
            settingControl<QWidget>(control.id)
                ->setEnabled(Settings::Row(*control.enabledBy).getNumber(m_settings.value) != 0);
    }
}

void MainWindow::settingEdited(Settings::Id id, int number)
{
    if (m_showingSettings)
        return;
    guarded([&] {
        const SettingDescription& row = Settings::Row(id);
        row.setNumber(m_settings.value, number);
        if (!m_settings.edited.contains(&row))
            m_settings.edited << &row;
        (row.text == BoardText::Settings ? m_settings.origin.settingsEdited
                                         : m_settings.origin.identifierEdited) = true;
        showCaptions();
        updateEnabledControls();
    });
}

void MainWindow::callsignEdited(Settings::Id id, const QString& text)
{
    guarded([&] {
        // Typing is upper-cased as it happens (CallSignValidator); this
        // catches text set by code. Touching the text, and so the caret,
        // only when something changes lets the user edit at any speed.
        const QString upper = TextTools::UpperCaseAscii(text);
        if (upper != text) {
            auto* edit = settingControl<QLineEdit>(id);
            edit->setText(upper);
            edit->setCursorPosition(static_cast<int>(upper.size()));
            return; // the new text comes back here
        }
        const SettingDescription& row = Settings::Row(id);
        row.setText(m_settings.value, upper.toLatin1());
        if (!m_showingSettings) {
            (row.text == BoardText::Settings ? m_settings.origin.settingsEdited
                                             : m_settings.origin.identifierEdited) = true;
            if (!m_settings.edited.contains(&row))
                m_settings.edited << &row;
        }
    });
}

void MainWindow::takeSettings(const BoardSettings& value, const SettingsOrigin& origin,
                              const std::optional<DeviceReport>& board)
{
    QStringList changed;
    m_settings = {fitted(value, m_settings.value, changed), origin, board, {}, {}};
    showSettings();
    if (!board) {
        if (!changed.isEmpty())
            panelLog()->addLine(
                QStringLiteral("Valores fora do que a janela mostra (ajustados): %1.")
                    .arg(changed.join(QStringLiteral(", "))));
        return;
    }
    // Every row whose characters the controls cannot show as the board has
    // them (a flag digit 2 too), named with what the board sent.
    QStringList said;
    for (BoardText text : {BoardText::Settings, BoardText::Identifier}) {
        if (text == BoardText::Identifier && !board->identifier)
            continue;
        const QByteArray& held =
            text == BoardText::Settings ? board->settingsText : board->identifierText;
        for (const SettingDescription* row :
             DeviceTexts::RowsNotCarried(text, held, m_settings.value)) {
            m_settings.notShown << row;
            said << QStringLiteral("%1 \"%2\" (a janela mostra %3)")
                        .arg(QString::fromUtf8(row->label),
                             DeviceTexts::Visible(held.mid(row->offset, row->width)),
                             Settings::ShownText(*row, m_settings.value));
        }
    }
    if (!said.isEmpty())
        panelLog()->addLine(QStringLiteral("A placa tem valores que a janela não mostra como "
                                           "estão: %1. Uma gravação os devolve como a placa os "
                                           "tem, a menos que sejam alterados na janela.")
                                .arg(said.join(QStringLiteral("; "))));
}

void MainWindow::takeReport(const DeviceReport& report, const QString& port)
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
    takeSettings(value, origin, report);
    m_boardRead = report;
}

void MainWindow::applyReport(const QByteArray& report)
{
    // Checked whole first: a report that fails half way must not leave the
    // window holding a mix of the board's values and old ones.
    takeReport(DeviceTexts::ParseDeviceReport(report), selectedPort());
}
