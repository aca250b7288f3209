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
