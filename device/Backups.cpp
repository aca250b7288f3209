#include "Backups.h"

#include "BoardTextGate.h"
#include "DeviceTexts.h"
#include "Errors.h"
#include "FileStore.h"
#include "SettingsFileStore.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>

QString DefaultBackupFolder()
{
    QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // Qt 6.4 takes a relative XDG_DATA_HOME as it is (a folder under
    // wherever the program was started), and with HOME unset it builds
    // "/.local/share". The XDG rules ignore a relative XDG_DATA_HOME; with
    // no usable home either, there is no place for backups.
    const QString generic = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString below = data.startsWith(generic) ? data.mid(generic.size()) : QString();
    const QString xdg = qEnvironmentVariable("XDG_DATA_HOME");
    const QString home = qEnvironmentVariable("HOME");
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg))
        data = QDir::cleanPath(xdg) + below;
    else if (!home.isEmpty() && QDir::isAbsolutePath(home) && home != QStringLiteral("/"))
        data = QDir::cleanPath(home) + QStringLiteral("/.local/share") + below;
    else
        throw QuelmaroError(QStringLiteral("não há pasta para as cópias de segurança: a variável "
                                           "HOME não está definida (ou não é um caminho "
                                           "absoluto), nem XDG_DATA_HOME."));
#endif
    return data + QStringLiteral("/backups");
}

namespace {

// The backup's bytes under a new name in `folder` (by date, time and port),
// never over another file.
QString saveBackupBytes(const QString& folder, const QByteArray& bytes, const QString& portName,
                        const QDateTime& when)
{
    if (!QDir().mkpath(folder))
        throw QuelmaroError(QStringLiteral("não foi possível criar a pasta %1").arg(folder));
    // "/dev/ttyUSB0" -> "dev_ttyUSB0", "\\.\COM3" -> "COM3": safe in any file system.
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9]+"));
    QString port = QString(portName).replace(unsafe, QStringLiteral("_"));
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
        // bytes then go in whole through SaveClaimedFileWhole, and a claim that could
        // not be filled is given back rather than left as an empty backup.
        QFile claim(path);
        if (!claim.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (claim.exists())
                continue;
            throw QuelmaroError(path + QStringLiteral(": ") + claim.errorString());
        }
        claim.close();
        try {
            SaveClaimedFileWhole(path, bytes);
        } catch (const QuelmaroError&) {
            claim.remove();
            throw;
        }
        return path;
    }
    throw QuelmaroError(QStringLiteral("cópias demais no mesmo segundo em %1").arg(folder));
}

} // namespace

QString SaveBackup(const QString& folder, const SettingsFileData& data, const QDateTime& when)
{
    return saveBackupBytes(folder, SaveSettingsFile(data), data.origin.port, when);
}

namespace {

// "quelmaro-20261216-043838-dev_ttyUSB0.json": the time SaveBackup put in.
QDateTime timeInName(const QString& fileName)
{
    static const QRegularExpression stamp(QStringLiteral("^quelmaro-(\\d{8}-\\d{6})"));
    const QRegularExpressionMatch m = stamp.match(fileName);
    return m.hasMatch() ? QDateTime::fromString(m.captured(1), QStringLiteral("yyyyMMdd-HHmmss"))
                        : QDateTime();
}

} // namespace

