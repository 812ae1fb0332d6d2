// Carries out script commands on a running device, and runs whole scripts headless.
#pragma once

#include "device/device.h"
#include "device/script.h"

#include <istream>
#include <ostream>
#include <string>

namespace device {

class ScriptRunner {
public:
    // Dumps go to out.
    ScriptRunner(Device& device, std::ostream& out) : device_(device), out_(out) {}

    // Carries out one command and waits until the device is idle again. False with a reason
    // when the command cannot be carried out (a tap off the screen, a shot that cannot be
    // written, no shell to run a command).
    bool Execute(const ScriptCommand& command, std::string& error);

private:
    Device& device_;
    std::ostream& out_;
};

struct ScriptOutcome {
    int exitCode =
        0; // 0 when the script ran to its end or the device was powered off, 2 on a script error
    std::string error; // "line N: why" for a script error
};

// Runs a script once the device has booted: each line once the device is idle, with power off
// ending the run and reboot booting the device again. With validateFirst every line is parsed
// before the first one runs (for files); otherwise lines are read and run one at a time (for
// standard input, so that a person can type them).
ScriptOutcome RunScript(Device& device, std::istream& script, bool validateFirst, std::ostream& out,
                        std::ostream& messages);

} // namespace device
