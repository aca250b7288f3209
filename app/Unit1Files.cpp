// Settings files: the window's settings saved to a file a person can keep,
// share and diff, and a file (a backup too) opened into the window.
#include "Unit1.h"

#include "Backups.h"
#include "LogMemo.h"
#include "SettingsFile.h"

#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSaveFile>

void Tfrm::MenuItem2Click()
{
    guarded([&] {
        SettingsFileData data{currentSettings(), currentIdentifier(), {}};
        data.origin = {QDateTime::currentDateTime().toString(Qt::ISODate),
                       QStringLiteral("configurações salvas da janela"), QString(),
                       QStringLiteral("Quelmaro " QUELMARO_VERSION)};
        // Settings as opened keep their file's notes: open then save gives
        // the same bytes.
        if (m_openedFile && m_openedFile->settings == data.settings
            && m_openedFile->identifier == data.identifier)
            data = *m_openedFile;
        // Checked before the user picks a file, so nothing half-good is offered.
        const QString problem = SettingsFile::Problem(data);
        if (!problem.isEmpty()) {
            m_dialogs->message(QStringLiteral("Não foi possível salvar as configurações."),
                               problem);
            return;
        }
        const QString path = m_dialogs->askFile(
            true, QDir::home().filePath(QStringLiteral("quelmaro-configuracoes.json")));
        if (path.isEmpty())
            return;
        QSaveFile file(path);
        const QByteArray bytes = SaveSettingsFile(data);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()
            || !file.commit()) {
            m_dialogs->message(QStringLiteral("Não foi possível salvar as configurações."),
                               path + QStringLiteral(": ") + file.errorString());
            return;
        }
        panelLog()->addLine(QStringLiteral("Configurações salvas em ") + path);
    });
}

void Tfrm::MenuItem3Click()
{
    guarded([&] {
        const QString path = m_dialogs->askFile(false, DefaultBackupFolder());
        if (path.isEmpty())
            return;
        const QString failed = QStringLiteral("Não foi possível abrir o arquivo de configurações.");
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            m_dialogs->message(failed, path + QStringLiteral(": ") + file.errorString());
            return;
        }
        if (file.size() > SettingsFile::kMaxFileSize) {
            m_dialogs->message(failed,
                               path
                                   + QStringLiteral(": o arquivo é grande demais para "
                                                    "ser um arquivo de configurações."));
            return;
        }
        SettingsFileData data;
        try {
            data = LoadSettingsFile(file.readAll());
        } catch (const QuelmaroError& e) {
            // Checked whole before anything is applied: the window is unchanged.
            m_dialogs->message(failed, path + QStringLiteral("\n\n") + e.message());
            return;
        }
        applyReport(DeviceReport{data.settings, data.identifier});
        m_openedFile = data;
        panelLog()->addLine(QStringLiteral("Configurações abertas de ") + path);
        // A whole, checked set of settings may be written to the board.
        m_writeArmed = true;
        updateExchangeControls();
    });
}
