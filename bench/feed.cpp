// The far end of three serial lines for programs side by side: three
// pseudo-terminals fed the same 960 bytes a second (a 9600 baud board that
// talks all the time), as such a line delivers them (a few bytes every 10 ms,
// or whole lines for "long-lines").
//
//   bench_feed [STREAM]
//     STREAM: short (the default), long, long-lines, aa, zero-width (see
//     StreamText.h). Prints "<path A> <path B> <path C>", waits until a
//     program has opened each of them, prints "open", then feeds them until
//     it is killed or stdin closes. Prints "timeout" and exits 1 when a path
//     is not opened within 60 s.
#include "Pty.h"
#include "StreamText.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <poll.h>
#include <thread>

namespace {

// With no program on its other side a master reports a hang-up.
bool opened(const Pty& pty)
{
    pollfd p{pty.master(), POLLIN, 0};
    return ::poll(&p, 1, 0) >= 0 && !(p.revents & POLLHUP);
}

} // namespace

int main(int argc, char* argv[])
{
    Stream stream = Stream::Short;
    if (argc > 1 && !streamNamed(argv[1], &stream)) {
        std::fprintf(stderr, "bench_feed: no stream named %s\n", argv[1]);
        return 2;
    }
    const std::array<Pty, 3> ports;
    for (const Pty& p : ports)
        if (!p.ok())
            return 1;
    std::printf("%s %s %s\n", qPrintable(ports[0].path()), qPrintable(ports[1].path()),
                qPrintable(ports[2].path()));
    std::fflush(stdout);

    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    while (!std::all_of(ports.begin(), ports.end(), opened)) {
        if (Clock::now() > deadline) {
            std::printf("timeout\n");
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::printf("open\n");
    std::fflush(stdout);

    StreamFeed feed(stream);
    const auto start = Clock::now();
    for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // Stdin closed: the bench is over.
        pollfd in{STDIN_FILENO, POLLIN, 0};
        if (::poll(&in, 1, 0) > 0 && (in.revents & (POLLHUP | POLLIN))) {
            char c;
            if (::read(STDIN_FILENO, &c, 1) <= 0)
                return 0;
        }
        const QByteArray piece =
            feed.due(std::chrono::duration<double>(Clock::now() - start).count());
        if (!piece.isEmpty())
            for (const Pty& p : ports)
                p.write(piece);
    }
}
