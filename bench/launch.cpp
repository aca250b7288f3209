// Starts programs on the X display and watches the root window for their
// top-level window being mapped (the moment it is shown; no window manager
// runs under Xvfb, so nothing stands between the program and the map).
//
//   bench_launch startup RUNS -- A [args] -- B [args]
//     starts A and B alternately RUNS times each (after one unmeasured warm-up
//     each), one at a time; prints per program the milliseconds from fork to
//     window mapped: "startup <i> median <ms> p90 <ms> min <ms>"
//   bench_launch idle SECONDS SETTLE -- A [args] -- B [args]
//     starts both side by side, waits for both windows, SETTLE seconds more,
//     then measures SECONDS of idle CPU; prints per program
//     "idle <i> cpu_ms <on-CPU ms> ticks <utime+stime> hwm_kb <peak RSS> rss_kb <RSS>"
#include <xcb/xcb.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <map>
#include <poll.h>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Command = std::vector<std::string>;

// std::exit leaves without unwinding the stack, so the destructors of locals in the callers, such
// as the Display in startup() or idle(), don't run.
[[noreturn]] void die(const std::string& why)
{
    std::fprintf(stderr, "bench_launch: %s\n", why.c_str());
    std::exit(1);
}

// Holds one X connection that listens for maps from construction on. Build it before start(): a
// window mapped before the event mask is set sends no event here, and waitMapped() would run into
// its timeout.
class Display {
public:
    Display()
    {
        m_c = xcb_connect(nullptr, nullptr);
        // xcb_connect returns a connection object even when it fails, so the error has to be asked
        // for rather than testing for null.
        if (xcb_connection_has_error(m_c))
            die("cannot connect to the X display");
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root;
        // On the root this mask reports only its direct children, so maps of widgets nested inside
        // a program's window never arrive.
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_c, m_root, XCB_CW_EVENT_MASK, &mask);
        const char name[] = "_NET_WM_PID";
        // The 0 creates the atom if no client has named it yet. Waiting for the reply also means
        // the server has handled the earlier mask request, since it takes one client's requests in
        // order.
        auto* reply =
            xcb_intern_atom_reply(m_c, xcb_intern_atom(m_c, 0, sizeof name - 1, name), nullptr);
        m_pidAtom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        xcb_flush(m_c);
    }
    ~Display() { xcb_disconnect(m_c); }

    // Waits until each of pids has mapped a top-level window; returns the
    // time each was seen.
    std::map<pid_t, Clock::time_point> waitMapped(const std::set<pid_t>& pids, int timeoutMs)
    {
        std::map<pid_t, Clock::time_point> seen;
        const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        // Only members of pids enter seen, so equal sizes mean that all have been found; an empty
        // set returns at once.
        while (seen.size() < pids.size()) {
            // Drain xcb's own queue before sleeping: the round trip in windowPid() can move events
            // off the socket into it, where poll() on the descriptor would not see them.
            xcb_generic_event_t* e = xcb_poll_for_event(m_c);
            if (!e) {
                const auto left =
                    std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
                if (left.count() <= 0)
                    die("no window mapped in time");
                pollfd p{xcb_get_file_descriptor(m_c), POLLIN, 0};
                ::poll(&p, 1, int(std::min<long long>(left.count(), 50)));
                continue;
            }
            // Taken before windowPid() asks the server, so that round trip isn't counted in the
            // result.
            const auto now = Clock::now();
            // The top bit only marks events sent by another client; masking it leaves the event
            // type.
            if ((e->response_type & 0x7f) == XCB_MAP_NOTIFY) {
                const auto* map = reinterpret_cast<xcb_map_notify_event_t*>(e);
                // Override-redirect windows are popups such as menus and tooltips, not the main
                // window.
                if (!map->override_redirect) {
                    const pid_t pid = windowPid(map->window);
                    // Only a program's first map counts; later windows of the same pid leave its
                    // time alone.
                    if (pids.count(pid) && !seen.count(pid))
                        seen[pid] = now;
                }
            }
            std::free(e);
        }
        return seen;
    }

private:
    // Returns the pid the client wrote on its window, or -1 if the property is missing or the
    // window is already gone; -1 matches no started program.
    pid_t windowPid(xcb_window_t w)
    {
        auto* reply = xcb_get_property_reply(
            m_c, xcb_get_property(m_c, 0, w, m_pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr);
        pid_t pid = -1;
        if (reply && xcb_get_property_value_length(reply) == 4)
            pid = pid_t(*static_cast<uint32_t*>(xcb_get_property_value(reply)));
        std::free(reply);
        return pid;
    }

    xcb_connection_t* m_c = nullptr;
    xcb_window_t m_root = 0;
    xcb_atom_t m_pidAtom = XCB_ATOM_NONE;
};

// exec keeps the pid, so the value returned here is the one the program puts on its window. A
// command that hands its window to another process is therefore never matched.
pid_t start(const Command& cmd)
{
    const pid_t pid = ::fork();
    if (pid < 0)
        die("fork failed");
    if (pid == 0) {
        // Keeps the program's output out of the result lines; its stderr stays visible.
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        std::vector<char*> argv;
        for (const std::string& a : cmd)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execvp(argv[0], argv.data());
        // Reached only if exec failed. _Exit skips the exit handlers and stdio buffers copied from
        // the parent; the parent notices only through waitMapped()'s timeout.
        std::_Exit(127);
    }
    return pid;
}

