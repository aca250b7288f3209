// The port selector asks SystemPortEnumerator::ports() every 100 ms; this
// times that cached call and, for contrast, the uncached system query.
// Prints "<name> median_ms <x> p99_ms <y> n <count>".
#include "PortList.h"

#include <QCoreApplication>
#include <QTemporaryFile>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

template <typename Call>
void timeIt(const char* name, int n, Call&& call)
{
    using Clock = std::chrono::steady_clock;
    std::vector<double> ms;
    ms.reserve(size_t(n));
    qsizetype sink = 0;
    for (int i = 0; i < n; ++i) {
        const auto t0 = Clock::now();
        sink += call().size();
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        // Let the directory watcher deliver what it has, as the window's
        // event loop does between ticks.
        if (i % 100 == 0)
            QCoreApplication::processEvents();
    }
    std::sort(ms.begin(), ms.end());
    const auto at = [&](double p) {
        return ms[std::min(ms.size() - 1, size_t(p * double(ms.size())))];
    };
    std::printf("%s median_ms %.4f p99_ms %.4f n %d ports %lld\n", name, at(0.5), at(0.99), n,
                static_cast<long long>(sink / n));
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    {
        qunsetenv("QUELMARO_EXTRA_PORTS");
        SystemPortEnumerator ports;
        ports.ports(); // the first call fills the cache
        timeIt("ports_cached", 20000, [&] { return ports.ports(); });
    }
    {
        // As with the simulated board: one extra port, checked on every call.
        QTemporaryFile extra;
        extra.open();
        qputenv("QUELMARO_EXTRA_PORTS", extra.fileName().toLocal8Bit());
        SystemPortEnumerator ports;
        ports.ports();
        timeIt("ports_cached_extra", 20000, [&] { return ports.ports(); });
    }
    timeIt("query_uncached", 100, [] { return SystemPortEnumerator::querySystem(); });
    return 0;
}
