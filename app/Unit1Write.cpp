// "2.Gravar": the window's settings go to the engine, which resets, probes,
// sends them, checks the acknowledgement and sends the identifier.
#include "Unit1.h"

#include "ExchangeEngine.h"
#include "LogMemo.h"
#include "WriteInterruption.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

void Tfrm::writeClicked()
{
    guarded([&] {
        const QByteArray settings = settingsText();
        const QByteArray identifier = identifierText();
        const QString port = portSelector->currentText();
        // What the board could not give back in its report (a call sign
        // holding its "CW=" marker) is never sent.
        if (const QString problem = Settings::Problem(m_settings.value); !problem.isEmpty()) {
            m_dialogs->message(QStringLiteral("Não foi possível gravar as configurações."),
                               problem);
            return;
        }
        const SettingsOrigin& origin = m_settings.origin;
        // Values nobody chose (a fresh window's, or an identifier the board
        // did not report) would overwrite what the board holds: ask first.
        if (!origin.settingsChosen() || !origin.identifierChosen()) {
            const QString what = !origin.settingsChosen()
                ? QStringLiteral("as configurações %1 e o identificador %2")
                      .arg(QString::fromLatin1(settings), QString::fromLatin1(identifier))
                : QStringLiteral("o identificador CW \"%1\"").arg(QString::fromLatin1(identifier));
            const QString question =
                QStringLiteral("A gravação enviaria à placa em %1 %2, que vêm de %3, e não da "
                               "placa, de um arquivo ou de alterações suas: o que a placa tem "
                               "seria apagado.\n\nLeia a placa (1.Ler) ou abra um arquivo antes "
                               "de gravar, ou grave assim mesmo.")
                    .arg(port, what, origin.describe());
            if (!m_dialogs->confirm(question, QStringLiteral("Gravar assim mesmo"),
                                    QStringLiteral("Cancelar")))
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
            origin.source == SettingsOrigin::Source::Board && origin.port == port ? m_boardRead
                                                                                  : std::nullopt;
        if (!m_engine->startWrite(
                port, {settings, [identifier] { return QByteArray(identifier); }, boardRead}))
            return;
        m_interruption->watch();
        logView->addLine(
            QStringLiteral("Gravando %1 %2 em %3.")
                .arg(QString::fromLatin1(settings), QString::fromLatin1(identifier), port));
    });
}
