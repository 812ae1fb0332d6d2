// The talvo-device window on a virtual display of its own, driven as a person drives it: real X
// key events typed into it through XTest (xdotool).
#pragma once

#include "tests/support/device_run.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

class DeviceWindow {
public:
    // Starts the window on device's folder with the given options; Ready() tells whether it is
    // up, with the launcher started by the boot. Without Xvfb or xdotool nothing starts.
    explicit DeviceWindow(const DeviceFolder& device, std::vector<std::string> options = {}) {
        if (!display_.Ready())
            return;
        // The display's client libraries keep some allocations to the end of the program, which
        // a sanitizer build would report as leaks of talvo-device; they are not looked for here.
        ProgramStart start = device.Start(options);
        start.set = {display_.Variable(), "SDL_VIDEODRIVER=x11",
                     "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1"};
        program_ = std::make_unique<BackgroundProgram>(start);
        const bool mapped = WaitFor([&] {
            const ProgramRun search =
                display_.Xdotool({"search", "--onlyvisible", "--name", "^talvo-device"});
            id_ = search.out.substr(0, search.out.find('\n'));
            return search.exitCode == 0;
        });
        if (!mapped || display_.Xdotool({"windowfocus", "--sync", id_}).exitCode != 0)
            return;
        started_ = WaitFor(
            [&] { return device.Journal().find("\"cmdline\":\"-startup\"") != std::string::npos; });
    }

    bool DisplayReady() const { return display_.Ready(); }
    bool Ready() const { return started_; }
    const VirtualDisplay& Display() const { return display_; }
    const std::string& Id() const { return id_; }

    // Keys go to the focused window through XTest, as the keyboard's own would.
    // Keys as xdotool names them ("F2", "Down", "2", "KP_8", "ctrl+c", "shift+Left"), one after
    // another with a pause after each for the device to answer, as a person waits.
    void Keys(const std::vector<std::string>& keys, int pauseMillis = 150) const {
        for (const std::string& key : keys) {
            ASSERT_EQ(display_.Xdotool({"key", key}).exitCode, 0) << key;
            std::this_thread::sleep_for(std::chrono::milliseconds(pauseMillis));
        }
    }
    // Text typed on the PC keyboard, a key for each character.
    void Type(const std::string& text) const {
        ASSERT_EQ(display_.Xdotool({"type", "--delay", "60", text}).exitCode, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }

    // Powers the device off by closing the window; its exit code.
    int Stop() { return program_ ? program_->Stop() : -1; }

private:
    VirtualDisplay display_;
    std::unique_ptr<BackgroundProgram> program_;
    std::string id_;
    bool started_ = false;
};

} // namespace testing_support
