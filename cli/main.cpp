// quelmaro-cli: the board's read, write and monitor from a terminal or a
// script, on the same engine as the window.
#include "CliTranslations.h"
#include "CommandLine.h"
#include "Commands.h"
#include "ExitCodes.h"
#include "Help.h"
#include "Output.h"

#include <QCoreApplication>
#include <QTextStream>

#include <csignal>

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
    if (words.size() > 1 + command->arguments)
        return BadArguments(QStringLiteral("argumento a mais para %1: \"%2\".")
                                .arg(words.first(), words.at(1 + command->arguments)));
    return command->run(args);
}

} // namespace

int main(int argc, char* argv[])
{
#ifdef SIGPIPE
    // A reader that goes away (| head) must never stop a write halfway: a
    // closed output is an error of that write() alone, said where it can be.
    std::signal(SIGPIPE, SIG_IGN);
#endif
    return FinishStandardOutput(run(argc, argv));
}
