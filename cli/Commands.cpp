/*
 * Holds the command table and answers questions about it: finding a row by name, filling the
 * placeholders in its texts, and deciding which options a command takes. TakesOption joins a row's
 * option list with the parsed arguments, and OptionsNotTaken runs it twice over: once for the
 * command called, then across the whole table to name the commands that would take a refused
 * option. The table is constant, so no call depends on an earlier one.
 */
#include "Commands.h"

#include "CommandLine.h"
#include "Timings.h"

namespace {

// The order of the rows is the order seen in the help and in the lists of command names. Each word
// in options has to equal an option's long name: TakesOption compares against it, and the
// command's help looks the option up by it. Each number in exitCodes needs an entry in Help.cpp's
// kExitMeanings, or the help prints no line for it.
const Command kCommands[] = {
    {.name = "ports",
     .run = RunPorts,
     .usage = "[--json]",
     .summary = "lista as portas seriais (a mesma lista da janela),\n"
                "cada uma pelo caminho a abrir",
     .description = "Lista as portas seriais, a mesma lista da janela: uma por linha, o caminho a "
                    "abrir (por exemplo /dev/ttyUSB0), uma tabulação, a descrição, outra "
                    "tabulação e o fabricante.",
     .options = "json",
     .settingOptions = false,
     .example = "quelmaro-cli ports --json",
     .exitCodes = "0 1 2"},
    {.name = "read",
     .run = RunRead,
     .usage = "--port P [--json|--raw] [--save ARQUIVO]",
     .summary = "lê as configurações da placa; --json dá o mesmo\n"
                "documento de um arquivo de configurações",
     .description = "Lê as configurações da placa: abrir a porta reinicia a placa, que imprime "
                    "seu relatório. Mostra uma tabela; com --json, o documento de um arquivo de "
                    "configurações, que write --file aceita; com --raw, o relatório como veio.",
     .options = "port json raw save verbose",
     .settingOptions = false,
     .example = "quelmaro-cli read --port /dev/ttyUSB0 --save placa.json",
     .exitCodes = "0 1 2 3 4 5 6"},
    {.name = "write",
     .run = RunWrite,
     .usage = "--port P [--force] [opções de configuração]\n"
              "--port P --settings {SETTINGS} --identifier {IDENTIFIER}\n"
              "--port P --file ARQUIVO [opções de configuração]",
     .summary = "grava as configurações na placa (cerca de {SECONDS} s):\n"
                "as opções dadas (o que não for dado fica como a\n"
                "placa tem, lido antes), os dois textos inteiros,\n"
                "ou um arquivo de configurações (- lê da entrada\n"
                "padrão), com as opções por cima",
     .description = "Grava as configurações na placa (cerca de {SECONDS} s; a placa reinicia). "
                    "As configurações não dadas ficam como a placa as tem: ela é lida antes. "
                    "Antes da gravação, o relatório da placa é guardado como cópia de segurança; "
                    "depois, a placa reinicia e o relatório novo é comparado com o que foi "
                    "enviado. Valores fora dos limites são recusados antes de a placa ser tocada.",
     .options = "port file settings identifier force verbose",
     .settingOptions = true,
     .example = "quelmaro-cli write --port auto --sensibilidade 12 --indicativo pu2abc",
     .exitCodes = "0 1 2 3 4 5 6 7 8 128"},
    {.name = "monitor",
     .run = RunMonitor,
     .usage = "--port P [--timestamps] [--hex] [--log ARQUIVO]",
     .summary = "mostra tudo o que a placa envia, até Ctrl+C",
     .description = "Mostra tudo o que a placa envia, até Ctrl+C.",
     .options = "port timestamps hex log",
     .settingOptions = false,
     .example = "quelmaro-cli monitor --port /dev/ttyUSB0 --timestamps --log placa.log",
     .exitCodes = "0 1 2 3 6"},
    {.name = "backups",
     .run = RunBackups,
     .usage = "[--json]",
     .summary = "lista as cópias de segurança das gravações, da mais\n"
                "nova à mais antiga",
     .description = "Lista as cópias de segurança que as gravações guardaram, da mais nova à "
                    "mais antiga: a data e a hora, a porta, as configurações em palavras e o "
                    "arquivo, que write --file devolve à placa. Com --json, a mesma lista em "
                    "JSON.",
     .options = "json",
     .settingOptions = false,
     .example = "quelmaro-cli backups --json",
     .exitCodes = "0 1"},
    {.name = "help",
     .run = RunHelp,
     .usage = "[COMANDO]",
     .summary = "a ajuda de um comando (o mesmo que COMANDO --help)",
     .description = "Mostra a ajuda de um comando: suas opções, um exemplo e seus códigos de "
                    "saída. Sem comando, a ajuda geral.",
     .options = "",
     .settingOptions = false,
     .example = "quelmaro-cli help write",
     .exitCodes = "0 2",
     .arguments = 1},
};

} // namespace

