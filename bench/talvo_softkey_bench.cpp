// Talvo on the emulated device: from a press of the right soft key to the first composed frame
// that shows the menu, on a device booted with Talvo running and its soft-key take-over done;
// and the cold start that boots, presses the key and writes a shot: whole talvo-device
// processes, new processes of this program that time each step, and starts in this process.
#include <benchmark/benchmark.h>

#include "device/device.h"
#include "device/keys.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/process.h"
#include "platform/menus/menus.h"
#include "platform/text/wide.h"
#include "platform/window/window.h"
#include "talvo/app/talvo_image.h"
#include "talvo/menu/menu_file.h"
#include "talvo/menu/menu_item.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double Millis(Clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}
double Seconds(Clock::duration duration) {
    return std::chrono::duration<double>(duration).count();
}

// The start-up's icon pass waits 25 device seconds after a boot; the driver lets this much
// device time pass so that the pass is over before anything is timed.
constexpr DWORD kAfterIconPass = 30000;
// The menu's owner stays up 200 ms after a menu closes; the driver waits this long after each.
constexpr DWORD kAfterMenuClosed = 300;

// A fresh folder in the host's temporary folder, removed with everything in it at the end.
class TempFolder {
public:
    explicit TempFolder(const std::string& prefix) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("cannot create a temporary folder");
        path_ = pattern;
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

void AppendRecord(std::vector<BYTE>& file, MenuItemKind kind, const WideStr& caption,
                  const WCHAR* path) {
    const MenuItem item(caption.c_str(), path, u"", kind);
    BYTE record[kMenuRecordMaxSize];
    const DWORD size = EncodeMenuRecord(item, record, kMenuRecordMaxSize);
    file.insert(file.end(), record, record + size);
}

// A right menu whose top level holds `entries` commands, pointing at the device's programs and
// shortcuts. With chinese, one caption in ten is Chinese, which the text stack draws from a
// fallback face; the seventh entry is one of them, so the first page shows it.
std::string FlatMenuFile(int entries, bool chinese) {
    constexpr std::array<const WCHAR*, 5> kTargets{
        u"\\Windows\\Start Menu\\Contacts.lnk", u"\\Windows\\notes.exe", u"\\Windows\\calc.exe",
        u"\\Windows\\tmail.exe", u"\\Windows\\Start Menu\\Calculator.lnk"};
    std::vector<BYTE> file;
    AppendRecord(file, MenuItemKind::Popup, u"Talvo", u"");
    for (int i = 1; i <= entries; ++i) {
        const WideStr number = Utf8ToWide(std::to_string(i));
        const WideStr caption =
            chinese && i % 10 == 7 ? u"\u8BB0\u4E8B\u672C " + number : u"Program " + number;
        AppendRecord(file, MenuItemKind::Command, caption,
                     kTargets[static_cast<std::size_t>(i) % kTargets.size()]);
    }
    AppendMenuWord(file, 0);
    AppendMenuWord(file, 0);
    return std::string(file.begin(), file.end());
}

struct MenuSetup {
    int entries = 100;
    bool paging = false;
    bool ownerDraw = true;
    bool chinese = true;
};

// Fills folder with a device as a user has it: booted once (the default image, Talvo's first
// start and its take-over of the soft keys), then the right menu replaced by the benchmark's
// and the program's options set. A later value in the registry file wins over an earlier one.
void PrepareDeviceFolder(const std::filesystem::path& folder, const MenuSetup& setup) {
    RegisterTalvoProgram();
    {
        kernel::DriverThread driver;
        device::HeadlessScreen screen;
        device::DeviceConfig config;
        config.folder = folder;
        device::Device device(config, screen);
        if (!device.Boot().ok)
            throw std::runtime_error("the device did not boot");
        device.WaitUntilIdle();
        device.PowerOff();
    }
    std::ofstream(folder / "fs/Program Files/Talvo/default.menu", std::ios::binary)
        << FlatMenuFile(setup.entries, setup.chinese);
    char options[256];
    std::snprintf(options, sizeof options,
                  "\n[HKEY_CURRENT_USER\\software\\Osmik]\n"
                  "\"MultiRowsEnabled\"=dword:%08x\n"
                  "\"RowsNum\"=dword:0000000a\n"
                  "\"OwnerDrawEnabled\"=dword:%08x\n"
                  "\"OwnerDrawEnabled2\"=dword:%08x\n",
                  setup.paging ? 1u : 0u, setup.ownerDraw ? 1u : 0u, setup.ownerDraw ? 1u : 0u);
    std::ofstream(folder / "registry.reg", std::ios::binary | std::ios::app) << options;
}

// Writes the frame for a person to look at, when TALVO_BENCH_SHOTS names a folder.
void KeepShot(const gdi::PixelBuffer& frame, const std::string& name) {
    const char* folder = std::getenv("TALVO_BENCH_SHOTS");
    if (!folder)
        return;
    std::string error;
    device::WritePng(frame, (std::filesystem::path(folder) / name).string(), error);
}

// A device booted on a prepared folder, Talvo running, every start-up pass over, the Today
// screen in front. The benchmark's thread holds the device clock between its steps, as the
// script runner does.
class SoftKeyDevice {
public:
    explicit SoftKeyDevice(const MenuSetup& setup) : folder_("talvo-softkey-bench") {
        PrepareDeviceFolder(folder_.Path(), setup);
        device::DeviceConfig config;
        config.folder = folder_.Path();
        device_ = std::make_unique<device::Device>(config, screen_);
        if (!device_->Boot().ok)
            throw std::runtime_error("the device did not boot");
        device_->WaitUntilIdle();
        Sleep(kAfterIconPass);
        device_->WaitUntilIdle();
        device_->Screen().Update(true);
    }
    ~SoftKeyDevice() { device_->PowerOff(); }
    SoftKeyDevice(const SoftKeyDevice&) = delete;
    SoftKeyDevice& operator=(const SoftKeyDevice&) = delete;

