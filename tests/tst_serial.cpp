// The serial link against a real pseudo-terminal.
#include "CpuTime.h"
#include "DevicePath.h"
#include "OpenFailure.h"
#include "PortLock.h"
#include "Pty.h"
#include "SerialPort.h"
#include "SystemReason.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <cerrno>
#include <csignal>
#include <cstring>

#include <sys/resource.h>

namespace {

QString openError(SerialPort& port)
{
    try {
        port.open();
    } catch (const SerialOpenError& e) {
        return e.message();
    }
    return {};
}

} // namespace

class TstSerial : public QObject {
    Q_OBJECT
private slots:
    void openEmptiesQueuesAndReadTakesEverything();
    void writeLeavesBeforeClose();
    void writeWhileTheBoardTalks();
    void tellsEachArrival();
    void secondOpenKeepsFirstPort();
    void openFailures();
    void lockNotMade();
    void readingAClosedPort();
    void farEndGoneDoesNotSpin();
    void readGetsWhatOneNotificationPerWaitBrings();
    void openFailureAdvice_data();
    void openFailureAdvice();
    void busyPortSaidOnce();
    void systemReasons_data();
    void systemReasons();
};

namespace {
// Qt's Windows backend: a wait with no time only completes the arrival
// notification of what came, and returns false; the next wait takes the
// bytes in.
class OneNotificationPerWait final : public QIODevice {
public:
    QList<QByteArray> arrivals;
    int waits = 0;

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return m_buffer.size() + QIODevice::bytesAvailable(); }
    bool waitForReadyRead(int) override
    {
        ++waits;
        if (arrivals.isEmpty())
            return false;
        if (!std::exchange(m_notified, !m_notified))
            return false;
        m_buffer += arrivals.takeFirst();
        emit readyRead();
        return true;
    }

protected:
    qint64 readData(char* data, qint64 max) override
    {
        const qint64 n = std::min<qint64>(max, m_buffer.size());
        std::memcpy(data, m_buffer.constData(), size_t(n));
        m_buffer.remove(0, n);
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_buffer;
    bool m_notified = false;
};
} // namespace

