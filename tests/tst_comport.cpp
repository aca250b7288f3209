// The serial link on a real port with the simulated board at the far end,
// driven without the event loop between steps, so that a read is shown to
// take what is pending on its own. On Linux the test starts the board on a pseudo-terminal; on
// Windows (under Wine) it uses the port named by QUELMARO_TEST_PORT, which the caller maps to a
// running board.
#include "BoardLogic.h"
#include "DevicePath.h"
#include "PortList.h"
#include "SerialPort.h"

#ifdef QUELMARO_BOARD_EXE
#include "BoardProcess.h"
#endif

#include <QElapsedTimer>
#include <QTest>
#include <QThread>

#include <memory>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {

bool runsUnderWine()
{
#ifdef Q_OS_WIN
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
#else
    return false;
#endif
}

// Wine 8 signals no arrival (EV_RXCHAR) on a pseudo-terminal, so the only
// read Qt starts there is the one readAll() starts, and its bytes come with
// the next call. A real COM port signals arrivals.
const char* const kWineArrivals =
    "Wine signals no arrival on a pseudo-terminal: the bytes come one read later";

} // namespace

class TstComPort : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void readAfterPauseTakesEverything();
    void settingsRoundTrip();
    void portHeldElsewhereIsBusy();
    void systemPortList();
    void extraPortByWindowsName();

private:
    // Reads until `size` bytes came or `ms` passed, sleeping between reads.
    static QByteArray readAtLeast(SerialPort& port, qsizetype size, int ms);

    QString m_port;
#ifdef QUELMARO_BOARD_EXE
    std::unique_ptr<BoardProcess> m_board;
#endif
};

void TstComPort::init()
{
    m_port = qEnvironmentVariable("QUELMARO_TEST_PORT");
#ifdef QUELMARO_BOARD_EXE
    if (m_port.isEmpty()) {
        m_board = std::make_unique<BoardProcess>();
        QVERIFY(m_board->ok());
        m_port = m_board->path();
    }
#endif
}

void TstComPort::cleanup()
{
#ifdef QUELMARO_BOARD_EXE
    m_board.reset();
#endif
}

QByteArray TstComPort::readAtLeast(SerialPort& port, qsizetype size, int ms)
{
    QElapsedTimer clock;
    clock.start();
    QByteArray got = port.read();
    while (got.size() < size && !clock.hasExpired(ms)) {
        QThread::msleep(20);
        got += port.read();
    }
    return got;
}

void TstComPort::readAfterPauseTakesEverything()
{
    if (m_port.isEmpty())
        QSKIP("QUELMARO_TEST_PORT names no port served by the simulated board");
    SerialPort port;
    port.setDevice(m_port);
    port.open();
    QVERIFY(port.active());
    QVERIFY(!port.lost()); // raising DTR and RTS on a line without them is no failure

    // The board resets on the opening and reports 0.7 s later; one read
    // after the pause must take all of it. On Windows each wait handles one
    // completion: the first only learns that bytes arrived.
    const QByteArray boot = BoardLogic().bootOutput();
    QThread::msleep(1500);
    QByteArray got = port.read();
    if (runsUnderWine())
        QEXPECT_FAIL("", kWineArrivals, Continue);
    QCOMPARE(got, boot);
    // Whatever the system, nothing is lost.
    QCOMPARE(got + readAtLeast(port, boot.size() - got.size(), 2000), boot);

    port.write("*");
    QThread::msleep(1500);
    QCOMPARE(port.read(), QByteArray("CONFIG\r\n"));
    QCOMPARE(port.read(), QByteArray());
    port.close();
    QVERIFY(!port.active());
}

