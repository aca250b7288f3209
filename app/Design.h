#pragma once

// The window's layout as designed, in pixels at 144 pixels per inch. The
// window scales every value once by the screen's density; nothing else in
// the program holds a coordinate. A width or height of 0 means the control's
// natural size.
#include <QPoint>
#include <QRect>

namespace Design {

inline constexpr double kPixelsPerInch = 144.0;

struct Place {
    int left, top, width, height;
};

inline constexpr Place kWindowPosition{258, 145, 0, 0};
// Room kept between the outermost visible controls and the window's edges.
inline constexpr int kClientMargin = 8;
// The window's text, as the layout was drawn for it (9 points at 144 ppi).
inline constexpr int kFontHeight = 17;

// On the window (the settings' controls stand in SettingControls).
inline constexpr Place kTitle{0, 0, 360, 48};
inline constexpr int kHeadingFontHeight = 26;
inline constexpr Place kSerialLabel{12, 56, 0, 0};
inline constexpr Place kPortSelector{72, 48, 108, 33};
inline constexpr Place kPortPlaceholder{84, 56, 36, 25};
inline constexpr Place kReadButton{192, 48, 64, 36};
inline constexpr Place kWriteButton{264, 48, 92, 36};
inline constexpr int kButtonFontHeight = 21;
// A thin bar in the gap under both buttons: shown while an exchange runs.
inline constexpr Place kExchangeBar{192, 87, 164, 6};
// The outcome line: a row of its own along the window's bottom edge, under
// the version and the link (and the panel), as wide as the window, two lines
// of text high, so that every outcome reads whole.
inline constexpr int kOutcomeFontHeight = 17;
inline constexpr int kOutcomeTop = 462;
inline constexpr int kOutcomeLines = 2;
// A menu button at the title row's right end: the buttons' menu (save, open,
// restore, the panel with the log) for whoever does not right-click.
inline constexpr Place kMenuButton{268, 8, 88, 34};
inline constexpr Place kVersionLabel{12, 420, 0, 0};
inline constexpr Place kMakerLink{12, 420, 348, 36};
inline constexpr Place kPanel{372, 12, 278, 446};

// Inside the troubleshooting panel, relative to its client area, which
// starts below the caption line.
inline constexpr int kGroupClientLeft = 2;
inline constexpr int kGroupClientTop = 30;
inline constexpr Place kSettingsTextView{12, 36, 252, 33};
inline constexpr int kEditLabelGap = 3; // between a labelled edit and its label above
inline constexpr Place kMonitorToggle{12, 72, 252, 38};
inline constexpr Place kLogView{12, 120, 249, 216};
inline constexpr Place kShowRepliesCheck{158, -24, 0, 0};

// Where a window of frame goes: where it was placed when it fits the
// screen's available area, else moved (no more than needed) inside it; a
// window larger than the area keeps its top left corner on it.
inline QPoint placeWithin(const QRect& frame, const QRect& available)
{
    const auto along = [](int start, int size, int areaStart, int areaSize) {
        if (size >= areaSize)
            return areaStart;
        return qBound(areaStart, start, areaStart + areaSize - size);
    };
    return {along(frame.left(), frame.width(), available.left(), available.width()),
            along(frame.top(), frame.height(), available.top(), available.height())};
}

} // namespace Design
