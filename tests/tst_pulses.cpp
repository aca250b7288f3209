// The reset pulses as the board's lines see them: the real SerialPort, in the
// command line and in the window, on a pseudo-terminal, with the modem-line
// library (modemlines/) preloaded into this process and its children so that
// DTR and RTS changes reach the simulated board, which then restarts only on
// DTR going on, as a real board does. The engine's own tests check the order
// of the calls on a fake link; these check what reaches the system.
#include "BoardProcess.h"
#include "ModemLineReports.h"
#include "Pty.h"
#include "SerialPort.h"
#include "WindowControls.h"
#include "WindowRig.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr char kLinesVariable[] = "QUELMARO_MODEM_LINES";
const QString kSettings = QStringLiteral("2008003000010");
const QString kIdentifier = QStringLiteral("1 PY2XX2");

enum class Front { CommandLine, Window };

// A line change as the board logged it; ms is the host's moment on the
// board's clock.
struct LineChange {
    double ms;
    QString line;
    bool on;
};

// The simulated board told to obey the lines, listening on a socket in a
// directory of its own.
struct LinedBoard {
    QTemporaryDir dir;
    QString socket = dir.filePath(QStringLiteral("lines"));
    BoardProcess process;

    explicit LinedBoard(const QStringList& args = {})
        : process(args + QStringList{QStringLiteral("--modem-lines"), socket})
    {
    }

    QList<LineChange> changes()
    {
        static const QRegularExpression change(
            QStringLiteral("^line (DTR|RTS) (on|off) at ([0-9.]+) ms$"));
        QList<LineChange> out;
        for (const BoardProcess::Event& e : process.events()) {
            const auto m = change.match(e.text);
            if (m.hasMatch())
                out.append({m.captured(3).toDouble(), m.captured(1), m.captured(2) == "on"});
        }
        return out;
    }

    int count(const QString& prefix)
    {
        int n = 0;
        for (const BoardProcess::Event& e : process.events())
            n += e.text.startsWith(prefix) ? 1 : 0;
        return n;
    }
};

// Sets the variable for what this process opens, for one scope.
struct LinesInThisProcess {
    explicit LinesInThisProcess(const QString& socket)
    {
        qputenv(kLinesVariable, socket.toLocal8Bit());
    }
    ~LinesInThisProcess() { qunsetenv(kLinesVariable); }
    LinesInThisProcess(const LinesInThisProcess&) = delete;
    LinesInThisProcess& operator=(const LinesInThisProcess&) = delete;
};

struct Result {
    bool ok = false;
    QString detail; // what the front end said, for the failure message
};

Result runCli(const LinedBoard& board, const QStringList& args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kLinesVariable), board.socket);
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral(QUELMARO_CLI_EXE), args);
    p.waitForFinished(30000);
    return {p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0,
            QString::fromUtf8(p.readAll())};
}

// The window on the real serial link, its selector on the given port.
struct Window {
    WindowRig rig;
    MainWindow& f;
    explicit Window(const QString& port)
        : f(make(rig, port))
    {
    }
    static MainWindow& make(WindowRig& rig, const QString& port)
    {
        rig.ports->names = {port};
        return rig.make(std::make_unique<SerialPort>());
    }
    bool idle() const { return ui(f).Button2->isEnabled() && !ui(f).LazSerial->active(); }
    QString log() const { return ui(f).Memo1->toPlainText(); }
};

