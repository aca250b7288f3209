// DTR and RTS on a pseudo-terminal, for the tests (Linux). A pty has no modem
// lines: every modem-control ioctl fails with ENOTTY, so a program's reset
// pulses never reach the simulated board. Preloaded into the program under
// test, this keeps the two lines per pty descriptor (both on after opening,
// as the kernel leaves a real port), answers TIOCMGET from them and sends
// each change to the board over the datagram socket named in
// QUELMARO_MODEM_LINES (or QUELMARO_MODEM_LINES_N for /dev/pts/N), one line
// "<CLOCK_MONOTONIC µs> DTR|RTS on|off". Every other call, and every call
// while no such variable is set, goes straight through.
// Preloaded into QEMU, whose emulated USB serial adapter passes the guest
// driver's line requests to the pty it was given, it stands in for a whole
// adapter: there the lines are off until the guest opens its port, so with
// QUELMARO_MODEM_LINES_START=off each descriptor starts with both off, and
// its first line request reports that state first (the board takes a pty
// opening as lines switched on).

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dlfcn.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr int kMaxFd = 4096;
constexpr int kSeen = 0x10000; // beside the TIOCM_* bits: the descriptor has a state
constexpr int kLines = TIOCM_DTR | TIOCM_RTS;
std::atomic<int> g_state[kMaxFd];

template <typename Fn>
Fn next(const char* name)
{
    return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

// N of /dev/pts/N, or -1 when fd is no pty slave (the Unix98 majors).
int ptyNumber(int fd)
{
    struct stat st { };
    if (::fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode) || major(st.st_rdev) < 136
        || major(st.st_rdev) > 143)
        return -1;
    return int((major(st.st_rdev) - 136) * 256 + minor(st.st_rdev));
}

// Where the lines of /dev/pts/N are reported: QUELMARO_MODEM_LINES_N, for a
// process that holds several ptys each with its own board (QEMU with two
// adapters), else QUELMARO_MODEM_LINES.
const char* socketFor(int pty)
{
    char name[48];
    std::snprintf(name, sizeof name, "QUELMARO_MODEM_LINES_%d", pty);
    const char* own = std::getenv(name);
    return own ? own : std::getenv("QUELMARO_MODEM_LINES");
}

void report(const char* path, int before, int after)
{
    static const int sock = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_un to{};
    to.sun_family = AF_UNIX;
    if (sock < 0 || std::strlen(path) >= sizeof to.sun_path)
        return;
    std::strcpy(to.sun_path, path);
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    const long long us = now.tv_sec * 1000000LL + now.tv_nsec / 1000;
    for (const auto& [bit, name] : {std::pair{TIOCM_DTR, "DTR"}, std::pair{TIOCM_RTS, "RTS"}}) {
        if ((before ^ after) & bit) {
            char line[64];
            const int n = std::snprintf(line, sizeof line, "%lld %s %s\n", us, name,
                                        after & bit ? "on" : "off");
            ::sendto(sock, line, size_t(n), MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&to),
                     sizeof to);
        }
    }
}

} // namespace

extern "C" {

// Lets a test see that it runs with the lines in place.
int quelmaro_modem_lines = 1;

int ioctl(int fd, unsigned long request, ...) noexcept
{
    static const auto real = next<int (*)(int, unsigned long, ...)>("ioctl");
    va_list args;
    va_start(args, request);
    void* arg = va_arg(args, void*);
    va_end(args);

    const bool modem =
        request == TIOCMGET || request == TIOCMSET || request == TIOCMBIS || request == TIOCMBIC;
    const int pty = modem && fd >= 0 && fd < kMaxFd ? ptyNumber(fd) : -1;
    const char* path = pty >= 0 ? socketFor(pty) : nullptr;
    if (!path)
        return real(fd, request, arg);
    if (!arg) {
        errno = EFAULT;
        return -1;
    }

    const int saved = errno;
    const int stored = g_state[fd].load();
    const char* start = std::getenv("QUELMARO_MODEM_LINES_START");
    const bool startOff = start && std::strcmp(start, "off") == 0;
    const int initial = startOff ? 0 : kLines;
    if (startOff && !(stored & kSeen))
        report(path, kLines, 0);
    const int before = stored & kSeen ? stored & kLines : initial;
    int after = before;
    if (request == TIOCMGET) {
        *static_cast<int*>(arg) = before;
    } else {
        const int given = *static_cast<const int*>(arg) & kLines;
        if (request == TIOCMSET)
            after = given;
        else if (request == TIOCMBIS)
            after = before | given;
        else
            after = before & ~given;
    }
    g_state[fd].store(kSeen | after);
    report(path, before, after);
    errno = saved;
    return 0;
}

// The next descriptor with this number is a fresh opening.
int close(int fd)
{
    static const auto real = next<int (*)(int)>("close");
    if (fd >= 0 && fd < kMaxFd)
        g_state[fd].store(0);
    return real(fd);
}

} // extern "C"
