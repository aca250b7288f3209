// quelmaro-cli backups: the backups the writes kept, newest first, with the
// time, the port and the settings in words; the window's "Restaurar cópia de
// segurança…" lists the same. One is given back with write --file.
#include "Backups.h"
#include "CommandLine.h"
#include "Commands.h"
#include "ExitCodes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

int RunBackups(const CommandLine& args)
{
    const QString folder = DefaultBackupFolder();
    const QList<BackupEntry> backups = ListBackups(folder);
    QTextStream out(stdout);
    if (args.isSet(args.json)) {
        QJsonArray list;
        for (const BackupEntry& b : backups)
            list.append(QJsonObject{{QStringLiteral("arquivo"), b.path},
                                    {QStringLiteral("data_hora"), b.when.toString(Qt::ISODate)},
                                    {QStringLiteral("porta"), b.port},
                                    {QStringLiteral("configuracoes"), b.settings},
                                    {QStringLiteral("legivel"), b.readable}});
        out << QJsonDocument(list).toJson(QJsonDocument::Indented);
        return ExitCode::kOk;
    }
    if (backups.isEmpty()) {
        QTextStream(stderr) << QStringLiteral("Nenhuma cópia de segurança em %1.").arg(folder)
                            << '\n';
        return ExitCode::kOk;
    }
    // The time and the port tell one backup from another; the path is what
    // write --file takes.
    for (const BackupEntry& b : backups) {
        out << BackupTimeText(b.when) << "  "
            << (b.port.isEmpty() ? QStringLiteral("(porta desconhecida)") : b.port) << '\n'
            << "  " << (b.readable ? b.settings : QStringLiteral("ilegível: ") + b.settings) << '\n'
            << "  " << b.path << '\n';
    }
    return ExitCode::kOk;
}
