// Host programs run by the tests: talvo-device on a device folder of the test's own, and the
// helpers (Xvfb, xdotool, a shell) that some of those tests need beside it.
#pragma once

#include "tests/support/temp_dir.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace testing_support {

// A host program to start. The first argument names the program; one without a slash is looked
// up in PATH. It inherits the test's environment, changed as asked, and reads an empty input.
struct ProgramStart {
    std::vector<std::string> arguments;
    std::vector<std::string> set;   // "NAME=value", added or replacing
    std::vector<std::string> unset; // names taken out
    std::filesystem::path folder;   // the working folder; empty keeps the test's
    int keepFd = -1;                // a descriptor the program keeps, for Xvfb's -displayfd
};

// How a program ended and what it printed.
struct ProgramRun {
    int exitCode = -1; // -1 when it did not end by itself
    bool timedOut = false;
    std::string out;
    std::string err;
};

// Runs a program to its end and returns what it printed. One that is still running after
// `limit` of host time is killed, so that a program that hangs fails its test instead of
// holding it up.
ProgramRun RunProgram(const ProgramStart& start,
                      std::chrono::milliseconds limit = std::chrono::minutes(2));

// A program that runs beside the test (its output goes nowhere), ended when the test is done
// with it.
class BackgroundProgram {
public:
    explicit BackgroundProgram(const ProgramStart& start);
    ~BackgroundProgram();
    BackgroundProgram(const BackgroundProgram&) = delete;
    BackgroundProgram& operator=(const BackgroundProgram&) = delete;

    // Asks the program to end, waits for it (at most a few seconds, then kills it) and returns
    // its exit code.
    int Stop();

private:
    pid_t pid_ = -1;
    int exitCode_ = -1;
};

// An X display of its own for a test (Xvfb on a free display number), and xdotool on it.
class VirtualDisplay {
public:
    VirtualDisplay();
    // False when Xvfb or xdotool is missing or Xvfb did not start.
    bool Ready() const { return !number_.empty(); }
    // "DISPLAY=:N", to set for a program that opens windows on it.
    std::string Variable() const { return "DISPLAY=:" + number_; }
    ProgramRun Xdotool(std::vector<std::string> arguments) const;

private:
    std::string number_;
    std::unique_ptr<BackgroundProgram> server_;
};

std::string ReadHostFile(const std::filesystem::path& path);
bool HaveProgram(const std::string& name);
// Polls a condition every 50 ms for up to `limit` of host time; true once it held.
bool WaitFor(const std::function<bool()>& condition,
             std::chrono::milliseconds limit = std::chrono::seconds(10));

// A device folder ("device") in a fresh host folder, and runs of talvo-device on it.
class DeviceFolder {
public:
    // Writes the registry before the first boot when settings are given, so that the launcher
    // reads them (.reg value lines of HKEY_CURRENT_USER\software\Osmik) from its first start on.
    // Without them the folder is left for the first boot to make.
    DeviceFolder(std::filesystem::path binary, std::string_view settings);

    const std::filesystem::path& Binary() const { return binary_; }
    // The host folder that holds the device folder, the scripts and the shots.
    const std::filesystem::path& Host() const { return host_.Path(); }
    std::filesystem::path HostFile(const std::string& name) const { return Host() / name; }
    std::filesystem::path Folder() const { return Host() / "device"; }
    std::filesystem::path ProgramFolder() const {
        return Folder() / "fs" / "Program Files" / "Talvo";
    }
    void WriteHostFile(const std::filesystem::path& relative, const std::string& bytes) const {
        host_.WriteFile(relative, bytes);
    }

    // Runs a script headless, in the host folder, so that its shots land there; options are
    // further talvo-device options.
    ProgramRun Run(const std::string& script, const std::vector<std::string>& options = {}) const;
    ProgramRun RunFile(const std::filesystem::path& script,
                       const std::vector<std::string>& options = {}) const;
    // The arguments of a run on this folder: talvo-device, --device and the given options.
    ProgramStart Start(const std::vector<std::string>& options) const;

    std::string Journal() const { return ReadHostFile(Folder() / "journal.jsonl"); }
    std::string Registry() const { return ReadHostFile(Folder() / "registry.reg"); }

private:
    std::filesystem::path binary_;
    TempDir host_;
};

#ifdef TALVO_DEVICE_BINARY
// A device folder for the talvo-device of this build, which the device tests are told of.
class TalvoDevice : public DeviceFolder {
public:
    explicit TalvoDevice(std::string_view settings = {}) : DeviceFolder(Binary(), settings) {}

    // TALVO_DEVICE_UNDER_TEST names another build of talvo-device to run instead (the
    // ThreadSanitizer build in CI), so that the same scenarios check it.
    static std::filesystem::path Binary() {
        const char* other = std::getenv("TALVO_DEVICE_UNDER_TEST");
        return other && *other ? std::filesystem::path(other)
                               : std::filesystem::path(TALVO_DEVICE_BINARY);
    }
};
#endif

} // namespace testing_support