QString CommandText(const char* text)
{
    // The row texts hold accented letters, so they are decoded as UTF-8; the Latin-1 conversions
    // elsewhere are for the plain ASCII fields. A text without placeholders comes back unchanged.
    return QString::fromUtf8(text)
        .replace(QStringLiteral("{SETTINGS}"), WholeTextValueName(BoardText::Settings))
        .replace(QStringLiteral("{IDENTIFIER}"), WholeTextValueName(BoardText::Identifier))
        .replace(QStringLiteral("{SECONDS}"), QString::number(Timings::kWriteSeconds));
}

std::span<const Command> Commands()
{
    // The span points at the static table, so it and pointers to its rows stay valid for the whole
    // run.
    return kCommands;
}

const Command* FindCommand(const QString& name)
{
    // The match is exact and case-sensitive. An empty name matches no row, which ownPart in
    // Help.cpp relies on for text without a command prefix.
    for (const Command& c : kCommands) {
        if (name == QLatin1String(c.name))
            return &c;
    }
    return nullptr;
}

namespace {

QString longName(const QCommandLineOption& option)
{
    // Takes the first name of more than one character: for an option named "p" and "port" this
    // gives "port", the form used in the rows.
    for (const QString& n : option.names()) {
        if (n.size() > 1)
            return n;
    }
    // Reached when every name is a single letter; first() needs at least one name in the list.
    return option.names().first();
}

} // namespace

bool TakesOption(const Command& command, const QCommandLineOption& option, const CommandLine& args)
{
    // Options are compared by address, here and below, so the caller must pass the object held by
    // args and not a copy of it.
    if (&option == &args.help)
        return true;
    // Setting options are not spelled out in the row; the flag admits the whole list at once.
    if (command.settingOptions) {
        for (const QCommandLineOption& o : args.settingOptions) {
            if (&o == &option)
                return true;
        }
    }
    // Splitting into words makes the match a whole-word one: a name that is only part of a listed
    // word, such as "set" against "settings", is not taken for it.
    return QString::fromLatin1(command.options)
        .split(u' ', Qt::SkipEmptyParts)
        .contains(longName(option));
}

QString OptionsNotTaken(const Command& command, const CommandLine& args)
{
    QStringList refused;
    QList<const QCommandLineOption*> seen;
    // Qt lists an option's name once for each time it was given, so the same option can come up
    // repeatedly; seen keeps it to one mention in the sentence.
    for (const QString& name : args.parser.optionNames()) {
        const QCommandLineOption* option = args.option(name);
        // Names that do not resolve to an option are passed over, as are the ones the command
        // takes. --help never gets past this line, since TakesOption accepts it for every command.
        if (!option || seen.contains(option) || TakesOption(command, *option, args))
            continue;
        seen << option;
        QStringList owners;
        // Owners come out in table order, whatever the order of the arguments.
        for (const Command& c : kCommands) {
            if (TakesOption(c, *option, args))
                owners << QString::fromLatin1(c.name);
        }
        // Also keeps takeLast() below from running on an empty list.
        if (owners.isEmpty())
            continue; // every option belongs to some command
        const QString last = owners.takeLast();
        // With --json given to write, the owners are ports, read and backups: takeLast() removes
        // backups, the rest is joined by commas, and the result is "ports, read e backups". With
        // --hex given to read, monitor is the only owner and stands alone.
        const QString takers = owners.isEmpty()
            ? last
            : owners.join(QStringLiteral(", ")) + QStringLiteral(" e ") + last;
        refused << QStringLiteral("--%1 (opção de %2)").arg(longName(*option), takers);
    }
    // The empty string is the caller's sign that nothing was refused, so the sentence is built
    // only when there is something to name.
    if (refused.isEmpty())
        return {};
    return QStringLiteral("%1 não aceita %2.")
        .arg(QString::fromLatin1(command.name), refused.join(QStringLiteral(", ")));
}
