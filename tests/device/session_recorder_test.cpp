// The window's session written as a script: what each kind of input becomes, with the device
// time between, the file put in place only when the session is finished, the device it was
// made on named so that its replay runs on one like it, and a place it cannot be written to
// refused before the session starts.
#include "device/script.h"
#include "device/session_recorder.h"
#include "platform/gdi/picture.h"
#include "tests/support/device_run.h"
#include "tests/support/journal_reader.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using testing_support::ReadHostFile;

constexpr device::ScreenMode kSmallScreen{240, 320, 96};
constexpr device::ScreenMode kLargeScreen{480, 640, 192};

// The launcher, which starts at boot, leaves the right soft key to the Today screen.
constexpr std::string_view kRightSoftKeyOpensContacts = "\"AutoRegister\"=dword:00000000\n";

// The recording's lines without its opening comment.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        std::string line = text.substr(at, end - at);
        if (!line.empty() && line[0] != '#')
            lines.push_back(line);
        at = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

// The replay command of the recording's header, its words as a program's arguments: the
// device folder in place of DIR and this build's talvo-device in place of its name.
std::vector<std::string> ReplayCommand(const std::string& recording,
                                       const testing_support::TalvoDevice& replay) {
    const std::string marker = "\n#   talvo-device ";
    const std::size_t at = recording.find(marker);
    if (at == std::string::npos)
        return {};
    std::istringstream words(recording.substr(at + 5, recording.find('\n', at + 1) - (at + 5)));
    std::vector<std::string> arguments;
    for (std::string word; words >> word;) {
        if (word == "talvo-device")
            word = testing_support::TalvoDevice::Binary().string();
        else if (word == "DIR")
            word = replay.Folder().string();
        arguments.push_back(word);
    }
    return arguments;
}

TEST(SessionRecorderTest, WritesEachInputWithTheDeviceTimeBeforeIt) {
    testing_support::TempDir folder;
    const auto path = folder.Path() / "session.script";
    device::SessionRecorder recorder;
    std::string error;
    ASSERT_TRUE(recorder.Open(path, kSmallScreen, 5, 1000, error)) << error;
    recorder.KeyDown(0x71, 1500); // the right soft key, held 80 ms
    recorder.KeyUp(0x71, 1580);
    recorder.KeyDown(0x28, 1900); // down, up at once
    recorder.KeyUp(0x28, 1900);
    recorder.Tap(120, 40, 2300);
    for (char16_t c : std::u16string(u"Ab \u00e9"))
        recorder.Type(c, 2500);
    recorder.Type(u'\r', 2600); // no line end in a type line
    recorder.Type(u' ', 2700);
    recorder.TapAndHold(30, 200, 3000);
    // A key held while another goes down and up: its own down and up lines.
    recorder.KeyDown(0x25, 3100);
    recorder.KeyDown(0x27, 3200);
    recorder.KeyUp(0x27, 3250);
    recorder.KeyUp(0x25, 3400);
    recorder.Shot("shot-1.png", 3500);
    // Up again sooner than any program tells a hold from a press: a press, and the 40 ms it
    // was down stay in the wait after it.
    recorder.KeyDown(0x0D, 3600);
    recorder.KeyUp(0x0D, 3640);
    recorder.Drag(10, 100, 200, 110, 3900);
    EXPECT_FALSE(std::filesystem::exists(path)) << "only a finished recording takes the name";
    ASSERT_TRUE(recorder.Finish(4000, error)) << error;

    const std::vector<std::string> lines = Lines(ReadHostFile(path));
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "device screen 240x320 os-version 5",
                         "wait 500",
                         "hold softright 80",
                         "wait 320",
                         "press down",
                         "wait 400",
                         "tap 120 40",
                         "wait 200",
                         "type Ab \xc3\xa9 ",
                         "wait 300",
                         "taphold 30 200",
                         "wait 100",
                         "down left",
                         "wait 100",
                         "hold right 50",
                         "wait 150",
                         "up left",
                         "wait 100",
                         "shot shot-1.png",
                         "wait 100",
                         "press action",
                         "wait 300",
                         "drag 10 100 200 110",
                         "wait 100",
                     }));
    // Every line is one the script language reads back as written.
    for (const std::string& line : lines) {
        const device::ParsedLine parsed = device::ParseScriptLine(line);
        EXPECT_TRUE(parsed.command) << line << ": " << parsed.error;
    }
    EXPECT_EQ(device::ParseScriptLine("type Ab \xc3\xa9 ").command->text, "Ab \xc3\xa9 ");
}

