#pragma once

struct CommandLine;

// One function per command; each returns the exit status.
int RunPorts(const CommandLine& args);
int RunRead(const CommandLine& args);
int RunWrite(const CommandLine& args);
int RunMonitor(const CommandLine& args);
int RunBackups(const CommandLine& args);