Result write(Front front, LinedBoard& board)
{
    if (front == Front::CommandLine) {
        Result r = runCli(board,
                          {"write", "--port", board.process.path(), "--settings", kSettings,
                           "--identifier", kIdentifier});
        r.ok = r.ok
            && r.detail.contains(QStringLiteral("Verificado: ") + kSettings + u' ' + kIdentifier);
        return r;
    }
    const LinesInThisProcess lines(board.socket);
    Window w(board.process.path());
    ui(w.f).MenuItem1->trigger(); // the panel holds the log
    ui(w.f).sensibilidade->setValue(20);
    ui(w.f).relaxamento->setValue(800);
    ui(w.f).chkbeacon->setChecked(true);
    ui(w.f).edtcallsign->setText(QStringLiteral("PY2XX"));
    ui(w.f).cmbIntervalo->setCurrentIndex(2);
    ui(w.f).Button1->setEnabled(true);
    ui(w.f).Button1->click();
    if (!QTest::qWaitFor([&] { return w.idle(); }, 20000))
        return {false, QStringLiteral("the write never ended: ") + w.log()};
    return {w.log().contains(QStringLiteral("Verificado: ") + kSettings + u' ' + kIdentifier)
                && w.rig.dialogs->errors.isEmpty(),
            w.log()};
}

Result read(Front front, LinedBoard& board)
{
    if (front == Front::CommandLine) {
        Result r = runCli(board, {"read", "--raw", "--port", board.process.path()});
        r.ok = r.ok && r.detail.contains(QStringLiteral("§2515000501911"));
        return r;
    }
    const LinesInThisProcess lines(board.socket);
    Window w(board.process.path());
    ui(w.f).Button2->click();
    if (!QTest::qWaitFor([&] { return w.idle(); }, 10000))
        return {false, QStringLiteral("the read never ended")};
    return {ui(w.f).sensibilidade->value() == 25 && ui(w.f).Button1->isEnabled(),
            w.rig.dialogs->errors.join(u'|')};
}

// Sleeps on the host are never shorter than asked; the board's own moments
// (when it saw the opening or a text arrive) may lag on a busy machine.
bool near(double got, double want)
{
    return got >= want - 100 && got <= want + 400;
}

// What is wrong with a write's two pulses as the board saw them, naming the
// pulse; empty when both are right.
QString pulseFault(LinedBoard& board)
{
    const auto sent = board.process.hostSent();
    if (sent.size() != 3)
        return QStringLiteral("the write sent %1 text(s), not \"*\", settings and identifier")
            .arg(sent.size());
    const qint64 opened = board.process.firstEvent(QStringLiteral("client opened"));
    const double identifier = sent[2].ms;
    const QList<LineChange> all = board.changes();
    for (const QString& line : {QStringLiteral("DTR"), QStringLiteral("RTS")}) {
        QList<LineChange> c;
        for (const LineChange& change : all) {
            if (change.line == line)
                c.append(change);
        }
        const auto ms = [](double v) { return QString::number(qRound(v)); };
        // The first pulse rises with the opening (the kernel raises both
        // lines), so it is timed from there; the board sees an opening a
        // few milliseconds late, so only a much shorter pulse is a fault.
        if (c.isEmpty() || c[0].on || c[0].ms > identifier)
            return QStringLiteral("first reset pulse: %1 never dropped after the opening")
                .arg(line);
        if (c[0].ms - opened < 50 || c[0].ms - opened > 500)
            return QStringLiteral("first reset pulse: %1 on for %2 ms after the opening, not 100")
                .arg(line, ms(c[0].ms - opened));
        if (!near(sent[0].ms - c[0].ms, 3000))
            return QStringLiteral("boot wait: \"*\" %1 ms after the first reset pulse ended on %2, "
                                  "not 3000")
                .arg(ms(sent[0].ms - c[0].ms), line);
        if (c.size() < 2 || !c[1].on || c[1].ms < identifier)
            return QStringLiteral("final reset pulse: %1 never rose after the identifier")
                .arg(line);
        if (!near(c[1].ms - identifier, 1000))
            return QStringLiteral("final reset pulse: %1 rose %2 ms after the identifier, not 1000")
                .arg(line, ms(c[1].ms - identifier));
        if (c.size() < 3)
            return QStringLiteral("final reset pulse: %1 never dropped").arg(line);
        if (!near(c[2].ms - c[1].ms, 100))
            return QStringLiteral("final reset pulse: %1 on for %2 ms, not 100")
                .arg(line, ms(c[2].ms - c[1].ms));
        if (c.size() > 3)
            return QStringLiteral("%1 changed %2 more time(s) after the final reset pulse")
                .arg(line)
                .arg(c.size() - 3);
    }
    return {};
}

} // namespace

