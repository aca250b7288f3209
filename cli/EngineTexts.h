#pragma once

#include <QString>

// A few of the engine's error messages keep the window's English words, as
// its error box shows them ("Could not open device COM3", "\"Z5\" is an
// invalid integer"). The command line says them in Portuguese; any other
// text comes back unchanged.
QString CommandLineText(const QString& engineText);

// The window's debugging lines among the engine's log lines ("POrta com
// aberta", "Exec Timer1", "send *", "GravConf Timer...", "Resposta:"): the
// command line prints them with --verbose only and says the steps in words.
bool IsTraceLine(const QString& engineLine);

// A write's step, of the engine's progress count, in words.
QString WriteStepText(int step);
