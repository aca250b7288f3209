// Floods: a megabyte of random bytes (zero bytes and broken UTF-8 included)
// while the window reads and while it monitors. Nothing may crash, the
// window must keep answering, and a report in the garbage is found or
// refused by the usual rules.
#include "LogView.h"
#include "Pty.h"
#include "SerialPort.h"
#include "WindowControls.h"
#include "WindowRig.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSlider>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <thread>
#include <unistd.h>

namespace {

const QByteArray kMark = QByteArrayLiteral("\xC2\xA7");

QByteArray garbage(qsizetype size, bool zeroBytes)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator rng(4242);
    for (char& c : bytes) {
        c = static_cast<char>(rng.bounded(256));
        if (!zeroBytes && c == 0)
            c = 1;
    }
    // No section mark by chance: the case decides where marks go.
    bytes.replace(kMark, QByteArray("\xC2") + 'x');
    return bytes;
}

// Writes on the board's side from its own thread, as fast as the line takes
// it. The writer gives up when the case ends: a read that stopped early
// leaves the line unread, and waiting on it would hold the case until
// CTest's timeout instead of letting it fail.
class Flood {
public:
    Flood(const Pty& pty, QByteArray bytes)
        : m_thread([fd = pty.master(), bytes = std::move(bytes), this] {
            constexpr qsizetype kChunk = 4096;
            qsizetype at = 0;
            while (at < bytes.size() && !m_stop) {
                const ssize_t n = ::write(fd, bytes.constData() + at,
                                          size_t(std::min(kChunk, bytes.size() - at)));
                if (n > 0)
                    at += n;
                else if (n < 0 && errno == EAGAIN)
                    ::usleep(1000); // the line is full: the reader is behind, or gone
                else if (n < 0 && errno != EINTR)
                    break;
            }
            m_done = at == bytes.size();
        })
    {
    }
    ~Flood()
    {
        m_stop = true;
        m_thread.join();
    }
    // Every byte went out.
    bool done() const { return m_done; }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_done{false};
    std::thread m_thread;
};

// The longest time the event loop went without serving a 10 ms timer.
class StallMeter : public QObject {
public:
    StallMeter()
    {
        m_clock.start();
        m_timer.setInterval(10);
        connect(&m_timer, &QTimer::timeout, this,
                [this] { m_worst = std::max(m_worst, m_clock.restart()); });
        m_timer.start();
    }
    qint64 worst() const { return m_worst; }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_worst = 0;
};

} // namespace

class TstDrills : public QObject {
    Q_OBJECT
private slots:
    void floodDuringRead_data();
    void floodDuringRead();
    void floodUnderMonitor();
};

void TstDrills::floodDuringRead_data()
{
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QStringList>("errors");
    QTest::addColumn<int>("sensitivity");
    const QByteArray report = kMark + "2515000501911\r\nCW=1 PY2XX3\r\n";
    const QByteArray mb = garbage(1 << 20, false);
    QTest::newRow("report after garbage is found")
        << mb + report << QStringList{} << QStringList{} << 25;
    QTest::newRow("zero bytes are data: the report after them is found")
        << garbage(1 << 20, true) + report << QStringList{} << QStringList{} << 25;
    QTest::newRow("a broken report first is refused whole")
        << mb.left(500'000) + kMark + "Z512003000010" + mb.mid(500'000) + report << QStringList{}
        << QStringList{"\"Z5\" is an invalid integer."} << 5;
}

void TstDrills::floodDuringRead()
{
    QFETCH(QByteArray, stream);
    QFETCH(QStringList, messages);
    QFETCH(QStringList, errors);
    QFETCH(int, sensitivity);
    Pty pty;
    QVERIFY(pty.ok());
    WindowRig rig;
    rig.ports->names = {pty.path()};
    MainWindow& f = rig.make(std::make_unique<SerialPort>());
    StallMeter stalls;
    ui(f).Button2->click();
    Flood flood(pty, stream);
    QTRY_VERIFY_WITH_TIMEOUT(ui(f).Button2->isEnabled() && !ui(f).LazSerial->active(), 10000);
    QCOMPARE(rig.dialogs->messages, messages);
    QCOMPARE(rig.dialogs->errors, errors);
    QCOMPARE(ui(f).sensibilidade->value(), sensitivity);
    QCOMPARE(ui(f).Button1->isEnabled(), sensitivity == 25);
    qInfo("worst stall of the event loop: %lld ms", stalls.worst());
    QVERIFY2(stalls.worst() < 1000, qPrintable(QString::number(stalls.worst())));
}

void TstDrills::floodUnderMonitor()
{
    Pty pty;
    QVERIFY(pty.ok());
    WindowRig rig;
    rig.ports->names = {pty.path()};
    MainWindow& f = rig.make(std::make_unique<SerialPort>());
    ui(f).MenuItem1->trigger();
    f.show();
    ui(f).ToggleBox1->click();
    StallMeter stalls;
    const QByteArray stream = garbage(1 << 20, true);
    {
        Flood flood(pty, stream);
        QTRY_VERIFY_WITH_TIMEOUT(flood.done(), 20000);
    }
    QTest::qWait(200);
    qInfo("worst stall of the event loop: %lld ms", stalls.worst());
    QVERIFY2(stalls.worst() < 1000, qPrintable(QString::number(stalls.worst())));
    // Every byte shows as something (broken sequences as replacement marks),
    // the log holds its most recent rows only, and the view is at the end.
    QCOMPARE(ui(f).Memo1->rowCount(), LogView::kMaxRows);
    QVERIFY(ui(f).Memo1->followsEnd());
    ui(f).ToggleBox1->click();
    QVERIFY(!ui(f).LazSerial->active() && ui(f).Button2->isEnabled());
}

QTEST_MAIN(TstDrills)
#include "tst_drills.moc"
