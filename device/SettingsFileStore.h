#pragma once

// Settings files on disk: SettingsFile's format through FileStore's safe
// reading and writing.

#include "SettingsFile.h"

#include <QByteArray>
#include <QString>

// The bytes of a settings file; "-" reads standard input. At most
// SettingsFile::kMaxFileSize + 1 bytes are read (see ReadFileBounded).
QByteArray ReadSettingsFileBytes(const QString& path);

// The settings file read and checked whole (LoadSettingsFile); every refusal,
// the parser's too, comes as "<path>: <reason>".
SettingsFileData LoadSettingsFileFrom(const QString& path);

// SaveSettingsFile(data) written with SaveFileWhole.
void SaveSettingsFileTo(const QString& path, const SettingsFileData& data);
