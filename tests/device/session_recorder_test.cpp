// The window's session written as a script: what each kind of input becomes, with the device
// time between, and the file put in place only when the session is finished.
#include "device/script.h"
#include "device/session_recorder.h"
#include "tests/support/device_run.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using testing_support::ReadHostFile;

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

TEST(SessionRecorderTest, WritesEachInputWithTheDeviceTimeBeforeIt) {
    testing_support::TempDir folder;
    const auto path = folder.Path() / "session.script";
    device::SessionRecorder recorder;
    std::string error;
    ASSERT_TRUE(recorder.Open(path, 1000, error)) << error;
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
    EXPECT_FALSE(std::filesystem::exists(path)) << "only a finished recording takes the name";
    ASSERT_TRUE(recorder.Finish(4000, error)) << error;

    const std::vector<std::string> lines = Lines(ReadHostFile(path));
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "wait 500", "hold softright 80", "wait 320", "press down", "wait 400",
                         "tap 120 40", "wait 200", "type Ab \xc3\xa9 ", "wait 300",
                         "taphold 30 200", "wait 100", "down left", "wait 100", "hold right 50",
                         "wait 150", "up left", "wait 100", "shot shot-1.png", "wait 500"}));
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
        ASSERT_TRUE(recorder.Open(path, 0, error)) << error;
        recorder.Tap(1, 2, 10);
        // Ended without Finish, as a window that is killed.
    }
    EXPECT_EQ(ReadHostFile(path), "wait 1\n");
    EXPECT_EQ(Lines(ReadHostFile(folder.Path() / "session.script.recording")),
              (std::vector<std::string>{"wait 10", "tap 1 2"}));

    device::SessionRecorder unwritable;
    std::string error;
    EXPECT_FALSE(unwritable.Open(folder.Path() / "no such folder" / "s.script", 0, error));
    EXPECT_NE(error.find("no such folder"), std::string::npos) << error;
}

} // namespace
