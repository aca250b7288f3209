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

// Applies the values given (option name -> text) over base, all or nothing.
// Returns an error message naming the option and its limits, or nothing
// when all are good.
std::optional<QString> ApplySettingOptions(const QList<std::pair<QString, QString>>& given,
                                           WriteChoice& base);

// True when the options given set the identifier (any of its settings).
bool GivesIdentifier(const QList<std::pair<QString, QString>>& given);
// True when the options given set this row.
bool GivesRow(const QList<std::pair<QString, QString>>& given, const SettingDescription& row);

// The two board texts given whole (--settings, --identifier), checked field
// by field against the same limits as the options.
std::optional<QString> ParseBoardTexts(const QByteArray& settingsText,
                                       const QByteArray& identifierText, WriteChoice& out);

// A readable table of the board's report, one row per setting; without an
// identifier, its rows say the board did not report it. A row whose
// characters its value does not give back says what the board sent.
QString SettingsTable(const DeviceReport& report);