    // Presses the right soft key and composes the frame once the device is idle again, which
    // is when Talvo's menu has painted and waits for input. The key acts on its release (the
    // shell's hotkey), which starts "talvo.exe -showmenu"; that second instance hands the
    // request to the running one and ends, and the running one pops the menu up. False when no
    // menu opened or no new frame was made.
    bool PressToFrame() {
        device::SendKeyDown(VK_TSOFT2);
        device_->WaitUntilIdle();
        device::SendKeyUp(VK_TSOFT2);
        device_->WaitUntilIdle();
        return device_->Screen().Update();
    }
    static bool MenuOpen() { return !menus::OpenMenus().empty(); }

    // Closes the menu with Back and lets its owner go away. False when a menu stays open.
    bool CloseMenu() {
        device::SendKeyDown(VK_ESCAPE);
        device_->WaitUntilIdle();
        device::SendKeyUp(VK_ESCAPE);
        device_->WaitUntilIdle();
        Sleep(kAfterMenuClosed);
        device_->WaitUntilIdle();
        device_->Screen().Update();
        return menus::OpenMenus().empty();
    }

    const gdi::PixelBuffer& Frame() const { return screen_.Frame(); }

private:
    TempFolder folder_;
    kernel::DriverThread driver_;
    device::HeadlessScreen screen_;
    std::unique_ptr<device::Device> device_;
};

MenuSetup SetupOf(const benchmark::State& state) {
    MenuSetup setup;
    setup.entries = static_cast<int>(state.range(0));
    setup.paging = state.range(1) != 0;
    setup.ownerDraw = state.range(2) != 0;
    return setup;
}

std::string SetupName(const MenuSetup& setup) {
    return std::to_string(setup.entries) + (setup.paging ? "-paged" : "-scrolled") +
           (setup.ownerDraw ? "-ownerdraw" : "-plain");
}

// The soft key's press to the first frame that shows the menu, with the caches of the host
// process warm: a first press is made and closed before the timing (the cold start is timed by
// the benchmarks below).
void BM_SoftKeyToMenuFrame(benchmark::State& state) {
    const MenuSetup setup = SetupOf(state);
    SoftKeyDevice device(setup);
    if (!device.PressToFrame() || !SoftKeyDevice::MenuOpen()) {
        state.SkipWithError("the soft key showed no menu");
        return;
    }
    KeepShot(device.Frame(), "softkey-" + SetupName(setup) + ".png");
    if (!device.CloseMenu()) {
        state.SkipWithError("the menu did not close");
        return;
    }
    for (auto _ : state) {
        const auto start = Clock::now();
        const bool framed = device.PressToFrame();
        const auto stop = Clock::now();
        if (!framed || !SoftKeyDevice::MenuOpen()) {
            state.SkipWithError("the soft key showed no menu");
            break;
        }
        state.SetIterationTime(Seconds(stop - start));
        if (!device.CloseMenu()) {
            state.SkipWithError("the menu did not close");
            break;
        }
    }
}
BENCHMARK(BM_SoftKeyToMenuFrame)
    ->ArgNames({"entries", "paging", "ownerdraw"})
    ->ArgsProduct({{100, 1000, 10000}, {0, 1}, {1, 0}})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// The moments of one cold start, in the order a headless script runs it, with this thread
// holding the device clock between its steps as the script runner does: the device boots on a
// prepared folder (the platform, the shell, Talvo's start from the StartUp folder with both
// menus loaded and built and the soft keys taken over) until it is idle; the soft key is
// pressed; the frame is composed; a shot is written; the device powers off (once the menu is
// closed and its owner gone, which is not timed). With iconPass 30 device seconds pass before
// the press, in which Talvo's start-up icon pass runs (25 seconds after the boot); a script
// that presses the key at once never waits for it.
struct ColdStartTimes {
    Clock::time_point start, booted, iconsDone, pressed, composed, shotDone, settled, stopped;
    bool ok = false;
};

ColdStartTimes RunColdStart(const std::filesystem::path& folder, bool iconPass) {
    ColdStartTimes times;
    kernel::DriverThread driver;
    device::HeadlessScreen screen;
    device::DeviceConfig config;
    config.folder = folder;
    times.start = Clock::now();
    auto device = std::make_unique<device::Device>(config, screen);
    if (!device->Boot().ok)
        return times;
    device->WaitUntilIdle();
    times.booted = Clock::now();
    if (iconPass) {
        Sleep(kAfterIconPass);
        device->WaitUntilIdle();
    }
    times.iconsDone = Clock::now();
    device::SendKeyDown(VK_TSOFT2);
    device->WaitUntilIdle();
    device::SendKeyUp(VK_TSOFT2);
    device->WaitUntilIdle();
    times.pressed = Clock::now();
    const bool framed = device->Screen().Update();
    times.composed = Clock::now();
    std::string error;
    const bool written =
        device::WritePng(screen.Frame(), (folder.parent_path() / "shot.png").string(), error);
    times.shotDone = Clock::now();
    const bool shown = !menus::OpenMenus().empty();
    device::SendKeyDown(VK_ESCAPE);
    device->WaitUntilIdle();
    device::SendKeyUp(VK_ESCAPE);
    device->WaitUntilIdle();
    Sleep(kAfterMenuClosed);
    device->WaitUntilIdle();
    times.settled = Clock::now();
    device->PowerOff();
    device.reset();
    times.stopped = Clock::now();
    times.ok = framed && shown && written;
    return times;
}

// Sums of the steps of several cold starts, reported as averages in milliseconds.
struct ColdStartSteps {
    double load = 0, boot = 0, icons = 0, press = 0, compose = 0, shot = 0, off = 0, exit = 0;

