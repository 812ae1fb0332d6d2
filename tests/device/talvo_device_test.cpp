// The talvo-device program itself: a headless run from a script, and the window under Xvfb.
#include "platform/gdi/picture.h"
#include "tests/device/device_window.h"
#include "tests/support/device_run.h"
#include "tests/support/journal_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <poll.h>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using testing_support::BackgroundProgram;
using testing_support::ProgramRun;
using testing_support::ReadHostFile;
using testing_support::RunProgram;
using testing_support::TalvoDevice;
using testing_support::WaitFor;

// The launcher, which starts at boot, is told not to take the soft keys over: the Today screen
// keeps the device's own right soft key.
constexpr std::string_view kKeepTheSoftKeys = "\"AutoRegister\"=dword:00000000\n";

} // namespace

TEST(TalvoDeviceTest, AHeadlessScriptOpensContactsFromTheRightSoftKey) {
    const TalvoDevice device(kKeepTheSoftKeys);
    const ProgramRun run = device.Run("press softright\n"
                                      "dump windows\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("window class=\"DesktopExplorerWindow\""), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("window class=\"Tray\" title=\"Tray\""), std::string::npos) << run.out;
    // Every line is one JSON object (the reader fails the test on one that is not), with its time
    // and its event.
    const std::string journal = device.Journal();
    const testing_support::JournalEvents events = testing_support::ParseJournal(journal);
    for (const testing_support::JournalEvent& event : events)
        EXPECT_TRUE(event.contains("t") && event["t"].is_number_integer() &&
                    event.contains("event") && event["event"].is_string())
            << event;
    EXPECT_TRUE(testing_support::EventsInOrder(
        events, {{"shell.execute", {{"file", R"(\Windows\Start Menu\Contacts.lnk)"}}},
                 {"app.open", {{"app", "contacts"}}}}))
        << journal;
}

TEST(TalvoDeviceTest, TheRightSoftKeyPopsUpTheLaunchersMenuAboveIt) {
    // Plain menus, so that the dump shows the captions.
    const TalvoDevice device("\"OwnerDrawEnabled\"=dword:00000000\n"
                             "\"OwnerDrawEnabled2\"=dword:00000000\n");
    const ProgramRun run = device.Run("wait 1000\n"
                                      "press softright\n"
                                      "dump menu\n"
                                      "press back\n"
                                      "run \"\\Program Files\\Talvo\\talvo.exe\" -showmenul\n"
                                      "dump menu\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("Talvo Editor"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Contacts"), std::string::npos) << run.out;
    const std::string journal = device.Journal();
    // The soft key started a second instance, which handed its request over and ended.
    const testing_support::JournalEvents events = testing_support::ParseJournal(journal);
    EXPECT_TRUE(testing_support::HasEvent(events, "process.start", {{"cmdline", "-showmenu"}}))
        << journal;
    EXPECT_TRUE(testing_support::HasEvent(events, "process.start", {{"cmdline", "-showmenul"}}))
        << journal;
}

TEST(TalvoDeviceTest, AScriptErrorExitsWithTwoAndTheLineBeforeAnythingRuns) {
    const TalvoDevice device;
    const ProgramRun run = device.Run("press back\n\npress sideways\n");
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("line 3: unknown key \"sideways\""), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(device.Folder())) << "the device was not booted";
}

TEST(TalvoDeviceTest, BadOptionsAndHelp) {
    const TalvoDevice device;
    EXPECT_EQ(device.Run("", {"--screen", "100x100"}).exitCode, 2);
    EXPECT_EQ(device.Run("", {"--os-version", "6"}).exitCode, 2);
    EXPECT_EQ(device.Run("", {"--scale", "2"}).exitCode, 2) << "a headless run has no window";
    EXPECT_EQ(RunProgram({.arguments = {device.Binary().string(), "--scale", "0"}}).exitCode, 2);
    EXPECT_EQ(RunProgram({.arguments = {device.Binary().string(), "--help"}}).exitCode, 0);
}

