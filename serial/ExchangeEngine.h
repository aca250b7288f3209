#pragma once

#include "BoardTextGate.h"
#include "DeviceTexts.h"
#include "StepClock.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class SerialLink;
class SerialOpenError;

// The conversation with the board: the read, the write and the monitor over
// one SerialLink, one step at a time on the event loop (nothing sleeps).
//
//   exchange:  None --startRead--> Read  --report step--> None
//              None --startWrite-> Write --pulse, the board's report (checked
//                                          against the board read before,
//                                          nothing sent yet), probe, the
//                                          report and the probe's answer
//                                          (neither: stop; the report emitted
//                                          for the backup), settings,
//                                          acknowledgement,
//                                          identifier, pulse, check of the
//                                          report the board prints after
//                                          restarting--> None
//   monitor:   off <--> on, beside either exchange or alone
//
// While the port is held, the engine takes what arrives as it comes (and,
// while an exchange runs, every 50 ms besides): the monitor shows it and the
// running exchange keeps it for its next step, so
// an exchange ends the same with or without the monitor. One step is
// pending at most; ending an exchange cancels it, and no exchange starts
// while another runs or the monitor alone holds the port.
//
// The engine says what happens through signals and shows nothing itself:
// the window turns messages into boxes, the command line into lines on
// stderr.
class ExchangeEngine final : public QObject {
    Q_OBJECT
public:
    enum class Exchange { None, Read, Write };
    Q_ENUM(Exchange)
    enum class Outcome {
        Done,            // read: report applied; write: sent, acknowledged and checked
        OpenFailed,      // the port did not open (nothing else happened)
        NoAnswer,        // read: no report in the reply; write: neither a report nor an answer to
                         // the probe, nothing sent
        BadReport,       // read: a report whose fields do not convert
        NotAcknowledged, // write: the board did not acknowledge the settings
        LineLost,        // the line failed (the message says what the board may hold)
        Unverified, // write: acknowledged, but the board's report after it differs or is missing
        OtherBoard, // write: not the board the settings were read from; nothing sent
        Abandoned,  // stopped from outside (the program is closing)
    };
    Q_ENUM(Outcome)

    // How far the running (or the last) write went: what the board may
    // hold if it is stopped now.
    enum class WriteStage {
        Untouched,          // the settings text has not left: the board is as it was
        SettingsSent,       // the board may hold the new settings and its old identifier
        IdentifierSent,     // the identifier text left too, not yet answered
        IdentifierAnswered, // both answered; what follows restarts the board and checks it
        Restarted,          // the final reset left: the board restarts with them; being checked
    };
    Q_ENUM(WriteStage)

    // Only texts the gate passed reach the link (BoardTextGate).
    struct WriteRequest {
        GatedText settings;
        // Asked when the identifier is due: the user may still edit it.
        std::function<GatedText()> identifier;
        // The report of the board the settings were read from: a board
        // whose report before the write differs (another board, or one
        // changed since) is left as it is, decided before anything is sent.
        // Empty: written whatever it holds.
        std::optional<DeviceReport> boardRead;
        // A port that neither printed a report after the reset nor answered
        // the probe is not written (nothing is known of what is there),
        // unless this is set.
        bool force = false;
    };

    // clock: null for the real one.
    explicit ExchangeEngine(SerialLink& link, std::unique_ptr<StepClock> clock = {},
                            QObject* parent = nullptr);
    ~ExchangeEngine() override;

    // Each returns false when nothing started: the engine is busy, or the
    // port did not open (said through the signals).
    bool startRead(const QString& port);
    bool startWrite(const QString& port, WriteRequest request);
    bool startMonitor(const QString& port);
    // Stops watching. An exchange that runs keeps the port and goes on.
    void stopMonitor();
    // Stops whatever runs and closes the port, now.
    void abandon();

    // What the engine's sentences name that each front end calls its own
    // way.
    enum class Named {
        ReadCommand, // how the person reads the board again
    };
    // The front end's words for what a sentence names; without them the
    // sentences go without naming it.
    void setWording(std::function<QString(Named)> wording);
    // `what` in the front end's words, as an aside after a word: " (1.Ler)";
    // empty without words for it.
    QString aside(Named what) const;

    Exchange exchange() const { return m_exchange; }
    bool monitoring() const { return m_monitoring; }
    WriteStage writeStage() const { return m_writeStage; }
    bool idle() const { return m_exchange == Exchange::None && !m_monitoring; }
    // The setting whose field a read's report held wrong ("Sensibilidade");
    // empty when the last read had none.
    const QString& rejectedField() const { return m_rejectedField; }

    enum class Tone { Success, Warning, Failure };

    // What a log line is, so that a front end picks the lines it shows by
    // their kind, never by their words.
    enum class Line {
        Note,  // a sentence for the person (what was found, the check, a late CW line)
        Trace, // the window's debugging steps ("POrta com aberta", "Exec Timer1"...)
        Reply, // a trace line whose reply follows at once, as logData
        // The line failed ("Conexão perdida...: reason"); a step may be
        // waiting for the board, and what it received comes after.
        LineLost,
        // A message's text and detail, logged whole: the message that
        // follows at once repeats it.
        Verdict,
        // A write stopped before anything was sent: the line ends with the
        // detail of the message that follows at once.
        Cancelled,
        // The system's reason a port did not open, and the advice.
        OpenFailure,
    };
    Q_ENUM(Line)