// Allows about 3 s (300 tries of 10 ms) for a normal exit before SIGKILL. Either way the child is
// reaped, so none is left as a zombie.
void stop(pid_t pid)
{
    ::kill(pid, SIGTERM);
    for (int i = 0; i < 300; ++i) {
        if (::waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

// Time on CPU in nanoseconds, summed over the process's threads (finer than
// the 10 ms ticks of /proc/PID/stat).
long long cpuNs(pid_t pid)
{
    long long total = 0;
    const std::string dir = "/proc/" + std::to_string(pid) + "/task";
    DIR* d = ::opendir(dir.c_str());
    if (!d)
        die("cannot read " + dir);
    while (dirent* t = ::readdir(d)) {
        if (t->d_name[0] == '.')
            continue;
        std::ifstream in(dir + "/" + t->d_name + "/schedstat");
        long long ns = 0;
        // The first field is the time on CPU. A thread that ended since readdir fails to read and
        // adds nothing.
        if (in >> ns)
            total += ns;
    }
    ::closedir(d);
    return total;
}

long long cpuTicks(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string all((std::istreambuf_iterator<char>(in)), {});
    // The program name stands in parentheses and may itself hold spaces or brackets, so fields are
    // counted from the last ')'. f[0] is then field 3, the state, which makes f[11] and f[12]
    // fields 14 and 15.
    std::istringstream rest(all.substr(all.rfind(')') + 2));
    std::vector<std::string> f{std::istream_iterator<std::string>(rest), {}};
    return f.size() > 12 ? std::stoll(f[11]) + std::stoll(f[12]) : -1; // utime, stime
}

long long statusKb(pid_t pid, const std::string& key)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line)) {
        // The colon stops a key from matching a longer one. stoll skips the blanks and stops at
        // the unit: "VmRSS:   5120 kB" gives 5120.
        if (line.rfind(key + ":", 0) == 0)
            return std::stoll(line.substr(key.size() + 1));
    }
    return -1;
}

// Nearest rank, without interpolation; v must not be empty. With 10 values, p 0.9 gives 8.1, so
// index 8, the ninth smallest; p 0.5 gives 4.5, which rounds up to index 5.
double percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, size_t(std::lround(p * double(v.size() - 1))));
    return v[i];
}

std::vector<Command> commands(int argc, char** argv, int from)
{
    std::vector<Command> all;
    for (int i = from; i < argc; ++i) {
        // Each "--" opens a new command, so a program can't be given "--" as an argument of its
        // own. Words before the first one are ignored.
        if (std::strcmp(argv[i], "--") == 0)
            all.emplace_back();
        else if (!all.empty())
            all.back().push_back(argv[i]);
    }
    if (all.size() != 2 || all[0].empty() || all[1].empty())
        die("need two commands, each after --");
    return all;
}

int startup(int runs, const std::vector<Command>& cmds)
{
    Display display;
    std::vector<std::vector<double>> ms(cmds.size());
    for (int run = -1; run < runs; ++run) {
        // Alternating the programs spreads any drift in the machine's load over both.
        for (size_t i = 0; i < cmds.size(); ++i) {
            const auto t0 = Clock::now();
            const pid_t pid = start(cmds[i]);
            const auto mapped = display.waitMapped({pid}, 20000);
            const double took =
                std::chrono::duration<double, std::milli>(mapped.at(pid) - t0).count();
            // Stopped and reaped before the next start, so the programs never compete while being
            // timed.
            stop(pid);
            if (run >= 0) // the first of each warms the file cache
                ms[i].push_back(took);
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
    }
    for (size_t i = 0; i < cmds.size(); ++i)
        std::printf("startup %zu median %.1f p90 %.1f min %.1f\n", i, percentile(ms[i], 0.5),
                    percentile(ms[i], 0.9), percentile(ms[i], 0.0));
    return 0;
}

int idle(double seconds, double settle, const std::vector<Command>& cmds)
{
    Display display;
    std::vector<pid_t> pids;
    pids.reserve(cmds.size());
    for (const Command& c : cmds)
        pids.push_back(start(c));
    display.waitMapped({pids.begin(), pids.end()}, 20000);
    std::this_thread::sleep_for(std::chrono::duration<double>(settle));
    std::vector<long long> ns0, ticks0;
    ns0.reserve(pids.size());
    ticks0.reserve(pids.size());
    // Baselines come after the settling time, so the differences below leave out the cost of
    // starting.
    for (pid_t p : pids) {
        ns0.push_back(cpuNs(p));
        ticks0.push_back(cpuTicks(p));
    }
    const auto t0 = Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    // The sleep may overrun, so the percentage uses the time that really passed.
    const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
    for (size_t i = 0; i < pids.size(); ++i) {
        const double cpuMs = double(cpuNs(pids[i]) - ns0[i]) / 1e6;
        // cpu_pct is relative to one core: 30 ms over 10 s is 30 / (10 * 10) = 0.3. The memory
        // peak, unlike the CPU figures, covers the program's whole life.
        std::printf("idle %zu cpu_ms %.1f cpu_pct %.3f ticks %lld hwm_kb %lld rss_kb %lld\n", i,
                    cpuMs, cpuMs / (wall * 10.0), cpuTicks(pids[i]) - ticks0[i],
                    statusKb(pids[i], "VmHWM"), statusKb(pids[i], "VmRSS"));
    }
    for (pid_t p : pids)
        stop(p);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 3 && std::strcmp(argv[1], "startup") == 0)
        return startup(std::atoi(argv[2]), commands(argc, argv, 3));
    if (argc >= 4 && std::strcmp(argv[1], "idle") == 0)
        return idle(std::atof(argv[2]), std::atof(argv[3]), commands(argc, argv, 4));
    std::fprintf(stderr,
                 "usage: bench_launch startup RUNS -- A... -- B...\n"
                 "       bench_launch idle SECONDS SETTLE -- A... -- B...\n");
    return 2;
}
