#pragma once

#include "ExchangeEngine.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTextStream>
#include <QTimer>

#include <memory>

class SerialLink;
class WriteInterruption;

// One command-line exchange with the board on the engine: progress and
// messages on stderr, results on stdout.
class CliSession final : public QObject {
    Q_OBJECT
public:
    explicit CliSession(std::unique_ptr<SerialLink> link);
    ~CliSession() override;

    // Each runs its exchange to the end and returns the exit status.
    int read(const QString& port);
    // The two texts as they are to be sent, once the gate passed them.
    // boardRead: the report they were read from; a board that answers
    // otherwise is not written (see ExchangeEngine::WriteRequest). force: a
    // port that neither reports nor answers the probe is written too.
    int write(const QString& port, const GatedText& settings, const GatedText& identifier,
              const std::optional<DeviceReport>& boardRead = std::nullopt, bool force = false);
    // Until interrupted (Ctrl+C) or the line is lost.
    // timestamps / hex: see MonitorView; logPath: also kept in that file,
    // written whole at the end.
    int monitor(const QString& port, bool timestamps = false, bool hex = false,
                const QString& logPath = {});

    // From here on SIGINT, SIGTERM and SIGHUP do not kill a write halfway
    // (see WriteInterruption); the exchange then returns 128 + the signal's
    // number.
    void catchInterruptions();
    // The engine's every log line and byte, as the window's log has them,
    // instead of the steps in words.
    void setVerbose(bool on) { m_verbose = on; }

    // After a good read: the report and the reply it came in.
    const std::optional<DeviceReport>& report() const { return m_report; }
    const QByteArray& reply() const { return m_reply; }
    // How the last exchange ended.
    ExchangeEngine::Outcome outcome() const { return m_outcome; }

private:
    int run(const std::function<bool()>& start);
    void progress(const QString& line);
    void logData(const QByteArray& bytes);
    void writeStep(int done, int total);
    // Ends the terminal's progress line before another line is printed.
    void endStepLine();
    void say(const QString& line);

    std::unique_ptr<SerialLink> m_link;
    ExchangeEngine* m_engine = nullptr;
    QTextStream m_err;
    QElapsedTimer m_clock;
    bool m_showProgress = false;
    bool m_verbose = false;
    // Standard error is a terminal: the write's steps redraw one line.
    const bool m_terminal;
    int m_stepLineLength = 0; // of the step line on the terminal; 0: none shown
    QString m_step;
    int m_stepDone = 0;
    int m_stepTotal = 0;
    QTimer* m_stepTicker = nullptr;
    WriteInterruption* m_interruption = nullptr;
    ExchangeEngine::Outcome m_outcome = ExchangeEngine::Outcome::Abandoned;
    // The kind of the engine's last log line, if it was shown: a message
    // that repeats it is not printed twice.
    std::optional<ExchangeEngine::Line> m_lastLogLine;
    QByteArray m_reply;
    std::optional<DeviceReport> m_report;
};
