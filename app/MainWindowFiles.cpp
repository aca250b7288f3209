// Settings files: the window's settings saved to a file a person can keep,
// share and diff, and a file (a backup too) opened into the window.
#include "MainWindow.h"

#include "Backups.h"
#include "LogView.h"
#include "SettingsFile.h"
#include "SettingsFileStore.h"

#include <QComboBox>
#include <QDateTime>
#include <QDir>

// Builds the file from the binder's settings value, checks it, asks for a path and writes it. The
// settings value and its origin are only read, so saving leaves the window's state as it was and
// does not arm 2.Gravar.
void MainWindow::saveSettingsTriggered()
{
    guarded([&] {
        const QString failed = QStringLiteral("Não foi possível salvar as configurações.");
        SettingsFileData data;
        data.settings = settings().value.settings;
        data.identifier = settings().value.identifier;
        data.origin = {QDateTime::currentDateTime().toString(Qt::ISODate),
                       QStringLiteral("configurações salvas da janela"), QString(),
                       QStringLiteral("Quelmaro " QUELMARO_VERSION)};
        // Settings as opened keep their file's notes: open then save gives
        // the same bytes.
        if (settings().origin.asOpened())
            data.origin = settings().origin.fileNotes;
        // Checked before the user picks a file, so nothing half-good is offered.
        const QString problem = SettingsFile::Problem(data);
        // An empty text means the data may be saved; otherwise the box gives the reason and the
        // file dialog never opens.
        if (!problem.isEmpty()) {
            m_dialogs->message(failed, problem, Dialogs::Details::None, Dialogs::Icon::Critical);
            return;
        }
        const QString path = m_dialogs->askFile(
            true, QDir::home().filePath(QStringLiteral("quelmaro-configuracoes.json")));
        // No path chosen ends the action quietly: the outcome line still tells of the action
        // before.
        if (path.isEmpty())
            return;
        // Caught here rather than left to guarded, which would show a box but leave the outcome
        // line on an earlier action. Other exceptions still go to guarded.
        try {
            SaveSettingsFileTo(path, data);
        } catch (const QuelmaroError& e) {
            showOutcome(Outcome::Failed, QStringLiteral("Não salvo"),
                        QStringLiteral("Não foi possível salvar em %1").arg(path));
            m_dialogs->message(failed, e.message(), Dialogs::Details::None,
                               Dialogs::Icon::Critical);
            return;
        }
        panelLog()->addLine(QStringLiteral("Configurações salvas em ") + path);
        showOutcome(Outcome::Done, QStringLiteral("Salvo"),
                    QStringLiteral("Salvo em %1").arg(path));
    });
}

void MainWindow::openSettingsTriggered()
{
    guarded([&] {
        // Where backups go, when there is such a place.
        QString start = m_backupFolder.isEmpty() ? QDir::homePath() : m_backupFolder;
        // The folder is only where the dialog starts, so a failure to find the default one falls
        // back to the home folder instead of ending the action.
        if (m_backupFolder.isEmpty()) {
            try {
                start = DefaultBackupFolder();
            } catch (const QuelmaroError&) {
            }
        }
        const QString path = m_dialogs->askFile(false, start);
        if (!path.isEmpty())
            openSettingsFile(path);
    });
}

// Kept as given, without a check. An empty folder means the default one, looked up at each use; a
// change counts from the next write's backup or the next dialog.
void MainWindow::setBackupFolder(const QString& folder)
{
    m_backupFolder = folder;
}

void MainWindow::restoreBackupTriggered()
{
    guarded([&] {
        // Unlike in openSettingsTriggered, the folder is essential here: if the default cannot be
        // found, the exception ends the action in guarded's error box.
        const QString folder = m_backupFolder.isEmpty() ? DefaultBackupFolder() : m_backupFolder;
        const QList<BackupEntry> backups = ListBackups(folder);
        if (backups.isEmpty()) {
            m_dialogs->message(
                QStringLiteral("Não há cópias de segurança."),
                QStringLiteral("Cada gravação guarda em %1 o que a placa tinha antes; nenhuma "
                               "gravação foi feita ainda.")
                    .arg(QDir::toNativeSeparators(folder)));
            return;
        }
        // A chosen backup takes the same path as any settings file, with the same checks; the
        // board gets nothing until the person writes.
        const QString path = m_dialogs->chooseBackup(backups);
        if (!path.isEmpty())
            openSettingsFile(path);
    });
}

