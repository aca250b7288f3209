/*
 * Builds the help texts from the command table, the parsed options and a table of exit statuses,
 * and prints them. GeneralDescription and CommandHelp lay out the rows with the same wrapping
 * helper, while ShowHelp chooses between the general help and one command's. RunHelp is the help
 * command's entry and only hands its argument to ShowHelp.
 */
#include "Help.h"

#include "CommandLine.h"
#include "Commands.h"
#include "ExitCodes.h"

#include <QCoreApplication>
#include <QTextStream>

namespace {

struct ExitMeaning {
    int code;
    const char* text;
};

// The general help lists these in this order; a command's help picks out the ones its row names.
// ForSignal(0) is 128, the base to which a signal's number is added, and stands for all the signal
// statuses.
const ExitMeaning kExitMeanings[] = {
    {ExitCode::kOk, "sucesso"},
    {ExitCode::kUnexpected, "outro erro"},
    {ExitCode::kBadArguments, "argumentos inválidos (nada foi enviado à placa)"},
    {ExitCode::kCannotOpen, "a porta não abriu"},
    {ExitCode::kNoAnswer,
     "a placa não respondeu ou não confirmou (uma porta sem relatório nem resposta à "
     "chamada não é gravada; --force grava assim mesmo)"},
    {ExitCode::kBadReport, "resposta da placa inválida"},
    {ExitCode::kLineLost, "a conexão caiu no meio"},
    {ExitCode::kUnverified, "gravado, mas a placa não confirmou o que guardou"},
    {ExitCode::kOtherBoard,
     "nada gravado: a placa não é a que foi lida antes (--force grava "
     "assim mesmo)"},
    {ExitCode::ForSignal(0), "interrompido pelo sinal N (130 com Ctrl+C)"},
};

QString codeName(int code)
{
    // Only the signal entry is shown as a sum; the other codes print as plain numbers.
    return code == ExitCode::ForSignal(0) ? QStringLiteral("128+N") : QString::number(code);
}

// Words laid in lines of at most `width` characters, each after `indent`.
QString wrapped(const QString& text, int indent, int width = 79)
{
    QString out;
    QString line;
    // Runs of blanks collapse to one, since empty parts are skipped.
    for (const QString& word : text.split(u' ', Qt::SkipEmptyParts)) {
        // The 1 is the blank that would join the word to the line. With indent 28 and width 79, 51
        // characters are left for text. A word longer than that is not cut: it gets a line of its
        // own that runs past the width.
        if (!line.isEmpty() && indent + line.size() + 1 + word.size() > width) {
            out += QString(indent, u' ') + line + u'\n';
            line.clear();
        }
        line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + word;
    }
    // Every line, the last included, ends in a newline; a text with no words gives an empty
    // string.
    if (!line.isEmpty())
        out += QString(indent, u' ') + line + u'\n';
    return out;
}

// An option's description speaks to each command that takes it
// ("read: ...; ports: ..."): a command's help keeps its own part.
QString ownPart(const QString& description, const QString& command)
{
    // For the command read, "read: A; ports: B" becomes "A": the first part loses its prefix and
    // the second is dropped because ports is another command.
    QStringList kept;
    for (const QString& part : description.split(QStringLiteral("; "))) {
        const qsizetype colon = part.indexOf(QStringLiteral(": "));
        // Without a colon, who stays empty and FindCommand returns nullptr, so the part is kept
        // for every command. A prefix that is not a command's name is ordinary text and is kept
        // with its colon.
        const QString who = colon > 0 ? part.left(colon) : QString();
        if (FindCommand(who) == nullptr)
            kept << part;
        else if (who == command)
            kept << part.mid(colon + 2);
    }
    return kept.join(QStringLiteral("; "));
}

QString optionLine(const QCommandLineOption& option, const QString& command)
{
    QString shown = QStringLiteral("  ") + DashedNames(option).join(QStringLiteral(", "));
    if (!option.valueName().isEmpty())
        shown += QStringLiteral(" <%1>").arg(option.valueName());
    const QString text = ownPart(option.description(), command);
    // Names of 28 characters or more would run into the description column, so the description
    // starts on the next line.
    if (shown.size() >= 28)
        return shown + u'\n' + wrapped(text, 28);
    // wrapped() indents its first line by 28 blanks as well; mid(28) cuts those off, so the text
    // begins right after the padded names while later lines keep their indent.
    return shown.leftJustified(28) + wrapped(text, 28).mid(28);
}

QString exitCodesSentence()
{
    QStringList parts;
    for (const ExitMeaning& m : kExitMeanings)
        parts << codeName(m.code) + u' ' + QString::fromUtf8(m.text);
    return QStringLiteral("Códigos de saída: ") + parts.join(QStringLiteral("; ")) + u'.';
}

} // namespace

QString CommandNames()
{
    QStringList names;
    for (const Command& c : Commands())
        names << QString::fromLatin1(c.name);
    // takeLast() needs a table with at least one row. The present one gives "ports, read, write,
    // monitor, backups ou help".
    const QString last = names.takeLast();
    return names.join(QStringLiteral(", ")) + QStringLiteral(" ou ") + last;
}

