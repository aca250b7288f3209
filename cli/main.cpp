// quelmaro-cli: the board's read, write and monitor from a terminal or a
// script, on the same engine as the window.
#include "CliTranslations.h"
#include "CommandLine.h"
#include "Commands.h"
#include "Errors.h"
#include "ExitCodes.h"
#include "Help.h"
#include "Output.h"

#include <QCoreApplication>
#include <QTextStream>

#include <csignal>
#include <exception>

namespace {

int run(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    InstallCommandLineTranslations(app);
    // The window's name: both keep their write backups in the same folder.
    QCoreApplication::setApplicationName(QStringLiteral("Quelmaro"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUELMARO_VERSION));

    CommandLine args;
    if (!args.parse(QCoreApplication::arguments()))
        return ExitCode::kBadArguments;
    const QStringList words = args.words();
    // Printed here rather than by showHelp()/showVersion(), which exit
    // without checking that standard output took the text.
    if (args.isSet(args.help))
        return ShowHelp(args, words.value(0));
    if (args.parser.isSet(QStringLiteral("version"))) {
        // As the window and the board tool answer: the program's own name.
        QTextStream(stdout) << "quelmaro-cli " << QCoreApplication::applicationVersion() << '\n';
        return ExitCode::kOk;
    }

    if (words.isEmpty())
        return BadArguments(QStringLiteral("diga um comando: %1.").arg(CommandNames()));
    const Command* command = FindCommand(words.first());
    if (!command)
        return BadArguments(QStringLiteral("comando desconhecido: \"%1\".").arg(words.first()));
    // An option of another command would be taken and do nothing.
    if (const QString notTaken = OptionsNotTaken(*command, args); !notTaken.isEmpty())
        return BadArguments(notTaken);
    if (words.size() > 1 + command->arguments)
        return BadArguments(QStringLiteral("argumento a mais para %1: \"%2\".")
                                .arg(words.first(), words.at(1 + command->arguments)));
    // A command says what it could not do; whatever it did not foresee
    // still ends here, said, rather than in an abort.
    try {
        return command->run(args);
    } catch (const QuelmaroError& e) {
        QTextStream(stderr) << "quelmaro-cli: " << e.message() << '\n';
    } catch (const std::exception& e) {
        QTextStream(stderr) << QStringLiteral("quelmaro-cli: erro inesperado: ")
                            << QString::fromLocal8Bit(e.what()) << '\n';
    }
    return ExitCode::kUnexpected;
}

} // namespace

int main(int argc, char* argv[])
{
#ifdef SIGPIPE
    // A reader that goes away (| head) must never stop a write halfway: a
    // closed output is an error of that write() alone, said where it can be.
    std::signal(SIGPIPE, SIG_IGN);
#endif
#ifdef SIGXFSZ
    // Past the file-size limit (ulimit -f) a write fails and is said, rather
    // than the program dying inside it (a port lock or a backup left empty).
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    return FinishStandardOutput(run(argc, argv));
}
