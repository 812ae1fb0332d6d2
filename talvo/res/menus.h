// Talvo's menus and menu bars, for the program image's resource table.
#pragma once

#include "platform/kernel/process.h"

#include <span>

std::span<const kernel::Resource> MenuResources();
