#pragma once

#include <QString>

struct CommandLine;
struct Command;

// The general help's text above the options: the commands from the
// command table, how to get a command's help, the exit statuses.
QString GeneralDescription();
// "ports, read, write, monitor ou help".
QString CommandNames();

// A command's own help: how it is called, what it does, its options, an
// example and its exit statuses.
QString CommandHelp(const Command& command, const CommandLine& args);

// Prints the general help (no command) or the command's own; an unknown
// command is a bad argument. Returns the exit status.
int ShowHelp(const CommandLine& args, const QString& command);
