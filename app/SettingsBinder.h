#pragma once

#include "Design.h"
#include "SettingControls.h"
#include "SettingsOrigin.h"

#include <QObject>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QRadioButton;
class QWidget;

// The settings' controls and the window's settings value they show. The
// binder builds each setting's control from its row (SettingControls),
// fills the controls from the value, takes the person's edits into the
// value (marking them edited) and says so. Filling the controls is not an
// edit: their signals are blocked meanwhile.
class SettingsBinder final : public QObject {
    Q_OBJECT
public:
    // Puts a control at a designed place, scaled as the window is.
    using Placer = std::function<void(QWidget*, const Design::Place&)>;
    explicit SettingsBinder(Placer place, QObject* parent = nullptr);

    // Builds the window's setting controls (inPanel false) or the
    // troubleshooting panel's under parent, showing the value, connected
    // and described for screen readers.
    void build(bool inPanel, QWidget* parent);
    // Gives each built control, caption and "off" radio its object name.
    void nameControls();

    const WindowSettings& settings() const { return m_settings; }
    // A new value and where it came from, fitted to what the controls can
    // show, shown, and nothing marked edited. board: the report it was read
    // from, whose texts a write gives back. The lines for the log: what
    // the controls could not show as it came.
    QStringList take(const BoardSettings& value, const SettingsOrigin& origin,
                     const std::optional<DeviceReport>& board = std::nullopt);
    // The report a write to `port` got back: when the value was read from
    // the board there, what it holds since.
    void boardWritten(const DeviceReport& report, const QString& port);

    // A setting's control (null in the panel before it is built), its
    // caption label and, for a pair of radio buttons, the "off" one.
    QWidget* control(Settings::Id id) const { return m_controls[index(id)]; }
    QLabel* caption(Settings::Id id) const { return m_captions[index(id)]; }

    // During a write nothing that feeds it can change: what the board gets
    // is what was on screen at the click.
    void setWriting(bool writing);

signals:
    // The person changed a setting through its control.
    void edited(Settings::Id id);

private:
    static std::size_t index(Settings::Id id) { return static_cast<std::size_t>(id); }
    void create(const SettingControl& control, QWidget* parent);
    void connectControl(const SettingControl& control);
    void describe(const SettingControl& control);
    void show(const SettingControl& control);
    void showAll();
    void showCaptions();
    void updateEnabled();
    void numberEdited(Settings::Id id, int number);
    void callsignEdited(Settings::Id id, const QString& text);
    void markEdited(const SettingDescription& row);
    // width: the row's, in characters.
    void fitCallsignFont(QLineEdit* edit, int width);

    Placer m_place;
    WindowSettings m_settings;
    std::array<QWidget*, SettingControls::kCount> m_controls{};
    std::array<QLabel*, SettingControls::kCount> m_captions{};
    std::array<QRadioButton*, SettingControls::kCount> m_offRadios{};
};
