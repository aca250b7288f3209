#pragma once

#include "ExchangeEngine.h"

// quelmaro-cli's exit statuses, for scripts.
namespace ExitCode {
inline constexpr int kOk = 0;
inline constexpr int kUnexpected = 1;
inline constexpr int kBadArguments = 2;
inline constexpr int kCannotOpen = 3;
inline constexpr int kNoAnswer = 4; // no report, or the settings not acknowledged
inline constexpr int kBadReport = 5;
inline constexpr int kLineLost = 6;
inline constexpr int kUnverified = 7; // written, but the board's report after it differs
// Not written: the board's report differs from the one the settings were
// read from (another board, or one changed since the read).
inline constexpr int kOtherBoard = 8;

// A write stopped by SIGINT, SIGTERM or SIGHUP ends as a shell reports a
// program killed by that signal.
inline int ForSignal(int signal)
{
    return 128 + signal;
}

inline int ForOutcome(ExchangeEngine::Outcome outcome)
{
    using O = ExchangeEngine::Outcome;
    switch (outcome) {
    case O::Done:
        return kOk;
    case O::OpenFailed:
        return kCannotOpen;
    case O::NoAnswer:
    case O::NotAcknowledged:
        return kNoAnswer;
    case O::BadReport:
        return kBadReport;
    case O::LineLost:
        return kLineLost;
    case O::Unverified:
        return kUnverified;
    case O::OtherBoard:
        return kOtherBoard;
    case O::Abandoned:
        break;
    }
    return kUnexpected;
}
} // namespace ExitCode
