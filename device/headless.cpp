// The headless run.
#include "device/headless.h"

#include "platform/kernel/process.h"

#include "device/device.h"
#include "device/script_runner.h"

#include <fstream>
#include <iostream>
#include <sstream>

namespace device {

int RunHeadless(const Options& options, std::ostream& out, std::ostream& messages) {
    const bool fromStandardInput = !options.script || *options.script == "-";
    const std::string scriptName = fromStandardInput ? std::string("-") : *options.script;
    std::istringstream file;
    if (!fromStandardInput) {
        std::error_code ignored;
        std::ifstream in(*options.script, std::ios::binary);
        std::ostringstream text;
        if (in.is_open())
            text << in.rdbuf();
        if (!in.is_open() || in.bad() ||
            !std::filesystem::is_regular_file(*options.script, ignored)) {
            messages << "talvo-device: cannot read the script " << scriptName << "\n";
            return 1;
        }
        // A script file is checked whole before the device boots, so that a mistake in it
        // changes nothing on the device.
        file.str(text.str());
        int lineNumber = 0;
        for (std::string line; std::getline(file, line);) {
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
