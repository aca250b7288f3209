// quelmaro-cli: the board's read, write and monitor from a terminal or a
// script, on the same engine as the window.
#include "CommandLine.h"
#include "Commands.h"
#include "ExitCodes.h"

#include <QCoreApplication>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    // The window's name: both keep their write backups in the same folder.
    QCoreApplication::setApplicationName(QStringLiteral("Quelmaro"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUELMARO_VERSION));

    CommandLine args;
    if (!args.parse(QCoreApplication::arguments()))
        return ExitCode::kBadArguments;
    if (args.parser.isSet(QStringLiteral("help")))
        args.parser.showHelp(0);
    if (args.parser.isSet(QStringLiteral("version")))
        args.parser.showVersion();

    const QString command = args.command();
    if (command.isEmpty())
        return BadArguments(QStringLiteral("diga um comando: ports, read, write ou monitor."));
    if (command == u"ports")
        return RunPorts(args);
    if (command == u"read")
        return RunRead(args);
    if (command == u"write")
        return RunWrite(args);
    if (command == u"monitor")
        return RunMonitor(args);
    return BadArguments(QStringLiteral("comando desconhecido: \"%1\".").arg(command));
}