    void Add(const ColdStartTimes& times) {
        boot += Millis(times.booted - times.start);
        icons += Millis(times.iconsDone - times.booted);
        press += Millis(times.pressed - times.iconsDone);
        compose += Millis(times.composed - times.pressed);
        shot += Millis(times.shotDone - times.composed);
        off += Millis(times.stopped - times.settled);
    }
    void Report(benchmark::State& state, bool iconPass, bool process) const {
        const auto average = [](double total) {
            return benchmark::Counter(total, benchmark::Counter::kAvgIterations);
        };
        if (process)
            state.counters["load_ms"] = average(load);
        state.counters["boot_ms"] = average(boot);
        if (iconPass)
            state.counters["icons_ms"] = average(icons);
        state.counters["press_ms"] = average(press);
        state.counters["compose_ms"] = average(compose);
        state.counters["shot_ms"] = average(shot);
        state.counters["poweroff_ms"] = average(off);
        if (process)
            state.counters["exit_ms"] = average(exit);
    }
};

// Cold starts in this process, one after another: the device is new each time, but the host
// process keeps what earlier starts loaded (fonts, glyph caches). Timed from the boot to the
// menu's frame.
void BM_ColdStartInProcess(benchmark::State& state) {
    MenuSetup setup;
    setup.entries = static_cast<int>(state.range(0));
    const bool iconPass = state.range(1) != 0;
    TempFolder folder("talvo-cold-bench");
    const auto device = folder.Path() / "device";
    PrepareDeviceFolder(device, setup);
    ColdStartSteps steps;
    for (auto _ : state) {
        const ColdStartTimes times = RunColdStart(device, iconPass);
        if (!times.ok) {
            state.SkipWithError("the cold start showed no menu");
            break;
        }
        state.SetIterationTime(Seconds(times.composed - times.start));
        steps.Add(times);
    }
    steps.Report(state, iconPass, false);
}
BENCHMARK(BM_ColdStartInProcess)
    ->ArgNames({"entries", "icon_pass"})
    ->ArgsProduct({{100, 1000, 10000}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// When this program is started with kColdStartFlag FOLDER ICONS it makes one cold start on the
// prepared device folder and prints its moments on the host's steady clock, which every
// process of the host shares, so that the parent can set them against the child's start.
constexpr const char* kColdStartFlag = "--talvo-cold-start";
Clock::time_point mainEntered;

std::string FormatTimes(const ColdStartTimes& times) {
    std::string text;
    for (const Clock::time_point point :
         {mainEntered, times.start, times.booted, times.iconsDone, times.pressed, times.composed,
          times.shotDone, times.settled, times.stopped})
        text += std::to_string(point.time_since_epoch().count()) + " ";
    return text;
}

int ColdStartChild(const char* folder, const char* iconPass) {
    RegisterTalvoProgram();
    const ColdStartTimes times = RunColdStart(folder, std::string(iconPass) == "1");
    if (!times.ok)
        return 1;
    std::printf("%s\n", FormatTimes(times).c_str());
    std::fflush(stdout);
    return 0;
}

// talvo-device beside the benchmark's folder in the build tree, or where TALVO_DEVICE says.
std::filesystem::path DeviceProgram() {
    if (const char* named = std::getenv("TALVO_DEVICE"))
        return named;
    std::error_code ignored;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ignored);
    return self.parent_path().parent_path() / "talvo-device";
}

// How a started program ended.
struct ProgramResult {
    bool ran = false;
    int exitCode = -1; // when it exited
    int signal = 0;    // when a signal ended it
};

// Runs a program with its input empty and its error output thrown away. Its standard output
// goes to output when one is given, else it is thrown away too.
ProgramResult RunProgram(const std::vector<std::string>& arguments, std::string* output = nullptr) {
    int pipeEnds[2] = {-1, -1};
    if (output && pipe(pipeEnds) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (output) {
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
        posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
        posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
    } else {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    }
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (output) {
        close(pipeEnds[1]);
        char buffer[4096];
        for (ssize_t count; (count = read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
            output->append(buffer, static_cast<std::size_t>(count));
        close(pipeEnds[0]);
    }
    ProgramResult result;
    int status = 0;
    if (spawned != 0 || waitpid(child, &status, 0) != child)
        return result;
    result.ran = true;
    if (WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        result.signal = WTERMSIG(status);
    return result;
}

// One cold start in a new process of this program, whose moments are set against the moment it
// was started: load_ms is the start of the process to its main function (the libraries loaded,
// the static objects made), exit_ms its power-off to its end. Timed from the process's start to
// the menu's frame. This program links the same libraries as talvo-device. state.range(2) off
// leaves the captions Latin, so that no fallback face is needed.
void BM_ColdStartFreshProcess(benchmark::State& state) {
    MenuSetup setup;
    setup.entries = static_cast<int>(state.range(0));
    const bool iconPass = state.range(1) != 0;
    setup.chinese = state.range(2) != 0;
    TempFolder folder("talvo-cold-fresh-bench");
    const auto device = folder.Path() / "device";
    PrepareDeviceFolder(device, setup);
    std::error_code ignored;
    const std::vector<std::string> arguments{
        std::filesystem::read_symlink("/proc/self/exe", ignored).string(), kColdStartFlag,
        device.string(), iconPass ? "1" : "0"};
    ColdStartSteps steps;
    int crashed = 0;
    for (auto _ : state) {
        std::string output;
        const auto spawned = Clock::now();
        const ProgramResult result = RunProgram(arguments, &output);
        const auto ended = Clock::now();
        std::vector<Clock::time_point> points;
        std::istringstream in(output);
        for (Clock::rep count; in >> count;)
            points.emplace_back(Clock::duration(count));
        // A process that a signal ends after it printed its moments is counted, as below.
        if (points.size() != 9 || (result.signal == 0 && result.exitCode != 0)) {
            state.SkipWithError("the cold start in a new process failed");
            break;
        }
        crashed += result.signal != 0 ? 1 : 0;
        ColdStartTimes times;
        times.start = points[1];
        times.booted = points[2];
        times.iconsDone = points[3];
        times.pressed = points[4];
        times.composed = points[5];
        times.shotDone = points[6];
        times.settled = points[7];
        times.stopped = points[8];
        steps.Add(times);
        // The device starts where main does; the time between goes to loading.
        steps.load += Millis(points[0] - spawned);
        steps.boot += Millis(points[1] - points[0]);
        steps.exit += Millis(ended - times.stopped);
        state.SetIterationTime(Seconds(times.composed - spawned));
    }
    steps.Report(state, iconPass, true);
    state.counters["crashed"] =
        benchmark::Counter(static_cast<double>(crashed), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ColdStartFreshProcess)
    ->ArgNames({"entries", "icon_pass", "chinese"})
    ->ArgsProduct({{100, 1000, 10000}, {0, 1}, {1}})
    ->Args({100, 0, 0})
    ->Args({100, 1, 0})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// What the timed talvo-device process does.
enum class ColdRun {
    Help,      // --help: the process starts, loads its libraries and ends; no device
    Boot,      // an empty script: boot on the prepared folder and power off
    Press,     // press softright
    PressShot, // press softright, then shot: the cold start to the menu's first frame
};

// A whole talvo-device --headless process on a prepared device folder, timed from its start to
// its exit on the host's steady clock. state.range(0) is the menu's entries, state.range(1)
// paging.
void BM_ColdStartProcess(benchmark::State& state, ColdRun run) {
    const std::filesystem::path program = DeviceProgram();
    if (!std::filesystem::exists(program)) {
        state.SkipWithError("talvo-device not found; build it, or name it in TALVO_DEVICE");
        return;
    }
    MenuSetup setup;
    setup.entries = static_cast<int>(state.range(0));
    setup.paging = state.range(1) != 0;
    TempFolder folder("talvo-cold-process-bench");
    const auto device = folder.Path() / "device";
    PrepareDeviceFolder(device, setup);
    const auto script = folder.Path() / "script.txt";
    const auto shot = folder.Path() / "shot.png";
    {
        std::ofstream out(script, std::ios::binary);
        if (run == ColdRun::Press || run == ColdRun::PressShot)
            out << "press softright\n";
        if (run == ColdRun::PressShot)
            out << "shot " << shot.string() << "\n";
    }
    std::vector<std::string> arguments{program.string()};
    if (run == ColdRun::Help)
        arguments.push_back("--help");
    else
        arguments.insert(arguments.end(),
                         {"--headless", "--device", device.string(), "--script", script.string()});
    // A run that a signal ends after its work is counted, not fatal: the figure stays
    // comparable while the count shows how often it happens.
    int crashed = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        const ProgramResult result = RunProgram(arguments);
        const auto stop = Clock::now();
        if (!result.ran || (result.signal == 0 && result.exitCode != 0)) {
            state.SkipWithError(
                ("talvo-device exited with " + std::to_string(result.exitCode)).c_str());
            break;
        }
        crashed += result.signal != 0 ? 1 : 0;
        state.SetIterationTime(Seconds(stop - start));
    }
    state.counters["crashed"] =
        benchmark::Counter(static_cast<double>(crashed), benchmark::Counter::kAvgIterations);
    if (run == ColdRun::PressShot && !std::filesystem::exists(shot))
        state.SkipWithError("talvo-device wrote no shot");
}
BENCHMARK_CAPTURE(BM_ColdStartProcess, help, ColdRun::Help)
    ->ArgNames({"entries", "paging"})
    ->Args({100, 0})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ColdStartProcess, boot, ColdRun::Boot)
    ->ArgNames({"entries", "paging"})
    ->Args({100, 0})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ColdStartProcess, press, ColdRun::Press)
    ->ArgNames({"entries", "paging"})
    ->Args({100, 0})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ColdStartProcess, press_shot, ColdRun::PressShot)
    ->ArgNames({"entries", "paging"})
    ->ArgsProduct({{100, 1000, 10000}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    mainEntered = Clock::now();
    if (argc == 4 && std::string(argv[1]) == kColdStartFlag)
        return ColdStartChild(argv[2], argv[3]);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