// SDL falls back on drivers that show nothing when no display answers; those count as no
// display unless the user named one.
TEST(TalvoDeviceTest, WithoutADisplayItSaysHowToRunHeadless) {
    struct Case {
        const char* name;
        std::vector<std::string> set;
    };
    const Case cases[] = {
        {"the X11 driver asked for", {"SDL_VIDEODRIVER=x11"}},
        {"no driver asked for", {}},
        // The device boots while SDL starts only once an X server has answered on $DISPLAY.
        {"a display no X server answers on", {"DISPLAY=:58999"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TalvoDevice device;
        testing_support::ProgramStart start = device.Start({});
        // Without a session folder, a display library's own complaint must not come first.
        start.unset = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "XDG_RUNTIME_DIR"};
        start.set = c.set;
        const ProgramRun run = RunProgram(start, std::chrono::seconds(20));
        EXPECT_FALSE(run.timedOut) << "a window no one can see";
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.err.starts_with("talvo-device: no display")) << run.err;
        EXPECT_EQ(run.err.find("no display", 20), std::string::npos) << "said once: " << run.err;
        EXPECT_NE(run.err.find("--headless"), std::string::npos) << run.err;
        EXPECT_FALSE(std::filesystem::exists(device.Folder())) << "the device was not booted";
    }
}

TEST(TalvoDeviceTest, AnInvisibleDriverNamedInSdlVideoDriverIsTaken) {
    for (const char* driver : {"offscreen", "dummy"}) {
        SCOPED_TRACE(driver);
        const TalvoDevice device;
        testing_support::ProgramStart start = device.Start({});
        start.unset = {"DISPLAY", "WAYLAND_DISPLAY"};
        // As with the display's client libraries below, what the driver keeps to the end of the
        // program is not looked for as a leak of talvo-device.
        start.set = {std::string("SDL_VIDEODRIVER=") + driver,
                     "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1"};
        BackgroundProgram window(start);
        EXPECT_TRUE(WaitFor([&] {
            return device.Journal().find("\"cmdline\":\"-startup\"") != std::string::npos;
        })) << "the device did not boot";
        EXPECT_EQ(window.Stop(), 0) << "the window ends with a power off";
    }
}

TEST(TalvoDeviceTest, TheWindowTakesRealKeysAndItsScreenshotShowsTheDevice) {
    const TalvoDevice device(kKeepTheSoftKeys);
    const auto folder = device.Folder();
    testing_support::DeviceWindow window(device, {"--scale", "2"});
    if (!window.DisplayReady())
        GTEST_SKIP() << "Xvfb and xdotool are needed";
    // The window is mapped with the device's first complete frame, not before; its title names
    // the device folder and the screen; it is twice the device's size, as asked.
    ASSERT_TRUE(window.Ready()) << "no talvo-device window";
    const testing_support::ProgramRun geometry =
        window.Display().Xdotool({"getwindowgeometry", window.Id()});
    EXPECT_NE(geometry.out.find("Geometry: 480x772"), std::string::npos) << geometry.out;
    const testing_support::ProgramRun title =
        window.Display().Xdotool({"getwindowname", window.Id()});
    EXPECT_EQ(title.out, "talvo-device - " + folder.string() + " (240x320)\n");
    const auto xdotool = [&window](std::vector<std::string> arguments) {
        return window.Display().Xdotool(std::move(arguments));
    };
    // Once the launcher has started at boot (told not to take the soft keys over), the right
    // soft key opens Contacts.
    ASSERT_EQ(xdotool({"key", "F2"}).exitCode, 0);
    ASSERT_TRUE(WaitFor([&] {
        return ReadHostFile(folder / "journal.jsonl").find("\"app\":\"contacts\"") !=
               std::string::npos;
    })) << ReadHostFile(folder / "journal.jsonl");
    // The same screen headless: the window area (between the strips, which show the time) must
    // match.
    const TalvoDevice headless(kKeepTheSoftKeys);
    const ProgramRun run =
        headless.Run("press softright\nshot " + headless.HostFile("shot.png").string() + "\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    auto expected = gdi::DecodePicture(ReadHostFile(headless.HostFile("shot.png")), nullptr);
    ASSERT_TRUE(expected);

    // The window draws on its own thread, so a shot may come before the last paint; a few
    // shots are taken until one shows the contacts.
    int differing = -1;
    for (int n = 1; n <= 10 && differing != 0; ++n) {
        const auto shot = folder / ("screenshots/shot-" + std::to_string(n) + ".png");
        ASSERT_EQ(xdotool({"key", "F12"}).exitCode, 0);
        ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(shot); }))
            << "no screenshot " << n;
        auto picture = gdi::DecodePicture(ReadHostFile(shot), nullptr);
        ASSERT_TRUE(picture);
        ASSERT_EQ(picture->Width(), 240);
        ASSERT_EQ(picture->Height(), 320);
        differing = 0;
        for (int y = 26; y < 294; ++y)
            for (int x = 0; x < 240; ++x)
                differing += picture->At(x, y) != expected->At(x, y);
    }
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(window.Stop(), 0) << "the window ends with a power off";
}