QList<BackupEntry> ListBackups(const QString& folder)
{
    QList<BackupEntry> found;
    // Unreadable files, FIFOs and dangling links too (System): each is
    // listed as unreadable, saying why.
    const QFileInfoList files =
        QDir(folder).entryInfoList({QStringLiteral("*.json")}, QDir::Files | QDir::System);
    for (const QFileInfo& file : files) {
        BackupEntry entry;
        entry.path = file.absoluteFilePath();
        entry.when = timeInName(file.fileName());
        try {
            const SettingsFileData data = LoadSettingsFile(ReadSettingsFileBytes(entry.path));
            const QDateTime kept = QDateTime::fromString(data.origin.savedAt, Qt::ISODate);
            if (kept.isValid())
                entry.when = kept;
            entry.port = data.origin.port;
            entry.settings = Settings::InWords(
                {data.settings, data.identifier.value_or(CwIdentifier{})},
                data.identifier ? std::nullopt : std::optional(BoardText::Settings));
        } catch (const QuelmaroError& e) {
            entry.readable = false;
            entry.settings = e.message();
        }
        if (!entry.when.isValid())
            entry.when = file.lastModified();
        found.append(entry);
    }
    // Newest first. Two of one second: SaveBackup numbered the later one
    // ("…-2.json", "…-10.json"), so the longer name, then the greater.
    std::stable_sort(found.begin(), found.end(), [](const BackupEntry& a, const BackupEntry& b) {
        if (a.when != b.when)
            return a.when > b.when;
        if (a.path.size() != b.path.size())
            return a.path.size() > b.path.size();
        return a.path > b.path;
    });
    return found;
}

QString BackupTimeText(const QDateTime& when)
{
    return when.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

QStringList BackUpBoardReply(const QByteArray& reply, const QString& port, const QString& folder)
{
    const QString none = QStringLiteral("Sem cópia de segurança: ");
    if (!DeviceTexts::HoldsReport(reply))
        return {none
                + QStringLiteral("a resposta da placa não trouxe o relatório das configurações.")};
    const QDateTime now = QDateTime::currentDateTime();
    const QString program = QStringLiteral("Quelmaro " QUELMARO_VERSION);
    try {
        const QString where = folder.isEmpty() ? DefaultBackupFolder() : folder;
        DeviceReport report;
        try {
            report = DeviceTexts::ParseDeviceReport(reply);
        } catch (const QuelmaroError& e) {
            // A report no setting can be read from is still what the board
            // held: kept as it came, and said to restore nothing.
            const QString why =
                QStringLiteral("o relatório da placa não pôde ser lido (%1)").arg(e.message());
            const QString path = saveBackupBytes(
                where,
                SaveReportOnlyFile(reply,
                                   {now.toString(Qt::ISODate),
                                    QStringLiteral("relatório da placa antes da gravação; ") + why,
                                    port, program}),
                port, now);
            return {QStringLiteral("Cópia de segurança do relatório da placa: ") + path,
                    QStringLiteral("A cópia guarda só o relatório, como veio: ") + why
                        + QStringLiteral(", e não há configurações nela para restaurar.")};
        }
        // Whatever the board held, limits or not, is kept as it came; a
        // report without the CW line still gives the settings to keep, and
        // the file says what it lacks.
        const QString lacking = QStringLiteral("sem o identificador CW: a placa não o informou "
                                               "no relatório");
        const SettingsFileData data = SettingsFile::FromReport(
            report,
            {now.toString(Qt::ISODate),
             QStringLiteral("configurações da placa antes da gravação")
                 + (report.identifier ? QString() : QStringLiteral(", ") + lacking),
             port, program});
        const QString path = SaveBackup(where, data, now);
        QStringList lines{QStringLiteral("Cópia de segurança das configurações anteriores: ")
                          + path};
        if (!report.identifier)
            lines << QStringLiteral("A cópia de segurança está ") + lacking + u'.';
        for (BoardText text : {BoardText::Settings, BoardText::Identifier}) {
            const QByteArray& kept = SettingsFile::BoardTextOf(data, text);
            if (const QString problem = BoardTextGate::Problem(text, kept);
                !kept.isEmpty() && !problem.isEmpty())
                lines << QStringLiteral("A cópia guarda o que a placa informou, mas isto não "
                                        "poderá voltar a ela: %1")
                             .arg(problem);
        }
        return lines;
    } catch (const QuelmaroError& e) {
        return {none + e.message()};
    }
}
