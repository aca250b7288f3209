#pragma once

#include <chrono>

// Every wait of the conversation with the board, in one place. The board
// relies on each of them; none is a tuning knob.
namespace Timings {

using std::chrono::milliseconds;

// Read: from the opening (which resets the board) to taking its report. The
// board boots and prints its report well within this.
inline constexpr milliseconds kReportWait{2500};
// Read: a report still arriving is waited for until the line has been quiet
// this long...
inline constexpr milliseconds kQuietLine{100};
// ...but no longer than this past kReportWait.
inline constexpr milliseconds kQuietLineMax{1000};
// Read and check after writing: a report whose settings line came without
// its CW line is given this much more quiet line before the board is taken
// to have sent none. The board prints the CW line from a second routine,
// seen up to 350 ms behind the settings line; taking the report without it
// would leave the identifier unknown, and a write then has to ask for it.
// The read listens for it at most this long past kReportWait.
inline constexpr milliseconds kLateIdentifier{1000};
// From a reset, the latest the read and the check after writing listen for
// a CW line.
inline constexpr milliseconds kIdentifierDeadline = kReportWait + kLateIdentifier;

// Opening: when the lines may have been left on, they are held off this
// long before being switched on, so that the board restarts (its reset
// circuit needs a few milliseconds to recover from the fall).
inline constexpr milliseconds kLinesOffAtOpen{50};

// Write: DTR and RTS held on this long make the board restart.
inline constexpr milliseconds kResetPulse{100};
// Write: from the end of the reset pulse to the probe "*": the board's boot.
inline constexpr milliseconds kBootWait{3000};
// Write: from the probe to reading its reply.
inline constexpr milliseconds kProbeReply{100};
// Write: from reading the probe's reply to sending the settings text.
inline constexpr milliseconds kProbeToSettings{1000};
// Write: from the settings text to checking the acknowledgement; the board
// stores the settings before it answers.
inline constexpr milliseconds kAcknowledgementWait{2000};
// Write: from the identifier text to reading its reply.
inline constexpr milliseconds kIdentifierReply{1000};
// The write takes the board's report (its backup, and the check that it is
// the board that was read) just before the settings text leaves: by then a
// CW line is in if a read would have waited for it.
static_assert(kResetPulse + kBootWait + kProbeReply + kProbeToSettings >= kIdentifierDeadline);

// Write: after the final reset pulse, how long the board has to print the
// report that shows what it now holds.
inline constexpr milliseconds kVerifyWait{3000};

// What a person waits for a write, the check after it aside: its steps'
// waits, the reset pulse at its start and end. Told in whole seconds by
// the help, the man pages and the command line's progress.
inline constexpr milliseconds kWriteDuration = kResetPulse + kBootWait + kProbeReply
    + kProbeToSettings + kAcknowledgementWait + kIdentifierReply + kResetPulse;
inline constexpr int kWriteSeconds = int((kWriteDuration.count() + 500) / 1000);

// While an exchange holds the port, what arrived is taken at least this
// often, for its next step (and by the monitor beside it). Bytes are also
// taken as they arrive, on a link that tells of them.
inline constexpr milliseconds kLinePoll{50};

// The monitor takes what arrives at once after a quiet moment, and then no
// more often than one frame at 60 Hz. Once bytes have flowed without a
// quiet moment for a while, it takes them every 50 ms: a flowing text is
// read no faster, and each take costs a read and a paint (three times the
// CPU at 60 Hz).
inline constexpr milliseconds kFrame{16};
inline constexpr milliseconds kSteadyFrame{50};
inline constexpr milliseconds kSteadyAfter{250};

} // namespace Timings
