// quelmaro-cli: the board's read, write and monitor from a terminal or a
// script, on the same engine as the window.
#include "CliSession.h"
#include "CliTranslations.h"
#include "ExitCodes.h"
#include "Output.h"
#include "PortList.h"
#include "SerialPort.h"
#include "SettingsFile.h"
#include "WriteOptions.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QSerialPortInfo>
#include <QTextStream>

namespace {

const char* const kUsage = R"(Comandos:
  ports                         lista as portas seriais (a mesma lista da janela)
  read    --port P [--json|--raw] [--save ARQUIVO]
                                lê as configurações da placa (e as salva num
                                arquivo de configurações)
  write   --port P [opções de configuração]
  write   --port P --settings 13DIGITOS --identifier 8CARACTERES
  write   --port P --file ARQUIVO [opções de configuração]
                                grava um arquivo de configurações (uma cópia de
                                segurança também), com as opções por cima
                                grava as configurações na placa (cerca de 7 s);
                                o que não for dado fica como a placa tem (lido antes)
  monitor --port P              mostra tudo o que a placa envia, até Ctrl+C

Códigos de saída: 0 sucesso; 2 argumentos inválidos; 3 a porta não abriu;
4 a placa não respondeu ou não confirmou; 5 resposta da placa inválida;
6 a conexão caiu no meio; 7 gravado, mas a placa não confirmou o que guardou;
1 outro erro.)";

int badArguments(const QString& why)
{
    QTextStream(stderr) << "quelmaro-cli: " << why << "\n"
                        << QStringLiteral("Use quelmaro-cli --help para ver as opções.") << '\n';
    return ExitCode::kBadArguments;
}

// The file checked whole; the error names what is wrong.
std::pair<SettingsFileData, QString> LoadFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {{}, QStringLiteral("--file: %1: %2").arg(path, f.errorString())};
    if (f.size() > SettingsFile::kMaxFileSize)
        return {{},
                QStringLiteral("--file: %1: grande demais para um arquivo de configurações.")
                    .arg(path)};
    try {
        return {LoadSettingsFile(f.readAll()), QString()};
    } catch (const QuelmaroError& e) {
        return {{}, QStringLiteral("--file: %1: %2").arg(path, e.message())};
    }
}

int listPorts()
{
    // Descriptions and makers as the system knows them; extra ports have none.
    QHash<QString, QSerialPortInfo> known;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        known.insert(info.portName(), info);
        known.insert(info.systemLocation(), info);
    }
    QTextStream out(stdout);
    for (const QString& name : SystemPortEnumerator().ports()) {
        out << name;
        const QSerialPortInfo info = known.value(name);
        if (!info.description().isEmpty() || !info.manufacturer().isEmpty())
            out << '\t' << info.description() << '\t' << info.manufacturer();
        out << '\n';
    }
    return ExitCode::kOk;
}

