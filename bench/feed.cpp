// The far end of two serial lines for two programs side by side: two
// pseudo-terminals fed the same 960 bytes a second (a 9600 baud board that
// talks all the time), a few bytes every 10 ms as such a line delivers them.
//
//   bench_feed
//     prints "<path A> <path B>", waits until a program has opened each of
//     them, prints "open", then feeds both until it is killed or stdin closes.
//     Prints "timeout" and exits 1 when a path is not opened within 60 s.
#include "Pty.h"
#include "StreamText.h"

#include <chrono>
#include <cstdio>
#include <poll.h>
#include <string_view>
#include <thread>

namespace {

// With no program on its other side a master reports a hang-up.
bool opened(const Pty& pty)
{
    pollfd p{pty.master(), POLLIN, 0};
    return ::poll(&p, 1, 0) >= 0 && !(p.revents & POLLHUP);
}

} // namespace

int main()
{
    const Pty a, b;
    if (!a.ok() || !b.ok())
        return 1;
    std::printf("%s %s\n", qPrintable(a.path()), qPrintable(b.path()));
    std::fflush(stdout);

    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    while (!opened(a) || !opened(b)) {
        if (Clock::now() > deadline) {
            std::printf("timeout\n");
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::printf("open\n");
    std::fflush(stdout);

    const std::string_view text(kStreamText, sizeof kStreamText - 1);
    size_t at = 0;
    long long sent = 0;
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
        const double s = std::chrono::duration<double>(Clock::now() - start).count();
        long long owed = static_cast<long long>(s * 960.0) - sent;
        while (owed > 0) {
            const size_t n = std::min<size_t>(size_t(owed), text.size() - at);
            const QByteArray piece(text.data() + at, qsizetype(n));
            a.write(piece);
            b.write(piece);
            at = (at + n) % text.size();
            sent += qint64(n);
            owed -= qint64(n);
        }
    }
}
