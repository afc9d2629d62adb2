// The desktop figures of the program beside a minimal Qt Widgets window, on the X display of
// $DISPLAY (best a private Xvfb with nothing else on it):
//   velm_window_probe startup RUNS PROGRAM ANCHOR
//       time from exec to the first window of the process being mapped, and to the first
//       drawing in that window (the X server's Damage report), with the CPU time the process used
//       until each; the two programs in turn, A B A B ..., after one warm-up each
//   velm_window_probe idle SECONDS SETTLE PROGRAM ANCHOR
//       once the window is mapped and SETTLE seconds have passed, how often the process wakes up:
//       its voluntary context switches per second over SECONDS
// Each program is ended with SIGTERM once measured.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <set>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto MapLimit = std::chrono::seconds(20);

[[noreturn]] void fail(const std::string &what)
{
    std::fprintf(stderr, "velm_window_probe: %s\n", what.c_str());
    std::exit(1);
}

pid_t spawn(const char *program)
{
    const pid_t pid = ::fork();
    if (pid < 0)
        fail("cannot fork");
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
        ::execl(program, program, static_cast<char *>(nullptr));
        ::_exit(127);
    }
    return pid;
}

void end(pid_t pid)
{
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
}

long windowPid(Display *display, Window window)
{
    static const Atom netWmPid = XInternAtom(display, "_NET_WM_PID", False);
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long left = 0;
    unsigned char *data = nullptr;
    long pid = -1;
    if (XGetWindowProperty(display, window, netWmPid, 0, 1, False, XA_CARDINAL, &type, &format,
                           &items, &left, &data) == Success &&
        data && items == 1 && format == 32)
        pid = *reinterpret_cast<long *>(data);
    if (data)
        XFree(data);
    return pid;
}

void drain(Display *display)
{
    XEvent event;
    XSync(display, False);
    while (XPending(display) > 0)
        XNextEvent(display, &event);
}

std::vector<std::string> tasks(pid_t pid)
{
    std::vector<std::string> found;
    const std::string dir = "/proc/" + std::to_string(pid) + "/task";
    if (DIR *d = ::opendir(dir.c_str())) {
        while (const dirent *entry = ::readdir(d))
            if (entry->d_name[0] != '.')
                found.push_back(dir + "/" + entry->d_name);
        ::closedir(d);
    }
    return found;
}

// CPU time of every thread of `pid` so far, in milliseconds.
double cpuMs(pid_t pid)
{
    double ns = 0;
    for (const std::string &task : tasks(pid)) {
        std::ifstream schedstat(task + "/schedstat");
        double running = 0;
        schedstat >> running;
        ns += running;
    }
    return ns / 1e6;
}

long field(const std::string &status, const std::string &name)
{
    std::ifstream in(status);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(name + ":", 0) == 0)
            return std::atol(line.c_str() + name.size() + 1);
    return 0;
}

struct Switches {
    long mainThread = 0;
    long allThreads = 0;
};

Switches voluntarySwitches(pid_t pid)
{
    Switches s;
    s.mainThread = field("/proc/" + std::to_string(pid) + "/status", "voluntary_ctxt_switches");
    for (const std::string &task : tasks(pid))
        s.allThreads += field(task + "/status", "voluntary_ctxt_switches");
    return s;
}

// The first event of the Damage extension; drawing is reported when the server has it.
int damageEvents = -1;

// Windows vanish and some take no drawing (input-only ones): errors about them do not matter.
int ignoreError(Display *, XErrorEvent *)
{
    return 0;
}

struct Moment {
    double wall = 0;
    double cpu = 0;
};

struct Sighting {
    Moment mapped;
    Moment drawn;
};

// Waits for a window of process `pid` to be mapped and then for the first drawing in it. Every
// new window gets a damage report before it can be mapped or drawn.
Sighting watch(Display *display, pid_t pid, Clock::time_point start)
{
    const auto now = [&] {
        return Moment{std::chrono::duration<double, std::milli>(Clock::now() - start).count(),
                      cpuMs(pid)};
    };
    Sighting seen;
    Window mapped = None;
    std::set<Window> drawn;
    const auto deadline = Clock::now() + MapLimit;
    while (Clock::now() < deadline) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == CreateNotify && damageEvents >= 0)
                XDamageCreate(display, event.xcreatewindow.window, XDamageReportNonEmpty);
            if (event.type == MapNotify && !event.xmap.override_redirect && mapped == None &&
                windowPid(display, event.xmap.window) == pid) {
                seen.mapped = now();
                mapped = event.xmap.window;
            }
            if (damageEvents >= 0 && event.type == damageEvents + XDamageNotify)
                drawn.insert(reinterpret_cast<const XDamageNotifyEvent &>(event).drawable);
            if (mapped != None && (damageEvents < 0 || drawn.count(mapped))) {
                seen.drawn = damageEvents < 0 ? seen.mapped : now();
                return seen;
            }
        }
        pollfd connection{ConnectionNumber(display), POLLIN, 0};
        ::poll(&connection, 1, 100);
    }
    fail(mapped == None ? "no window was mapped" : "nothing was drawn in the window");
}

