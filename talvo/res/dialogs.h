// Talvo's dialog templates, for the program image's resource table.
#pragma once

#include "platform/kernel/process.h"

#include <span>

std::span<const kernel::Resource> DialogResources();
