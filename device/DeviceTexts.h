#pragma once

#include "Settings.h"

#include <QByteArray>
#include <QList>

#include <functional>
#include <optional>

// The texts exchanged with the VOX board, built and read by walking the
// settings' description. Values are kept as the board sends them; whether
// they are within the window's ranges is judged elsewhere.

struct DeviceReport {
    VoxSettings settings;
    std::optional<CwIdentifier> identifier; // absent when the report has no "CW="
    // The texts as they came (their layout's length): a value may say less
    // than its text (a flag digit other than 0 or 1), and what the board
    // held is given back from these.
    QByteArray settingsText;
    QByteArray identifierText; // empty when the report has no "CW="
    // The reply it was read from, byte for byte: a backup keeps it whole,
    // even what no setting can say or the board could not be sent back.
    QByteArray reply;
    // The "§" sections the reply held; only the first is read.
    qsizetype sections = 1;
};

namespace DeviceTexts {

inline const QByteArray kSectionMark = QByteArrayLiteral("\xC2\xA7"); // "§" in UTF-8
inline const QByteArray kCwMarker = QByteArrayLiteral("CW=");
inline const QByteArray kAckMarker = QByteArrayLiteral("ONFO");
inline const QByteArray kProbe = QByteArrayLiteral("*");

// One of the two texts from the value: numbers zero-padded to their width,
// flags and choices as one digit, the call sign right-aligned in blanks.
QByteArray BuildText(BoardText text, const BoardSettings& value,
                     Settings::Table table = Settings::kSettings);
QByteArray BuildSettingsText(const VoxSettings& s);
QByteArray BuildIdentifierText(const CwIdentifier& id);

// `base`, a text as the board keeps it, with only the rows `rebuilt` picks
// built again from the value: the rest goes back byte for byte. A base of
// another length than the layout's gives BuildText(text, value).
QByteArray RebuildText(BoardText text, const QByteArray& base, const BoardSettings& value,
                       const std::function<bool(const SettingDescription&)>& rebuilt);

// `base`, a text as the board printed it, with each number the board spelled
// in a form the gate refuses (a hexadecimal "$A", a blank before a digit)
// written in plain decimal digits of its width, as the reader takes it: the
// same value, in characters the board is sent. A number that does not fit
// its place that way (negative, too long) stays as it came, for the gate to
// refuse. `respelled`, when given, gets the rows written anew.
QByteArray PlainDigits(BoardText text, const QByteArray& base,
                       QList<const SettingDescription*>* respelled = nullptr);

// The rows of a text whose part of `text` differs from what the value
// builds for them: what a value read from that text cannot give back.
QList<const SettingDescription*> RowsNotCarried(BoardText text, const QByteArray& bytes,
                                                const BoardSettings& value,
                                                Settings::Table table = Settings::kSettings);

// The rows of a text whose characters differ between two copies of it
// (what was sent and what the board reports holding), by label. A copy
// shorter than the layout differs in the rows it lacks.
QStringList DifferingRows(BoardText text, const QByteArray& a, const QByteArray& b);

// One bare text read into the value's rows for that text (the rest of
// `into` is left alone). Throws QuelmaroError "Resposta incompleta do
// dispositivo!" for a text shorter than its layout, or the conversion
// message for a field that is not a number. Characters past the layout are
// ignored, as in the board's report.
void ParseText(BoardText text, const QByteArray& bytes, BoardSettings& into,
               Settings::Table table = Settings::kSettings);
VoxSettings ParseSettingsText(const QByteArray& bytes);
CwIdentifier ParseIdentifierText(const QByteArray& bytes);

// True when the text holds a section mark followed by something.
bool HoldsReport(const QByteArray& reply);

// The whole report, checked before anything is used: throws QuelmaroError
// with the conversion message for a bad field, or "Resposta incompleta do
// dispositivo!" for a data part under 13 or an identifier part under 8
// characters, a line end among them included (a line too short for its
// text). Needs HoldsReport(reply). `table` is the board's layout (an older
// one for a report a settings file of an older version keeps).
DeviceReport ParseDeviceReport(const QByteArray& reply,
                               Settings::Table table = Settings::kSettings);

// For a report of more than one "§" section, what was read (the first
// section's texts) and that the rest was left; empty otherwise.
QString SectionsNote(const DeviceReport& report);

// The board's "CONFOK"-style answer: "ONFO" followed by at least one byte.
bool IsAcknowledgement(const QByteArray& reply);

} // namespace DeviceTexts
