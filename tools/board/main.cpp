// Serves the simulated VOX board on a pseudo-terminal: the client opens the
// printed device path as if it were the board's USB serial port.

#include "BoardLogic.h"
#include "ModemLineReports.h"

#include <QCoreApplication>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/inotify.h>
#include <termios.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

volatile std::sig_atomic_t g_stop = 0;

void onStopSignal(int)
{
    g_stop = 1;
}

Clock::time_point logStart()
{
    static const Clock::time_point start = Clock::now();
    return start;
}

// Each line carries the milliseconds since start, so that a watcher (or a
// test) can see the host's timing.
void log(const QString& line)
{
    const auto ms = std::chrono::duration_cast<milliseconds>(Clock::now() - logStart()).count();
    std::fprintf(stderr, "[board %lld] %s\n", static_cast<long long>(ms), qPrintable(line));
    std::fflush(stderr);
}

QString printable(const QByteArray& bytes)
{
    QString text;
    for (unsigned char c : bytes) {
        if (c == '\r')
            text += QLatin1String("\\r");
        else if (c == '\n')
            text += QLatin1String("\\n");
        else if (c >= ' ' && c < 0x7f)
            text += QChar(c);
        else
            text += QStringLiteral("\\x%1").arg(c, 2, 16, QLatin1Char('0'));
    }
    return text;
}

struct Piece {
    Clock::time_point due;
    QByteArray bytes;
    QString doneNote; // logged once the piece is fully written
};

// From the identifier to the host's closing reset pulse.
constexpr int kPulseAfterIdentifierMs = 1100;

class Server {
public:
    // lines: where the host's DTR and RTS changes arrive; null when they
    // do not (the demo, Windows under Wine).
    // opens: an inotify descriptor watching the client's side for openings
    // and closings, or -1 (then the hang-up alone tells them).
    Server(int master, BoardLogic& board, ModemLineReports* lines, int opens)
        : m_master(master)
        , m_board(board)
        , m_lines(lines)
        , m_opens(opens)
        , m_start(Clock::now())
    {
    }

