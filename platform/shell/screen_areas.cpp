// The taskbar and soft-key bar strips of the screen.
#include "platform/shell/screen_areas.h"

#include "platform/window/window_manager.h"

namespace shell {

int TaskbarHeight() {
    return window::Scaled(26);
}
int MenuBarHeight() {
    return window::Scaled(26);
}

RECT FullScreenDialogRect(bool withoutMenuBar) {
    // The bottom edge is exclusive: when the soft-key bar is kept, it equals the top of
    // SoftKeyBarRect, so the dialog and the bar meet with no gap or overlap.
    const LONG bottom = window::ScreenHeight() - (withoutMenuBar ? 0 : MenuBarHeight());
    return RECT{0, TaskbarHeight(), window::ScreenWidth(), bottom};
}

RECT SoftKeyBarRect() {
    const LONG height = window::ScreenHeight();
    return RECT{0, height - MenuBarHeight(), window::ScreenWidth(), height};
}

} // namespace shell
