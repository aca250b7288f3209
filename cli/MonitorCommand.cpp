// quelmaro-cli monitor: everything the board sends, until Ctrl+C.
#include "CliSession.h"
#include "CommandLine.h"
#include "Commands.h"
#include "SerialPort.h"

int RunMonitor(const CommandLine& args)
{
    if (!args.isSet(args.port))
        return BadArguments(QStringLiteral("falta a porta: --port P."));
    CliSession session(std::make_unique<SerialPort>());
    return session.monitor(args.value(args.port));
}
