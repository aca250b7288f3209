#pragma once

#include "DeviceTexts.h"
#include "Settings.h"

#include <QCommandLineOption>
#include <QList>
#include <QString>

#include <optional>

// The settings a command-line write sends.
using WriteChoice = BoardSettings;

// One option per setting (--sensibilidade, ...), named, described and
// limited by the settings' table.
QList<QCommandLineOption> SettingOptions();

// The setting options given, read once: their values, and which rows they are.
struct GivenSettings {
    WriteChoice value;                     // the given rows' values; the rest is unused
    QList<const SettingDescription*> rows; // the rows given

    bool isEmpty() const { return rows.isEmpty(); }
    bool givesAll() const { return rows.size() == qsizetype(Settings::kSettings.size()); }
    bool gives(const SettingDescription& row) const { return rows.contains(&row); }
    // The given rows' values put over base.
    void applyTo(WriteChoice& base) const;
};

// The values given (option name -> text), read all or nothing: an error
// message naming the option and its limits, or nothing when all are good.
std::optional<QString> ParseSettingOptions(const QList<std::pair<QString, QString>>& given,
                                           GivenSettings& out);

// The two board texts given whole (--settings, --identifier), checked field
// by field against the same limits as the options.
std::optional<QString> ParseBoardTexts(const QByteArray& settingsText,
                                       const QByteArray& identifierText, WriteChoice& out);

// A readable table of the board's report, one row per setting; without an
// identifier, its rows say the board did not report it. A row whose
// characters its value does not give back says what the board sent.
QString SettingsTable(const DeviceReport& report);