    int run()
    {
        const auto& o = m_board.options();
        const bool hangup = o.hangupAfterMs >= 0;
        const auto hangupAt = m_start + milliseconds(hangup ? o.hangupAfterMs : 0);

        while (!g_stop) {
            const auto now = Clock::now();
            if (hangup && now >= hangupAt) {
                log(QStringLiteral("hanging up"));
                return 0;
            }
            flushDue(now);

            // With no client the master reports POLLHUP at once and it
            // cannot be masked, so a short sleep keeps that wait cheap.
            // With a client, block until input, the next piece or the
            // hang-up time; the 100 ms cap bounds the reaction to signals
            // that land just before poll().
            int timeout = m_clientOpen ? 100 : 0;
            auto limit = [&](Clock::time_point at) {
                const auto ms = std::chrono::ceil<milliseconds>(at - now).count();
                timeout = int(std::clamp<long long>(ms, 0, timeout));
            };
            if (m_clientOpen && !m_queue.empty())
                limit(m_queue.front().due);
            if (hangup)
                limit(hangupAt);

            pollfd fds[3] = {{m_master, POLLIN, 0},
                             {m_lines ? m_lines->fd() : -1, POLLIN, 0},
                             {m_opens, POLLIN, 0}};
            const pollfd& p = fds[0];
            const int ready = ::poll(fds, 3, timeout);
            if (ready < 0) {
                if (errno == EINTR)
                    continue;
                log(QStringLiteral("poll failed: %1")
                        .arg(QString::fromLocal8Bit(std::strerror(errno))));
                return 1;
            }
            const bool hungUp = ready > 0 && (p.revents & POLLHUP);
            if (ready > 0 && (p.revents & POLLIN))
                readClient(); // also the last bytes of a client that just closed
            if (m_opens >= 0) {
                // Each opening and closing in turn, even those that came and
                // went while this process did not run (the hang-up is gone
                // by then): a closing and a new opening is a reset.
                if (ready > 0 && (fds[2].revents & POLLIN))
                    readOpenings();
            } else if (!hungUp && !m_clientOpen) {
                clientOpened();
            }
            // After an opening and before a closing seen in the same turn:
            // the host changes the lines only while it holds the port.
            if (m_lines && ready > 0 && (fds[1].revents & POLLIN))
                readLines();
            if (hungUp) {
                if (m_clientOpen && m_opens < 0)
                    clientClosed();
                ::usleep(5000);
            }
        }
        log(QStringLiteral("stopped by signal"));
        return 0;
    }

private:
    // The client's side opened and closed, as the kernel reported each:
    // the line is held while any opening is not yet closed.
    void readOpenings()
    {
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(m_opens, buffer, sizeof buffer);
            if (n <= 0)
                return; // EAGAIN: all taken
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                at += ssize_t(sizeof(inotify_event) + event->len);
                if (event->mask & IN_OPEN) {
                    if (m_openings++ == 0)
                        clientOpened();
                } else if (event->mask & (IN_CLOSE_WRITE | IN_CLOSE_NOWRITE)) {
                    if (m_openings > 0 && --m_openings == 0)
                        clientClosed();
                }
            }
        }
    }

    void clientOpened()
    {
        m_clientOpen = true;
        // The kernel raises DTR and RTS when a port is opened.
        m_dtr = m_rts = true;
        m_board.reset();
        log(QStringLiteral("client opened the line: reset, report in %1 ms")
                .arg(m_board.options().bootDelayMs));
        const QByteArray boot = m_board.bootOutput();
        if (boot.isEmpty())
            log(QStringLiteral("silent: no report"));
        enqueue(boot, Clock::now() + milliseconds(m_board.options().bootDelayMs),
                QStringLiteral("report sent"));
    }

    void clientClosed()
    {
        m_clientOpen = false;
        // ...and drops them at the last close (HUPCL).
        m_dtr = m_rts = false;
        if (!m_queue.empty())
            log(QStringLiteral("client closed the line; %1 output piece(s) dropped")
                    .arg(m_queue.size()));
        else
            log(QStringLiteral("client closed the line"));
        m_queue.clear();
    }

    void readClient()
    {
        char buffer[256];
        const ssize_t n = ::read(m_master, buffer, sizeof buffer);
        if (n <= 0)
            return; // EIO while no client holds the line, EAGAIN on a spurious wake-up
        const QByteArray bytes(buffer, n);
        const QByteArray settingsBefore = m_board.settings();
        const QByteArray identifierBefore = m_board.identifier();
        const int configurationsBefore = m_board.configurationsDone();
        const QByteArray reply = m_board.receive(bytes);
        log(QStringLiteral("host sent \"%1\"").arg(printable(bytes)));
        if (m_board.settings() != settingsBefore)
            log(QStringLiteral("settings stored: %1").arg(printable(m_board.settings())));
        if (m_board.identifier() != identifierBefore)
            log(QStringLiteral("identifier stored: \"%1\"").arg(printable(m_board.identifier())));
        if (!reply.isEmpty())
            log(QStringLiteral("answer \"%1\"").arg(printable(reply)));
        // Bytes written while nobody holds the slave would reach the next
        // client as stale input.
        if (m_clientOpen)
            enqueue(reply, Clock::now());
        // The host ends a write with a reset pulse on DTR and RTS, which a
        // pseudo-terminal cannot carry: unless the lines are reported,
        // restart when that pulse would come (about a second after the
        // identifier) and print the new report.
        if (!m_lines && m_clientOpen && m_board.configurationsDone() != configurationsBefore) {
            m_board.reset();
            const int restartMs = kPulseAfterIdentifierMs + m_board.options().bootDelayMs;
            log(QStringLiteral("configuration done: restart as the host's pulse would make it, "
                               "report in %1 ms")
                    .arg(restartMs));
            enqueue(m_board.bootOutput(), Clock::now() + milliseconds(restartMs),
                    QStringLiteral("report sent"));
        }
    }

    void readLines()
    {
        for (const ModemLineReports::Change& change : m_lines->take()) {
            // The library stamps CLOCK_MONOTONIC, which is steady_clock here.
            const Clock::time_point at{std::chrono::microseconds(change.hostUs)};
            const double ms = std::chrono::duration<double, std::milli>(at - logStart()).count();
            log(QStringLiteral("line %1 %2 at %3 ms")
                    .arg(QLatin1String(change.dtr ? "DTR" : "RTS"),
                         QLatin1String(change.on ? "on" : "off"))
                    .arg(ms, 0, 'f', 1));
            bool& line = change.dtr ? m_dtr : m_rts;
            const bool rose = change.on && !line;
            line = change.on;
            // The auto-reset circuit of boards like this one (an Arduino-style
            // board behind an FT232 or CH340) couples the adapter's DTR# pin
            // to the microcontroller's RESET through a capacitor. DTR# is
            // active low: raising DTR pulls it down, the capacitor passes that
            // falling edge as a short low pulse on RESET, and the board
            // restarts. Dropping DTR makes a rising edge the reset pin's diode
            // clamps, and RTS is not wired, so only DTR going on restarts.
            if (change.dtr && rose && m_clientOpen)
                restartOnPulse();
        }
    }

    void restartOnPulse()
    {
        // A restarting board forgets the output it had not sent yet.
        m_queue.clear();
        m_board.reset();
        log(QStringLiteral("DTR went on: reset, report in %1 ms")
                .arg(m_board.options().bootDelayMs));
        enqueue(m_board.bootOutput(), Clock::now() + milliseconds(m_board.options().bootDelayMs),
                QStringLiteral("report sent"));
    }

    void enqueue(const QByteArray& output, Clock::time_point earliest, const QString& doneNote = {})
    {
        const milliseconds gap(m_board.options().fragmentGapMs);
        auto due = earliest;
        if (!m_queue.empty())
            due = std::max(due, m_queue.back().due + gap);
        // A board that prints its CW line from a second routine sends it
        // later than the settings line.
        const int cwDelay = m_board.options().cwDelayMs;
        const qsizetype cwLine = cwDelay > 0 ? output.indexOf("\nCW=") + 1 : 0;
        const QByteArrayList parts = cwLine > 0
            ? QByteArrayList{output.left(cwLine), output.mid(cwLine)}
            : QByteArrayList{output};
        for (qsizetype i = 0; i < parts.size(); ++i) {
            if (i > 0)
                due += milliseconds(cwDelay) - gap;
            for (const QByteArray& piece : m_board.fragments(parts[i])) {
                m_queue.push_back({due, piece, {}});
                due += gap;
            }
        }
        if (!m_queue.empty() && !output.isEmpty())
            m_queue.back().doneNote = doneNote;
    }

    void flushDue(Clock::time_point now)
    {
        while (m_clientOpen && !m_queue.empty() && m_queue.front().due <= now) {
            Piece& piece = m_queue.front();
            const ssize_t n =
                ::write(m_master, piece.bytes.constData(), size_t(piece.bytes.size()));
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                if (errno != EAGAIN)
                    log(QStringLiteral("write failed: %1")
                            .arg(QString::fromLocal8Bit(std::strerror(errno))));
                return; // the client's buffer is full or it is leaving; retry on the next turn
            }
            piece.bytes.remove(0, n);
            if (piece.bytes.isEmpty()) {
                if (!piece.doneNote.isEmpty())
                    log(piece.doneNote);
                m_queue.pop_front();
            }
        }
    }

    int m_master;
    BoardLogic& m_board;
    ModemLineReports* m_lines;
    int m_opens;
    int m_openings = 0; // openings of the client's side not yet closed
    Clock::time_point m_start;
    bool m_clientOpen = false;
    bool m_dtr = false;
    bool m_rts = false;
    std::deque<Piece> m_queue;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.contains(QLatin1String("--help")) || args.contains(QLatin1String("-h"))) {
        std::fputs(qPrintable(BoardUsage()), stdout);
        return 0;
    }
    // As the window and the command line answer it.
    if (args.contains(QLatin1String("--version")) || args.contains(QLatin1String("-v"))) {
        std::printf("quelmaro-board %s\n", QUELMARO_VERSION);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    QString error;
    const BoardOptions options = ParseBoardOptions(args, &error);
    if (!error.isEmpty()) {
        std::fprintf(stderr, "quelmaro-board: %s\n", qPrintable(error));
        return 2;
    }

    struct sigaction action { };
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr); // no SA_RESTART: poll() returns EINTR
    sigaction(SIGINT, &action, nullptr);

    int master = -1;
    int slave = -1;
    if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
        std::fprintf(stderr, "quelmaro-board: openpty: %s\n", std::strerror(errno));
        return 1;
    }
    // Raw, so nothing echoes back and no byte is translated; the setting
    // stays with the pty after the slave is closed.
    termios tio{};
    ::tcgetattr(slave, &tio);
    ::cfmakeraw(&tio);
    // As a serial port's driver sets it (a pty's does not): the lines drop at
    // the last close, and an opening raises them from off.
    tio.c_cflag |= HUPCL;
    ::tcsetattr(slave, TCSANOW, &tio);
    const char* name = ::ttyname(slave);
    if (!name) {
        std::fprintf(stderr, "quelmaro-board: ttyname: %s\n", std::strerror(errno));
        return 1;
    }
    // Listening before the path is out, so the first change is not lost.
    ModemLineReports lines;
    if (!options.modemLines.isEmpty() && !lines.listen(options.modemLines, &error)) {
        std::fprintf(stderr, "quelmaro-board: %s\n", qPrintable(error));
        return 1;
    }
    // Holding the slave open would hide every client's open and close.
    ::close(slave);
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    // The hang-up says whether a client holds the line now, not that one
    // closed and another opened while this process waited for the CPU;
    // the kernel's record of each opening and closing does. Watched before
    // the path is out, so the first client is not missed.
    int opens = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (opens >= 0 && ::inotify_add_watch(opens, name, IN_OPEN | IN_CLOSE) < 0) {
        ::close(opens);
        opens = -1;
    }
    if (opens < 0)
        log(QStringLiteral("openings not watched (%1): the hang-up alone tells them")
                .arg(QString::fromLocal8Bit(std::strerror(errno))));
    std::printf("%s\n", name);
    std::fflush(stdout);

    log(QStringLiteral("serving on %1").arg(QString::fromLocal8Bit(name)));
    if (!options.modemLines.isEmpty()) {
        log(QStringLiteral("modem lines reported on %1: restarting when DTR goes on")
                .arg(options.modemLines));
    } else {
        log(QStringLiteral("modem lines not reported: restarting %1 ms after an identifier, "
                           "when the host's closing pulse would come")
                .arg(kPulseAfterIdentifierMs));
    }
    BoardLogic board(options);
    const int rc =
        Server(master, board, options.modemLines.isEmpty() ? nullptr : &lines, opens).run();
    ::close(master);
    return rc;
}
