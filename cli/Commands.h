#pragma once

// quelmaro-cli's commands, one row each: the row dispatches the command and
// gives its line in the general help and its own help (quelmaro-cli COMMAND
// --help, quelmaro-cli help COMMAND). A new command is one row in kCommands
// and its Run function.

#include <QCommandLineOption>
#include <QString>

#include <span>

struct CommandLine;

struct Command {
    const char* name;
    int (*run)(const CommandLine& args);
    // The arguments after the name, one way of calling it per line.
    const char* usage;
    // What it does, for the general help (lines of at most 50 characters).
    const char* summary;
    // What it does, for its own help.
    const char* description;
    // The options it takes, by their long names, blank-separated...
    const char* options;
    // ...and the setting options (--sensibilidade, ...) after them.
    bool settingOptions;
    const char* example;
    // The exit statuses it can end with, blank-separated ("128": by a signal).
    const char* exitCodes;
    // Words it takes after its name.
    int arguments = 0;
};

// The texts above may say {SETTINGS} and {IDENTIFIER} (the whole texts'
// value names, "13DIGITOS") and {SECONDS} (how long a write takes); this
// fills them in.
QString CommandText(const char* text);

// Every command, in the help's order.
std::span<const Command> Commands();
// The command by name, or nullptr.
const Command* FindCommand(const QString& name);

// Whether the command takes the option (its row's, the setting options if
// it takes them, and --help, which every command takes).
bool TakesOption(const Command& command, const QCommandLineOption& option, const CommandLine& args);
// The options given that the command does not take, each with the
// commands that take it, as one sentence; empty when it takes them all.
QString OptionsNotTaken(const Command& command, const CommandLine& args);

// One function per command; each returns the exit status.
int RunPorts(const CommandLine& args);
int RunRead(const CommandLine& args);
int RunWrite(const CommandLine& args);
int RunMonitor(const CommandLine& args);
int RunHelp(const CommandLine& args);
int RunBackups(const CommandLine& args);
