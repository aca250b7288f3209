#pragma once

#include "ExchangeEngine.h"

#include <QString>

// An engine's failure as the command line says it. The window's words for
// some of them are English ("Could not open device COM3", "\"Z5\" is an
// invalid integer"); here they are Portuguese, worded from what failed.
// Any other failure keeps the engine's text.
QString CommandLineText(const QString& engineText, const ExchangeEngine::Failure& what);

// A write's step in words.
QString WriteStepText(ExchangeEngine::WriteStep step);
