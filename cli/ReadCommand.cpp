// quelmaro-cli read: the board's report as a table, as the settings file's
// JSON document, or as it came; optionally saved as a settings file.
#include "CliSession.h"
#include "CommandLine.h"
#include "Commands.h"
#include "ExitCodes.h"
#include "PortArgument.h"
#include "SerialPort.h"
#include "SettingsFile.h"
#include "SettingsFileStore.h"
#include "WriteOptions.h"

#include <QDateTime>
#include <QFile>
#include <QTextStream>

namespace {

// Both --save and --json use this one document. The origin is filled by position, so the order
// must stay: time, description, port, program.
SettingsFileData asFile(const DeviceReport& report, const QString& port)
{
    return SettingsFile::FromReport(report,
                                    {QDateTime::currentDateTime().toString(Qt::ISODate),
                                     QStringLiteral("lida da placa"), port,
                                     QStringLiteral("Quelmaro " QUELMARO_VERSION)});
}

} // namespace

// Bad arguments are refused before the session is made. Standard output carries only the report in
// the form asked for, while the notes written here go to standard error, so the output can be
// piped.
int RunRead(const CommandLine& args)
{
    const std::optional<QString> chosen = PortFromArguments(args);
    if (!chosen)
        return ExitCode::kBadArguments;
    if (args.isSet(args.json) && args.isSet(args.raw))
        return BadArguments(QStringLiteral("escolha --json ou --raw, não os dois."));
    const QString& port = *chosen;
    CliSession session(std::make_unique<SerialPort>());
    session.setVerbose(args.isSet(args.verbose));
    const int status = session.read(port);
    // Past this check session.report() holds a value, which the dereference below needs; the port
    // is remembered only from here on.
    if (status != ExitCode::kOk || !session.report())
        return status;
    RememberBoardAdapter(port);
    const DeviceReport& report = *session.report();
    QTextStream err(stderr);
    if (!report.identifier)
        err << QStringLiteral("A placa não informou o identificador CW (indicativo e intervalo).")
            << '\n';
    // --verbose has it among the engine's log lines.
    if (const QString note = DeviceTexts::SectionsNote(report);
        !note.isEmpty() && !args.isSet(args.verbose))
        err << note << '\n';

    // Built once, so a saved file and a document printed in the same run carry the same time.
    const SettingsFileData data = asFile(report, port);
    // Saving comes before printing and combines with each output form. If it fails, the command
    // ends with no report on standard output.
    if (args.isSet(args.save)) {
        const QString path = args.value(args.save);
        try {
            SaveSettingsFileTo(path, data);
        } catch (const QuelmaroError& e) {
            err << QStringLiteral("Não foi possível salvar ") + e.message() << '\n';
            return ExitCode::kUnexpected;
        }
        err << QStringLiteral("Configurações salvas em %1").arg(path) << '\n';
    }

    if (args.isSet(args.raw)) {
        // The reply's bytes go out through QFile, with no text stream to re-encode them.
        QFile raw;
        if (raw.open(stdout, QIODevice::WriteOnly | QIODevice::Unbuffered))
            raw.write(session.reply());
    } else if (args.isSet(args.json)) {
        // The settings file's own document, so that it can be given back
        // to write --file as it is.
        try {
            // The document is complete before it is streamed, so a throw here leaves standard
            // output without a partial one.
            QTextStream(stdout) << SaveSettingsFile(data);
        } catch (const QuelmaroError& e) {
            err << QStringLiteral("O relatório da placa não cabe num arquivo de configurações: %1")
                       .arg(e.message())
                << '\n';
            return ExitCode::kBadReport;
        }
    } else {
        QTextStream(stdout) << SettingsTable(report);
    }
    return status;
}
