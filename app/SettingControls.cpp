/*
 * Lays out the window's setting controls as a table fixed at compile time: for each setting, the
 * kind of control, its place and its caption. A row's position equals the numeric value of its id,
 * which a compile-time check enforces, so a lookup by id is plain indexing with no search.
 * SettingsBinder walks the same rows to build, fill and enable the controls.
 */
#include "SettingControls.h"

#include <algorithm>

using Settings::Id;

namespace SettingControls {

// In the settings table's order. Places are the design's, in pixels at
// Design::kPixelsPerInch; inside the panel, relative to its client area.
constexpr std::array<SettingControl, kCount> kControls{{
    {.id = Id::Sensitivity,
     .kind = ControlKind::TrackBar,
     .name = "sensibilidade",
     .place = {12, 120, 348, 38},
     .captionName = "Label3",
     .captionPlace = {12, 96, 0, 0},
     .captionBlanks = 17,
     .tick = 1},
    {.id = Id::Relaxation,
     .kind = ControlKind::TrackBar,
     .name = "relaxamento",
     .place = {12, 204, 348, 38},
     .captionName = "Label4",
     .captionPlace = {12, 180, 0, 0},
     .captionBlanks = 2,
     .tick = 100},
    {.id = Id::Antiloop,
     .kind = ControlKind::TrackBar,
     .name = "antiloop",
     .place = {12, 276, 348, 38},
     .captionName = "Label5",
     .captionPlace = {12, 252, 0, 0},
     .captionBlanks = 21,
     .tick = 50},
    {.id = Id::RogerBeep,
     .kind = ControlKind::CheckBox,
     .name = "CheckBox1",
     .place = {12, 324, 0, 0}},
    {.id = Id::Beep,
     .kind = ControlKind::List,
     .name = "ComboBox1",
     .place = {132, 321, 222, 33},
     .enabledBy = Id::RogerBeep},
    {.id = Id::FullWave,
     .kind = ControlKind::Radios,
     .name = "RadioButton1",
     .place = {768, 600, 0, 0},
     .hidden = true,
     .offName = "RadioButton2",
     .offPlace = {804, 564, 0, 0},
     .offCaption = "Meia Onda"},
    {.id = Id::Debug,
     .kind = ControlKind::CheckBox,
     .name = "debug",
     .place = {168, 342, 0, 0},
     .inPanel = true},
    {.id = Id::CwOn,
     .kind = ControlKind::CheckBox,
     .name = "chkbeacon",
     .place = {156, 372, 25, 24},
     .captionName = "Label7",
     .captionPlace = {12, 375, 0, 0}},
    {.id = Id::Callsign,
     .kind = ControlKind::CallSign,
     .name = "edtcallsign",
     .place = {180, 369, 84, 33},
     .enabledBy = Id::CwOn},
    {.id = Id::Interval,
     .kind = ControlKind::List,
     .name = "cmbIntervalo",
     .place = {264, 369, 92, 33},
     .enabledBy = Id::CwOn},
}};

// Each setting once, and in the table's order: the window looks a control
// up by its setting's position.
static_assert([] {
    // A row left out fails here too: the array has kCount elements, so with eleven settings and
    // ten rows the last element would be zero-filled, its id 0 where 10 is due.
    for (std::size_t i = 0; i < kControls.size(); ++i) {
        if (static_cast<std::size_t>(kControls[i].id) != i)
            return false;
    }
    return true;
}());

// The id is the index and operator[] checks no range, so pass only ids that have a row. The
// reference stays valid for the program's whole run.
const SettingControl& Of(Id id)
{
    return kControls[static_cast<std::size_t>(id)];
}

} // namespace SettingControls
