#include "EngineTexts.h"

#include "SerialLink.h"

#include <QRegularExpression>

QString CommandLineText(const QString& engineText)
{
    static const QString openFailed = SerialOpenError(QString(), QString(), {}).message();
    if (engineText.startsWith(openFailed)) {
        const QString port = engineText.mid(openFailed.size()).trimmed();
        if (port.isEmpty())
            return QStringLiteral("Não foi possível abrir a porta: nenhuma porta foi indicada.");
        return QStringLiteral("Não foi possível abrir a porta %1.").arg(port);
    }
    if (engineText == SerialLink::closedReadMessage())
        return QStringLiteral("Erro na porta serial: não é possível ler de uma porta fechada.");
    static const QRegularExpression notANumber(QStringLiteral("^(\".*\") is an invalid integer$"),
                                               QRegularExpression::DotMatchesEverythingOption);
    if (const auto m = notANumber.match(engineText); m.hasMatch())
        return QStringLiteral("%1 não é um número inteiro válido.").arg(m.captured(1));
    return engineText;
}

bool IsTraceLine(const QString& engineLine)
{
    static const QStringList trace{
        QStringLiteral("POrta com aberta"),
        QStringLiteral("Exec Timer1"),
        QStringLiteral("send *"),
        QStringLiteral("Resposta:"),
        QStringLiteral("GravConf Timer..."),
        QStringLiteral("Exec Timer2..."),
        QStringLiteral("Conf CW..."),
    };
    return trace.contains(engineLine);
}

QString WriteStepText(int step)
{
    // The engine's steps: the reset pulse, its end and the board's start,
    // the probe, the settings text, the acknowledgement and the identifier,
    // the identifier's reply and the restart, then the check.
    switch (step) {
    case 0:
        return QStringLiteral("Reiniciando a placa");
    case 1:
        return QStringLiteral("Esperando a placa iniciar");
    case 2:
        return QStringLiteral("Chamando a placa");
    case 3:
        return QStringLiteral("Enviando as configurações");
    case 4:
        return QStringLiteral("Enviando o identificador CW");
    case 5:
        return QStringLiteral("Reiniciando a placa com as configurações novas");
    default:
        return QStringLiteral("Conferindo o que a placa guardou");
    }
}
