/*
 * Opens and saves settings files by path, leaving the format and its checks to LoadSettingsFile
 * and SaveSettingsFile.
 */
#include "SettingsFileIo.h"

#include "Errors.h"

#include <QFile>
#include <QSaveFile>

SettingsFileData LoadSettingsFileFrom(const QString& path)
{
    QFile file;
    const bool opened = path == u"-" ? file.open(stdin, QIODevice::ReadOnly)
                                     : (file.setFileName(path), file.open(QIODevice::ReadOnly));
    if (!opened)
        throw QuelmaroError(file.errorString());
    // One byte past the limit is enough to know a file is too large.
    return LoadSettingsFile(file.read(SettingsFile::kMaxFileSize + 1));
}

void SaveSettingsFileTo(const QString& path, const SettingsFileData& data)
{
    const QByteArray bytes = SaveSettingsFile(data);
    // QSaveFile replaces the target only in commit(), so a failed open or a short write leaves the
    // old file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw QuelmaroError(file.errorString());
}
