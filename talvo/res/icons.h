// Talvo's icon and bitmap resources, for the program image's resource table.
#pragma once

#include "platform/kernel/process.h"

#include <span>

// The icons (types Icon, data gdi::PixelArt at 16 and 32 pixels) and the bitmap of batch steps.
std::span<const kernel::Resource> IconResources();
