#include "Backups.h"

#include "Errors.h"
#include "FileStore.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>

QString DefaultBackupFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
        + QStringLiteral("/backups");
}

QString SaveBackup(const QString& folder, const SettingsFileData& data, const QDateTime& when)
{
    const QByteArray bytes = SaveSettingsFile(data);
    if (!QDir().mkpath(folder))
        throw QuelmaroError(QStringLiteral("não foi possível criar a pasta %1").arg(folder));
    // "/dev/ttyUSB0" -> "dev_ttyUSB0", "\\.\COM3" -> "COM3": safe in any file system.
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9]+"));
    QString port = QString(data.origin.port).replace(unsafe, QStringLiteral("_"));
    while (port.startsWith(u'_'))
        port.remove(0, 1);
    const QString stem =
        QDir(folder).filePath(QStringLiteral("quelmaro-%1-%2")
                                  .arg(when.toString(QStringLiteral("yyyyMMdd-HHmmss")),
                                       port.isEmpty() ? QStringLiteral("porta") : port));
    for (int n = 1; n < 1000; ++n) {
        QString path =
            n == 1 ? stem + QStringLiteral(".json") : stem + QStringLiteral("-%1.json").arg(n);
        // NewOnly claims the name, so an existing backup is never touched; the
        // bytes then go in whole through SaveFileWhole, and a claim that could
        // not be filled is given back rather than left as an empty backup.
        QFile claim(path);
        if (!claim.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (claim.exists())
                continue;
            throw QuelmaroError(path + QStringLiteral(": ") + claim.errorString());
        }
        claim.close();
        try {
            SaveFileWhole(path, bytes);
        } catch (const QuelmaroError&) {
            claim.remove();
            throw;
        }
        return path;
    }
    throw QuelmaroError(QStringLiteral("cópias demais no mesmo segundo em %1").arg(folder));
}
