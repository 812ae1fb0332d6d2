// The command line of talvo-device.
#pragma once

#include "device/screen.h"
#include "platform/kernel/scheduler.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace device {

struct Options {
    std::filesystem::path folder = "device";
    bool headless = false;
    std::optional<std::string> script; // a file, or "-" for standard input
    ScreenMode screen;
    DWORD osMajorVersion = 5;
    std::optional<kernel::ClockMode> clock;      // unset: real for the window, virtual headless
    std::optional<std::filesystem::path> record; // the window's session written as a script
    std::optional<int> scale; // the window's whole scale; unset: the largest that fits
    bool help = false;
    bool version = false;
};

struct ParsedOptions {
    Options options;
    std::string error; // empty when the command line is good
};

ParsedOptions ParseOptions(const std::vector<std::string>& arguments);

// The usage lines that --help starts with and a wrong command line ends with.
std::string UsageLines();

// The --help text: the options, the keys of the window and the script commands.
std::string UsageText();

} // namespace device
