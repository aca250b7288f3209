// quelmaro-cli backups: the backups the writes kept, newest first, with the
// time, the port and the settings in words; the window's "Restaurar cópia de
// segurança…" lists the same. One is given back with write --file.
#include "Backups.h"
#include "BoardTextGate.h"
#include "CommandLine.h"
#include "Commands.h"
#include "Errors.h"
#include "ExitCodes.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

namespace {

// A file name may hold a line end or a terminal's control bytes: shown
// written out, so that one backup is always three lines.
QString shown(const QString& text)
{
    return DeviceTexts::Visible(text.toUtf8());
}

} // namespace

int RunBackups(const CommandLine& args)
{
    QTextStream err(stderr);
    QString folder;
    try {
        folder = DefaultBackupFolder();
    } catch (const QuelmaroError& e) {
        QString why = e.message();
        why[0] = why[0].toUpper();
        err << why << '\n';
        return ExitCode::kUnexpected;
    }
    // A file where the folder should be: no write could keep a backup there.
    if (const QFileInfo place(folder); place.exists() && !place.isDir()) {
        err << QStringLiteral("%1 não é uma pasta: ali não há cópias de segurança, e as "
                              "gravações não conseguem guardá-las.")
                   .arg(shown(folder))
            << '\n';
        return ExitCode::kUnexpected;
    }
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
        err << QStringLiteral("Nenhuma cópia de segurança em %1.").arg(shown(folder)) << '\n';
        return ExitCode::kOk;
    }
    // The time and the port tell one backup from another; the path is what
    // write --file takes.
    for (const BackupEntry& b : backups) {
        out << BackupTimeText(b.when) << "  "
            << (b.port.isEmpty() ? QStringLiteral("(porta desconhecida)") : shown(b.port)) << '\n'
            << "  "
            << (b.readable ? shown(b.settings) : QStringLiteral("ilegível: ") + shown(b.settings))
            << '\n'
            << "  " << shown(b.path) << '\n';
    }
    return ExitCode::kOk;
}
