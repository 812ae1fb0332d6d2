// Pop-up menus: creation, tracking and the owner-draw protocol.
#pragma once

#include "platform/window/window.h"

namespace menus {
// Registers the pop-up menu's window class once; safe to call any number of times.
void RegisterMenuClasses();
} // namespace menus
