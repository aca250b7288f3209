#include "SerialPort.h"

#include "DevicePath.h"
#include "PortLock.h"
#include "SystemReason.h"
#include "Timings.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QThread>

#include <cerrno>
#include <utility>

#ifdef Q_OS_UNIX
#include <sys/ioctl.h>
#include <termios.h>
#endif

namespace {

// Pulling bytes in without the event loop: each call takes what the driver
// holds (up to 32 KiB on Linux). The cap keeps a flooding sender from
// holding the GUI thread.
constexpr int kMaxPullsPerRead = 64;

// Between reads Qt's buffer is capped at one byte: its read notifier then
// takes the first arrival, tells of it (readyRead, which the engine answers
// with a read) and rests until that read, instead of waking the program for
// every chunk the driver hands over. Writes and reads lift the cap: Qt's
// waits stop at a full buffer. Not on Windows, where the cap would size the
// overlapped reads themselves. While lifted, the port is busy: a readyRead
// from Qt's waits inside an operation is not an arrival to answer.
class ReadRest {
public:
    ReadRest(QSerialPort& port, int& busy)
        : m_port(port)
        , m_busy(busy)
    {
        ++m_busy;
#ifdef Q_OS_UNIX
        m_port.setReadBufferSize(0);
#endif
    }
    ~ReadRest()
    {
        rest(m_port);
        --m_busy;
    }
    ReadRest(const ReadRest&) = delete;
    ReadRest& operator=(const ReadRest&) = delete;

    static void rest(QSerialPort& port)
    {
#ifdef Q_OS_UNIX
        if (port.isOpen())
            port.setReadBufferSize(1);
#else
        Q_UNUSED(port);
#endif
    }

private:
    QSerialPort& m_port;
    int& m_busy;
};

// 9600 baud moves about one byte per millisecond; a second more covers a
// slow driver.
int writeTimeoutMs(qsizetype bytes)
{
    return 1000 + static_cast<int>(bytes) * 2;
}

#ifndef Q_OS_WIN
QFileInfo deviceNode(const QString& path)
{
    QFileInfo info(path);
    if (!info.isAbsolute())
        info.setFile(QStringLiteral("/dev/") + path);
    return info;
}
#endif

bool accessDenied(const QString& path)
{
#ifdef Q_OS_WIN
    // COM ports carry no per-user rights; Windows answers "access denied"
    // when another program holds the port.
    Q_UNUSED(path);
    return false;
#else
    const QFileInfo info = deviceNode(path);
    return info.exists() && !(info.isReadable() && info.isWritable());
#endif
}

// Qt's own lock failed: another program holds the port. Its errno is left
// by the lock's workings (EEXIST, EPERM from probing the holder), never the
// device's.
bool isLockFailure(const QString& errorString)
{
    // Taking the lock, or finding a folder for it.
    for (const char* const failed : {"Permission error while locking the device",
                                     "Permission error while creating lock file"}) {
        if (errorString == QLatin1String(failed)
            || errorString == QCoreApplication::translate("QSerialPort", failed))
            return true;
    }
    return false;
}

// Qt reports a port held by another program (its lock, the kernel's
// exclusive mode, or Windows' sharing rule) and a node the user may not open
// all as PermissionError.
SerialOpenError::Cause openFailureCause(QSerialPort::SerialPortError error, int code,
                                        const QString& errorString, const QString& path)
{
    switch (error) {
    case QSerialPort::PermissionError:
        if (isLockFailure(errorString) || code == EBUSY)
            return SerialOpenError::Cause::Busy;
        if (code == EACCES || code == EPERM)
            return SerialOpenError::Cause::AccessDenied;
        return accessDenied(path) ? SerialOpenError::Cause::AccessDenied
                                  : SerialOpenError::Cause::Busy;
    case QSerialPort::DeviceNotFoundError:
        return SerialOpenError::Cause::NotFound;
    default:
        return SerialOpenError::Cause::Other;
    }
}

} // namespace

SerialPort::SerialPort(QObject* parent)
    : SerialLink(parent)
{
    connect(&m_port, &QSerialPort::errorOccurred, this, &SerialPort::onError);
    connect(&m_port, &QSerialPort::readyRead, this, &SerialPort::onReadyRead);
}

SerialPort::~SerialPort()
{
    close();
}

void SerialPort::open()
{
    if (m_active)
        return;
    const QString path = SystemDevicePath(device());
    m_port.setPortName(path);
    m_port.setBaudRate(QSerialPort::Baud9600);
    m_port.setDataBits(QSerialPort::Data8);
    m_port.setParity(QSerialPort::NoParity);
    m_port.setStopBits(QSerialPort::OneStop);
    m_port.setFlowControl(QSerialPort::NoFlowControl);
    m_systemError = 0;
    if (!m_port.open(QIODevice::ReadWrite)) {
        const QString systemText = m_port.errorString();
        SerialOpenError::Cause cause =
            openFailureCause(m_port.error(), m_systemError, systemText, path);
        m_port.clearError();
        // Qt's lock failed: held by another program, or not made at all.
        if (cause == SerialOpenError::Cause::Busy && isLockFailure(systemText)) {
            if (const QString problem = PortLockProblem(path); !problem.isEmpty())
                throw SerialOpenError(path, problem, SerialOpenError::Cause::LockFailed);
        }
        throw SerialOpenError(path, OpenFailureReason(cause, m_systemError, systemText), cause);
    }
    m_active = true;
    m_lost = false;
    m_unread.clear();
    // The board restarts when DTR goes on. An opening switches it on only
    // from off: when the lines may have been left on (see below), they are
    // switched off first, so that raising them is the edge the board needs.
    if (!openingRaisedLines()) {
        setDTR(false);
        setRTS(false);
        QThread::msleep(static_cast<unsigned long>(Timings::kLinesOffAtOpen.count()));
    }
    // Windows leaves DTR as it was and drops RTS on opening; the board
    // resets on these lines, so both are raised here on every system.
    setDTR(true);
    setRTS(true);
    // Bytes the board sent before this opening are not part of this session.
    m_port.clear(QSerialPort::AllDirections);
    ReadRest::rest(m_port);
}

