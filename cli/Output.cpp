#include "Output.h"

#include "ExitCodes.h"
#include "SystemReason.h"

#include <QTextStream>

#include <cerrno>
#include <cstdio>

int FinishStandardOutput(int status)
{
    errno = 0;
    const bool flushed = std::fflush(stdout) == 0;
    const int code = errno;
    // The error flag stays set from any earlier failed write.
    if (flushed && !std::ferror(stdout))
        return status;
    // An earlier failure left no errno to tell; a full disk is the usual one
    // (a closed pipe ends the program before this).
    const QString why = flushed ? QString() : SystemErrorText(code);
    QTextStream(stderr) << QStringLiteral("quelmaro-cli: não foi possível escrever a saída")
                        << (why.isEmpty() ? QStringLiteral(" (disco cheio?).")
                                          : QStringLiteral(": ") + why + u'.')
                        << '\n';
    return status == ExitCode::kOk ? ExitCode::kUnexpected : status;
}
