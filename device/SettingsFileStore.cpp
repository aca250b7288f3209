/*
 * Loads and saves settings files by path, joining the format's checks to bounded reads and whole
 * writes, and hands the format's refusals to FailOnFile with the path.
 */
#include "SettingsFileStore.h"

#include "Errors.h"
#include "FileStore.h"

QByteArray ReadSettingsFileBytes(const QString& path)
{
    return ReadFileBounded(path, SettingsFile::kMaxFileSize, SettingsFile::TooLarge);
}

SettingsFileData LoadSettingsFileFrom(const QString& path)
{
    const QByteArray bytes = ReadSettingsFileBytes(path);
    try {
        return LoadSettingsFile(bytes);
    } catch (const QuelmaroError& e) {
        FailOnFile(path == QStringLiteral("-") ? QStringLiteral("entrada padrão") : path,
                   e.message());
    }
}

void SaveSettingsFileTo(const QString& path, const SettingsFileData& data)
{
    QByteArray bytes;
    try {
        bytes = SaveSettingsFile(data);
    } catch (const QuelmaroError& e) {
        FailOnFile(path, e.message());
    }
    // Outside the try, so errors from writing pass on as they come.
    SaveFileWhole(path, bytes);
}
