#pragma once

// The ten settings the board keeps, described once. Every other part of the
// program (the board's texts, settings files, the command line's options,
// help, table and JSON, the check after writing, the window's controls)
// walks kSettings instead of naming a setting's place, width, limits,
// default or names again. Adding a setting is one row here (with the format
// version of the settings file that brings it), one field in the value and
// one widget.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <vector>

namespace Settings {

// The rows by what they describe, for code that must pick one (the window
// binding a control, a test). In the table's order: checked where it is.
enum class Id {
    Sensitivity,
    Relaxation,
    Antiloop,
    RogerBeep,
    Beep,
    FullWave,
    Debug,
    CwOn,
    Callsign,
    Interval,
    Count // not a setting: how many there are, the table's size
};
inline constexpr std::size_t kRowCount = static_cast<std::size_t>(Id::Count);

// A row's default (Number: its value, OnOff: 0 or 1, Choice: the board's
// digit; Text: its text): a fresh window's, and what a settings file of an
// older format version opens with for a row it does not have.
int DefaultNumber(Id id);
QByteArray DefaultText(Id id);

} // namespace Settings

// The value: each setting as the board keeps it (numbers in its units,
// digits for the choices), fresh with the table's defaults.
struct VoxSettings {
    int sensitivity = Settings::DefaultNumber(Settings::Id::Sensitivity);
    int relaxation = Settings::DefaultNumber(Settings::Id::Relaxation); // ms
    int antiloop = Settings::DefaultNumber(Settings::Id::Antiloop);     // ms
    bool rogerBeep = Settings::DefaultNumber(Settings::Id::RogerBeep) != 0;
    int beepIndex = Settings::DefaultNumber(Settings::Id::Beep); // 0 = "Bip 1" .. 9 = "Bip 10"
    bool fullWave = Settings::DefaultNumber(Settings::Id::FullWave) != 0;
    bool debug = Settings::DefaultNumber(Settings::Id::Debug) != 0;

    bool operator==(const VoxSettings&) const = default;
};

struct CwIdentifier {
    bool on = Settings::DefaultNumber(Settings::Id::CwOn) != 0;
    QByteArray callsign = Settings::DefaultText(Settings::Id::Callsign); // up to 6 ASCII characters
    int interval = Settings::DefaultNumber(Settings::Id::Interval);      // 0 = "10M" .. 4 = "80M"

    bool operator==(const CwIdentifier&) const = default;
};

// Everything a write sends: the settings text and the identifier text.
struct BoardSettings {
    VoxSettings settings;
    CwIdentifier identifier;

    bool operator==(const BoardSettings&) const = default;
};

// The two texts the board exchanges.
enum class BoardText { Settings, Identifier };

enum class SettingKind {
    Number, // a whole number within [low, high], written zero-padded
    OnOff,  // one digit, '1' or '0'
    Choice, // one digit: the position of the value in choices
    Text,   // blank-padded on the left to width; up to width characters
};

struct SettingDescription {
    Settings::Id id;
    const char* fileKey; // in the settings file's group for its text
    const char* option;  // quelmaro-cli write --option
    const char* label;   // for people: tables, messages, accessible names
    const char* caption; // the window's caption for the control
    const char* unit;    // "ms", "min" or ""
    BoardText text;
    int offset; // first character in that text, counted from 0
    int width;
    SettingKind kind;
    int low = 0;                       // Number: lowest value
    int high = 0;                      // Number: highest value
    std::span<const int> choices = {}; // Choice: the values people see, by digit
    const char* itemFormat = "%1";     // Choice: a value as the window lists it
    const char* onWord = "sim";        // OnOff: the command line's words
    const char* offWord = "nao";
    int byDefault = 0;              // see Settings::DefaultNumber
    const char* byDefaultText = ""; // Text: see Settings::DefaultText
    int since = 1;                  // the settings file's format version that brought the row
    // The setting in the value: a number (Number, OnOff 0/1, Choice digit)...
    int (*getNumber)(const BoardSettings&) = nullptr;
    void (*setNumber)(BoardSettings&, int) = nullptr;
    // ...or a text (Text).
    QByteArray (*getText)(const BoardSettings&) = nullptr;
    void (*setText)(BoardSettings&, const QByteArray&) = nullptr;
};

namespace Settings {

inline constexpr int kBeepChoices[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
inline constexpr int kIntervalMinutes[] = {10, 20, 30, 60, 80};
inline constexpr int kCallsignLength = 6;

extern const std::array<SettingDescription, kRowCount> kSettings;

// A table of rows: kSettings, or (in a test) a table it does not ship, for
// the code that must take any table (the board's texts, settings files).
using Table = std::span<const SettingDescription>;

const SettingDescription& Row(Id id);

// Each text's length: where its last row ends.
int TextLength(BoardText text, Table table = kSettings);

// The settings file's format version a table writes: its newest row's.
int FormatVersion(Table table = kSettings);

// The layout of an older format version: the rows of `table` not newer than
// `version`, each at its place. A row only ever joins a text at its end
// (checked at compile time for kSettings), so an older text is the start of
// today's, and today's is an older one widened by the newer rows.
std::vector<SettingDescription> RowsOfVersion(int version, Table table = kSettings);

// The name of a text's group in settings files.
QString FileGroup(BoardText text);

// A Choice whose values run without a gap (1..10): told and checked as a
// range ("de 1 a 10"), not as a list.
bool ChoicesAreRange(const SettingDescription& row);

// The value people see for a number (a Choice's digit turned into its
// value); nullopt when the digit has no value.
std::optional<int> ShownValue(const SettingDescription& row, int number);
// The board's number for a value people give; nullopt when not allowed.
std::optional<int> NumberFor(const SettingDescription& row, int shown);
// "de 5 a 25", "10, 20, 30, 60 ou 80", "\"sim\" ou \"nao\"", "até 6 caracteres".
QString AllowedText(const SettingDescription& row);
// The value as a person reads it: "25", "1500 ms", "sim", "completa", "PY2XX", "60 min".
QString ShownText(const SettingDescription& row, const BoardSettings& value);

// The settings in words, row by row, label and value, for questions and
// lists ("Sensibilidade 5, Tempo de relaxamento (rabicho) 1200 ms, …"); only
// one text's rows when given. An empty call sign reads "(nenhum)".
QString InWords(const BoardSettings& value, std::optional<BoardText> only = std::nullopt);

// Empty when the row's value is one the window, the command line and
// settings files accept; otherwise a message naming the setting by name
// (the file key) and its limits.
QString Problem(const SettingDescription& row, const BoardSettings& value);
// The first problem of any row, or empty.
QString Problem(const BoardSettings& value);
// The rules of a call sign alone: visible ASCII, capitals, at most 6
// characters, and nothing the board's report would read as its own marker.
QString CallsignProblem(const QString& callsign, const QString& name);

} // namespace Settings
