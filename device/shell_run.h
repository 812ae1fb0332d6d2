// Opening files, programs and shortcuts through the shell, as the device's own programs do.
#pragma once

#include "platform/text/wide.h"

namespace device {

// One shell-execute request with the verb "Open", the root as working folder and SW_SHOW.
// False when the shell could not open the file.
bool ShellOpen(const WideStr& file, const WideStr& parameters);

} // namespace device
