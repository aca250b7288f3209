#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QString>
#include <QStringList>

// The simulated VOX board's behaviour, without any I/O or clock, so the
// command-line board and an in-process fake serial port share one model.
// It keeps its own copy of the protocol's texts (the section mark, "CW=",
// the answers) on purpose: it is the independent far end, so a wrong
// constant in the program fails the tests instead of agreeing with itself.
//
// Conversation: after a reset and its boot delay the board prints
// bootOutput(). The host sends "*" (answer "CONFIG\r\n"), then 13 settings
// bytes (answer "CONFOK\r\n", stored), then 8 identifier bytes (answer
// "CWOK\r\n", stored), and the board is back in normal mode, where bytes are
// ignored. Stored values survive reset().

struct BoardOptions {
    QByteArray settings = "0512003000010"; // 13 characters, as in the report
    QByteArray identifier = "0      0";    // 8 characters, as after "CW="
    bool silent = false;                   // prints nothing, answers nothing, stores nothing
    bool refuse = false; // answers settings "CONFERR\r\n", keeps the old ones, skips the identifier
    bool badField = false;    // the report's sensitivity field reads "Z5"
    bool storeWrong = false;  // acknowledges, but stores another sensitivity and call sign
    bool flagsAsZero = false; // stores any flag digit other than 1 as 0, as firmware that
                              // keeps flags as bits would
    int bootDelayMs = 700;    // from reset to bootOutput()
    int cwDelayMs = 0;        // the report's CW line comes this long after its settings line
    int fragmentBytes = 0;    // output piece size for a slow line; 0 = all at once
    int fragmentGapMs = 30;   // pause between pieces when fragmentBytes > 0
    int hangupAfterMs = -1;   // the line dies this long after start; -1 = never
    // Socket where the host's DTR and RTS changes arrive (tests/modemlines);
    // empty: none arrive, and the board restarts on a timer after a write.
    QString modemLines;
    // The report ends after its settings line, as on boards that never print
    // their CW line; the identifier is still received and stored.
    bool noIdentifierLine = false;
};

class BoardLogic {
public:
    explicit BoardLogic(BoardOptions options = {});

    // The host opened the port / pulsed DTR or RTS: a half-done
    // configuration is forgotten, stored values are kept.
    void reset();

    // Banner line and report; empty when silent.
    QByteArray bootOutput() const;

    // Feeds host bytes (any fragmentation) and returns the board's answer
    // bytes, possibly empty.
    QByteArray receive(const QByteArray& bytes);

    // Cuts output into the pieces a slow line would send (one piece when
    // fragmentBytes is 0); the caller spaces them fragmentGapMs apart.
    QByteArrayList fragments(const QByteArray& output) const;

    QByteArray settings() const { return m_settings; }
    // How many identifier texts were stored: each ends a configuration.
    int configurationsDone() const { return m_configurationsDone; }
    QByteArray identifier() const { return m_identifier; }
    QByteArray received() const
    {
        return m_received;
    } // everything the host sent since construction
    const BoardOptions& options() const { return m_options; }

private:
    enum class Mode { Normal, Settings, Identifier };

    BoardOptions m_options;
    QByteArray m_settings;
    QByteArray m_identifier;
    QByteArray m_received;
    QByteArray m_pending; // settings or identifier bytes gathered so far
    Mode m_mode = Mode::Normal;
    int m_configurationsDone = 0;
};

// Reads the quelmaro-board command line (without the program name):
// --settings 13 digits, --odd-settings 13 printable characters, --identifier 8 printable ASCII
// characters, --demo (settings of its own, for scripts/run --demo), --cw-delay MS, --silent,
// --refuse, --bad-field, --store-wrong, --flags-as-zero, --no-cw, --slow (3 bytes every 30 ms),
// --boot-delay MS, --hangup-after MS, --modem-lines PATH. On a bad option, sets *error and
// returns the defaults.
BoardOptions ParseBoardOptions(const QStringList& args, QString* error);

// The option list for --help.
QString BoardUsage();
