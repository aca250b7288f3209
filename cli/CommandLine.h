#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QString>

// quelmaro-cli's arguments: every option, the help text, and the one way
// a bad argument is reported.
struct CommandLine {
    CommandLine();

    // False (after saying why on stderr) when the arguments do not parse.
    bool parse(const QStringList& arguments);
    QString command() const;
    bool isSet(const QCommandLineOption& option) const { return parser.isSet(option); }
    QString value(const QCommandLineOption& option) const { return parser.value(option); }
    // The setting options given, by name, in the order of the table.
    QList<std::pair<QString, QString>> givenSettings() const;

    QCommandLineParser parser;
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
    const QList<QCommandLineOption> settingOptions;
};

// Says why on stderr, points to --help, and returns the bad-arguments status.
int BadArguments(const QString& why);
