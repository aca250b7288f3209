// quelmaro-cli write: the settings from options, from the two texts whole or
// from a settings file, checked before the board is touched, then written.
#include "BoardTextGate.h"
#include "CliSession.h"
#include "CommandLine.h"
#include "Commands.h"
#include "DeviceTexts.h"
#include "ExitCodes.h"
#include "PortArgument.h"
#include "SerialPort.h"
#include "SettingsFile.h"
#include "SettingsFileStore.h"
#include "WriteOptions.h"

#include <QTextStream>

namespace {

// The identifier's settings the options leave out, by option and name.
QStringList identifierLeftOut(const GivenSettings& given)
{
    QStringList missing;
    for (const SettingDescription& row : Settings::kSettings) {
        if (row.text == BoardText::Identifier && !given.gives(row))
            missing << QStringLiteral("--%1 (%2)")
                           .arg(QString::fromLatin1(row.option), QString::fromUtf8(row.label));
    }
    return missing;
}

// An identifier nobody reported is never made up from part of its
// settings: what is missing, and how to give it.
QString noIdentifier(const QString& where, const QStringList& missing)
{
    return QStringLiteral("%1 não traz o identificador CW, e gravar sem todas as configurações "
                          "dele inventaria o que falta e apaga o que a placa tem. Falta: %2. Dê "
                          "--cw, --indicativo e --intervalo juntos, ou os dois textos inteiros "
                          "com --settings e --identifier, ou grave um arquivo que traga o "
                          "identificador (--file).")
        .arg(where, missing.join(QStringLiteral(", ")));
}

// Each text from what the board or the file holds, as its texts came, with
// only the settings the options give rebuilt: a value nobody named goes back
// to the board byte for byte, even one the options could not give (outside
// the limits).
std::pair<QByteArray, QByteArray> textsToSend(const QByteArray& heldSettings,
                                              const QByteArray& heldIdentifier,
                                              const WriteChoice& choice, const GivenSettings& given)
{
    const auto named = [&](const SettingDescription& row) { return given.gives(row); };
    return {DeviceTexts::RebuildText(BoardText::Settings, heldSettings, choice, named),
            DeviceTexts::RebuildText(BoardText::Identifier, heldIdentifier, choice, named)};
}

// A board's own texts as they go back: a number it spelled in a form the
// gate refuses ("$A", " 7") in plain digits, the same value; said once.
std::pair<QByteArray, QByteArray> boardTextsToSend(const DeviceReport& report,
                                                   const WriteChoice& choice,
                                                   const GivenSettings& given)
{
    QList<const SettingDescription*> respelled;
    const QByteArray settings =
        DeviceTexts::PlainDigits(BoardText::Settings, report.settingsText, &respelled);
    const QByteArray identifier =
        DeviceTexts::PlainDigits(BoardText::Identifier, report.identifierText, &respelled);
    QStringList said;
    for (const SettingDescription* row : respelled) {
        if (given.gives(*row))
            continue;
        const QByteArray& held =
            row->text == BoardText::Settings ? report.settingsText : report.identifierText;
        const QByteArray& plain = row->text == BoardText::Settings ? settings : identifier;
        said << QStringLiteral("%1 \"%2\" vai como \"%3\"")
                    .arg(QString::fromUtf8(row->label),
                         DeviceTexts::Visible(held.mid(row->offset, row->width)),
                         QString::fromLatin1(plain.mid(row->offset, row->width)));
    }
    if (!said.isEmpty())
        QTextStream(stderr) << QStringLiteral("A placa escreve números de outro jeito; vão no "
                                              "mesmo valor, em algarismos: %1.")
                                   .arg(said.join(QStringLiteral("; ")))
                            << Qt::endl;
    return textsToSend(settings, identifier, choice, given);
}

// Every command-line write reaches the board here, through the gate: a
// text the board could not give back unchanged is refused before the port
// opens, whichever way it came (options, whole texts, a file, a backup).
int finishWrite(CliSession& session, const QString& port, const QByteArray& settings,
                const QByteArray& identifier, bool force,
                const std::optional<DeviceReport>& boardRead = {})
{
    GatedTexts gated;
    try {
        gated = BoardTextGate::PassBoth(settings, identifier);
    } catch (const QuelmaroError& e) {
        return BadArguments(QStringLiteral("nada foi enviado à placa. ") + e.message());
    }
    // Signals are caught from the first exchange on: before it (a file read
    // from standard input) Ctrl+C simply ends the program.
    session.catchInterruptions();
    const int status = session.write(port, gated.settings, gated.identifier, boardRead, force);
    if (status == ExitCode::kOk || status == ExitCode::kUnverified)
        RememberBoardAdapter(port);
    if (status == ExitCode::kOtherBoard)
        QTextStream(stderr) << QStringLiteral("Para gravar nela mesmo assim o que foi lido antes, "
                                              "repita com --force.")
                            << Qt::endl;
    else if (session.outcome() == ExchangeEngine::Outcome::NoAnswer)
        QTextStream(stderr) << QStringLiteral("Para gravar nessa porta mesmo assim, repita com "
                                              "--force.")
                            << Qt::endl;
    return status;
}

} // namespace

