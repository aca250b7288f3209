#pragma once

#include "ExchangeEngine.h"

#include <QObject>
#include <QTimer>

// SIGINT, SIGTERM and SIGHUP (Ctrl+C, a logout or shutdown, a closed
// terminal; Windows: Ctrl+Break) during an exchange, for the window and the
// command line alike. A write is never cut between its two texts: before
// the settings text leaves it stops at once, the board as it was; after, it
// finishes the identifier step unless a second signal comes. Either way it
// says what the board holds. A read simply stops.
//
// The handler only counts signals; they are acted on here, on the event
// loop, between the engine's steps.
class WriteInterruption final : public QObject {
    Q_OBJECT
public:
    explicit WriteInterruption(ExchangeEngine& engine, QObject* parent = nullptr);
    ~WriteInterruption() override;

    // Catches the signals from here on (their handler stays for the
    // process) and looks for them every kLinePoll.
    void watch();
    // Stops looking, and gives the signals their default action back: a
    // signal while nothing is at stake ends the program as usual.
    void unwatch();
    // A signal, as if it had come: what the handler records.
    static void record(int signal);

    // The first signal's number, 0 while none came.
    int signalNumber() const { return m_interruptedBy; }

signals:
    // For the person: what happens, what the board holds.
    void said(const QString& line);
    // The exchange was stopped by a signal (the engine is idle now).
    void stopped(int signal);

private:
    void look();

    ExchangeEngine& m_engine;
    QTimer m_watch;
    int m_signalsHandled = 0;
    int m_interruptedBy = 0;
    bool m_finishingWrite = false; // interrupted after the settings text left
};
