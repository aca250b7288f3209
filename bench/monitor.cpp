// "Monitor Serial" measured end to end in one process: the window on the real
// SerialPort, the board's side a pseudo-terminal master held here, boxes
// recorded instead of shown. Run under an X server (bench/run uses Xvfb) so
// the log really paints.
//
//   bench_monitor latency SAMPLES [long|steady]
//     one short line (or with "long" one of 72 characters, three rows of the
//     log) written at random gaps (30..130 ms, never in step with the 50 ms
//     monitor timer); per line the time from the write to the line entering
//     the log, and to the log's next paint: "latency_doc[_long] median_ms <x>
//     p99_ms <y> max_ms <z> n <n>", "latency_paint[_long] ..."; with
//     "steady" a short line every 10 ms, a stream that flows on
//     ("latency_paint_steady ...")
//   bench_monitor stream SECONDS [STREAM]
//     a steady 960 bytes/s of mixed lines (CR LF, LF, lone CR, UTF-8; or
//     another STREAM of StreamText.h: long, long-lines, aa, zero-width) from
//     a separate writer process, so only the window's own work is counted:
//     "stream[_long|_long_lines|_aa|_zw] cpu_pct <x> ... rss_start_mb <a>
//     rss_end_mb <b> growth_mb_per_h <g> ..."
//   bench_monitor stream-full SECONDS
//     the 960 bytes/s stream into a log already at its bound, so that every
//     new row drops the oldest: "stream_full ..."
//   bench_monitor burst
//     1 MB of the stream's text written as fast as the line takes it, then
//     a last line; the worst stall of the event loop meanwhile and the time
//     to that last line in the log: "burst stall_max_ms <x> shown_ms <y>"
//   bench_monitor stream-aa SECONDS
//     the same with 0xAA bytes and no line end (a board at the wrong baud
//     rate): "stream_aa ...", with the worst stall of the event loop and the
//     time the toggle takes to close the port at the end
//   bench_monitor hour [long]
//     two hours of the stream (or of the long lines) put into the log at
//     once: resident memory after one hour's worth and after two
//     ("hour[_long] rss_1h_mb <a> rss_2h_mb <b> ...")
//   bench_monitor stream-reference SECONDS [STREAM]
//     the same stream read by the bare reference window straight from the
//     device ("stream_reference ..."); bench/run runs it beside "stream", so
//     that the machine's mood weighs on both alike
//   bench_monitor stream-plain SECONDS [STREAM]
//     the same again, shown by a bare QPlainTextEdit of the log's size that
//     appends what came every 50 ms ("stream_plain ..."): what showing the
//     stream costs with Qt's text widget alone
#include "CpuTime.h" // this process only: the writer is a child
#include "FakePorts.h"
#include "LogView.h"
#include "MainWindow.h"
#include "Pty.h"
#include "RecordingDialogs.h"
#include "SerialPort.h"
#include "StreamText.h"
#include "WindowControls.h"

#include <QApplication>
#include <QEventLoop>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSocketNotifier>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <random>
#include <string_view>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

qint64 nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
        .count();
}

void spin(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

[[noreturn]] void die(const char* why)
{
    std::fprintf(stderr, "bench_monitor: %s\n", why);
    std::exit(1);
}

// The window with its troubleshooting panel open and the monitor on.
struct Window {
    std::shared_ptr<DialogLog> dialogs = std::make_shared<DialogLog>();
    std::shared_ptr<PortSet> ports = std::make_shared<PortSet>();
    std::unique_ptr<MainWindow> mainWindow;

    explicit Window(const QString& port)
    {
        ports->names = {port};
        MainWindowServices services;
        services.serial = std::make_unique<SerialPort>();
        services.ports = std::make_unique<FakePortEnumerator>(ports);
        services.dialogs = std::make_unique<RecordingDialogs>(dialogs);
        mainWindow = std::make_unique<MainWindow>(std::move(services));
        mainWindow->show();
        mainWindow->showTroubleshooting();
        spin(500);
        ui(*mainWindow).ToggleBox1->click();
        if (!ui(*mainWindow).LazSerial->active() || !dialogs->messages.isEmpty()
            || !dialogs->errors.isEmpty())
            die("the monitor did not open the port");
        spin(300); // bytes sent before the opening are dropped by it
    }
};

struct Stats {
    double median, p99, max;
};

Stats stats(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const auto at = [&](double p) {
        return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
    };
    return {at(0.5), at(0.99), v.back()};
}

// Watches the log's viewport for paints.
class PaintWatch : public QObject {
public:
    std::function<void()> onPaint;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint && onPaint)
            onPaint();
        return false;
    }
};