Q_DECLARE_METATYPE(Front)

class TstPulses : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void libraryKeepsLinesOfPtysOnly();
    void boardRestartsWhenDtrGoesOn_data();
    void boardRestartsWhenDtrGoesOn();
    void writePulsesRestartTheBoard_data();
    void writePulsesRestartTheBoard();
    void readNeedsNoPulse_data();
    void readNeedsNoPulse();
    void readMakesTheEdgeWhenLinesWereLeftOn_data();
    void readMakesTheEdgeWhenLinesWereLeftOn();
    void libraryStandsInForAnAdapter();
};

void TstPulses::initTestCase()
{
    QVERIFY2(dlsym(RTLD_DEFAULT, "quelmaro_modem_lines"),
             "the modem-line library is not preloaded");
}

void TstPulses::libraryKeepsLinesOfPtysOnly()
{
    QTemporaryDir dir;
    ModemLineReports reports;
    QString error;
    QVERIFY2(reports.listen(dir.filePath(QStringLiteral("lines")), &error), qPrintable(error));
    Pty pty;
    QVERIFY(pty.ok());
    const QByteArray path = pty.path().toLocal8Bit();
    int fd = ::open(path.constData(), O_RDWR | O_NOCTTY);
    QVERIFY(fd >= 0);
    int bits = 0;
    // Without the variable, the pty's own answer.
    QCOMPARE(::ioctl(fd, TIOCMGET, &bits), -1);
    QCOMPARE(errno, ENOTTY);

    const LinesInThisProcess lines(dir.filePath(QStringLiteral("lines")));
    QCOMPARE(::ioctl(fd, TIOCMGET, &bits), 0);
    QCOMPARE(bits, TIOCM_DTR | TIOCM_RTS);
    int dtr = TIOCM_DTR;
    QCOMPARE(::ioctl(fd, TIOCMBIC, &dtr), 0);
    QCOMPARE(::ioctl(fd, TIOCMBIC, &dtr), 0); // no change, no report
    int only = TIOCM_DTR;
    QCOMPARE(::ioctl(fd, TIOCMSET, &only), 0);
    QCOMPARE(::ioctl(fd, TIOCMGET, &bits), 0);
    QCOMPARE(bits, TIOCM_DTR);
    const auto got = reports.take();
    QStringList seen;
    for (const auto& c : got)
        seen << QStringLiteral("%1 %2").arg(c.dtr ? "DTR" : "RTS", c.on ? "on" : "off");
    QCOMPARE(seen, (QStringList{"DTR off", "DTR on", "RTS off"}));
    QVERIFY(got[0].hostUs > 0 && got[0].hostUs <= got[2].hostUs);

    // A new opening starts with both lines on, as the kernel leaves them.
    ::close(fd);
    fd = ::open(path.constData(), O_RDWR | O_NOCTTY);
    QVERIFY(fd >= 0);
    QCOMPARE(::ioctl(fd, TIOCMGET, &bits), 0);
    QCOMPARE(bits, TIOCM_DTR | TIOCM_RTS);
    ::close(fd);

    // Anything but a pty goes through untouched.
    const int null = ::open("/dev/null", O_RDWR);
    QCOMPARE(::ioctl(null, TIOCMGET, &bits), -1);
    QCOMPARE(errno, ENOTTY);
    ::close(null);
}

