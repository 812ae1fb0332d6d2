// talvo-device: the emulated Pocket PC, in an SDL window or headless with a script.
#include "device/device.h"
#include "device/headless.h"
#include "device/options.h"
#include "device/session_recorder.h"
#include "frontend/boot_thread.h"
#include "frontend/frame_waker.h"
#include "frontend/sdl_library.h"
#include "frontend/sdl_screen.h"
#include "frontend/window_frontend.h"
#include "platform/kernel/host_threads.h"
#include "platform/kernel/scheduler.h"
#include "platform/window/window_manager.h"
#include "talvo/app/talvo_image.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace frontend;

void ReportNoDisplay(const std::string& why) {
    std::fprintf(stderr,
                 "talvo-device: no display to open a window on (%s).\n"
                 "Run it headless instead, with a script of commands:\n"
                 "  talvo-device --headless --script FILE    (see talvo-device --help)\n",
                 why.c_str());
}

// SDL's "offscreen" and "dummy" drivers draw into memory. SDL falls back on them when no display
// answers, and the window would then run unseen and never end.
bool ShowsNothing(const std::string& driver) {
    return strcasecmp(driver.c_str(), "offscreen") == 0 || strcasecmp(driver.c_str(), "dummy") == 0;
}

// Whether the user named the driver in SDL_VIDEODRIVER, a comma-separated list of drivers.
bool AskedFor(const std::string& driver) {
    const char* hint = Sdl().GetHint(SDL_HINT_VIDEODRIVER);
    std::string_view names = hint ? hint : "";
    while (!names.empty()) {
        const std::size_t comma = names.find(',');
        const std::string name(names.substr(0, comma));
        if (strcasecmp(name.c_str(), driver.c_str()) == 0)
            return true;
        names = comma == std::string_view::npos ? std::string_view() : names.substr(comma + 1);
    }
    return false;
}

// The host threads a boot starts: the fallback faces' loader and the first programs' threads.
constexpr int kBootThreads = 6;

// What SDL is told before it starts, so that the window starts in a few milliseconds.
// Environment variables first, set before any other thread runs (a variable set while another
// thread reads the environment may pull the list from under it), then SDL's hints.
void PrepareSdlEnvironment() {
    // Without a session bus, libdbus would launch one for SDL's input-method and screen-saver
    // calls, a process forked at every start. An address with no known transport makes those
    // calls fail at once; a desktop session that has a bus sets the variable, and keeps it.
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);
    // With no input method named, Xlib's own one reads and compiles the locale's whole Compose
    // table when SDL starts, over ten milliseconds, for dead keys and compose sequences that the
    // device's keyboard has no use for. An input-method server that no one runs leaves SDL
    // without one: typed text still comes, each key's characters looked up by Xlib. A user who
    // names an input method (XMODIFIERS=@im=none is Xlib's own, with the Compose table) keeps it.
    setenv("XMODIFIERS", "@im=talvo-device-none", 0);
}

void PrepareSdlHints() {
    // The window's surface is copied to the screen by the X server (shared memory), not through
    // an OpenGL texture: for a 240x320 picture a GL context only costs start-up time and threads.
    Sdl().SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    Sdl().SetHint(SDL_HINT_RENDER_DRIVER, "software");
    // Without a Wayland display named, SDL's Wayland driver would still try the default one and
    // its library print an error of its own when there is no session folder; the window then
    // needs an X display, and says so once when there is none.
    if (!std::getenv("SDL_VIDEODRIVER") && !std::getenv("WAYLAND_DISPLAY"))
        Sdl().SetHint(SDL_HINT_VIDEODRIVER, "x11");
}

// The window's title names the device folder and the screen, so that two devices side by side
// can be told apart.
std::string WindowTitle(const device::Options& options) {
    std::error_code ignored;
    const std::filesystem::path absolute = std::filesystem::absolute(options.folder, ignored);
    return "talvo-device - " + (absolute.empty() ? options.folder : absolute).string() + " (" +
           std::to_string(options.screen.width) + "x" + std::to_string(options.screen.height) + ")";
}

// Loads and starts SDL on the display; the reason there is none when it cannot show a window.
// `display` is the connection that found an X server before SDL was loaded, closed here.
std::optional<std::string> StartSdl(XServerConnection& display) {
    std::string missing;
    if (!OpenSdl(missing))
        return missing;
    PrepareSdlHints();
    const int started = Sdl().Init(SDL_INIT_VIDEO);
    display.Close();
    if (started != 0) {
        const char* named = std::getenv("DISPLAY");
        if (!named || !*named)
            return "DISPLAY is not set";
        if (!display.Answered())
            return std::string("the X display ") + named + " does not answer";
        return std::string(Sdl().GetError());
    }
    const char* current = Sdl().GetCurrentVideoDriver();
    const std::string driver = current ? current : "";
    if (ShowsNothing(driver) && !AskedFor(driver)) {
        Sdl().Quit();
        return "SDL found only its \"" + driver + "\" video driver, which shows nothing";
    }
    return std::nullopt;
}

