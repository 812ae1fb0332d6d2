// window_probe: times a program's window from outside, as a user sees it, on an X display.
//
// It starts the program, and watches the screen's damage (XDamage on the root window, which
// reports every drawing on the screen): the end of a burst of damage, a quiet gap after the
// last rectangle, is when a frame is complete. It reports
//   cold_ms    from starting the process to the end of its first burst (its first complete frame)
//   key_ms     for each of --runs presses: from the key sent through XTest (or the signal sent,
//              for a program woken that way) to the end of the burst it causes; the close key
//              follows each, and the screen settles before the next
//   idle_wakeups_per_s, idle_cpu_percent   the process's context switches and CPU time while
//              nothing is sent to it, from /proc
// as "name value" lines. With --bare it runs its own bare X client instead of a program: a
// window that puts one picture at its start and another at each key, the floor any program on
// this display sits on.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <optional>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double MillisBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

struct Options {
    int runs = 15;
    std::string key = "F2";
    std::string closeKey = "Escape";
    int signal = 0;
    double idleSeconds = 5;
    int quietMillis = 60;
    bool coldOnly = false;
    // For a program that starts hidden and is shown by its signal: no first frame is waited for,
    // only for it to be ready (WaitUntilReady).
    bool startsHidden = false;
    bool bare = false;
    std::vector<std::string> command;
};

// The bare client: a 240x422 window; a picture when it is first exposed, another at each key.
int RunBareClient() {
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return 1;
    const int screen = DefaultScreen(display);
    const int width = 240, height = 422;
    Window window =
        XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, width, height, 0, 0, 0);
    XSelectInput(display, window, ExposureMask | KeyPressMask);
    XMapWindow(display, window);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
    XImage* image = XCreateImage(display, DefaultVisual(display, screen), 24, ZPixmap, 0,
                                 reinterpret_cast<char*>(pixels.data()), width, height, 32, 0);
    GC gc = XCreateGC(display, window, 0, nullptr);
    std::uint32_t colour = 0x2060C0;
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == KeyPress)
            colour ^= 0xFFFFFF;
        else if (event.type != Expose || event.xexpose.count != 0)
            continue;
        std::fill(pixels.begin(), pixels.end(), colour);
        XPutImage(display, window, gc, image, 0, 0, 0, 0, width, height);
        XFlush(display);
    }
}

class Probe {
public:
    explicit Probe(const Options& options) : options_(options) {}