void TstPulses::boardRestartsWhenDtrGoesOn_data()
{
    // Steps: D/R = DTR/RTS, +/- = on/off, 20 ms apart.
    QTest::addColumn<QString>("steps");
    QTest::addColumn<bool>("restarts");
    QTest::newRow("DTR pulse") << "D- D+" << true;
    QTest::newRow("DTR and RTS pulse") << "D- R- D+ R+" << true;
    QTest::newRow("DTR dropped only") << "D-" << false;
    QTest::newRow("RTS pulse only") << "R- R+" << false;
    QTest::newRow("DTR held on") << "D+ R+" << false;
}

void TstPulses::boardRestartsWhenDtrGoesOn()
{
    QFETCH(QString, steps);
    QFETCH(bool, restarts);
    LinedBoard board({"--boot-delay", "100"});
    QVERIFY(board.process.ok());
    const LinesInThisProcess lines(board.socket);
    SerialPort port;
    port.setDevice(board.process.path());
    port.open();
    QByteArray boot;
    QTRY_VERIFY_WITH_TIMEOUT((boot += port.read()).contains("CW="), 3000); // the opening's restart

    for (const QString& step : steps.split(u' ')) {
        if (step[0] == u'D')
            port.setDTR(step[1] == u'+');
        else
            port.setRTS(step[1] == u'+');
        QTest::qWait(20);
    }
    QTest::qWait(600);
    const QByteArray after = port.read();
    port.close();
    QVERIFY2(after.contains("CW=") == restarts,
             qPrintable(QStringLiteral("after \"%1\" the board %2 (it sent \"%3\")")
                            .arg(steps, restarts ? "did not restart" : "restarted",
                                 QString::fromLatin1(after))));
    QCOMPARE(board.count(QStringLiteral("DTR went on: reset")), restarts ? 1 : 0);
}

void TstPulses::writePulsesRestartTheBoard_data()
{
    QTest::addColumn<Front>("front");
    QTest::newRow("command line") << Front::CommandLine;
    QTest::newRow("window") << Front::Window;
}

void TstPulses::writePulsesRestartTheBoard()
{
    QFETCH(Front, front);
    LinedBoard board;
    QVERIFY(board.process.ok());
    const Result r = write(front, board);

    const QString fault = pulseFault(board);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    // The board restarted on the final pulse, not on its own timer, and
    // what it printed then is what the check after writing read.
    QCOMPARE(board.count(QStringLiteral("configuration done: restart")), 0);
    QCOMPARE(board.count(QStringLiteral("DTR went on: reset")), 1);
    QVERIFY2(r.ok, qPrintable(r.detail));
}

void TstPulses::readNeedsNoPulse_data()
{
    writePulsesRestartTheBoard_data();
}

void TstPulses::readNeedsNoPulse()
{
    QFETCH(Front, front);
    LinedBoard board({"--settings", "2515000501911", "--identifier", "1 PY2XX3"});
    QVERIFY(board.process.ok());
    const Result r = read(front, board);
    QVERIFY2(r.ok, qPrintable(r.detail));
    // The opening alone restarted the board; the lines only drop at closing.
    for (const LineChange& c : board.changes())
        QVERIFY2(!c.on, qPrintable(c.line + QStringLiteral(" went on during a read")));
    QCOMPARE(board.count(QStringLiteral("DTR went on")), 0);
}

void TstPulses::readMakesTheEdgeWhenLinesWereLeftOn_data()
{
    writePulsesRestartTheBoard_data();
}

