#pragma once

#include "SettingsFile.h"

#include <QDateTime>
#include <QString>

// The settings a write replaces are kept, one settings file per write, in
// the user's application data. Nothing deletes them: they are tiny.

// <application data>/backups
QString DefaultBackupFolder();

// Writes the file (named by date, time and port; never over another one)
// and returns its path. Throws QuelmaroError (Brazilian Portuguese, naming
// the path) when it cannot; a backup that failed leaves no file behind.
QString SaveBackup(const QString& folder, const SettingsFileData& data, const QDateTime& when);

// The write's backup from what the board printed after the write's reset
// (its report, complete: the write waited for the CW line as a read does),
// kept in `folder` (empty: DefaultBackupFolder()). Returns the lines for
// the log: where the backup is and whether it lacks the identifier, or why
// there is none. Never throws: the write does not depend on its backup.
QStringList BackUpBoardReply(const QByteArray& reply, const QString& port,
                             const QString& folder = {});