// The session in the shown window, to its end: the device's frames wake the loop, and what the
// user does goes to the device (and into the recording, when one is open).
int RunSession(device::Device& device, SdlScreen& screen, const device::Options& options,
               device::SessionRecorder& recorder) {
    // Shared with the observer, which the device may still call as it powers off. Set once the
    // boot is over: the loop composes what the boot drew when it starts, and each time the device
    // goes idle after that.
    const auto waker =
        std::make_shared<FrameWaker>(Sdl().RegisterEvents(1), XConnectionOf(screen.Window()));
    device.SetIdleObserver([waker] {
        if (WindowFrontend::FramePending().exchange(true))
            return;
        waker->Wake();
    });
    std::printf("talvo-device: running the device in %s\n", options.folder.string().c_str());
    std::fflush(stdout);
    const bool recording = recorder.IsOpen();
    int code = 0;
    {
        WindowFrontend frontend(device, screen, *waker, recording ? &recorder : nullptr);
        code = frontend.Run();
    }
    if (!recording)
        return code;
    std::string error;
    if (!recorder.Finish(kernel::Now(), error)) {
        std::fprintf(stderr, "talvo-device: %s\n", error.c_str());
        return 1;
    }
    std::printf("talvo-device: the session is in %s\n", options.record->string().c_str());
    return code;
}

// The window: the device boots on a thread of its own while SDL starts and makes the window;
// the window is shown with the device's first frame.
int RunDevice(const device::Options& options, const device::DeviceConfig& config) {
    // Destroyed in this order: the boot thread ends first, then the device (a power off), then
    // the window.
    SdlScreen screen(config.screen.width, config.screen.height);
    device::Device device(config, screen);
    BootThread boot(device, screen);
    // An X server that answers is a display: the device boots while SDL is loaded and started on
    // it (loading SDL and the libraries it is linked to is a third of the window's start). The
    // connection is closed once SDL has its own.
    XServerConnection display;
    if (display.Answered()) {
        // While SDL's libraries are loaded no thread can be made, so the threads the boot starts
        // its programs on are made first.
        kernel::host_threads::Reserve(kBootThreads);
        boot.Go();
    }
    if (const std::optional<std::string> none = StartSdl(display)) {
        // A boot under way ends as the device powers off.
        boot.Cancel();
        ReportNoDisplay(*none);
        return 1;
    }
    boot.Go();
    std::string error;
    const bool opened = screen.Open(WindowTitle(options), options.scale, error);
    const device::BootResult result = boot.Finish();
    if (!opened) {
        std::fprintf(stderr, "talvo-device: cannot open the window: %s\n", error.c_str());
        return 1;
    }
    if (!result.report.empty())
        std::fprintf(stderr, "talvo-device: %s\n", result.report.c_str());
    if (!result.ok)
        return 1;
    // The recording's place is checked before the window is shown, so that a session is not
    // done in vain; its time starts with the booted device's clock.
    device::SessionRecorder recorder;
    if (options.record && !recorder.Open(*options.record, config.screen, config.osMajorVersion,
                                         kernel::Now(), error)) {
        std::fprintf(stderr, "talvo-device: %s\n", error.c_str());
        return 1;
    }
    return RunSession(device, screen, options, recorder);
}

int RunWindow(const device::Options& options) {
    PrepareSdlEnvironment();
    device::DeviceConfig config;
    config.folder = options.folder;
    config.screen = options.screen;
    config.osMajorVersion = options.osMajorVersion;
    config.clock = options.clock.value_or(kernel::ClockMode::Real);
    // The screen's size and dpi must be set before the panel is measured and drawn at that dpi.
    window::SetScreen(config.screen.width, config.screen.height, config.screen.dpi);
    const int code = RunDevice(options, config);
    // SDL was not started when the display was missing; quitting it then does nothing.
    if (SdlOpened())
        Sdl().Quit();
    return code;
}

} // namespace

int main(int argc, char** argv) {
    const device::ParsedOptions parsed =
        device::ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "talvo-device: %s\n%s(talvo-device --help tells more)\n",
                     parsed.error.c_str(), device::UsageLines().c_str());
        return 2;
    }
    const device::Options& options = parsed.options;
    if (options.version) {
        std::printf("talvo-device %s\n", TALVO_VERSION);
        return 0;
    }
    if (options.help) {
        std::fputs(device::UsageText().c_str(), stdout);
        return 0;
    }
    // "\Program Files\Talvo\talvo.exe" of the device runs the program itself.
    RegisterTalvoProgram();
    if (options.headless)
        return device::RunHeadless(options, std::cout, std::cerr);
    if (options.script)
        std::fprintf(stderr, "talvo-device: the script is read only with --headless\n");
    return RunWindow(options);
}