bool SerialPort::openingRaisedLines()
{
#ifdef Q_OS_UNIX
    // The kernel switches DTR and RTS off at the last close only with HUPCL
    // set (a serial port's default; cleared by stty -hupcl or a program that
    // leaves it so). Without it they may still be on, and opening changed
    // nothing. A port without modem lines (a pseudo-terminal) has no edge to
    // make.
    const int fd = int(m_port.handle());
    int lines = 0;
    termios tio{};
    if (::ioctl(fd, TIOCMGET, &lines) != 0 || ::tcgetattr(fd, &tio) != 0)
        return true;
    return tio.c_cflag & HUPCL;
#else
    // Windows opens with DTR as the driver left it (Qt switches it back on
    // after its own closing): whether it went on now is not known.
    return false;
#endif
}

void SerialPort::close()
{
    if (!m_active)
        return;
    m_active = false;
    if (!m_port.isOpen())
        return;
    ReadRest awake(m_port, m_busy);
    // QSerialPort::close() drops what is still queued.
    const QDeadlineTimer deadline(writeTimeoutMs(m_port.bytesToWrite()));
    while (m_port.bytesToWrite() > 0 && !deadline.hasExpired())
        m_port.waitForBytesWritten(static_cast<int>(deadline.remainingTime()));
    m_port.clear(QSerialPort::Input);
    m_port.setRequestToSend(false);
    m_port.setDataTerminalReady(false);
    m_port.close();
    m_port.clearError();
}

QByteArray SerialPort::read()
{
    if (!m_active)
        throw QuelmaroError(closedReadMessage());
    if (!m_port.isOpen())
        return std::exchange(m_unread, {});
    ReadRest awake(m_port, m_busy);
    return ReadEverything(m_port, kMaxPullsPerRead);
}

QByteArray ReadEverything(QIODevice& device, int maxCalls)
{
    // Qt fills its buffer only from the event loop or a wait. On Windows one
    // wait may only complete an arrival notification and return false with
    // the bytes not yet taken in; the next call brings them. So keep asking
    // until two calls in a row bring nothing.
    int fruitless = 0;
    for (int i = 0; i < maxCalls && fruitless < 2; ++i) {
        const qint64 before = device.bytesAvailable();
        const bool ready = device.waitForReadyRead(0);
        fruitless = ready || device.bytesAvailable() > before ? 0 : fruitless + 1;
    }
    return device.readAll();
}

void SerialPort::write(const QByteArray& data)
{
    if (!m_active || !m_port.isOpen() || data.isEmpty())
        return;
    {
        ReadRest awake(m_port, m_busy);
        m_port.write(data);
        const QDeadlineTimer deadline(writeTimeoutMs(data.size()));
        while (m_port.isOpen() && m_port.bytesToWrite() > 0 && !deadline.hasExpired())
            m_port.waitForBytesWritten(static_cast<int>(deadline.remainingTime()));
    }
    // Qt's waits for the write also take in what the board sent meanwhile.
    tellArrivalsLeftBehind();
}

void SerialPort::onReadyRead()
{
    if (m_busy == 0 && m_active && !m_lost)
        emit arrived();
}

void SerialPort::tellArrivalsLeftBehind()
{
    if (m_port.isOpen() && m_port.bytesAvailable() > 0)
        QMetaObject::invokeMethod(this, &SerialPort::onReadyRead, Qt::QueuedConnection);
}

void SerialPort::setDTR(bool on)
{
    if (m_active && m_port.isOpen())
        m_port.setDataTerminalReady(on);
}

void SerialPort::setRTS(bool on)
{
    if (m_active && m_port.isOpen())
        m_port.setRequestToSend(on);
}

void SerialPort::onError(QSerialPort::SerialPortError error)
{
#ifndef Q_OS_WIN
    // Qt sends this right after reading errno for its errorString(), which
    // keeps only the text (English, or in whatever language is loaded).
    m_systemError = errno;
#endif
    switch (error) {
    case QSerialPort::NoError:
        return;
    case QSerialPort::ReadError:
    case QSerialPort::WriteError:
    case QSerialPort::ResourceError:
        // Qt 6.4 reports a vanished far end as a read error again and again
        // at full speed. Release the handle once, outside this callback.
        if (m_active && !m_lost) {
            m_lost = true;
            m_lostCode = m_systemError;
            QMetaObject::invokeMethod(this, &SerialPort::releaseLostLine, Qt::QueuedConnection);
        }
        return;
    default:
        // A wait that found nothing (TimeoutError), DTR or RTS on a
        // pseudo-terminal (UnsupportedOperationError): not failures here.
        // Opening failures are read where open() is called.
        return;
    }
}

void SerialPort::releaseLostLine()
{
    if (!m_lost || !m_port.isOpen())
        return;
    // Bytes that came before the loss are still the board's answer.
    m_unread = m_port.readAll();
    m_port.close();
    m_port.clearError();
#ifndef Q_OS_WIN
    // An unplugged USB adapter takes its node with it.
    const bool gone = !deviceNode(m_port.portName()).exists();
#else
    const bool gone = false;
#endif
    emit lineLost(LostLineReason(m_lostCode, gone));
}
