#include "Backups.h"

#include "DeviceTexts.h"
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

QStringList BackUpBoardReply(const QByteArray& reply, const QString& port, const QString& folder)
{
    const QString none = QStringLiteral("Sem cópia de segurança: ");
    if (!DeviceTexts::HoldsReport(reply))
        return {none
                + QStringLiteral("a resposta da placa não trouxe o relatório das configurações.")};
    try {
        const DeviceReport report = DeviceTexts::ParseDeviceReport(reply);
        // Whatever the board held, limits or not, is kept as it came; a
        // report without the CW line still gives the settings to keep, and
        // the file says what it lacks.
        const QDateTime now = QDateTime::currentDateTime();
        const QString lacking = QStringLiteral("sem o identificador CW: a placa não o informou "
                                               "no relatório");
        const SettingsFileData data = SettingsFile::FromReport(
            report,
            {now.toString(Qt::ISODate),
             QStringLiteral("configurações da placa antes da gravação")
                 + (report.identifier ? QString() : QStringLiteral(", ") + lacking),
             port, QStringLiteral("Quelmaro " QUELMARO_VERSION)});
        const QString path =
            SaveBackup(folder.isEmpty() ? DefaultBackupFolder() : folder, data, now);
        QStringList lines{QStringLiteral("Cópia de segurança das configurações anteriores: ")
                          + path};
        if (!report.identifier)
            lines << QStringLiteral("A cópia de segurança está ") + lacking + u'.';
        return lines;
    } catch (const QuelmaroError& e) {
        return {none + e.message()};
    }
}