// Reads, parses, then checks that the controls can show every value. Each refusal returns before
// takeSettings, so the settings and m_writeArmed stay as they were. The callers run this inside
// their own guarded, but errors are already shown by the one here.
void MainWindow::openSettingsFile(const QString& path)
{
    guarded([&] {
        const QString failed = QStringLiteral("Não foi possível abrir o arquivo de configurações.");
        SettingsFileData data;
        QByteArray bytes;
        try {
            bytes = ReadSettingsFileBytes(path);
        } catch (const QuelmaroError& e) {
            notOpened(path);
            m_dialogs->message(failed, e.message(), Dialogs::Details::None,
                               Dialogs::Icon::Critical);
            return;
        }
        try {
            data = LoadSettingsFile(bytes);
        } catch (const QuelmaroError& e) {
            // Checked whole before anything is applied: the window is unchanged.
            notOpened(path);
            // The parser gets only the bytes, not the path, so the box puts the path before its
            // message.
            m_dialogs->message(failed, path + QStringLiteral("\n\n") + e.message(),
                               Dialogs::Details::None, Dialogs::Icon::Critical);
            return;
        }
        // A board's copy holding what the controls cannot show is not
        // loaded: what the window would then write is not what the file
        // keeps. The command line sends its texts as they are.
        if (const QStringList notShown = SettingsFile::ValuesNotShown(data); !notShown.isEmpty()) {
            notOpened(path);
            // One arg call fills all the places in a single pass: %1 is used twice, and a path
            // such as "a%2.json" stays intact, where chained calls would replace its %2. PORTA
            // fills the command when no port is selected.
            m_dialogs->message(
                QStringLiteral("O arquivo guarda valores que a janela não pode mostrar."),
                QStringLiteral("%1\n\n%2\n\nA janela ficou como estava. Para devolver esses "
                               "valores à placa exatamente como o arquivo os guarda, use a linha "
                               "de comando:\nquelmaro-cli write --port %3 --file \"%1\"\n\nPara "
                               "gravar outros valores, ajuste-os na janela e use 2.Gravar.")
                    .arg(path, notShown.join(u'\n'),
                         selectedPort().isEmpty() ? QStringLiteral("PORTA") : selectedPort()),
                Dialogs::Details::None, Dialogs::Icon::Warning);
            return;
        }
        SettingsOrigin origin;
        origin.source = SettingsOrigin::Source::File;
        origin.path = path;
        origin.at = QDateTime::currentDateTime();
        // Tells an identifier that came from the file from one merely kept: without one in the
        // file this is false, though the value taken below still carries the window's identifier.
        origin.identifierKnown = data.identifier.has_value();
        // Kept so that saving the settings unchanged writes these notes back instead of new ones.
        origin.fileNotes = data.origin;
        takeSettings({data.settings, data.identifier.value_or(settings().value.identifier)},
                     origin);
        LogView* log = panelLog();
        log->addLine(QStringLiteral("Configurações abertas de ") + path);
        showOutcome(Outcome::Done, QStringLiteral("Aberto"), QStringLiteral("Aberto %1").arg(path));
        if (!data.staleTexts.isEmpty())
            log->addLine(QStringLiteral("Os textos do arquivo não batiam com os campos; valem os "
                                        "campos. ")
                         + data.staleTexts);
        if (!data.olderFormat.isEmpty())
            log->addLine(data.olderFormat);
        if (!data.identifier)
            log->addLine(QStringLiteral("O arquivo não traz o identificador CW; o da janela "
                                        "ficou como estava."));
        // A whole, checked set of settings may be written to the board.
        m_writeArmed = true;
        // The flag alone changes no control. The button also needs a free port and a selection:
        // opened while the monitor runs, a file arms the write, but the button stays disabled
        // until the port is released.
        updateExchangeControls();
    });
}

// Sets only the outcome line; each caller shows its own box afterwards, so the line already tells
// of the failure while the box is up.
void MainWindow::notOpened(const QString& path)
{
    showOutcome(Outcome::Failed, QStringLiteral("Não aberto"),
                QStringLiteral("Não foi possível abrir %1").arg(path));
}
