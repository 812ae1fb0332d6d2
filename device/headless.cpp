// The headless run.
#include "device/headless.h"

#include "platform/kernel/process.h"

#include "device/device.h"
#include "device/script_runner.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace device {
namespace {

// Reads a script file whole into `text`; the system's reason when it cannot. Only a plain file
// is read: a FIFO would hold the run up before the script could be checked. A file larger than
// a script may be is refused by its size, and one that grows past it while it is read, when it
// does.
std::string ReadScriptFile(const std::string& path, std::string& text) {
    const std::string tooLarge = "it is larger than " + std::to_string(kMaxScriptBytes) +
                                 " bytes, the most a script may hold";
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return std::strerror(errno);
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        const int why = S_ISDIR(info.st_mode) ? EISDIR : 0;
        ::close(fd);
        return why != 0 ? std::strerror(why) : "not a regular file";
    }
    if (static_cast<std::uint64_t>(info.st_size) > kMaxScriptBytes) {
        ::close(fd);
        return tooLarge;
    }
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            const int why = errno;
            ::close(fd);
            return std::strerror(why);
        }
        if (got == 0)
            break;
        if (text.size() + static_cast<std::size_t>(got) > kMaxScriptBytes) {
            ::close(fd);
            text.clear();
            return tooLarge;
        }
        text.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return {};
}

} // namespace

int RunHeadless(const Options& options, std::ostream& out, std::ostream& messages) {
    const bool fromStandardInput = !options.script || *options.script == "-";
    const std::string scriptName = fromStandardInput ? std::string("-") : *options.script;
    std::istringstream file;
    if (!fromStandardInput) {
        std::string text;
        if (const std::string why = ReadScriptFile(*options.script, text); !why.empty()) {
            messages << "talvo-device: cannot read the script " << scriptName << ": " << why
                     << "\n";
            return 1;
        }
        // A script file is checked whole before the device boots, so that a mistake in it
        // changes nothing on the device.
        file.str(text);
        int lineNumber = 0;
        for (std::string line; ReadScriptLine(file, line);) {
            ++lineNumber;
            const ParsedLine parsed = ParseScriptLine(line);
            if (!parsed.error.empty()) {
                messages << "talvo-device: " << scriptName << ": line " << lineNumber << ": "
                         << parsed.error << "\n";
                return 2;
            }
        }
        file.clear();
        file.seekg(0);
    }
    DeviceConfig config;
    config.folder = options.folder;
    config.screen = options.screen;
    config.osMajorVersion = options.osMajorVersion;
    config.clock = options.clock.value_or(kernel::ClockMode::Virtual);
    HeadlessScreen screen;
    // The runner holds the device clock between its commands: time moves only while every
    // device thread waits and the runner itself waits (a wait command, a hold).
    kernel::DriverThread runner;
    Device device(config, screen);
    const BootResult boot = device.Boot();
    if (!boot.report.empty())
        messages << "talvo-device: " << boot.report << "\n";
    if (!boot.ok) {
        messages << "talvo-device: the device in " << options.folder.string() << " cannot boot\n";
        return 1;
    }
    std::istream& script = fromStandardInput ? std::cin : static_cast<std::istream&>(file);
    const ScriptOutcome outcome = RunScript(device, script, !fromStandardInput, out, messages);
    if (!outcome.error.empty())
        messages << "talvo-device: " << scriptName << ": " << outcome.error << "\n";
    device.PowerOff();
    return outcome.exitCode;
}

} // namespace device
