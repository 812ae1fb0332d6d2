// A headless run of talvo-device: boot, run the script, power off.
#pragma once

#include "device/options.h"

#include <ostream>

namespace device {

// Boots the device of the options, runs the script (a file, or standard input for "-" or none)
// and powers off. Returns the process exit code: 0 for a run that ended normally or with a
// power off, 1 when the device could not boot or the script file cannot be read, 2 for a script
// error.
int RunHeadless(const Options& options, std::ostream& out, std::ostream& messages);

} // namespace device
