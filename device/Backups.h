#pragma once

#include "SettingsFile.h"

#include <QDateTime>
#include <QList>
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

// One backup as a list shows it, to tell one from another before opening it.
struct BackupEntry {
    QString path;
    // When the board held these settings: the time the file keeps, else
    // the one in its name, else the file's own time.
    QDateTime when;
    QString port;         // where the board was, as the file keeps it
    QString settings;     // the settings in words, or why the file is unreadable
    bool readable = true; // a settings file that opens
};

// The backups in the folder, newest first (the latest write's first); none
// when there is no folder. Files that are no settings file are listed as
// unreadable rather than hidden, so a person sees every backup there is.
QList<BackupEntry> ListBackups(const QString& folder);

// "16/12/2026 04:38:38", as the lists show a backup's time.
QString BackupTimeText(const QDateTime& when);

// The write's backup from what the board printed after the write's reset
// (its report, complete: the write waited for the CW line as a read does),
// kept in `folder` (empty: DefaultBackupFolder()). Returns the lines for
// the log: where the backup is and whether it lacks the identifier, or why
// there is none. Never throws: the write does not depend on its backup.
QStringList BackUpBoardReply(const QByteArray& reply, const QString& port,
                             const QString& folder = {});
