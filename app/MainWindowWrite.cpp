// "2.Gravar": the window's settings go to the engine, which resets, probes,
// sends them, checks the acknowledgement and sends the identifier.
#include "MainWindow.h"

#include "Backups.h"
#include "BoardTextGate.h"
#include "ExchangeEngine.h"
#include "LogView.h"
#include "WriteInterruption.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

bool MainWindow::keepBeforeChangingUnshown(const QString& port)
{
    // A value the window could not show is given back as the board had it,
    // unless the person changed it: then the old value must exist somewhere
    // before it is overwritten.
    QStringList changing;
    for (const SettingDescription* row : settings().notShown) {
        if (settings().edited.contains(row))
            changing << QString::fromUtf8(row->label);
    }
    if (changing.isEmpty() || !settings().board)
        return true;
    const QDateTime now = QDateTime::currentDateTime();
    try {
        const QString path = SaveBackup(
            DefaultBackupFolder(),
            SettingsFile::FromReport(
                *settings().board,
                {now.toString(Qt::ISODate),
                 QStringLiteral("configurações lidas da placa, antes de uma gravação que muda "
                                "valores que a janela não mostra"),
                 settings().origin.port, QStringLiteral("Quelmaro " QUELMARO_VERSION)}),
            now);
        panelLog()->addLine(QStringLiteral("Cópia do que a placa tinha ao ser lida: ") + path);
        return true;
    } catch (const QuelmaroError& e) {
        return m_dialogs->confirm(
            QStringLiteral("Não foi possível guardar uma cópia do que a placa tinha ao ser lida "
                           "(%1).\n\nA gravação em %2 mudaria %3, que a placa tem com valores "
                           "que a janela não mostra: sem a cópia, esses valores não ficariam "
                           "guardados em lugar nenhum.\n\nGravar assim mesmo?")
                .arg(e.message(), port, changing.join(QStringLiteral(", "))),
            QStringLiteral("Gravar assim mesmo"), QStringLiteral("Cancelar"));
    }
}

void MainWindow::writeClicked()
{
    guarded([&] {
        const WindowSettings& shown = this->settings();
        const QByteArray settings = settingsText();
        const QByteArray identifier = identifierText();
        const QString port = selectedPort();
        // What the board could not give back in its report (a call sign
        // holding its "CW=" marker) is never sent.
        const QString failed = QStringLiteral("Não foi possível gravar as configurações.");
        if (const QString problem = Settings::Problem(shown.value); !problem.isEmpty()) {
            m_dialogs->message(failed, problem, Dialogs::Details::None, Dialogs::Icon::Warning);
            return;
        }
        // Nor anything else the board could not give back unchanged (a
        // board's own text holding "*" in its call sign).
        GatedTexts gated;
        try {
            gated = BoardTextGate::PassBoth(settings, identifier);
        } catch (const QuelmaroError& e) {
            m_dialogs->message(failed, e.message(), Dialogs::Details::None, Dialogs::Icon::Warning);
            return;
        }
        const SettingsOrigin& origin = shown.origin;
        // Values nobody chose (a fresh window's, or an identifier the board
        // did not report, in whole or in part) would overwrite what the
        // board holds: ask first.
        const QList<const SettingDescription*> notGiven = shown.identifierNotGiven();
        if (!origin.settingsChosen() || !notGiven.isEmpty()) {
            // Named in words (the board's raw texts in the details).
            const BoardSettings& value = shown.value;
            const QString what = !origin.settingsChosen()
                ? QStringLiteral("as configurações (%1) e o identificador (%2)")
                      .arg(Settings::InWords(value, BoardText::Settings),
                           Settings::InWords(value, BoardText::Identifier))
                : QStringLiteral("o identificador (%1)")
                      .arg(Settings::InWords(value, BoardText::Identifier));
            QStringList unsaid;
            for (const SettingDescription* row : notGiven)
                unsaid << QString::fromUtf8(row->label);
            const QString question =
                QStringLiteral("A gravação enviaria à placa em %1 %2, que %3 %4, e não da "
                               "placa, de um arquivo ou de alterações suas: o que a placa tem "
                               "seria apagado.%5\n\nLeia a placa (1.Ler) ou abra um arquivo "
                               "antes de gravar, ou grave assim mesmo.")
                    .arg(port, what,
                         !origin.settingsChosen() ? QStringLiteral("vêm") : QStringLiteral("vem"),
                         origin.describe(),
                         origin.identifierEdited && !notGiven.isEmpty()
                             ? QStringLiteral(" Do identificador, ninguém deu: %1.")
                                   .arg(unsaid.join(QStringLiteral(", ")))
                             : QString());
            const QString raw = !origin.settingsChosen()
                ? QStringLiteral("Texto de configuração: %1\nTexto do identificador: \"%2\"")
                      .arg(QString::fromLatin1(settings), QString::fromLatin1(identifier))
                : QStringLiteral("Texto do identificador: \"%1\"")
                      .arg(QString::fromLatin1(identifier));
            if (!m_dialogs->confirm(question, QStringLiteral("Gravar assim mesmo"),
                                    QStringLiteral("Cancelar"), raw))
                return;
        }
        // The settings were read from one board: writing them to another
        // port is asked about, naming both.
        if (origin.source == SettingsOrigin::Source::Board && origin.port != port
            && !m_dialogs->confirm(
                QStringLiteral("As configurações na janela foram lidas da placa em %1, mas a "
                               "porta escolhida agora é %2: gravar nela escreveria essas "
                               "configurações em outra placa.\n\nGravar em %2 mesmo assim?")
                    .arg(origin.port, port),
                QStringLiteral("Gravar em %1").arg(port), QStringLiteral("Cancelar")))
            return;
        if (!keepBeforeChangingUnshown(port))
            return;
        if (const QStringList respelled = shown.respelled(); !respelled.isEmpty())
            panelLog()->addLine(QStringLiteral("A placa escreve números de outro jeito; vão no "
                                               "mesmo valor, em algarismos: %1.")
                                    .arg(respelled.join(QStringLiteral("; "))));
        m_writtenSettingsText = settings;
        ensurePanel();
        settingsTextView->setText(QString::fromLatin1(settings));
        settingsTextCaption->setText(QStringLiteral("Dados de Config: (%1)").arg(settings.size()));
        // What is sent is what was on screen at the click: the controls stay
        // frozen until the write ends.
        // Settings read from a board go back to that board only: another one
        // plugged in under the same name is left as it is. (Another port was
        // asked about above, and chosen knowingly.)
        const std::optional<DeviceReport> boardRead =
            origin.source == SettingsOrigin::Source::Board && origin.port == port ? shown.boardNow()
                                                                                  : std::nullopt;
        if (!startExchange([&] {
                return m_engine->startWrite(
                    port, {gated.settings, [id = gated.identifier] { return id; }, boardRead});
            }))
            return;
        m_interruption->watch();
        showOutcome(Outcome::Busy, QStringLiteral("Gravando…"),
                    QStringLiteral("Gravando na placa em %1…").arg(port));
        logExchangeLine(
            QStringLiteral("Gravando %1 %2 em %3.")
                .arg(QString::fromLatin1(settings), QString::fromLatin1(identifier), port));
    });
}
