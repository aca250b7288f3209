#pragma once

// The window's control for each of the board's settings, a row each: which
// row of the settings table it shows, the kind of control, the name it
// carries as an object, where it stands as designed, and its caption label.
// The window's SettingsBinder creates, names, describes, connects, shows,
// reads back and enables the setting controls by walking these rows, by
// the control's kind; the object names here are the legend of the described names for
// the settings (tests and tools find the controls by them). Adding a
// setting to the window is a row here.

#include "Design.h"
#include "Settings.h"

#include <array>
#include <optional>
#include <tuple>

enum class ControlKind {
    TrackBar, // a slider over the row's range, its caption showing the value
    CheckBox, // on/off
    List,     // a drop-down of the row's choices
    CallSign, // a one-line edit in capitals, the row's width long
    Radios,   // on/off as a pair of radio buttons (the second for "off")
};

struct SettingControl {
    Settings::Id id;
    ControlKind kind;
    const char* name; // the control's object name
    Design::Place place;
    // The caption label beside the control (its name and place), or none: a
    // check box without one carries the row's caption itself.
    const char* captionName = nullptr;
    Design::Place captionPlace{};
    // Enabled only while this on/off setting is on (and no write runs).
    std::optional<Settings::Id> enabledBy = std::nullopt;
    // Built with the troubleshooting panel, its place inside it.
    bool inPanel = false;
    // Not shown: the board keeps the setting, the person does not choose it.
    bool hidden = false;
    // TrackBar: blanks between the caption and the value, tick interval.
    int captionBlanks = 0;
    int tick = 0;
    // Radios: the second button (the "off" one): its name, place, caption.
    const char* offName = nullptr;
    Design::Place offPlace{};
    const char* offCaption = nullptr;
};

namespace SettingControls {

inline constexpr std::size_t kCount = std::tuple_size_v<decltype(Settings::kSettings)>;
extern const std::array<SettingControl, kCount> kControls;

// A setting's row; every setting has one.
const SettingControl& Of(Settings::Id id);

} // namespace SettingControls
