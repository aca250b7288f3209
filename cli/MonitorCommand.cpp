// quelmaro-cli monitor: everything the board sends, until Ctrl+C.
#include "CliSession.h"
#include "CommandLine.h"
#include "Commands.h"
#include "ExitCodes.h"
#include "PortArgument.h"
#include "SerialPort.h"

// Settles the port before any session exists, so a missing or unresolved --port ends with the
// bad-arguments status; otherwise the session's own result becomes the exit status.
int RunMonitor(const CommandLine& args)
{
    const std::optional<QString> chosen = PortFromArguments(args);
    if (!chosen)
        return ExitCode::kBadArguments;
    CliSession session(std::make_unique<SerialPort>());
    return session.monitor(*chosen, args.isSet(args.timestamps), args.isSet(args.hex),
                           args.value(args.log));
}
