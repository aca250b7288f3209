// Settings files: the window's settings saved to a file a person can keep,
// share and diff, and a file (a backup too) opened into the window.
#include "Unit1.h"

#include "Backups.h"
#include "FileStore.h"
#include "LogMemo.h"
#include "SettingsFile.h"

#include <QComboBox>
#include <QDateTime>
#include <QDir>

void Tfrm::saveSettingsTriggered()
{
    guarded([&] {
        const QString failed = QStringLiteral("Não foi possível salvar as configurações.");
        SettingsFileData data;
        data.settings = m_settings.value.settings;
        data.identifier = m_settings.value.identifier;
        data.origin = {QDateTime::currentDateTime().toString(Qt::ISODate),
                       QStringLiteral("configurações salvas da janela"), QString(),
                       QStringLiteral("Quelmaro " QUELMARO_VERSION)};
        // Settings as opened keep their file's notes: open then save gives
        // the same bytes.
        if (m_openedFile && m_openedFile->settings == data.settings
            && m_openedFile->identifier == data.identifier) {
            data.origin = m_openedFile->origin;
        }
        // Checked before the user picks a file, so nothing half-good is offered.
        const QString problem = SettingsFile::Problem(data);
        if (!problem.isEmpty()) {
            m_dialogs->message(failed, problem);
            return;
        }
        const QString path = m_dialogs->askFile(
            true, QDir::home().filePath(QStringLiteral("quelmaro-configuracoes.json")));
        if (path.isEmpty())
            return;
        try {
            SaveSettingsFileTo(path, data);
        } catch (const QuelmaroError& e) {
            m_dialogs->message(failed, e.message());
            return;
        }
        panelLog()->addLine(QStringLiteral("Configurações salvas em ") + path);
    });
}

void Tfrm::openSettingsTriggered()
{
    guarded([&] {
        // Where backups go, when there is such a place.
        QString start = QDir::homePath();
        try {
            start = DefaultBackupFolder();
        } catch (const QuelmaroError&) {
        }
        const QString path = m_dialogs->askFile(false, start);
        if (path.isEmpty())
            return;
        const QString failed = QStringLiteral("Não foi possível abrir o arquivo de configurações.");
        SettingsFileData data;
        QByteArray bytes;
        try {
            bytes = ReadSettingsFileBytes(path);
        } catch (const QuelmaroError& e) {
            m_dialogs->message(failed, e.message());
            return;
        }
        try {
            data = LoadSettingsFile(bytes);
        } catch (const QuelmaroError& e) {
            // Checked whole before anything is applied: the window is unchanged.
            m_dialogs->message(failed, path + QStringLiteral("\n\n") + e.message());
            return;
        }
        // A board's copy holding what the controls cannot show is not
        // loaded: what the window would then write is not what the file
        // keeps. The command line sends its texts as they are.
        if (const QStringList notShown = SettingsFile::ValuesNotShown(data); !notShown.isEmpty()) {
            m_dialogs->message(
                QStringLiteral("O arquivo guarda valores que a janela não pode mostrar."),
                QStringLiteral("%1\n\n%2\n\nA janela ficou como estava. Para devolver esses "
                               "valores à placa exatamente como o arquivo os guarda, use a linha "
                               "de comando:\nquelmaro-cli write --port %3 --file \"%1\"\n\nPara "
                               "gravar outros valores, ajuste-os na janela e use 2.Gravar.")
                    .arg(path, notShown.join(u'\n'),
                         portSelector->currentText().isEmpty() ? QStringLiteral("PORTA")
                                                               : portSelector->currentText()));
            return;
        }
        SettingsOrigin origin;
        origin.source = SettingsOrigin::Source::File;
        origin.path = path;
        origin.at = QDateTime::currentDateTime();
        origin.identifierKnown = data.identifier.has_value();
        takeSettings({data.settings, data.identifier.value_or(m_settings.value.identifier)},
                     origin);
        m_openedFile = data;
        LogMemo* log = panelLog();
        log->addLine(QStringLiteral("Configurações abertas de ") + path);
        if (!data.staleTexts.isEmpty())
            log->addLine(QStringLiteral("Os textos do arquivo não batiam com os campos; valem os "
                                        "campos. ")
                         + data.staleTexts);
        if (!data.identifier)
            log->addLine(QStringLiteral("O arquivo não traz o identificador CW; o da janela "
                                        "ficou como estava."));
        // A whole, checked set of settings may be written to the board.
        m_writeArmed = true;
        updateExchangeControls();
    });
}