void TstComPort::settingsRoundTrip()
{
    if (m_port.isEmpty())
        QSKIP("QUELMARO_TEST_PORT names no port served by the simulated board");
    const BoardLogic defaults;
    const QByteArray boot = defaults.bootOutput();
    const QByteArray settings = "0713004500021";
    const QByteArray identifier = "PY2XYZ 5";

    SerialPort port;
    port.setDevice(m_port);
    port.open();
    QCOMPARE(readAtLeast(port, boot.size(), 3000), boot);
    const struct {
        QByteArray send;
        QByteArray answer;
    } steps[] = {{"*", "CONFIG\r\n"}, {settings, "CONFOK\r\n"}, {identifier, "CWOK\r\n"}};
    for (const auto& step : steps) {
        port.write(step.send);
        QCOMPARE(readAtLeast(port, step.answer.size(), 3000), step.answer);
    }
    port.close();

    // A new opening resets the board, which reports what it stored.
    port.open();
    const QByteArray report = readAtLeast(port, boot.size(), 3000);
    QVERIFY2(report.contains(settings + "\r\nCW=" + identifier + "\r\n"), report.constData());
    port.close();
}

void TstComPort::portHeldElsewhereIsBusy()
{
    if (m_port.isEmpty())
        QSKIP("QUELMARO_TEST_PORT names no port served by the simulated board");
    if (runsUnderWine())
        QSKIP("Wine lets a second program open a COM port another holds; Windows refuses");
    QSerialPort holder(SystemDevicePath(m_port));
    QVERIFY2(holder.open(QIODevice::ReadWrite), qPrintable(holder.errorString()));
    SerialPort port;
    port.setDevice(m_port);
    try {
        port.open();
        QFAIL("opened a port held elsewhere");
    } catch (const SerialOpenError& e) {
        // Never the advice on device permissions: Windows has none for COM
        // ports, and the pseudo-terminal here is the user's.
        QVERIFY2(e.cause == SerialOpenError::Cause::Busy,
                 qPrintable(QStringLiteral("cause %1: %2").arg(int(e.cause)).arg(e.reason)));
    }
    QVERIFY(!port.active());
    holder.close();
    port.open();
    QVERIFY(port.active());
}

void TstComPort::systemPortList()
{
    // Names that must and must not be in the system's list, ";"-separated:
    // set by whoever added or removed the ports.
    const QStringList listed =
        qEnvironmentVariable("QUELMARO_TEST_LISTED").split(u';', Qt::SkipEmptyParts);
    const QStringList unlisted =
        qEnvironmentVariable("QUELMARO_TEST_UNLISTED").split(u';', Qt::SkipEmptyParts);
    if (listed.isEmpty() && unlisted.isEmpty())
        QSKIP("QUELMARO_TEST_LISTED and QUELMARO_TEST_UNLISTED name no ports");
    qunsetenv("QUELMARO_EXTRA_PORTS");
    const QStringList system = SystemPortEnumerator::querySystem();
    SystemPortEnumerator enumerator;
    QCOMPARE(enumerator.ports(), system);
    QCOMPARE(enumerator.ports(), system); // the cached answer
    for (const QString& name : listed)
        QVERIFY2(system.contains(name), qPrintable(name + " not in " + PortListText(system)));
    for (const QString& name : unlisted)
        QVERIFY2(!system.contains(name), qPrintable(name + " in " + PortListText(system)));
}

void TstComPort::extraPortByWindowsName()
{
#ifndef Q_OS_WIN
    QSKIP("only Windows names ports without a path");
#else
    if (m_port.isEmpty())
        QSKIP("QUELMARO_TEST_PORT names no port served by the simulated board");
    // COM42 is mapped nowhere: it stays out while it does not exist.
    qputenv("QUELMARO_EXTRA_PORTS", (m_port + ";COM42;\\\\.\\" + m_port).toLocal8Bit());
    SystemPortEnumerator enumerator;
    const QStringList ports = enumerator.ports();
    QCOMPARE(ports.mid(0, 2), QStringList({m_port, "\\\\.\\" + m_port}));
    QVERIFY2(!ports.contains(QStringLiteral("COM42")), qPrintable(PortListText(ports)));
    qunsetenv("QUELMARO_EXTRA_PORTS");
#endif
}

QTEST_GUILESS_MAIN(TstComPort)
#include "tst_comport.moc"
