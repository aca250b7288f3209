#pragma once

#include "SettingsFile.h"

#include <QString>

// Settings files by path: the one way the window, the command line and the
// backups open and save them. Both throw QuelmaroError with a Brazilian
// Portuguese message (the path is the caller's to add).

// "-" reads standard input.
SettingsFileData LoadSettingsFileFrom(const QString& path);

void SaveSettingsFileTo(const QString& path, const SettingsFileData& data);
