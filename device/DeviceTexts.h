#pragma once

#include <QByteArray>
#include <optional>

// The texts exchanged with the VOX board. Values are kept as the board sends
// them; clamping to a control's range is the window's business.

// What the board accepts for each setting: the window's controls, the
// command line and settings files all keep to these.
struct SettingRange {
    int low;
    int high;
    constexpr bool contains(int v) const { return v >= low && v <= high; }
};
namespace Limits {
inline constexpr SettingRange kSensitivity{5, 25};
inline constexpr SettingRange kRelaxation{100, 2000}; // ms
inline constexpr SettingRange kAntiloop{0, 500};      // ms
inline constexpr SettingRange kBeep{1, 10};           // "Bip 1" .. "Bip 10"
// The identifier's interval choices, in minutes, by their digit 0..4.
inline constexpr int kIntervalMinutes[] = {10, 20, 30, 60, 80};
inline constexpr int kCallsignLength = 6;
} // namespace Limits

struct VoxSettings {
    int sensitivity = 5;   // 5..25
    int relaxation = 1200; // ms, 100..2000
    int antiloop = 300;    // ms, 0..500
    bool rogerBeep = false;
    int beepIndex = 0; // 0 = "Bip 1" .. 9 = "Bip 10"
    bool fullWave = true;
    bool debug = false;

    bool operator==(const VoxSettings&) const = default;
};

struct CwIdentifier {
    bool on = false;
    QByteArray callsign; // up to 6 ASCII characters
    int interval = 0;    // 0 = "10M" .. 4 = "80M"

    bool operator==(const CwIdentifier&) const = default;
};

struct DeviceReport {
    VoxSettings settings;
    std::optional<CwIdentifier> identifier; // absent when the report has no "CW="
};

namespace DeviceTexts {

inline constexpr qsizetype kSettingsLength = 13;
inline constexpr qsizetype kIdentifierLength = 8;
inline const QByteArray kSectionMark = QByteArrayLiteral("\xC2\xA7"); // "§" in UTF-8
inline const QByteArray kCwMarker = QByteArrayLiteral("CW=");
inline const QByteArray kAckMarker = QByteArrayLiteral("ONFO");
inline const QByteArray kProbe = QByteArrayLiteral("*");

// 13 characters: 2 sensitivity, 4 relaxation, 3 anti-loop, then one digit
// each for roger beep, beep choice, full wave and debug.
QByteArray BuildSettingsText(const VoxSettings& s);

// 8 characters: flag, call sign right-aligned in 6, interval digit.
QByteArray BuildIdentifierText(const CwIdentifier& id);

// True when the text holds a section mark followed by something.
bool HoldsReport(const QByteArray& reply);

// The whole report, checked before anything is used: throws QuelmaroError
// with the conversion message for a bad field, or "Resposta incompleta do
// dispositivo!" for a data part under 13 or an identifier part under 8
// characters. Needs HoldsReport(reply).
DeviceReport ParseDeviceReport(const QByteArray& reply);

// The board's "CONFOK"-style answer: "ONFO" followed by at least one byte.
bool IsAcknowledgement(const QByteArray& reply);

} // namespace DeviceTexts