void TstSerial::openEmptiesQueuesAndReadTakesEverything()
{
    Pty pty;
    QVERIFY(pty.ok());
    pty.write("sent before the opening");
    SerialPort port;
    port.setDevice(pty.path());
    port.open();
    QVERIFY(port.active());
    QCOMPARE(port.read(), QByteArray());

    // No event loop between the bytes arriving and the read, as in the
    // exchanges' sleeps.
    const QByteArray bytes = QByteArray("\xC2\xA7") + QByteArray("05\0\r\nCW=", 8);
    pty.write(bytes);
    QThread::msleep(50);
    QCOMPARE(port.read(), bytes);
    QCOMPARE(port.read(), QByteArray());

    // As much as the line holds arrives whole too.
    const QByteArray big(8'000, 'x');
    pty.write(big);
    QThread::msleep(100);
    QByteArray got = port.read();
    for (int i = 0; i < 20 && got.size() < big.size(); ++i) {
        QThread::msleep(20);
        got += port.read();
    }
    QCOMPARE(got.size(), big.size());
    port.close();
    QVERIFY(!port.active());
}

void TstSerial::writeLeavesBeforeClose()
{
    Pty pty;
    QVERIFY(pty.ok());
    SerialPort port;
    port.setDevice(pty.path());
    port.open();
    port.write("*");
    port.write("0512003000010");
    port.close();
    QCOMPARE(pty.read(), QByteArray("*0512003000010"));
    port.write("lost"); // a closed port sends nothing and raises nothing
}

// Between reads the port leaves arrivals in the driver; a write in the
// meantime must still go out whole, and nothing that came is lost.
void TstSerial::writeWhileTheBoardTalks()
{
    Pty pty;
    QVERIFY(pty.ok());
    SerialPort port;
    port.setDevice(pty.path());
    port.open();
    pty.write("report 1\r\n");
    QTest::qWait(30); // the event loop takes in what it will
    pty.write("report 2\r\n");
    QThread::msleep(30);
    const QByteArray out(2000, 'w');
    port.write(out);
    QCOMPARE(pty.read(), out);
    QCOMPARE(port.read(), QByteArray("report 1\r\nreport 2\r\n"));
    port.close();
}

// The monitor reads when the port says bytes came: after every read, and
// after a write whose waits took bytes in, the next arrival is told again,
// and never from inside one of the port's own operations.
void TstSerial::tellsEachArrival()
{
    Pty pty;
    QVERIFY(pty.ok());
    SerialPort port;
    QVERIFY(port.tellsArrivals());
    port.setDevice(pty.path());
    port.open();
    bool inside = false;
    bool nested = false;
    QByteArray got;
    connect(&port, &SerialLink::arrived, this, [&] {
        nested = nested || inside;
        inside = true;
        got += port.read();
        inside = false;
    });
    QSignalSpy arrivals(&port, &SerialLink::arrived);
    for (const QByteArray& piece :
         {QByteArray("PTT ON\r\n"), QByteArray("x"), QByteArray(3000, 'y')}) {
        got.clear();
        pty.write(piece);
        QTRY_COMPARE(got, piece);
    }
    // Bytes the board sent while a write waited to leave.
    got.clear();
    pty.write("CONFOK\r\n");
    QThread::msleep(30);
    inside = true;
    port.write(QByteArray(500, 'w'));
    inside = false;
    QTRY_COMPARE(got, QByteArray("CONFOK\r\n"));
    QCOMPARE(pty.read().size(), 500);
    QVERIFY(!nested);
    QVERIFY(arrivals.size() >= 4);
    port.close();
}

void TstSerial::secondOpenKeepsFirstPort()
{
    Pty first;
    Pty second;
    QVERIFY(first.ok() && second.ok());
    SerialPort port;
    port.setDevice(first.path());
    port.open();
    port.setDevice(second.path());
    port.open();
    port.write("x");
    QCOMPARE(first.read(), QByteArray("x"));
    QCOMPARE(second.read(50), QByteArray());
}

void TstSerial::openFailures()
{
    SerialPort port;
    port.setDevice(QStringLiteral("/dev/quelmaro-no-such-port"));
    try {
        port.open();
        QFAIL("opened a port that does not exist");
    } catch (const SerialOpenError& e) {
        QCOMPARE(e.message(), QStringLiteral("Could not open device /dev/quelmaro-no-such-port"));
        QCOMPARE(e.reason, QStringLiteral("o dispositivo não existe"));
        QCOMPARE(e.cause, SerialOpenError::Cause::NotFound);
    }
    QVERIFY(!port.active());

    port.setDevice(QString());
    QCOMPARE(openError(port), QStringLiteral("Could not open device "));

    // Another program holds the port.
    Pty pty;
    QVERIFY(pty.ok());
    QProcess holder;
    holder.start(QStringLiteral(QUELMARO_PORT_HOLDER), {pty.path()});
    QVERIFY(holder.waitForReadyRead(5000));
    port.setDevice(pty.path());
    try {
        port.open();
        QFAIL("opened a port another program holds");
    } catch (const SerialOpenError& e) {
        QCOMPARE(e.message(), "Could not open device " + pty.path());
        // Qt says "Permission error while locking the device": nothing
        // about permissions.
        QCOMPARE(e.reason, QStringLiteral("a porta está em uso por outro programa"));
        QCOMPARE(e.cause, SerialOpenError::Cause::Busy);
    }
    QVERIFY(!port.active());
    holder.closeWriteChannel();
    QVERIFY(holder.waitForFinished(5000));
    port.open(); // free again
    QVERIFY(port.active());
}

// The port's lock file could not be made: the reason says what failed,
// never that another program holds the port.
void TstSerial::lockNotMade()
{
    Pty pty;
    QVERIFY(pty.ok());
    SerialPort port;
    port.setDevice(pty.path());
    const auto failure = [&]() -> std::optional<SerialOpenError> {
        try {
            port.open();
        } catch (const SerialOpenError& e) {
            return e;
        }
        port.close();
        return std::nullopt;
    };

    // The file-size limit (ulimit -f 0), with its signal ignored as a
    // program that outlives it does: the lock's bytes cannot be written.
    rlimit saved{};
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit none = saved;
    none.rlim_cur = 0;
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &none), 0);
    const std::optional<SerialOpenError> limited = failure();
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    QVERIFY(limited);
    QCOMPARE(limited->cause, SerialOpenError::Cause::LockFailed);
    QVERIFY2(limited->reason.contains(QStringLiteral("ulimit -f")), qPrintable(limited->reason));
    QVERIFY(!port.active());

    // An empty lock, as a program killed while making it leaves it.
    const QString lock = PortLockPath(SystemDevicePath(pty.path()));
    QVERIFY(!lock.isEmpty());
    {
        QFile empty(lock);
        QVERIFY2(empty.open(QIODevice::WriteOnly | QIODevice::NewOnly), qPrintable(lock));
    }
    const std::optional<SerialOpenError> leftOver = failure();
    QFile::remove(lock);
    QVERIFY(leftOver);
    QCOMPARE(leftOver->cause, SerialOpenError::Cause::LockFailed);
    QVERIFY2(leftOver->reason.contains(lock) && leftOver->reason.contains(QStringLiteral("vazio")),
             qPrintable(leftOver->reason));
    const OpenFailure said = ExplainOpenFailure(*leftOver);
    QVERIFY2(!said.detail.contains(QStringLiteral("em uso")), qPrintable(said.detail));

    QVERIFY(!failure()); // the port itself was free all along
}