// With HUPCL cleared (stty -hupcl, or a program that leaves it so) the last
// close left DTR on, the opening changes nothing and a real board goes on
// without restarting: the read would never get its report. The program then
// makes the edge itself: off, then on.
void TstPulses::readMakesTheEdgeWhenLinesWereLeftOn()
{
    QFETCH(Front, front);
    LinedBoard board({"--settings", "2515000501911", "--identifier", "1 PY2XX3"});
    QVERIFY(board.process.ok());
    {
        const int fd = ::open(board.process.path().toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
        QVERIFY(fd >= 0);
        termios tio{};
        QCOMPARE(::tcgetattr(fd, &tio), 0);
        tio.c_cflag &= ~tcflag_t(HUPCL);
        QCOMPARE(::tcsetattr(fd, TCSANOW, &tio), 0);
        ::close(fd);
    }
    const Result r = read(front, board);
    QVERIFY2(r.ok, qPrintable(r.detail));
    const QList<LineChange> c = board.changes();
    QVERIFY2(c.size() >= 2 && c[0].line == u"DTR" && !c[0].on,
             "the opening did not switch DTR off first");
    QCOMPARE(board.count(QStringLiteral("DTR went on: reset")), 1);
}

// Preloaded into QEMU it stands in for whole adapters (scripts/real-adapter):
// lines off until the guest opens its port, each pty reported to its own
// board.
void TstPulses::libraryStandsInForAnAdapter()
{
    QTemporaryDir dir;
    ModemLineReports own;
    ModemLineReports shared;
    QString error;
    QVERIFY2(own.listen(dir.filePath(QStringLiteral("own")), &error), qPrintable(error));
    QVERIFY2(shared.listen(dir.filePath(QStringLiteral("shared")), &error), qPrintable(error));
    Pty pty;
    QVERIFY(pty.ok());
    const QByteArray path = pty.path().toLocal8Bit();
    const QByteArray perPty = "QUELMARO_MODEM_LINES_" + path.mid(int(qstrlen("/dev/pts/")));
    const LinesInThisProcess lines(dir.filePath(QStringLiteral("shared")));
    qputenv(perPty.constData(), dir.filePath(QStringLiteral("own")).toLocal8Bit());
    qputenv("QUELMARO_MODEM_LINES_START", "off");
    const int fd = ::open(path.constData(), O_RDWR | O_NOCTTY);
    int bits = -1;
    const bool got = fd >= 0 && ::ioctl(fd, TIOCMGET, &bits) == 0;
    int both = TIOCM_DTR | TIOCM_RTS;
    const bool set = got && ::ioctl(fd, TIOCMSET, &both) == 0;
    ::close(fd);
    qunsetenv(perPty.constData());
    qunsetenv("QUELMARO_MODEM_LINES_START");
    QVERIFY(set);
    QCOMPARE(bits, 0);
    QStringList seen;
    for (const auto& c : own.take())
        seen << QStringLiteral("%1 %2").arg(c.dtr ? "DTR" : "RTS", c.on ? "on" : "off");
    // The state it starts from, then the change.
    QCOMPARE(seen, (QStringList{"DTR off", "RTS off", "DTR on", "RTS on"}));
    QVERIFY(shared.take().isEmpty());
}

// The lines must be in place before anything opens a port: without the
// library, run again with it preloaded.
int main(int argc, char** argv)
{
    if (!dlsym(RTLD_DEFAULT, "quelmaro_modem_lines") && !std::getenv("QUELMARO_PRELOAD_TRIED")) {
        QByteArray preload = QUELMARO_MODEM_LINES_LIB;
        if (const char* more = std::getenv("LD_PRELOAD"))
            preload += QByteArray(":") + more;
        ::setenv("LD_PRELOAD", preload.constData(), 1);
        ::setenv("QUELMARO_PRELOAD_TRIED", "1", 1);
        // Under AddressSanitizer its runtime wants to come first in the
        // library list. The library has no sanitizer runtime of its own and
        // only wraps ioctl and close, so the order does no harm there.
        QByteArray asan = qgetenv("ASAN_OPTIONS");
        asan += QByteArray(asan.isEmpty() ? "" : ":") + "verify_asan_link_order=0";
        ::setenv("ASAN_OPTIONS", asan.constData(), 1);
        ::execv("/proc/self/exe", argv);
        std::perror("tst_pulses: running again with the modem-line library");
        return 1;
    }
    QApplication app(argc, argv);
    TstPulses test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_pulses.moc"
