// The strips the shell keeps on the screen: the taskbar at the top, the soft-key bar at the bottom.
#pragma once

#include "platform/gdi/gdi.h"

namespace shell {

// Heights in pixels at the screen's current dpi. The device draws both strips; full-screen
// dialogs and drop-down menus are placed against them.
int TaskbarHeight();
int MenuBarHeight();

// The screen less the taskbar, and less the soft-key bar unless withoutMenuBar: where a
// full-screen dialog goes.
RECT FullScreenDialogRect(bool withoutMenuBar);

// The soft-key bar's rectangle at the bottom of the screen.
RECT SoftKeyBarRect();

} // namespace shell
