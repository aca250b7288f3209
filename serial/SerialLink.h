#pragma once

#include "Errors.h"

#include <QByteArray>
#include <QObject>
#include <QString>

// Opening failed. message() is what the monitor's error box shows; reason is
// the system's own explanation, cause what the user can do something about.
class SerialOpenError : public QuelmaroError {
public:
    enum class Cause {
        NoPort,       // nothing selected: nothing was tried
        AccessDenied, // the user may not open the device at all
        Busy,         // another program holds it
        LockFailed,   // its lock file could not be made (the reason says why)
        NotFound,     // no such device (the adapter is gone)
        Other,
    };
    SerialOpenError(const QString& path, const QString& reason, Cause cause)
        : QuelmaroError(QStringLiteral("Could not open device ") + path)
        , path(path)
        , reason(reason)
        , cause(cause)
    {
    }
    QString path;
    QString reason;
    Cause cause;
};

// The program's one serial port, 9600 8N1 without flow control. Every
// operation keeps the behaviour the exchanges rely on:
// - open: does nothing when already open; switches DTR and RTS on (resetting
//   the board) and empties both queues; throws SerialOpenError on failure;
// - close: sends pending output, discards input, releases the port;
// - read: every byte received so far, at once, unchanged, without waiting;
//   throws on a closed port;
// - write: returns once the bytes have left; does nothing on a closed port;
// - active: true from a successful open to the next close, whatever happens
//   on the line meanwhile.
class SerialLink : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    void setDevice(const QString& name) { m_device = name; }
    QString device() const { return m_device; }

    virtual void open() = 0;
    virtual void close() = 0;
    virtual bool active() const = 0;
    virtual QByteArray read() = 0;
    virtual void write(const QByteArray& data) = 0;
    virtual void setDTR(bool on) = 0;
    virtual void setRTS(bool on) = 0;
    // The line failed since the opening: nothing written since has arrived.
    virtual bool lost() const { return false; }
    // Whether arrived() is sent when bytes come; a link that cannot tell is
    // read on a timer instead.
    virtual bool tellsArrivals() const { return false; }

    static QString closedReadMessage()
    {
        return QStringLiteral("ComPort error: can not read from a closed port.");
    }

signals:
    // The line failed while open (an adapter pulled out, the far end gone).
    // Sent once per opening; the port still counts as open.
    void lineLost(const QString& reason);
    // Bytes came that read() has not taken yet (links that tell arrivals).
    // Sent from the event loop, never from inside an operation of the link.
    void arrived();

private:
    QString m_device = QStringLiteral("COM1");
};