void TstSerial::readingAClosedPort()
{
    SerialPort port;
    try {
        port.read();
        QFAIL("read a closed port");
    } catch (const QuelmaroError& e) {
        QCOMPARE(e.message(), QStringLiteral("ComPort error: can not read from a closed port."));
    }
}

void TstSerial::farEndGoneDoesNotSpin()
{
    auto pty = std::make_unique<Pty>();
    QVERIFY(pty->ok());
    SerialPort port;
    QSignalSpy lost(&port, &SerialLink::lineLost);
    port.setDevice(pty->path());
    port.open();
    pty->hangUp();

    const double before = cpuSeconds();
    QTest::qWait(1000);
    const double used = cpuSeconds() - before;
    // Qt 6.4 alone burns the whole second here.
    QVERIFY2(used < 0.3, qPrintable(QStringLiteral("%1 s of CPU in 1 s").arg(used)));
    QCOMPARE(lost.count(), 1);
    // The loss's own reason, not the errno Qt's setup left behind on a
    // pseudo-terminal ("Inappropriate ioctl for device"). The kernel takes
    // the node away with the master, mostly before the port is released.
    const QString reason = lost.first().first().toString();
    QVERIFY2(reason == LostLineReason(0, true) || reason == LostLineReason(0, false),
             qPrintable(reason));
    QVERIFY(port.active()); // the program still decides when to close
    QCOMPARE(port.read(), QByteArray());
    port.write("nobody");
    port.close();
    QVERIFY(!port.active());
}

void TstSerial::readGetsWhatOneNotificationPerWaitBrings()
{
    for (const QList<QByteArray>& arrivals :
         {QList<QByteArray>{"25 bytes after the pause."}, QList<QByteArray>{"CON", "FOK", "\r\n"},
          QList<QByteArray>{}}) {
        OneNotificationPerWait device;
        device.arrivals = arrivals;
        QVERIFY(device.open(QIODevice::ReadOnly));
        QCOMPARE(ReadEverything(device, 64), arrivals.join());
        // Nothing pending costs two fruitless waits, no more.
        QCOMPARE(device.waits, int(arrivals.size()) * 2 + 2);
    }
}

void TstSerial::openFailureAdvice_data()
{
    using Cause = SerialOpenError::Cause;
    QTest::addColumn<int>("cause");
    QTest::addColumn<QString>("group");
    QTest::addColumn<bool>("groupReadWrite");
    QTest::addColumn<QString>("fix");
    QTest::addColumn<QString>("notSaid");
    QTest::newRow("no port") << int(Cause::NoPort) << "" << false
                             << "Conecte o adaptador USB-serial"
                             << "Não foi possível abrir";
    QTest::newRow("denied, dialout may use it")
        << int(Cause::AccessDenied) << "dialout" << true
        << "grupo \"dialout\" (sudo adduser $USER dialout) e depois sair e entrar"
        << "ls -l";
    QTest::newRow("denied, uucp may use it")
        << int(Cause::AccessDenied) << "uucp" << true << "(sudo adduser $USER uucp)"
        << "ls -l";
    // Groups that may write the node but grant far more than a port.
    for (const char* group : {"root", "wheel", "disk", "tty", "plugdev"}) {
        QTest::newRow(qPrintable(QStringLiteral("denied, %1 may use it").arg(group)))
            << int(Cause::AccessDenied) << group << true << "ls -l /dev/ttyUSB0"
            << "grupo";
    }
    QTest::newRow("denied, root:root 0600")
        << int(Cause::AccessDenied) << "root" << false << "ls -l /dev/ttyUSB0"
        << "grupo";
    QTest::newRow("denied, the group may not write")
        << int(Cause::AccessDenied) << "dialout" << false << "ls -l /dev/ttyUSB0"
        << "grupo";
    QTest::newRow("busy") << int(Cause::Busy) << "dialout" << true << "feche o programa"
                          << "grupo";
    QTest::newRow("gone") << int(Cause::NotFound) << "" << false
                          << "confira se o adaptador está conectado"
                          << "grupo";
    QTest::newRow("other") << int(Cause::Other) << "" << false << "o cabo e se a placa está ligada"
                           << "grupo";
}