QString GeneralDescription()
{
    // Each way of calling a command on its line, the summary at column 32.
    constexpr int kSummaryColumn = 32;
    QString out = QStringLiteral("Lê e grava as configurações da placa VOX Quelmaro pela porta "
                                 "serial.\n\nComandos:\n");
    for (const Command& c : Commands()) {
        const QStringList usage = CommandText(c.usage).split(u'\n');
        for (qsizetype i = 0; i < usage.size(); ++i) {
            // Padding to 7 fits the longest names, monitor and backups; a longer name would not be
            // cut but would push its usage out of line.
            out += QStringLiteral("  ") + QString::fromLatin1(c.name).leftJustified(7) + u' '
                + usage.at(i);
            if (i + 1 < usage.size())
                out += u'\n';
        }
        const QStringList summary = CommandText(c.summary).split(u'\n');
        // Length of the line being built, counted from the last newline. For ports it is 2 + 7 + 1
        // + 8 = 18.
        const qsizetype lastLine = out.size() - out.lastIndexOf(u'\n') - 1;
        for (qsizetype i = 0; i < summary.size(); ++i) {
            // The summary starts on the usage line only if at least two blanks fit between them.
            // The 18 characters of ports get 14 blanks, reaching column 32; the longer usage of
            // read sends its summary to the next line.
            if (i == 0 && lastLine < kSummaryColumn - 1)
                out += QString(kSummaryColumn - lastLine, u' ');
            else
                out += u'\n' + QString(kSummaryColumn, u' ');
            out += summary.at(i);
        }
        out += u'\n';
    }
    out += u'\n'
        + wrapped(QStringLiteral("Use quelmaro-cli help COMANDO (ou quelmaro-cli COMANDO --help) "
                                 "para a ajuda de um comando: suas opções, um exemplo e seus "
                                 "códigos de saída."),
                  0);
    out += u'\n' + wrapped(exitCodesSentence(), 0);
    // Drops the newline that wrapped() leaves at the end.
    out.chop(1);
    return out;
}

QString CommandHelp(const Command& command, const CommandLine& args)
{
    const QString name = QString::fromLatin1(command.name);
    QString out;
    const QStringList usage = CommandText(command.usage).split(u'\n');
    for (qsizetype i = 0; i < usage.size(); ++i)
        out += (i == 0 ? QStringLiteral("Uso: ") : QStringLiteral("     "))
            + QStringLiteral("quelmaro-cli ") + name + u' ' + usage.at(i) + u'\n';
    out += u'\n' + wrapped(CommandText(command.description), 0);

    out += QStringLiteral("\nOpções:\n");
    // The help follows the row's order of options, and a name that args does not know is left out
    // without a message.
    for (const QString& o : QString::fromLatin1(command.options).split(u' ', Qt::SkipEmptyParts)) {
        if (const QCommandLineOption* option = args.option(o))
            out += optionLine(*option, name);
    }
    if (command.settingOptions) {
        for (const QCommandLineOption& o : args.settingOptions)
            out += optionLine(o, name);
    }
    // --help is in no row, yet every command takes it, so it is added here as the last option.
    out += optionLine(args.help, name);

    out += QStringLiteral("\nExemplo:\n  ") + QString::fromUtf8(command.example) + u'\n';

    out += QStringLiteral("\nCódigos de saída:\n");
    for (const QString& code :
         QString::fromLatin1(command.exitCodes).split(u' ', Qt::SkipEmptyParts)) {
        // The row's "128" equals ForSignal(0), so it matches the signal entry and prints as
        // "128+N".
        for (const ExitMeaning& m : kExitMeanings) {
            if (m.code == code.toInt())
                out += QStringLiteral("  ") + codeName(m.code).leftJustified(6)
                    + QString::fromUtf8(m.text) + u'\n';
        }
    }
    return out;
}

int ShowHelp(const CommandLine& args, const QString& command)
{
    if (command.isEmpty()) {
        // Qt names the program by the path it was started from; the help
        // names it as a person types it, as each command's own help does.
        QString text = args.parser.helpText();
        const QString started = QCoreApplication::arguments().value(0);
        // An empty name counts as contained in any text and would put quelmaro-cli at the very
        // start, hence the isEmpty() test. Only the first occurrence is replaced.
        if (!started.isEmpty() && text.contains(started))
            text.replace(text.indexOf(started), started.size(), QStringLiteral("quelmaro-cli"));
        QTextStream(stdout) << text;
        return ExitCode::kOk;
    }
    const Command* c = FindCommand(command);
    if (!c)
        return BadArguments(QStringLiteral("comando desconhecido: \"%1\".").arg(command));
    QTextStream(stdout) << CommandHelp(*c, args);
    return ExitCode::kOk;
}

int RunHelp(const CommandLine& args)
{
    // Word 0 is the command help itself. value(1) gives an empty string when no other word
    // follows, and ShowHelp then prints the general help.
    return ShowHelp(args, args.words().value(1));
}
