#pragma once

#include "DeviceTexts.h"

#include <QString>
#include <QStringList>

#include <optional>

// The settings a command-line write sends, each checked as the window's
// controls limit it.
struct WriteChoice {
    VoxSettings settings;
    CwIdentifier identifier;
};

// One option per setting; each name is a long option taking a value.
struct SettingOption {
    const char* name;
    const char* valueName;
    const char* help;
};
extern const QList<SettingOption> kSettingOptions;

// Applies the values given (option name -> text) over base. Returns an error
// message naming the option and its limits, or nothing when all are good.
std::optional<QString> ApplySettingOptions(const QList<std::pair<QString, QString>>& given,
                                           WriteChoice& base);

// The two board texts given whole (--settings, --identifier), checked field
// by field.
std::optional<QString> ParseBoardTexts(const QByteArray& settingsText,
                                       const QByteArray& identifierText, WriteChoice& out);

// A readable table of what the board holds.
QString SettingsTable(const WriteChoice& choice);
