/*
 * Sets up the options quelmaro-cli accepts, checks the typed arguments and hands the values to the
 * commands. The constructor registers what options() lists, and option() searches that same list,
 * so an option left out of it is neither accepted nor found. parse() has to succeed before
 * givenSettings() means anything, since that reads the values the parser kept. Wrong arguments end
 * in BadArguments(), which prints the reason on stderr and supplies the exit status.
 */
#include "CommandLine.h"

#include "ExitCodes.h"
#include "Help.h"
#include "WriteOptions.h"

#include <QTextStream>

// The length goes straight before the word, so a settings text of 12 would show as 12DIGITOS in
// the help.
QString WholeTextValueName(BoardText text)
{
    return QString::number(Settings::TextLength(text))
        + (text == BoardText::Settings ? QStringLiteral("DIGITOS") : QStringLiteral("CARACTERES"));
}

CommandLine::CommandLine()
    : help({QStringLiteral("h"), QStringLiteral("help"), QStringLiteral("?")},
           QStringLiteral("Mostra a ajuda (com um comando, a ajuda desse comando)."))
    , port({QStringLiteral("p"), QStringLiteral("port")},
           QStringLiteral("a porta serial (como em \"ports\")"), QStringLiteral("P"))
    , json(QStringLiteral("json"),
           QStringLiteral("read: o documento JSON de um arquivo de configurações; ports: a "
                          "lista em JSON; backups: a lista em JSON"))
    , raw(QStringLiteral("raw"), QStringLiteral("read: o relatório da placa como veio"))
    , settingsText(QStringLiteral("settings"),
                   QStringLiteral("write: o texto de configuração inteiro"),
                   WholeTextValueName(BoardText::Settings))
    , identifierText(QStringLiteral("identifier"),
                     QStringLiteral("write: o texto do identificador inteiro"),
                     WholeTextValueName(BoardText::Identifier))
    , save(QStringLiteral("save"), QStringLiteral("read: salva o que leu num arquivo"),
           QStringLiteral("ARQUIVO"))
    , file(QStringLiteral("file"),
           QStringLiteral("write: grava o arquivo de configurações (- : entrada padrão)"),
           QStringLiteral("ARQUIVO"))
    , force(QStringLiteral("force"),
            QStringLiteral("write: grava mesmo que a placa não seja a que acabou de ser lida"))
    , timestamps(QStringLiteral("timestamps"),
                 QStringLiteral("monitor: a hora de cada linha, em segundos desde o início"))
    , hex(QStringLiteral("hex"),
          QStringLiteral("monitor: os bytes em hexadecimal, com o texto ao lado"))
    , log(QStringLiteral("log"),
          QStringLiteral("monitor: guarda também o que mostrou neste arquivo (inteiro, ao "
                         "terminar)"),
          QStringLiteral("ARQUIVO"))
    , verbose(QStringLiteral("verbose"),
              QStringLiteral("cada linha do registro da janela, com o tempo, em vez dos "
                             "passos em palavras"))
    , settingOptions(SettingOptions())
{
    parser.setApplicationDescription(GeneralDescription());
    parser.addPositionalArgument(QStringLiteral("comando"), CommandNames());
    parser.addOption(help);
    parser.addVersionOption();
    // help was added above, ahead of the version option. The loop skips it by address, because the
    // parser refuses a name it already has and prints a warning.
    for (const QCommandLineOption* o : options()) {
        if (o != &help)
            parser.addOption(*o);
    }
}

// The pointers lead into this object's own members: they hold only while it lives and
// settingOptions is not changed.
QList<const QCommandLineOption*> CommandLine::options() const
{
    QList<const QCommandLineOption*> all{
        &help, &port,  &json,       &raw, &settingsText, &identifierText, &save,
        &file, &force, &timestamps, &hex, &log,          &verbose};
    for (const QCommandLineOption& o : settingOptions)
        all << &o;
    return all;
}

// Takes the name without dashes, and any alias will do: "p" and "port" both find port. The
// parser's own version option is not in the list, so it gives nullptr like an unknown name.
const QCommandLineOption* CommandLine::option(const QString& name) const
{
    for (const QCommandLineOption* o : options()) {
        if (o->names().contains(name))
            return o;
    }
    return nullptr;
}

// On false the reason is already printed. The parser's parse(), unlike its process(), neither
// exits nor answers --help itself, so that stays with the caller.
bool CommandLine::parse(const QStringList& arguments)
{
    if (!parser.parse(arguments)) {
        BadArguments(parser.errorText());
        return false;
    }
    // QCommandLineParser keeps every value and value() gives the last: a
    // repeated option would quietly drop the others.
    const QStringList given = parser.optionNames();
    // help, force and verbose are not in this list: they carry no value, so giving them twice
    // loses nothing and is let through.
    QList<QCommandLineOption> all{port, json, raw,        settingsText, identifierText,
                                  save, file, timestamps, hex,          log};
    all += settingOptions;
    for (const QCommandLineOption& option : all) {
        // optionNames() has an entry for each occurrence, spelled as typed: "-p A --port B" gives
        // "p" and "port". Matching against all of the option's names counts 2.
        const auto times = std::count_if(given.begin(), given.end(), [&](const QString& name) {
            return option.names().contains(name);
        });
        if (times > 1) {
            // The last name is the long one, so that example reads "--port foi dada 2 vezes (A,
            // B)".
            QString why =
                QStringLiteral("--%1 foi dada %2 vezes").arg(option.names().last()).arg(times);
            if (!option.valueName().isEmpty())
                why +=
                    QStringLiteral(" (%1)").arg(parser.values(option).join(QStringLiteral(", ")));
            BadArguments(why + QStringLiteral("; dê cada opção uma vez só."));
            return false;
        }
    }
    return true;
}

// Pairs come in the order of settingOptions, not as typed, under each option's first name. A
// setting not given is left out, which keeps it apart from one given an empty value.
QList<std::pair<QString, QString>> CommandLine::givenSettings() const
{
    QList<std::pair<QString, QString>> given;
    for (const QCommandLineOption& o : settingOptions) {
        if (parser.isSet(o))
            given.append({o.names().first(), parser.value(o)});
    }
    return given;
}

QStringList DashedNames(const QCommandLineOption& option)
{
    QStringList names;
    for (const QString& n : option.names()) {
        // "?" is dropped, so help yields -h and --help.
        if (n != u"?")
            names << (n.size() == 1 ? u'-' + n : QStringLiteral("--") + n);
    }
    return names;
}

// Returns the status so that a command can print and return in one statement.
int BadArguments(const QString& why)
{
    QTextStream(stderr) << "quelmaro-cli: " << why << "\n"
                        << QStringLiteral("Use quelmaro-cli --help para ver as opções.") << '\n';
    return ExitCode::kBadArguments;
}
