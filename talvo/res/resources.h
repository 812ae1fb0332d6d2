// Talvo's resources as the device's program image carries them.
#pragma once

#include "platform/kernel/process.h"

// Talvo's string table, sorted by id; the program image's resources.
const kernel::ResourceTable& TalvoResources();
