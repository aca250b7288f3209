#pragma once

#include "SettingsFile.h"

#include <QDateTime>
#include <QString>

// The settings a write replaces are kept, one settings file per write, in
// the user's application data. Nothing deletes them: they are tiny.

// <application data>/backups. Throws QuelmaroError where there is no
// application data folder to speak of (HOME unset and no absolute
// XDG_DATA_HOME), rather than putting backups under "/" or the current folder.
QString DefaultBackupFolder();

// Writes the file (named by date, time and port; never over another one)
// and returns its path. Throws QuelmaroError (Brazilian Portuguese, naming
// the path) when it cannot; a backup that failed leaves no file behind.
QString SaveBackup(const QString& folder, const SettingsFileData& data, const QDateTime& when);
