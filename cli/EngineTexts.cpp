/*
 * Turns the engine's failures and write steps into Portuguese sentences for the terminal. Both
 * functions are plain mappings from an enum value, and a failure without wording of its own passes
 * the engine's text through.
 */
#include "EngineTexts.h"

QString CommandLineText(const QString& engineText, const ExchangeEngine::Failure& what)
{
    using Kind = ExchangeEngine::Failure::Kind;
    switch (what.kind) {
    case Kind::OpenFailed: {
        // A port name made only of blanks counts as none given, so the message never ends in an
        // empty name.
        const QString port = what.subject.trimmed();
        if (port.isEmpty())
            return QStringLiteral("Não foi possível abrir a porta: nenhuma porta foi indicada.");
        return QStringLiteral("Não foi possível abrir a porta %1.").arg(port);
    }
    case Kind::BadField:
        return QStringLiteral("\"%1\" não é um número inteiro válido.").arg(what.subject);
    case Kind::Other:
        break;
    }
    return engineText;
}

QString WriteStepText(ExchangeEngine::WriteStep step)
{
    using Step = ExchangeEngine::WriteStep;
    // There is no default label, so a compiler that checks switches can point out a new step;
    // Checking leaves the switch and gets the text after it.
    switch (step) {
    case Step::Resetting:
        return QStringLiteral("Reiniciando a placa");
    case Step::Starting:
        return QStringLiteral("Esperando a placa iniciar");
    case Step::Calling:
        return QStringLiteral("Chamando a placa");
    case Step::SendingSettings:
        return QStringLiteral("Enviando as configurações");
    case Step::SendingIdentifier:
        return QStringLiteral("Enviando o identificador CW");
    case Step::Restarting:
        return QStringLiteral("Reiniciando a placa com as configurações novas");
    case Step::Checking:
        break;
    }
    return QStringLiteral("Conferindo o que a placa guardou");
}
