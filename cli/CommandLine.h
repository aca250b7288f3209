#pragma once

#include "Settings.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QString>

// quelmaro-cli's arguments: every option, and the one way a bad argument is
// reported. The commands and their help are in Commands.h and Help.h.
struct CommandLine {
    CommandLine();

    // False (after saying why on stderr) when the arguments do not parse.
    bool parse(const QStringList& arguments);
    // The words that are not options: the command, then its arguments.
    QStringList words() const { return parser.positionalArguments(); }
    // Every option but --version, in the general help's order.
    QList<const QCommandLineOption*> options() const;
    // The option by its long name ("port", "sensibilidade"), or nullptr.
    const QCommandLineOption* option(const QString& name) const;
    bool isSet(const QCommandLineOption& option) const { return parser.isSet(option); }
    QString value(const QCommandLineOption& option) const { return parser.value(option); }
    // The setting options given, by name, in the order of the table.
    QList<std::pair<QString, QString>> givenSettings() const;

    QCommandLineParser parser;
    // Ours rather than QCommandLineParser::addHelpOption(), which brings
    // --help-all and Qt's own options with it.
    const QCommandLineOption help;
    const QCommandLineOption port;
    const QCommandLineOption json;
    const QCommandLineOption raw;
    const QCommandLineOption settingsText;
    const QCommandLineOption identifierText;
    const QCommandLineOption save;
    const QCommandLineOption file;
    const QCommandLineOption force;
    const QCommandLineOption timestamps;
    const QCommandLineOption hex;
    const QCommandLineOption log;
    const QCommandLineOption verbose;
    const QList<QCommandLineOption> settingOptions;
};

// The value name of a text given whole (--settings 13DIGITOS, --identifier
// 8CARACTERES): its length from the settings' table.
QString WholeTextValueName(BoardText text);

// The option's names as typed ("-p", "--port"); "-?" left out.
QStringList DashedNames(const QCommandLineOption& option);

// Says why on stderr, points to --help, and returns the bad-arguments status.
int BadArguments(const QString& why);