int latency(int samples, bool longLines, bool steady)
{
    Pty pty;
    if (!pty.ok())
        die("no pseudo-terminal");
    Window w(pty.path());
    LogView* log = ui(*w.mainWindow).Memo1;

    std::vector<std::atomic<qint64>> written(static_cast<size_t>(samples));
    std::vector<qint64> inDoc(size_t(samples), 0), painted(size_t(samples), 0);
    int nextInDoc = 0;
    int nextPainted = 0;

    QObject::connect(log, &LogView::rowsChanged, [&] {
        const qint64 t = nowNs();
        // New lines are at the end: walk back to the first one already seen.
        int newest = -1;
        for (int row = log->rowCount() - 1; row >= 0; --row) {
            const QString text = log->rowText(row);
            if (text.isEmpty() || text.startsWith(u'.')) // a long line's rest
                continue;
            if (!text.startsWith(u'S'))
                break;
            const int k = text.mid(1, 5).toInt();
            if (k < nextInDoc)
                break;
            newest = std::max(newest, k);
        }
        for (; nextInDoc <= newest && nextInDoc < samples; ++nextInDoc)
            inDoc[size_t(nextInDoc)] = t;
    });
    PaintWatch watch;
    watch.onPaint = [&] {
        const qint64 t = nowNs();
        for (; nextPainted < nextInDoc; ++nextPainted)
            painted[size_t(nextPainted)] = t;
    };
    log->viewport()->installEventFilter(&watch);

    std::thread writer([&] {
        std::mt19937 rng(20240601);
        // Steady: a line every 10 ms, a stream that flows on.
        std::uniform_int_distribution<int> gap(steady ? 10 : 30, steady ? 10 : 130);
        for (int i = 0; i < samples; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(gap(rng)));
            QByteArray line = "S" + QByteArray::number(i).rightJustified(5, '0');
            if (longLines) // wraps into three rows of the log
                line += ' ' + QByteArray(72 - 7, '.');
            line += "\r\n";
            written[size_t(i)].store(nowNs(), std::memory_order_release);
            pty.write(line);
        }
    });
    QTimer done;
    QEventLoop loop;
    QObject::connect(&done, &QTimer::timeout, [&] {
        if (nextPainted >= samples)
            loop.quit();
    });
    done.start(100);
    QTimer::singleShot(samples * 150 + 5000, &loop, &QEventLoop::quit);
    loop.exec();
    writer.join();
    if (nextPainted < samples)
        die("not every line reached the log");

    std::vector<double> toDoc, toPaint;
    for (size_t i = 0; i < size_t(samples); ++i) {
        const qint64 sent = written[i].load(std::memory_order_acquire);
        toDoc.push_back(double(inDoc[i] - sent) / 1e6);
        toPaint.push_back(double(painted[i] - sent) / 1e6);
    }
    const Stats d = stats(toDoc);
    const Stats p = stats(toPaint);
    const char* suffix = longLines ? "_long" : steady ? "_steady" : "";
    std::printf("latency_doc%s median_ms %.1f p99_ms %.1f max_ms %.1f n %d\n", suffix, d.median,
                d.p99, d.max, samples);
    std::printf("latency_paint%s median_ms %.1f p99_ms %.1f max_ms %.1f n %d\n", suffix, p.median,
                p.p99, p.max, samples);
    return 0;
}

// What the writer sends (StreamText.h).
Stream g_stream = Stream::Short;

// Runs in a child process: 960 bytes a second, as a 9600 baud line delivers
// them, after one byte from go.
[[noreturn]] void streamWriter(const Pty& pty, int go)
{
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    char c;
    if (::read(go, &c, 1) != 1)
        std::_Exit(0);
    StreamFeed feed(g_stream);
    const auto start = Clock::now();
    for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const QByteArray piece =
            feed.due(std::chrono::duration<double>(Clock::now() - start).count());
        if (!piece.isEmpty())
            pty.write(piece);
    }
}

