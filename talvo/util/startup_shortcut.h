// The program's start-up shortcut in the Startup folder, which the boot starts with "-startup".
#pragma once

#include "platform/types.h"

// The start-up shortcut's path: the Startup folder, "\" and "Osmik.lnk" (kPathSize units).
void StartupShortcutPath(HWND owner, WCHAR* buffer);
// The shortcut's target: the quoted program path and " -startup" (kPathSize units).
void StartupShortcutTarget(WCHAR* buffer);