    // The write's steps, in order: their index is the progress count.
    enum class WriteStep {
        Resetting,         // the reset pulse
        Starting,          // its end: the board starts
        Calling,           // the probe
        SendingSettings,   // the settings text
        SendingIdentifier, // acknowledged: the identifier text
        Restarting,        // the identifier answered: the board restarts
        Checking,          // the report after the restart
    };
    Q_ENUM(WriteStep)

    // An unexpected error: what went wrong, apart from the window's words
    // for it (the text beside it), for a front end that words it itself.
    struct Failure {
        enum class Kind {
            OpenFailed, // the port did not open; subject: the port (empty: none was given)
            BadField,   // a report's field did not convert; subject: the field as it came
            Other,      // only the text says it
        };
        Kind kind = Kind::Other;
        QString subject;
        QString field; // BadField: the setting's label ("Sensibilidade")
    };

signals:
    void stateChanged();
    // A line for the log, in the window's words, and what it is.
    void logLine(const QString& line, ExchangeEngine::Line kind);
    // Bytes for the log, as a line of their own (a reply, a text sent).
    void logData(const QByteArray& bytes);
    // Everything received while the monitor is on, as it comes.
    void monitorData(const QByteArray& bytes);
    // A reply the exchange is about to judge (the report, the acknowledgement).
    void replyReceived(const QByteArray& reply);
    void reportRead(const DeviceReport& report);
    // Write: what the board printed after the write's reset, whole (its CW
    // line waited for as a read waits), as the settings text leaves: the
    // settings the write replaces, for a backup.
    void reportBeforeWrite(const QByteArray& reply);
    // Write: the report the check after writing got: what the board holds.
    void reportAfterWrite(const DeviceReport& report);
    // Write: how far it went changed (see WriteStage).
    void writeStageChanged(ExchangeEngine::WriteStage stage);
    // For the user: a fixed text, an optional detail (reason, what to do),
    // and whether it tells of a success, a doubt or a failure (the box's icon).
    void message(const QString& text, const QString& detail, ExchangeEngine::Tone tone);
    // An unexpected error, with the text the window shows, and what it is.
    void failure(const QString& text, const ExchangeEngine::Failure& what);
    // The engine ended the monitor itself: the port closed under it.
    void monitorEnded();
    // How far a write is: done of total steps (0 when it starts), done being
    // the WriteStep under way; a person waits about 7 s and should see it move.
    void progress(int done, int total);
    void finished(ExchangeEngine::Exchange exchange, ExchangeEngine::Outcome outcome);

private:
    bool openPort(const QString& port, bool guarded);
    bool beginExchange(Exchange exchange, const QString& port);
    void reportOpenFailure(const SerialOpenError& error, bool guarded);
    void startStep(std::chrono::milliseconds delay, void (ExchangeEngine::*step)());
    void pull();
    void onArrival();
    // Runs the line poll while an exchange runs or the link cannot tell
    // arrivals; stops it otherwise.
    void pollAsNeeded();
    QByteArray takeReply();
    void finish(Outcome outcome);
    void closeIfUnwatched();
    void closeAtWriteEnd();
    void endMonitor();
    void onLineLost(const QString& reason);
    // False, after ending the write, when the line is gone before the
    // settings text left.
    bool lineStillThere();
    void lostBeforeSettingsStep();
    void setWriteStage(WriteStage stage);
    bool sameBoard(const std::optional<DeviceReport>& found) const;
    // Ends a write before anything was sent, saying why.
    void stopUntouched(Outcome outcome, const QString& text, const QString& detail, Tone tone);

    // Read.
    void reportStep();
    // Write.
    void pulseEndStep();
    void probeStep();
    void probeReplyStep();
    void settingsStep();
    void acknowledgementStep();
    void identifierReplyStep();
    void finalPulseEndStep();
    void verifyStep();
    void writeStepReached(WriteStep step);
    // The write's failures after its settings text left, with the advice.
    QString halfWritten() const;
    QString settingsUnsure() const;
    QString identifierUnsure() const;

    SerialLink& m_link;
    std::unique_ptr<StepClock> m_clock;
    std::unique_ptr<StepTimer> m_stepTimer;
    std::unique_ptr<StepTimer> m_pollTimer;
    std::unique_ptr<StepTimer> m_framePull; // the take an arrival within a frame waits for
    qint64 m_lastPull = -1;
    qint64 m_flowingSince = -1; // arrivals have come without a quiet moment since
    void (ExchangeEngine::*m_pendingStep)() = nullptr;

    Exchange m_exchange = Exchange::None;
    bool m_monitoring = false;
    QByteArray m_received;     // what the running exchange has not taken yet
    qint64 m_lastArrival = -1; // when bytes last came in
    qint64 m_reportDue = -1;   // when the read's report step first ran
    qint64 m_verifyFrom = -1;  // when the board restarted after the write
    QByteArray m_identifierSent;
    QByteArray m_boardReply; // what the board printed after the write's reset
    qint64 m_writeStart = -1;
    bool m_probeAnswered = false; // something came after the probe
    WriteStage m_writeStage = WriteStage::Untouched;
    WriteRequest m_write;
    QString m_rejectedField;
    std::function<QString(Named)> m_wording;
};