struct Figures {
    std::vector<double> wall;
    std::vector<double> cpu;

    void add(const Moment &m)
    {
        wall.push_back(m.wall);
        cpu.push_back(m.cpu);
    }
};

struct Runs {
    Figures mapped;
    Figures drawn;
};

void startOnce(Display *display, const char *program, Runs *runs)
{
    drain(display);
    const auto start = Clock::now();
    const pid_t pid = spawn(program);
    const Sighting seen = watch(display, pid, start);
    end(pid);
    if (runs) {
        runs->mapped.add(seen.mapped);
        runs->drawn.add(seen.drawn);
    }
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void printRow(const char *name, const std::vector<double> &v, const char *format = "%8.1f")
{
    std::printf("  %-22s", name);
    for (const double x :
         {median(v), *std::min_element(v.begin(), v.end()), *std::max_element(v.begin(), v.end())})
        std::printf(format, x);
    std::printf("\n");
}

std::vector<double> ratios(const std::vector<double> &a, const std::vector<double> &b)
{
    std::vector<double> r;
    for (std::size_t i = 0; i < a.size(); ++i)
        r.push_back(a[i] / b[i]);
    return r;
}

void printFigures(const char *what, int runs, const Figures &a, const Figures &b)
{
    std::printf("exec to %s, %d runs each, in turn (ms; ratios pair by pair)\n", what, runs);
    std::printf("  %-22s %8s %8s %8s\n", "", "median", "min", "max");
    printRow("program wall", a.wall);
    printRow("anchor wall", b.wall);
    printRow("program/anchor wall", ratios(a.wall, b.wall), "%8.2f");
    printRow("program cpu", a.cpu);
    printRow("anchor cpu", b.cpu);
    printRow("program/anchor cpu", ratios(a.cpu, b.cpu), "%8.2f");
}

int startup(Display *display, int runs, const char *program, const char *anchor)
{
    startOnce(display, program, nullptr);
    startOnce(display, anchor, nullptr);
    Runs a;
    Runs b;
    for (int i = 0; i < runs; ++i) {
        startOnce(display, program, &a);
        startOnce(display, anchor, &b);
    }
    printFigures("mapped window", runs, a.mapped, b.mapped);
    if (damageEvents >= 0)
        printFigures("first drawing in it", runs, a.drawn, b.drawn);
    return 0;
}

void idleOnce(Display *display, const char *name, const char *program, int seconds, int settle)
{
    drain(display);
    const pid_t pid = spawn(program);
    watch(display, pid, Clock::now());
    std::this_thread::sleep_for(std::chrono::seconds(settle));
    const Switches before = voluntarySwitches(pid);
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const Switches after = voluntarySwitches(pid);
    end(pid);
    std::printf("  %-10s %12.1f %12.1f\n", name,
                double(after.mainThread - before.mainThread) / seconds,
                double(after.allThreads - before.allThreads) / seconds);
}

int idle(Display *display, int seconds, int settle, const char *program, const char *anchor)
{
    std::printf("wakeups per second while idle, %d to %d s after mapping (voluntary context "
                "switches)\n",
                settle, settle + seconds);
    std::printf("  %-10s %12s %12s\n", "", "main thread", "all threads");
    idleOnce(display, "program", program, seconds, settle);
    idleOnce(display, "anchor", anchor, seconds, settle);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (!(mode == "startup" && argc == 5) && !(mode == "idle" && argc == 6)) {
        std::fprintf(stderr, "usage: velm_window_probe startup RUNS PROGRAM ANCHOR\n"
                             "       velm_window_probe idle SECONDS SETTLE PROGRAM ANCHOR\n");
        return 2;
    }
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        fail("cannot open the display");
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSetErrorHandler(ignoreError);
    int damageErrors = 0;
    if (!XDamageQueryExtension(display, &damageEvents, &damageErrors))
        damageEvents = -1;
    const int count = std::max(1, std::atoi(argv[2]));
    if (mode == "startup")
        return startup(display, count, argv[3], argv[4]);
    if (mode == "idle")
        return idle(display, count, std::max(0, std::atoi(argv[3])), argv[4], argv[5]);
    fail("unknown mode " + mode);
}
