// The icon a program image carries, as the shell shows it for the image's program files.
#pragma once

#include "platform/gdi/gdi.h"

#include <string>

namespace shell {

// A new icon of size by size pixels from the icon resource with the lowest id of the named
// program image, which the caller destroys; null when the image is unknown or has no icon.
HICON ProgramImageIcon(const std::string& imageName, int size);

} // namespace shell