// A recording that cannot be made is refused when the window starts, not when the session ends.
TEST(TalvoDeviceTest, TheWindowRefusesARecordingItCannotMakeBeforeItIsShown) {
    const testing_support::VirtualDisplay screen;
    if (!screen.Ready())
        GTEST_SKIP() << "Xvfb and xdotool are needed";
    const TalvoDevice device;
    std::filesystem::create_directories(device.HostFile("taken"));
    testing_support::ProgramStart start =
        device.Start({"--record", device.HostFile("taken").string()});
    start.set = {screen.Variable(), "SDL_VIDEODRIVER=x11",
                 "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1"};
    const ProgramRun run = RunProgram(start, std::chrono::seconds(30));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("cannot record the session to " + device.HostFile("taken").string()),
              std::string::npos)
        << run.err;
    EXPECT_EQ(run.out.find("running the device"), std::string::npos) << run.out;
}

// A session in the window, recorded with --record while xdotool types on it through XTest,
// replays headless to the same screen, at either screen size: the last screenshot of each, the
// strips with the clock left out.
class RecordedSession : public ::testing::TestWithParam<int> {};

TEST_P(RecordedSession, ReplaysHeadlessToTheSameScreen) {
    const int scale = GetParam();
    const std::string size = scale == 1 ? "240x320" : "480x640";
    const TalvoDevice device;
    const auto script = device.HostFile("session.script");
    testing_support::DeviceWindow window(device, {"--record", script.string(), "--screen", size});
    if (!window.DisplayReady())
        GTEST_SKIP() << "Xvfb and xdotool are needed";
    ASSERT_TRUE(window.Ready()) << "no talvo-device window";
    // The right soft key's menu, its "Talvo Editor"; Edit, "Insert Popup"; a caption typed, its
    // letters, digit and blanks as keys and its dash as a character alone; a screenshot. Each
    // key waits for the device to show its answer, as a person would.
    const auto journalGrows = [&](const std::vector<std::string>& keys) {
        const std::size_t before = device.Journal().size();
        window.Keys(keys, 200);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_GT(device.Journal().size(), before);
    };
    journalGrows({"F2", "Down", "Return"});
    journalGrows({"F2", "Down", "Down", "Return"});
    window.Type("Games-2 ");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    window.Keys({"F12"});
    const auto windowShot = device.Folder() / "screenshots" / "shot-1.png";
    ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(windowShot); }));
    EXPECT_EQ(window.Stop(), 0);
    ASSERT_TRUE(std::filesystem::exists(script)) << "no recording";
    const std::string recorded = ReadHostFile(script);
    EXPECT_NE(recorded.find("\npress a\n"), std::string::npos) << recorded;
    EXPECT_NE(recorded.find("\ntype -\n"), std::string::npos) << recorded;
    EXPECT_NE(recorded.find("\nshot shot-1.png\n"), std::string::npos) << recorded;

    // The replay is run with the command the recording's header gives, on a device folder of
    // its own.
    const TalvoDevice replay;
    const std::string prefix = "#   talvo-device ";
    const std::size_t header = recorded.find(prefix);
    ASSERT_NE(header, std::string::npos) << recorded;
    std::istringstream words(recorded.substr(header + prefix.size(),
                                             recorded.find('\n', header) - header - prefix.size()));
    testing_support::ProgramStart command{.arguments = {TalvoDevice::Binary().string()},
                                          .folder = replay.Host()};
    for (std::string word; words >> word;) {
        if (word == "DIR")
            word = replay.Folder().string();
        else if (word == script.filename().string())
            word = script.string();
        command.arguments.push_back(word);
    }
    EXPECT_NE(std::find(command.arguments.begin(), command.arguments.end(), size),
              command.arguments.end())
        << recorded;
    const ProgramRun run = RunProgram(command);
    ASSERT_EQ(run.exitCode, 0) << run.err << recorded;
    const auto expected = gdi::DecodePicture(ReadHostFile(windowShot), nullptr);
    const auto replayed = gdi::DecodePicture(ReadHostFile(replay.HostFile("shot-1.png")), nullptr);
    ASSERT_TRUE(expected && replayed);
    ASSERT_EQ(expected->Width(), 240 * scale);
    ASSERT_EQ(replayed->Width(), 240 * scale);
    int differing = 0;
    for (int y = 26 * scale; y < 294 * scale; ++y)
        for (int x = 0; x < 240 * scale; ++x)
            differing += expected->At(x, y) != replayed->At(x, y);
    EXPECT_EQ(differing, 0) << recorded;
}

INSTANTIATE_TEST_SUITE_P(TalvoDeviceTest, RecordedSession, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<int>& param) {
                             return param.param == 1 ? std::string("Small") : std::string("Large");
                         });
