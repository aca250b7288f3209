/*
 * Turns --port into a port to open and records which adapter a board answered on. What
 * RememberBoardAdapter stores is what a later "auto" recalls when choosing among the ports
 * present.
 */
#include "PortArgument.h"

#include "CommandLine.h"
#include "PortChoice.h"
#include "PortList.h"

#include <QTextStream>

std::optional<QString> PortFromArguments(const CommandLine& args)
{
    if (!args.isSet(args.port)) {
        BadArguments(QStringLiteral("falta a porta: --port P (ou --port auto)."));
        return std::nullopt;
    }
    const QString port = args.value(args.port);
    // Any other value is returned as typed, without checking that such a port exists.
    if (port != u"auto")
        return port;
    SystemPortEnumerator ports;
    QList<PortDetails> details;
    for (const QString& name : ports.ports())
        details.append(ports.details(name));
    const PortChoice choice = ChoosePortAuto(details, SettingsAdapterMemory().recall());
    if (choice.port.isEmpty()) {
        BadArguments(PortChoiceText(choice));
        return std::nullopt;
    }
    // The choice is announced on stderr, so that stdout carries only the command's results.
    QTextStream(stderr) << PortChoiceText(choice) << Qt::endl;
    return choice.port;
}

void RememberBoardAdapter(const QString& port)
{
    // --port may give the path ("/dev/ttyUSB0") or the system's short name.
    SystemPortEnumerator ports;
    QList<PortDetails> details;
    for (const QString& name : ports.ports())
        details.append(ports.details(name));
    SettingsAdapterMemory().remember(RememberAdapter(FindPort(details, port)));
}