    int Run() {
        display_ = XOpenDisplay(nullptr);
        if (!display_) {
            std::fprintf(stderr, "window_probe: no X display\n");
            return 1;
        }
        int damageEvent = 0, damageError = 0, major = 0, minor = 0, xtestEvent = 0, xtestError = 0;
        if (!XDamageQueryExtension(display_, &damageEvent, &damageError) ||
            !XTestQueryExtension(display_, &xtestEvent, &xtestError, &major, &minor)) {
            std::fprintf(stderr, "window_probe: the display lacks XDamage or XTest\n");
            return 1;
        }
        damageNotify_ = damageEvent + XDamageNotify;
        root_ = DefaultRootWindow(display_);
        XSelectInput(display_, root_, SubstructureNotifyMask);
        XDamageCreate(display_, root_, XDamageReportRawRectangles);
        // The pointer stays in a corner, away from every window, for the whole run.
        XTestFakeMotionEvent(display_, -1, 0, 0, CurrentTime);
        XSync(display_, False);
        Drain();

        const Clock::time_point start = Clock::now();
        pid_ = fork();
        if (pid_ == 0) {
            if (options_.bare)
                _exit(RunBareClient());
            std::vector<char*> args;
            for (const std::string& word : options_.command)
                args.push_back(const_cast<char*>(word.c_str()));
            args.push_back(nullptr);
            execvp(args[0], args.data());
            _exit(127);
        }
        if (options_.startsHidden)
            WaitUntilReady();
        const std::optional<Clock::time_point> first =
            options_.startsHidden ? Clock::now() : BurstEnd(std::chrono::seconds(20));
        if (!first) {
            std::fprintf(stderr, "window_probe: the program drew nothing\n");
            Stop();
            return 1;
        }
        if (!options_.startsHidden)
            std::printf("cold_ms %.2f\n", MillisBetween(start, *first));
        if (options_.coldOnly) {
            Stop();
            return 0;
        }
        Settle();
        Focus();
        std::vector<double> presses;
        for (int run = 0; run < options_.runs; ++run) {
            const Clock::time_point sent = Clock::now();
            if (options_.signal)
                kill(pid_, options_.signal);
            else
                Tap(options_.key);
            const auto end = BurstEnd(std::chrono::seconds(10));
            if (end)
                presses.push_back(MillisBetween(sent, *end));
            Tap(options_.closeKey);
            Settle();
        }
        if (!presses.empty()) {
            std::sort(presses.begin(), presses.end());
            std::printf("key_ms %.2f\n", presses[presses.size() / 2]);
            std::printf("key_ms_min %.2f\n", presses.front());
        }
        Settle();
        const Usage before = ReadUsage();
        const Clock::time_point idleStart = Clock::now();
        Wait(std::chrono::milliseconds(static_cast<int>(options_.idleSeconds * 1000)));
        const Usage after = ReadUsage();
        const double seconds = MillisBetween(idleStart, Clock::now()) / 1000;
        std::printf("idle_wakeups_per_s %.1f\n",
                    static_cast<double>(after.switches - before.switches) / seconds);
        std::printf("idle_cpu_percent %.2f\n", static_cast<double>(after.ticks - before.ticks) /
                                                   static_cast<double>(sysconf(_SC_CLK_TCK)) /
                                                   seconds * 100);
        Stop();
        return 0;
    }

private:
    struct Usage {
        long long switches = 0;
        long long ticks = 0;
    };

    // A program that starts hidden shows nothing when it is ready, so it is taken to be ready
    // once it has used no processor time for half a second (its menu loaded, waiting for the
    // signal); at least one second, at most a minute.
    void WaitUntilReady() {
        const Clock::time_point giveUp = Clock::now() + std::chrono::minutes(1);
        Wait(std::chrono::seconds(1));
        long long ticks = ReadUsage().ticks;
        Clock::time_point quietSince = Clock::now();
        while (Clock::now() < giveUp && MillisBetween(quietSince, Clock::now()) < 500) {
            Wait(std::chrono::milliseconds(50));
            const long long now = ReadUsage().ticks;
            if (now != ticks) {
                ticks = now;
                quietSince = Clock::now();
            }
        }
    }

