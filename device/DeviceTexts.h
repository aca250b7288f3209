#pragma once

#include "Settings.h"

#include <QByteArray>
#include <optional>

// The texts exchanged with the VOX board, built and read by walking the
// settings' description. Values are kept as the board sends them; whether
// they are within the window's ranges is judged elsewhere.

struct DeviceReport {
    VoxSettings settings;
    std::optional<CwIdentifier> identifier; // absent when the report has no "CW="
};

namespace DeviceTexts {

inline const QByteArray kSectionMark = QByteArrayLiteral("\xC2\xA7"); // "§" in UTF-8
inline const QByteArray kCwMarker = QByteArrayLiteral("CW=");
inline const QByteArray kAckMarker = QByteArrayLiteral("ONFO");
inline const QByteArray kProbe = QByteArrayLiteral("*");

// One of the two texts from the value: numbers zero-padded to their width,
// flags and choices as one digit, the call sign right-aligned in blanks.
QByteArray BuildText(BoardText text, const BoardSettings& value);
QByteArray BuildSettingsText(const VoxSettings& s);
QByteArray BuildIdentifierText(const CwIdentifier& id);

// One bare text read into the value's rows for that text (the rest of
// `into` is left alone). Throws QuelmaroError "Resposta incompleta do
// dispositivo!" for a text shorter than its layout, or the conversion
// message for a field that is not a number. Characters past the layout are
// ignored, as in the board's report.
void ParseText(BoardText text, const QByteArray& bytes, BoardSettings& into);
VoxSettings ParseSettingsText(const QByteArray& bytes);
CwIdentifier ParseIdentifierText(const QByteArray& bytes);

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
