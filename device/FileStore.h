#pragma once

// Files on disk, read and written the one safe way: the window, the command
// line and the backups all go through here.
//
// Every message is Brazilian Portuguese and starts with the path (or "entrada
// padrão"), then ": ", so a caller can show it as it is or put its own title
// or prefix before it.

#include "SettingsFile.h"

#include <QByteArray>
#include <QString>

// The bytes of a settings file; "-" reads standard input. Only a regular file
// (or a link to one) is read, and at most SettingsFile::kMaxFileSize + 1
// bytes of it: a device node (/dev/zero), a FIFO, a socket or a folder is
// refused before it is opened, so nothing blocks or reads without end.
// Throws QuelmaroError when the file cannot be read or is too large.
QByteArray ReadSettingsFileBytes(const QString& path);

// The settings file read and checked whole (LoadSettingsFile); every refusal,
// the parser's too, comes as "<path>: <reason>".
SettingsFileData LoadSettingsFileFrom(const QString& path);

// Writes the file whole or not at all: either the path holds exactly these
// bytes afterwards, or it holds what it held before (nothing, if it did not
// exist) and QuelmaroError says why. A path that exists and is not a regular
// file (a device node, a FIFO, a folder; links are followed) is refused
// without being touched.
void SaveFileWhole(const QString& path, const QByteArray& bytes);

// SaveFileWhole for a path the caller has just claimed as a new, empty file
// (a backup's name): a failure says nothing was saved, not that an old file
// stayed as it was.
void SaveClaimedFileWhole(const QString& path, const QByteArray& bytes);

// SaveSettingsFile(data) written with SaveFileWhole.
void SaveSettingsFileTo(const QString& path, const SettingsFileData& data);