    // Context switches of every thread of the process, and its user and system time.
    Usage ReadUsage() const {
        Usage usage;
        const std::string base = "/proc/" + std::to_string(pid_);
        if (DIR* tasks = opendir((base + "/task").c_str())) {
            while (dirent* entry = readdir(tasks)) {
                if (entry->d_name[0] == '.')
                    continue;
                std::ifstream status(base + "/task/" + entry->d_name + "/status");
                for (std::string line; std::getline(status, line);) {
                    if (line.find("ctxt_switches:") != std::string::npos)
                        usage.switches += std::atoll(line.substr(line.find(':') + 1).c_str());
                }
            }
            closedir(tasks);
        }
        std::ifstream stat(base + "/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        // The fields after the command name, which is in parentheses and may hold spaces.
        std::istringstream fields(text.substr(text.rfind(')') + 2));
        std::string field;
        for (int i = 3; i <= 15 && fields >> field; ++i) {
            if (i == 14 || i == 15)
                usage.ticks += std::atoll(field.c_str());
        }
        return usage;
    }

    // Waits for the next X event until the deadline; true when one came (it is in event).
    bool NextEvent(XEvent& event, Clock::time_point deadline) {
        while (!XPending(display_)) {
            const double left = MillisBetween(Clock::now(), deadline);
            if (left <= 0)
                return false;
            pollfd readable{ConnectionNumber(display_), POLLIN, 0};
            poll(&readable, 1, static_cast<int>(left) + 1);
        }
        XNextEvent(display_, &event);
        if (event.type == MapNotify && !event.xmap.override_redirect)
            mapped_ = event.xmap.window;
        return true;
    }

    // The time of the last damage of the next burst: damage, then quietMillis without any.
    std::optional<Clock::time_point> BurstEnd(std::chrono::milliseconds limit) {
        const Clock::time_point giveUp = Clock::now() + limit;
        std::optional<Clock::time_point> last;
        for (;;) {
            const Clock::time_point deadline =
                last ? *last + std::chrono::milliseconds(options_.quietMillis) : giveUp;
            XEvent event;
            if (!NextEvent(event, std::min(deadline, giveUp)))
                return last;
            if (event.type == damageNotify_)
                last = Clock::now();
        }
    }

    // Lets every drawing in progress end: a quiet quarter second.
    void Settle() {
        while (BurstEnd(std::chrono::milliseconds(250))) {
        }
    }

    void Wait(std::chrono::milliseconds time) {
        const Clock::time_point until = Clock::now() + time;
        XEvent event;
        while (NextEvent(event, until)) {
        }
    }

    void Drain() {
        while (XPending(display_)) {
            XEvent event;
            XNextEvent(display_, &event);
        }
    }

    // Keys go to the program's window (the last one mapped), as to a window a user clicked.
    void Focus() {
        if (mapped_)
            XSetInputFocus(display_, mapped_, RevertToPointerRoot, CurrentTime);
        XSync(display_, False);
    }

    void Tap(const std::string& name) {
        const KeyCode code = XKeysymToKeycode(display_, XStringToKeysym(name.c_str()));
        XTestFakeKeyEvent(display_, code, True, CurrentTime);
        XTestFakeKeyEvent(display_, code, False, CurrentTime);
        XFlush(display_);
    }

    void Stop() {
        if (pid_ <= 0)
            return;
        kill(pid_, SIGTERM);
        for (int i = 0; i < 100; ++i) {
            if (waitpid(pid_, nullptr, WNOHANG) == pid_)
                return;
            usleep(20000);
        }
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }

    const Options& options_;
    Display* display_ = nullptr;
    Window root_ = 0;
    Window mapped_ = 0;
    int damageNotify_ = 0;
    pid_t pid_ = -1;
};

} // namespace

int main(int argc, char** argv) {
    Options options;
    int i = 1;
    for (; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (arg == "--runs")
            options.runs = std::atoi(value().c_str());
        else if (arg == "--key")
            options.key = value();
        else if (arg == "--close")
            options.closeKey = value();
        else if (arg == "--signal")
            options.signal = std::atoi(value().c_str());
        else if (arg == "--idle")
            options.idleSeconds = std::atof(value().c_str());
        else if (arg == "--quiet")
            options.quietMillis = std::atoi(value().c_str());
        else if (arg == "--cold-only")
            options.coldOnly = true;
        else if (arg == "--starts-hidden")
            options.startsHidden = true;
        else if (arg == "--bare")
            options.bare = true;
        else if (arg == "--") {
            ++i;
            break;
        } else {
            std::fprintf(stderr, "window_probe: unknown option %s\n", arg.c_str());
            return 2;
        }
    }
    for (; i < argc; ++i)
        options.command.emplace_back(argv[i]);
    if (options.command.empty() && !options.bare) {
        std::fprintf(
            stderr,
            "usage: window_probe [--runs N] [--key KEYSYM] [--close KEYSYM] "
            "[--signal NUMBER] [--idle SECONDS] [--quiet MS] [--cold-only] [--starts-hidden] "
            "(--bare | -- COMMAND...)\n");
        return 2;
    }
    Probe probe(options);
    return probe.Run();
}
