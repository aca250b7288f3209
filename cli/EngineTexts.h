#pragma once

#include <QString>

// A few of the engine's error messages keep the window's English words, as
// its error box shows them ("Could not open device COM3", "\"Z5\" is an
// invalid integer"). The command line says them in Portuguese; any other
// text comes back unchanged.
QString CommandLineText(const QString& engineText);
