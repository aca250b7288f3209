// One "2.Gravar" exchange against the simulated board (quelmaro-board on a
// pseudo-terminal), the window on the real SerialPort: from the click to the
// window idle again (buttons back, port closed). The conversation takes 7.3 s
// by design; the check after it waits for the board's report after its
// restart (0.8 s more with the simulated board).
//   bench_write RUNS
//     "write median_ms <x> min_ms <a> max_ms <b> n <RUNS>"
//     "write_box median_ms ..." click to the success box (8.1 s by design:
//         it comes once the check after writing passed)
//     "write_heartbeat worst_late_ms <x>" a 10 ms timer's worst lateness
//     "write_steps <step> <ms> ..." the board's view of the last run's gaps
#include "BoardProcess.h"
#include "FakePorts.h"
#include "MainWindow.h"
#include "RecordingDialogs.h"
#include "SerialPort.h"
#include "WindowControls.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

const QString kSuccess = QStringLiteral("Configurações enviadas com sucesso!");

[[noreturn]] void die(const char* why)
{
    std::fprintf(stderr, "bench_write: %s\n", why);
    std::exit(1);
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::atoi(argv[1]) : 3;
    BoardProcess board;
    if (!board.ok())
        die("the simulated board did not start");

    auto dialogs = std::make_shared<DialogLog>();
    // A write from a fresh window asks before sending values nobody chose:
    // answered yes, as a person at the window would.
    dialogs->confirmAnswer = true;
    auto ports = std::make_shared<PortSet>();
    ports->names = {board.path()};
    MainWindowServices services;
    services.serial = std::make_unique<SerialPort>();
    services.ports = std::make_unique<FakePortEnumerator>(ports);
    services.dialogs = std::make_unique<RecordingDialogs>(dialogs);
    MainWindow f(std::move(services));
    f.show();

    // A 10 ms heartbeat on the window's thread: how late it ever comes
    // during the writes shows how long the window stops answering.
    QElapsedTimer beat;
    qint64 worstLate = 0;
    bool writing = false;
    QTimer heartbeat;
    heartbeat.setTimerType(Qt::PreciseTimer);
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        if (writing)
            worstLate = std::max(worstLate, beat.elapsed() - 10);
        beat.restart();
    });
    heartbeat.start(10);
    beat.start();

    const auto idle = [&] { return ui(f).Button2->isEnabled() && !ui(f).LazSerial->active(); };
    std::vector<double> ms;
    // Click to the success box, which comes once the check passed.
    std::vector<double> toBox;
    QElapsedTimer clock;
    double boxAt = -1;
    dialogs->whileOpen = [&](const QString& text) {
        if (text == kSuccess)
            boxAt = double(clock.nsecsElapsed()) / 1e6;
    };
    for (int run = 0; run < runs; ++run) {
        dialogs->messages.clear();
        ui(f).Button1->setEnabled(true); // as after a read
        QEventLoop loop;
        QTimer poll; // 1 ms steps: the finish is seen within a millisecond
        poll.setTimerType(Qt::PreciseTimer);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (idle())
                loop.quit();
        });
        boxAt = -1;
        writing = true;
        clock.start();
        ui(f).Button1->click();
        poll.start(1);
        QTimer::singleShot(15000, &loop, &QEventLoop::quit);
        loop.exec();
        writing = false;
        const double took = double(clock.nsecsElapsed()) / 1e6;
        if (!idle() || dialogs->messages != QStringList{kSuccess})
            die("the write did not succeed");
        ms.push_back(took);
        toBox.push_back(boxAt);
        QEventLoop pause;
        QTimer::singleShot(500, &pause, &QEventLoop::quit);
        pause.exec();
    }
    std::vector<double> sorted = ms;
    std::sort(sorted.begin(), sorted.end());
    std::printf("write_heartbeat worst_late_ms %lld\n", worstLate);
    std::printf("write median_ms %.1f min_ms %.1f max_ms %.1f n %d\n", sorted[sorted.size() / 2],
                sorted.front(), sorted.back(), runs);
    std::sort(toBox.begin(), toBox.end());
    std::printf("write_box median_ms %.1f min_ms %.1f max_ms %.1f n %d\n", toBox[toBox.size() / 2],
                toBox.front(), toBox.back(), runs);

    // The board's clock for the last run: where any time beyond the design goes.
    qint64 opened = -1, closed = -1;
    QList<qint64> sent;
    for (const BoardProcess::Event& e : board.events()) {
        if (e.text.startsWith(QStringLiteral("client opened"))) {
            opened = e.ms;
            sent.clear();
        } else if (e.text.startsWith(QStringLiteral("host sent"))) {
            sent.append(e.ms);
        } else if (e.text.startsWith(QStringLiteral("client closed"))) {
            closed = e.ms;
        }
    }
    if (opened >= 0 && sent.size() == 3 && closed >= 0)
        std::printf(
            "write_steps open_to_probe %lld probe_to_settings %lld settings_to_identifier %lld"
            " identifier_to_close %lld (design 3100 1100 2000 1900)\n",
            sent[0] - opened, sent[1] - sent[0], sent[2] - sent[1], closed - sent[2]);
    return 0;
}