TEST(SessionRecorderTest, AnEarlierRecordingStaysUntilTheNewOneIsFinished) {
    testing_support::TempDir folder;
    const auto path = folder.Path() / "session.script";
    folder.WriteFile("session.script", "wait 1\n");
    {
        device::SessionRecorder recorder;
        std::string error;
        ASSERT_TRUE(recorder.Open(path, kSmallScreen, 5, 0, error)) << error;
        recorder.Tap(1, 2, 10);
        // Ended without Finish, as a window that is killed.
    }
    EXPECT_EQ(ReadHostFile(path), "wait 1\n");
    EXPECT_EQ(
        Lines(ReadHostFile(folder.Path() / "session.script.recording")),
        (std::vector<std::string>{"device screen 240x320 os-version 5", "wait 10", "tap 1 2"}));
}

// A session at 480x640: a tap on the right soft key, which is off a 240x320 screen, and a shot.
TEST(SessionRecorderTest, ARecordingReplaysWithItsHeadersCommandAndOnlyOnTheDeviceItWasMadeOn) {
    const testing_support::TalvoDevice replay(kRightSoftKeyOpensContacts);
    const auto path = replay.HostFile("session.script");
    device::SessionRecorder recorder;
    std::string error;
    ASSERT_TRUE(recorder.Open(path, kLargeScreen, 5, 0, error)) << error;
    recorder.Tap(440, 620, 2000);
    recorder.Shot("replayed.png", 3000);
    ASSERT_TRUE(recorder.Finish(3500, error)) << error;
    const std::string recording = ReadHostFile(path);

    testing_support::ProgramStart start{.arguments = ReplayCommand(recording, replay)};
    ASSERT_FALSE(start.arguments.empty()) << recording;
    start.folder = replay.Host();
    const testing_support::ProgramRun run = testing_support::RunProgram(start);
    ASSERT_EQ(run.exitCode, 0) << run.err << recording;
    EXPECT_TRUE(testing_support::HasEvent(testing_support::ParseJournal(replay.Journal()),
                                          "app.open", {{"app", "contacts"}}))
        << replay.Journal();
    const auto shot = gdi::DecodePicture(ReadHostFile(replay.HostFile("replayed.png")), nullptr);
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->Width(), 480);
    EXPECT_EQ(shot->Height(), 640);

    // Run without what the header gives, the replay stops at the line that names the device,
    // before the tap, and says what to run it with.
    struct Case {
        std::vector<std::string> options;
        std::string says;
        std::string lacks;
    };
    const Case cases[] = {
        {{},
         "line 3: this script needs --screen 480x640 (this device has --screen 240x320); run "
         "it with --screen 480x640",
         "--os-version"},
        {{"--screen", "480x640", "--os-version", "4"},
         "line 3: this script needs --os-version 5 (this device has --os-version 4); run it "
         "with --os-version 5",
         "--screen"},
    };
    for (const Case& c : cases) {
        const testing_support::TalvoDevice elsewhere(kRightSoftKeyOpensContacts);
        const testing_support::ProgramRun wrong = elsewhere.RunFile(path, c.options);
        EXPECT_EQ(wrong.exitCode, 2) << wrong.err;
        EXPECT_NE(wrong.err.find(c.says), std::string::npos) << wrong.err;
        EXPECT_EQ(wrong.err.find(c.lacks), std::string::npos) << wrong.err;
        EXPECT_FALSE(testing_support::HasEvent(testing_support::ParseJournal(elsewhere.Journal()),
                                               "app.open", {{"app", "contacts"}}))
            << "nothing after the device line runs";
    }
}

TEST(SessionRecorderTest, APlaceTheRecordingCannotBeWrittenToIsRefusedAtOpen) {
    testing_support::TempDir folder;
    const auto path = folder.Path() / "session.script";
    const auto beside = folder.Path() / "session.script.recording";
    struct Case {
        const char* what;
        std::filesystem::path target;
        std::string says;
    };
    const Case cases[] = {
        {"fifo", path, beside.string() + " is a FIFO"},
        {"folder beside", path, beside.string() + " is a folder"},
        {"folder", path, "it is a folder"},
        {"none", folder.Path() / "no such folder" / "s.script", "No such file or directory"},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(path);
        std::filesystem::remove_all(beside);
        int reader = -1;
        if (std::string(c.what) == "fifo") {
            ASSERT_EQ(::mkfifo(beside.c_str(), 0600), 0);
            // With a reader, a write end opened the blocking way would be had at once; the
            // FIFO must still be refused.
            reader = ::open(beside.c_str(), O_RDONLY | O_NONBLOCK);
        } else if (std::string(c.what) == "folder beside") {
            std::filesystem::create_directory(beside);
        } else if (std::string(c.what) == "folder") {
            std::filesystem::create_directory(path);
        }
        device::SessionRecorder recorder;
        std::string error;
        EXPECT_FALSE(recorder.Open(c.target, kSmallScreen, 5, 0, error)) << c.what;
        EXPECT_FALSE(recorder.IsOpen()) << c.what;
        EXPECT_EQ(error, "cannot record the session to " + c.target.string() + ": " + c.says)
            << c.what;
        if (reader >= 0)
            ::close(reader);
    }
}

} // namespace