int run(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    InstallCommandLineTranslations(app);
    // The window's name: both keep their write backups in the same folder.
    QCoreApplication::setApplicationName(QStringLiteral("Quelmaro"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUELMARO_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Lê e grava as configurações da placa VOX Quelmaro pela porta serial.\n\n")
        + QString::fromUtf8(kUsage));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("comando"),
                                 QStringLiteral("ports, read, write ou monitor"));
    const QCommandLineOption port({QStringLiteral("p"), QStringLiteral("port")},
                                  QStringLiteral("a porta serial (como em \"ports\")"),
                                  QStringLiteral("P"));
    const QCommandLineOption json(QStringLiteral("json"), QStringLiteral("read: saída em JSON"));
    const QCommandLineOption raw(QStringLiteral("raw"),
                                 QStringLiteral("read: o relatório da placa como veio"));
    const QCommandLineOption settingsText(QStringLiteral("settings"),
                                          QStringLiteral("write: o texto de configuração inteiro"),
                                          QStringLiteral("13DIGITOS"));
    const QCommandLineOption identifierText(
        QStringLiteral("identifier"), QStringLiteral("write: o texto do identificador inteiro"),
        QStringLiteral("8CARACTERES"));
    const QCommandLineOption save(QStringLiteral("save"),
                                  QStringLiteral("read: salva o que leu num arquivo"),
                                  QStringLiteral("ARQUIVO"));
    const QCommandLineOption file(QStringLiteral("file"),
                                  QStringLiteral("write: grava o arquivo de configurações"),
                                  QStringLiteral("ARQUIVO"));
    parser.addOptions({port, json, raw, settingsText, identifierText, save, file});
    QList<QCommandLineOption> settingOptions;
    for (const SettingOption& o : kSettingOptions) {
        settingOptions.append(QCommandLineOption(
            QString::fromLatin1(o.name), QStringLiteral("write: ") + QString::fromUtf8(o.help),
            QString::fromLatin1(o.valueName)));
        parser.addOption(settingOptions.last());
    }
    if (!parser.parse(QCoreApplication::arguments()))
        return badArguments(parser.errorText());
    // Printed here rather than by showHelp()/showVersion(), which exit
    // without checking that standard output took the text.
    if (parser.isSet(QStringLiteral("help"))) {
        QTextStream(stdout) << parser.helpText();
        return ExitCode::kOk;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        QTextStream(stdout) << QCoreApplication::applicationName() << ' '
                            << QCoreApplication::applicationVersion() << '\n';
        return ExitCode::kOk;
    }

    const QStringList args = parser.positionalArguments();
    if (args.size() != 1)
        return badArguments(QStringLiteral("diga um comando: ports, read, write ou monitor."));
    const QString& command = args.first();
    if (command == u"ports")
        return listPorts();
    if (command != u"read" && command != u"write" && command != u"monitor")
        return badArguments(QStringLiteral("comando desconhecido: \"%1\".").arg(command));
    if (!parser.isSet(port))
        return badArguments(QStringLiteral("falta a porta: --port P."));
    const QString portName = parser.value(port);

    CliSession session(std::make_unique<SerialPort>());
    if (command == u"read") {
        if (parser.isSet(json) && parser.isSet(raw))
            return badArguments(QStringLiteral("escolha --json ou --raw, não os dois."));
        return session.read(portName,
                            parser.isSet(json)      ? CliSession::ReadFormat::Json
                                : parser.isSet(raw) ? CliSession::ReadFormat::Raw
                                                    : CliSession::ReadFormat::Table,
                            parser.value(save));
    }
    if (command == u"monitor")
        return session.monitor(portName);

    // write
    QList<std::pair<QString, QString>> given;
    for (const QCommandLineOption& o : settingOptions) {
        if (parser.isSet(o))
            given.append({o.names().first(), parser.value(o)});
    }
    const bool wholeTexts = parser.isSet(settingsText) || parser.isSet(identifierText);
    WriteChoice choice;
    if (parser.isSet(file)) {
        if (wholeTexts)
            return badArguments(QStringLiteral("--file não vai com --settings e --identifier."));
        const auto loaded = LoadFile(parser.value(file));
        if (!loaded.second.isEmpty())
            return badArguments(loaded.second);
        choice = {loaded.first.settings, loaded.first.identifier};
        if (auto error = ApplySettingOptions(given, choice))
            return badArguments(*error);
    } else if (wholeTexts) {
        if (!parser.isSet(settingsText) || !parser.isSet(identifierText) || !given.isEmpty())
            return badArguments(QStringLiteral(
                "--settings e --identifier vão juntos, sem as opções de cada configuração."));
        if (auto error = ParseBoardTexts(parser.value(settingsText).toLatin1(),
                                         parser.value(identifierText).toLatin1(), choice))
            return badArguments(*error);
    } else {
        if (given.isEmpty())
            return badArguments(QStringLiteral("diga o que gravar: as opções de configuração "
                                               "ou --settings e --identifier."));
        // Checked before the board is touched.
        WriteChoice probe;
        if (auto error = ApplySettingOptions(given, probe))
            return badArguments(*error);
        if (given.size() < kSettingOptions.size()) {
            if (const int status = session.readCurrent(portName, choice); status != ExitCode::kOk)
                return status;
        }
        ApplySettingOptions(given, choice);
    }
    return session.write(portName, choice);
}

} // namespace

int main(int argc, char* argv[])
{
    return FinishStandardOutput(run(argc, argv));
}
