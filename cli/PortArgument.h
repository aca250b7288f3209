#pragma once

#include <QString>

#include <optional>

struct CommandLine;

// The port --port names: as given, or with "auto" the adapter a board last
// answered on, else the only USB serial adapter present. Nothing (after
// saying why and listing the ports on stderr) when it names none.
std::optional<QString> PortFromArguments(const CommandLine& args);

// A board answered on the port: its adapter is the one "auto" picks next.
void RememberBoardAdapter(const QString& port);
