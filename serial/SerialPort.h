#pragma once

#include "SerialLink.h"

#include <QSerialPort>

// Everything the device has received so far, pulled in without the event
// loop (at most maxCalls waits of no time each).
QByteArray ReadEverything(QIODevice& device, int maxCalls);

// The serial link over QSerialPort, used from the GUI thread. The engine's
// steps run on the event loop, and each read also takes what is pending
// without it (ReadEverything), so a step never depends on when Qt last ran.
class SerialPort final : public SerialLink {
    Q_OBJECT
public:
    explicit SerialPort(QObject* parent = nullptr);
    ~SerialPort() override;

    void open() override;
    void close() override;
    bool active() const override { return m_active; }
    QByteArray read() override;
    void write(const QByteArray& data) override;
    void setDTR(bool on) override;
    void setRTS(bool on) override;
    bool lost() const override { return m_lost; }
    bool tellsArrivals() const override { return true; }

private:
    void onError(QSerialPort::SerialPortError error);
    void releaseLostLine();
    void onReadyRead();
    // After an operation that may have taken bytes in: tells of them from
    // the event loop, since Qt's notifier rests while its buffer is full.
    void tellArrivalsLeftBehind();
    // Whether the opening just made switched DTR and RTS on from off.
    bool openingRaisedLines();

    QSerialPort m_port;
    bool m_active = false;
    bool m_lost = false;   // the line failed; the handle is released, active stays true
    int m_systemError = 0; // errno at Qt's last error report (Unix)
    int m_lostCode = 0;    // m_systemError when the line failed
    QByteArray m_unread;   // what arrived before the line was lost, still to be read
    int m_busy = 0; // inside one of this class's operations: Qt's readyRead is not an arrival
};
