#include "CommandLine.h"

#include "ExitCodes.h"
#include "WriteOptions.h"

#include <QTextStream>

namespace {

const char* const kUsage = R"(Comandos:
  ports   [--json]              lista as portas seriais (a mesma lista da janela),
                                cada uma pelo caminho a abrir
  read    --port P [--json|--raw] [--save ARQUIVO]
                                lê as configurações da placa; --json dá o mesmo
                                documento de um arquivo de configurações
  write   --port P [--force] [opções de configuração]
  write   --port P --settings 13DIGITOS --identifier 8CARACTERES
  write   --port P --file ARQUIVO [opções de configuração]
                                grava as configurações na placa (cerca de 7 s):
                                as opções dadas (o que não for dado fica como a
                                placa tem, lido antes), os dois textos inteiros,
                                ou um arquivo de configurações (- lê da entrada
                                padrão), com as opções por cima
  monitor --port P [--timestamps] [--hex] [--log ARQUIVO]
                                mostra tudo o que a placa envia, até Ctrl+C

Códigos de saída: 0 sucesso; 2 argumentos inválidos; 3 a porta não abriu;
4 a placa não respondeu ou não confirmou; 5 resposta da placa inválida;
6 a conexão caiu no meio; 7 gravado, mas a placa não confirmou o que guardou;
8 nada gravado: a placa não é a que foi lida antes (--force grava assim mesmo);
1 outro erro.)";

} // namespace

CommandLine::CommandLine()
    : port({QStringLiteral("p"), QStringLiteral("port")},
           QStringLiteral("a porta serial (como em \"ports\")"), QStringLiteral("P"))
    , json(QStringLiteral("json"),
           QStringLiteral("read: o documento JSON de um arquivo de configurações; ports: a "
                          "lista em JSON"))
    , raw(QStringLiteral("raw"), QStringLiteral("read: o relatório da placa como veio"))
    , settingsText(QStringLiteral("settings"),
                   QStringLiteral("write: o texto de configuração inteiro"),
                   QStringLiteral("13DIGITOS"))
    , identifierText(QStringLiteral("identifier"),
                     QStringLiteral("write: o texto do identificador inteiro"),
                     QStringLiteral("8CARACTERES"))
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
    , settingOptions(SettingOptions())
{
    parser.setApplicationDescription(
        QStringLiteral("Lê e grava as configurações da placa VOX Quelmaro pela porta serial.\n\n")
        + QString::fromUtf8(kUsage));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("comando"),
                                 QStringLiteral("ports, read, write ou monitor"));
    parser.addOptions(
        {port, json, raw, settingsText, identifierText, save, file, force, timestamps, hex, log});
    parser.addOptions(settingOptions);
}

bool CommandLine::parse(const QStringList& arguments)
{
    if (!parser.parse(arguments)) {
        BadArguments(parser.errorText());
        return false;
    }
    return true;
}

QString CommandLine::command() const
{
    const QStringList args = parser.positionalArguments();
    return args.size() == 1 ? args.first() : QString();
}

QList<std::pair<QString, QString>> CommandLine::givenSettings() const
{
    QList<std::pair<QString, QString>> given;
    for (const QCommandLineOption& o : settingOptions) {
        if (parser.isSet(o))
            given.append({o.names().first(), parser.value(o)});
    }
    return given;
}

int BadArguments(const QString& why)
{
    QTextStream(stderr) << "quelmaro-cli: " << why << "\n"
                        << QStringLiteral("Use quelmaro-cli --help para ver as opções.") << '\n';
    return ExitCode::kBadArguments;
}
