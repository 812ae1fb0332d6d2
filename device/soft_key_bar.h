// Which window the device's strips belong to, and what its soft keys are.
#pragma once

#include "platform/shell/menu_bar.h"
#include "platform/window/window.h"

namespace device {

// The window whose title, Done button and soft keys the taskbar and soft-key bar show: the
// foreground window when it is on the screen, otherwise the topmost visible window that is (a
// program's off-screen helper in front leaves the strips to the window the user sees). Menus and
// tool windows never own the strips.
HWND ChromeWindow();

struct SoftKeyBarView {
    HWND window = nullptr;  // the window the keys belong to
    HWND menuBar = nullptr; // its menu bar, or null (the Today screen has none of its own)
    shell::SoftKeyBar bar;
};
SoftKeyBarView CurrentSoftKeyBar();

// Presses soft key index (0 left, 1 right) of the window the soft-key bar shows. Any thread.
void PressSoftKey(int index);

} // namespace device