double rssMb()
{
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return double(resident) * double(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// What shows the stream: the program's window, or the bare reference window
// reading it straight from the device, with or without a bare text widget.
enum class Shown { Program, ProgramFullLog, ReaderOnly, PlainLog };

// The log filled to its bound with the stream's own text, as after a night.
void fillLog(LogView* log)
{
    const QByteArray text(kStreamText);
    while (log->rowCount() < LogView::kMaxRows)
        for (int i = 0; i < 100; ++i)
            log->appendRaw(text);
    QCoreApplication::processEvents();
}

// The worst wait of a 10 ms timer: how long a click could go unanswered.
class StallWatch {
public:
    StallWatch()
    {
        QObject::connect(&m_beat, &QTimer::timeout, [this] {
            const qint64 now = nowNs();
            m_worstGapNs = std::max(m_worstGapNs, now - m_lastBeat);
            m_lastBeat = now;
        });
        m_beat.start(10);
    }
    double worstStallMs() const { return double(m_worstGapNs) / 1e6 - 10.0; }

private:
    QTimer m_beat;
    qint64 m_lastBeat = nowNs();
    qint64 m_worstGapNs = 0;
};

// The least a monitor can cost: the bare reference window (two idle 100 ms
// timers) reading the same stream straight from the device as it arrives.
struct ReferenceReader {
    QWidget window;
    QTimer first, second;
    int fd = -1;
    std::unique_ptr<QSocketNotifier> notifier;
    QByteArray received;
    QPlainTextEdit* log = nullptr;
    QTimer show;

    ReferenceReader(const QString& port, bool withLog)
    {
        // With the log: where the program's log stands, panel open, at 96 dpi.
        window.setFixedSize(withLog ? 430 : 245, 309);
        if (withLog) {
            log = new QPlainTextEdit(&window);
            log->setReadOnly(true);
            log->setUndoRedoEnabled(false);
            log->setGeometry(258, 80, 166, 144);
            QObject::connect(&show, &QTimer::timeout, [this] {
                if (received.isEmpty())
                    return;
                log->moveCursor(QTextCursor::End);
                log->insertPlainText(QString::fromUtf8(received));
                log->ensureCursorVisible();
                received.clear();
            });
            show.start(50);
        }
        window.show();
        QObject::connect(&first, &QTimer::timeout, [] {});
        QObject::connect(&second, &QTimer::timeout, [] {});
        first.start(100);
        second.start(100);
        fd = ::open(port.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (fd < 0)
            die("the reference cannot open the port");
        notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        QObject::connect(notifier.get(), &QSocketNotifier::activated, [this] {
            char buffer[4096];
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n > 0)
                received.append(buffer, n);
        });
    }
    ~ReferenceReader() { ::close(fd); }
};

int stream(int argc, char* argv[], int seconds, const Pty& pty, Shown shown)
{
    int go[2];
    if (::pipe(go) != 0)
        die("pipe");
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(go[1]);
        streamWriter(pty, go[0]);
    }
    ::close(go[0]);

    QApplication app(argc, argv);
    std::unique_ptr<Window> w;
    std::unique_ptr<ReferenceReader> r;
    if (shown == Shown::Program || shown == Shown::ProgramFullLog) {
        w = std::make_unique<Window>(pty.path());
        if (shown == Shown::ProgramFullLog)
            fillLog(ui(*w->mainWindow).Memo1);
    } else
        r = std::make_unique<ReferenceReader>(pty.path(), shown == Shown::PlainLog);
    if (::write(go[1], "g", 1) != 1)
        die("writer did not start");
    spin(5000); // settle: layout of the first lines, caches

    std::vector<double> t, rss, cpuAt;
    const auto start = Clock::now();
    const double cpu0 = cpuSeconds();
    QTimer sample;
    QObject::connect(&sample, &QTimer::timeout, [&] {
        t.push_back(std::chrono::duration<double>(Clock::now() - start).count());
        rss.push_back(rssMb());
        cpuAt.push_back(cpuSeconds() - cpu0);
    });
    sample.start(1000);
    StallWatch stalls;
    spin(seconds * 1000);
    const double cpu = cpuSeconds() - cpu0;
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    // The toggle released with the stream still coming: the click to the
    // port closed.
    double toggleMs = 0;
    if (w) {
        const qint64 clicked = nowNs();
        WindowControls(*w->mainWindow).ToggleBox1->click();
        QCoreApplication::processEvents();
        toggleMs = double(nowNs() - clicked) / 1e6;
        if (ui(*w->mainWindow).LazSerial->active())
            die("the toggle did not close the port");
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);

    // Least-squares slope of resident memory over time.
    double mt = 0, mr = 0;
    for (size_t i = 0; i < t.size(); ++i)
        mt += t[i], mr += rss[i];
    mt /= double(t.size());
    mr /= double(t.size());
    double num = 0, den = 0;
    for (size_t i = 0; i < t.size(); ++i)
        num += (t[i] - mt) * (rss[i] - mr), den += (t[i] - mt) * (t[i] - mt);
    const double mbPerHour = den > 0 ? num / den * 3600.0 : 0.0;
    // CPU over the first and the last ten seconds: a cost that grows with
    // the log shows here.
    const size_t last = t.size() - 1;
    const size_t span = std::min<size_t>(10, last);
    const auto cpuPct = [&](size_t from, size_t to) {
        return (cpuAt[to] - cpuAt[from]) / (t[to] - t[from]) * 100.0;
    };
    const LogView* log = w ? ui(*w->mainWindow).Memo1 : nullptr;
    const QTextDocument* doc = r && r->log ? r->log->document() : nullptr;
    const char* streamName = g_stream == Stream::Garbage ? "_aa"
        : g_stream == Stream::ZeroWidth                  ? "_zw"
        : g_stream == Stream::LongBytes                  ? "_long"
        : g_stream == Stream::LongLines                  ? "_long_lines"
                                                         : "";
    const char* what = shown == Shown::Program ? "stream"
        : shown == Shown::ProgramFullLog       ? "stream_full"
        : shown == Shown::PlainLog             ? "stream_plain"
                                               : "stream_reference";
    std::printf("%s%s cpu_pct %.2f cpu_pct_first10 %.2f cpu_pct_last10 %.2f rss_start_mb %.1f"
                " rss_end_mb %.1f growth_mb_per_h %.1f stall_max_ms %.1f toggle_ms %.1f chars %lld"
                " lines %d seconds %.0f\n",
                what, streamName, cpu / wall * 100.0, cpuPct(0, span), cpuPct(last - span, last),
                rss.front(), rss.back(), mbPerHour, stalls.worstStallMs(), toggleMs,
                log       ? static_cast<long long>(log->toPlainText().size())
                    : doc ? static_cast<long long>(doc->characterCount())
                          : static_cast<long long>(r->received.size()),
                log       ? int(log->toPlainText().count(u'\n'))
                    : doc ? doc->blockCount()
                          : int(r->received.count('\n')),
                wall);
    return !w || w->dialogs->errors.isEmpty() ? 0 : 1;
}

// 1 MB at once, as a board gone wild or a file sent to the wrong port
// brings it: the window must stay answering while it comes.
int burst(int argc, char* argv[], const Pty& pty)
{
    QByteArray bytes;
    while (bytes.size() < 1024 * 1024)
        bytes += kStreamText;
    bytes += "fim da rajada\r\n";
    int go[2];
    if (::pipe(go) != 0)
        die("pipe");
    const pid_t child = ::fork();
    if (child == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        ::close(go[1]);
        char c;
        if (::read(go[0], &c, 1) != 1)
            std::_Exit(0);
        for (qsizetype done = 0; done < bytes.size();) {
            const ssize_t n = ::write(pty.master(), bytes.constData() + done,
                                      size_t(std::min<qsizetype>(bytes.size() - done, 65536)));
            if (n > 0)
                done += n;
            else if (errno == EAGAIN)
                ::usleep(200);
            else
                std::_Exit(1);
        }
        std::_Exit(0);
    }
    ::close(go[0]);
    QApplication app(argc, argv);
    Window w(pty.path());
    LogView* log = ui(*w.mainWindow).Memo1;
    StallWatch stalls;
    const qint64 start = nowNs();
    if (::write(go[1], "g", 1) != 1)
        die("writer did not start");
    qint64 shownAt = 0;
    for (int i = 0; i < 1200 && !shownAt; ++i) {
        spin(50);
        for (int row = std::max(0, log->rowCount() - 3); row < log->rowCount(); ++row)
            if (log->rowText(row).startsWith(QStringLiteral("fim da rajada")))
                shownAt = nowNs();
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    if (!shownAt)
        die("the burst's last line never reached the log");
    std::printf("burst stall_max_ms %.1f shown_ms %.0f bytes %lld\n", stalls.worstStallMs(),
                double(shownAt - start) / 1e6, static_cast<long long>(bytes.size()));
    return 0;
}

// Two hours of the 960 bytes/s stream put into the window's log as the
// monitor's ticks would (48 bytes each), as fast as it takes, painting every
// twentieth tick: resident memory at the start, after one hour's worth and
// after two. A bounded log shows the same after one hour as after two.
int hour(bool longLines)
{
    Pty pty;
    Window w(pty.path());
    LogView* log = WindowControls(*w.mainWindow).Memo1;
    const std::string_view text = longLines ? std::string_view(kLongText, sizeof kLongText - 1)
                                            : std::string_view(kStreamText, sizeof kStreamText - 1);
    QByteArray hourOfText;
    while (hourOfText.size() < 960 * 3600)
        hourOfText.append(text.data(), qsizetype(text.size()));
    hourOfText.truncate(960 * 3600);
    const double start = rssMb();
    double after[2] = {0, 0};
    for (double& mb : after) {
        for (qsizetype at = 0, tick = 0; at < hourOfText.size(); at += 48, ++tick) {
            log->appendRaw(hourOfText.mid(at, 48));
            if (tick % 20 == 0)
                QCoreApplication::processEvents();
        }
        spin(200);
        mb = rssMb();
    }
    std::printf("%s rss_start_mb %.1f rss_1h_mb %.1f rss_2h_mb %.1f rows %d\n",
                longLines ? "hour_long" : "hour", start, after[0], after[1], log->rowCount());
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    const std::string_view mode = argc >= 2 ? argv[1] : "";
    const std::string_view option = argc >= 3 ? argv[argc - 1] : "";
    if (mode == "hour") {
        QApplication app(argc, argv);
        return hour(option == "long");
    }
    if (mode == "latency" && argc >= 3) {
        QApplication app(argc, argv);
        return latency(std::atoi(argv[2]), argc == 4 && option == "long",
                       argc == 4 && option == "steady");
    }
    if (mode == "burst") {
        Pty pty; // before the fork, so the writer holds the master too
        if (!pty.ok())
            die("no pseudo-terminal");
        return burst(argc, argv, pty);
    }
    if (mode == "stream-aa")
        g_stream = Stream::Garbage;
    else if (argc == 4 && !streamNamed(argv[3], &g_stream))
        g_stream = Stream(-1);
    const std::optional<Shown> shown = mode == "stream" || mode == "stream-aa"
        ? std::optional(Shown::Program)
        : mode == "stream-full"      ? std::optional(Shown::ProgramFullLog)
        : mode == "stream-reference" ? std::optional(Shown::ReaderOnly)
        : mode == "stream-plain"     ? std::optional(Shown::PlainLog)
                                     : std::nullopt;
    if (shown && (argc == 3 || argc == 4) && g_stream != Stream(-1)) {
        Pty pty; // before the fork, so the writer holds the master too
        if (!pty.ok())
            die("no pseudo-terminal");
        return stream(argc, argv, std::atoi(argv[2]), pty, *shown);
    }
    std::fprintf(stderr,
                 "usage: bench_monitor latency SAMPLES [long|steady] | stream SECONDS [STREAM]"
                 " | stream-aa SECONDS | stream-reference SECONDS [STREAM]"
                 " | stream-plain SECONDS [STREAM] | stream-full SECONDS | burst | hour [long]\n"
                 "  STREAM: short, long, long-lines, aa, zero-width\n");
    return 2;
}