void TstSerial::busyPortSaidOnce()
{
    // The system's reason and the advice once each: a busy port's box does
    // not say "a porta está em uso por outro programa" twice.
    const QString reason = QStringLiteral("a porta está em uso por outro programa");
    const OpenFailure out = ExplainOpenFailure(
        SerialOpenError(QStringLiteral("/dev/ttyUSB0"), reason, SerialOpenError::Cause::Busy),
        {QStringLiteral("dialout"), true});
    QCOMPARE(out.detail.count(QStringLiteral("em uso por outro programa"), Qt::CaseInsensitive), 1);
    QVERIFY2(out.detail.endsWith(QStringLiteral("\n\nFeche o programa que a está usando e tente "
                                                "de novo.")),
             qPrintable(out.detail));
    QCOMPARE(out.logLines.join(u'\n').count(QStringLiteral("em uso por outro programa"),
                                            Qt::CaseInsensitive),
             1);
}

void TstSerial::openFailureAdvice()
{
    QFETCH(int, cause);
    QFETCH(QString, group);
    QFETCH(bool, groupReadWrite);
    QFETCH(QString, fix);
    QFETCH(QString, notSaid);
    const auto c = SerialOpenError::Cause(cause);
    const QString path =
        c == SerialOpenError::Cause::NoPort ? QString() : QStringLiteral("/dev/ttyUSB0");
    const SerialOpenError error(path, QStringLiteral("permissão negada"), c);
    const OpenFailure out = ExplainOpenFailure(error, {group, groupReadWrite});
    const QString all = out.logLines.join(u'\n');
    QVERIFY2(out.detail.contains(fix) && all.contains(fix), qPrintable(out.detail));
    QVERIFY2(!out.detail.contains(notSaid), qPrintable(out.detail));
    if (!path.isEmpty()) {
        // The box's detail names the port and the reason.
        QVERIFY(out.detail.startsWith(
            QStringLiteral("Porta: /dev/ttyUSB0\nMotivo: permissão negada\n\n")));
        QCOMPARE(out.logLines.first(),
                 QStringLiteral("Não foi possível abrir a porta /dev/ttyUSB0: permissão negada"));
    }
}

// What the user reads as the reason, whatever language the system speaks.
void TstSerial::systemReasons_data()
{
    using Cause = SerialOpenError::Cause;
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("expected");
    const auto open = [](Cause cause, int code, const char* systemText) {
        return OpenFailureReason(cause, code, QString::fromUtf8(systemText));
    };
    QTest::newRow("held: the lock's errno is not the port's")
        << open(Cause::Busy, EEXIST, "Permission error while locking the device")
        << "a porta está em uso por outro programa";
    QTest::newRow("exclusive") << open(Cause::Busy, EBUSY, "Device or resource busy")
                               << "a porta está em uso por outro programa";
    QTest::newRow("denied") << open(Cause::AccessDenied, EACCES, "Permission denied")
                            << "permissão negada";
    QTest::newRow("no node") << open(Cause::NotFound, ENOENT, "No such file or directory")
                             << "o dispositivo não existe";
    QTest::newRow("node without a device")
        << open(Cause::NotFound, ENODEV, "No such device")
        << "não há aparelho ligado ao dispositivo (adaptador desconectado?)";
    QTest::newRow("not a terminal") << open(Cause::Other, ENOTTY, "Inappropriate ioctl for device")
                                    << "o dispositivo não é uma porta serial";
    QTest::newRow("unknown: the system's words kept")
        << open(Cause::Other, EDOM, "Numerical argument out of domain")
        << "erro do sistema (Numerical argument out of domain)";
    // Qt 6.4 reports the far end hanging up with the errno left by its own
    // setup (ENOTTY on a pseudo-terminal) or the lock (EEXIST).
    QTest::newRow("lost, stale ENOTTY")
        << LostLineReason(ENOTTY, false) << "a porta deixou de responder (adaptador desconectado?)";
    QTest::newRow("lost, stale EEXIST")
        << LostLineReason(EEXIST, false) << "a porta deixou de responder (adaptador desconectado?)";
    QTest::newRow("lost, read failed")
        << LostLineReason(EIO, false)
        << "erro de entrada e saída no dispositivo (adaptador desconectado?)";
    QTest::newRow("lost, node gone")
        << LostLineReason(ENOTTY, true)
        << "o adaptador foi desconectado (o dispositivo não existe mais)";
}

void TstSerial::systemReasons()
{
    QFETCH(QString, reason);
    QFETCH(QString, expected);
    QCOMPARE(reason, expected);
}

QTEST_GUILESS_MAIN(TstSerial)
#include "tst_serial.moc"