int RunWrite(const CommandLine& args)
{
    const std::optional<QString> chosen = PortFromArguments(args);
    if (!chosen)
        return ExitCode::kBadArguments;
    const QString& port = *chosen;
    const bool wholeTexts = args.isSet(args.settingsText) || args.isSet(args.identifierText);
    const bool force = args.isSet(args.force);

    // Every value is checked before the board is touched.
    GivenSettings given;
    if (auto error = ParseSettingOptions(args.givenSettings(), given))
        return BadArguments(*error);

    WriteChoice choice;
    CliSession session(std::make_unique<SerialPort>());
    session.setVerbose(args.isSet(args.verbose));
    if (args.isSet(args.file)) {
        if (wholeTexts)
            return BadArguments(QStringLiteral("--file não vai com --settings e --identifier."));
        const QString path = args.value(args.file);
        SettingsFileData data;
        try {
            data = LoadSettingsFileFrom(path);
        } catch (const QuelmaroError& e) {
            return BadArguments(QStringLiteral("--file: ") + e.message());
        }
        if (!data.staleTexts.isEmpty())
            QTextStream(stderr) << QStringLiteral("%1: os textos do arquivo não batem com os "
                                                  "campos; valem os campos. %2")
                                       .arg(path, data.staleTexts)
                                << '\n';
        if (!data.olderFormat.isEmpty())
            QTextStream(stderr) << path << ": " << data.olderFormat << '\n';
        if (const QStringList missing = identifierLeftOut(given);
            !data.identifier && !missing.isEmpty())
            return BadArguments(noIdentifier(QStringLiteral("O arquivo %1").arg(path), missing));
        if (const QStringList notShown = SettingsFile::ValuesNotShown(data); !notShown.isEmpty())
            QTextStream(stderr) << QStringLiteral("%1 guarda os textos da placa como vieram; o "
                                                  "que as opções não mudam vai como está. %2")
                                       .arg(path, notShown.join(u' '))
                                << '\n';
        choice = {data.settings, data.identifier.value_or(CwIdentifier{})};
        given.applyTo(choice);
        // A text the fields say whole is built from them; a kept one is the base.
        const auto [settings, identifier] =
            textsToSend(data.boardSettingsText, data.boardIdentifierText, choice, given);
        return finishWrite(session, port, settings, identifier, force);
    } else if (wholeTexts) {
        if (!args.isSet(args.settingsText) || !args.isSet(args.identifierText) || !given.isEmpty())
            return BadArguments(QStringLiteral(
                "--settings e --identifier vão juntos, sem as opções de cada configuração."));
        if (auto error = ParseBoardTexts(args.value(args.settingsText).toLatin1(),
                                         args.value(args.identifierText).toLatin1(), choice))
            return BadArguments(*error);
    } else {
        if (given.isEmpty())
            return BadArguments(QStringLiteral("diga o que gravar: as opções de configuração "
                                               "ou --settings e --identifier."));
        // Settings not given stay as the board has them: read it first.
        if (!given.givesAll()) {
            QTextStream(stderr) << QStringLiteral("Lendo as configurações atuais da placa...")
                                << Qt::endl;
            session.catchInterruptions();
            if (const int status = session.read(port); status != ExitCode::kOk)
                return status;
            const DeviceReport& report = *session.report();
            if (const QStringList missing = identifierLeftOut(given);
                !report.identifier && !missing.isEmpty())
                return BadArguments(noIdentifier(QStringLiteral("O relatório da placa"), missing));
            choice = {report.settings, report.identifier.value_or(CwIdentifier{})};
            given.applyTo(choice);
            const auto [settings, identifier] = boardTextsToSend(report, choice, given);
            // The texts are that board's with some settings changed: the
            // write goes on only if the board it finds is still that one.
            return finishWrite(session, port, settings, identifier, force,
                               force ? std::nullopt : std::optional(report));
        }
        given.applyTo(choice);
    }
    return finishWrite(session, port, DeviceTexts::BuildSettingsText(choice.settings),
                       DeviceTexts::BuildIdentifierText(choice.identifier), force);
}
