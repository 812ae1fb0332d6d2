// The window in front for the device's strips, and its soft keys.
#include "device/soft_key_bar.h"

#include "device/today_screen.h"
#include "platform/window/window_manager.h"

namespace device {
namespace {

// Finds the window that the strips describe and reads or presses its soft keys. ChromeWindow makes
// the choice, and both CurrentSoftKeyBar and PressSoftKey start from it, so they follow the same
// rule. The Today screen is told apart by its class name and has its keys built or pressed here;
// other windows go through their menu bar.
bool IsTodayWindow(HWND window) {
    WCHAR name[64] = {};
    GetClassNameW(window, name, 64);
    return WideEqualNoCase(name, kTodayClass);
}

bool OnScreen(const window::Window& window) {
    const gdi::IntRect screen{0, 0, window::ScreenWidth(), window::ScreenHeight()};
    // Being visible is not enough: a window lying wholly at x 300 and beyond on a 240-wide screen
    // has an empty intersection and is passed over.
    return window::IsReallyVisible(window) && !window.rect.Intersect(screen).Empty();
}

// Windows that never own the strips: menus, tool windows and windows that cannot be activated.
bool CanOwnStrips(const window::Window& window) {
    return !(window.exStyle & (WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE)) && !window.destroying;
}

} // namespace

HWND ChromeWindow() {
    HWND foreground = GetForegroundWindow();
    // The lock is held while window pointers and the z-order are in use; only a handle leaves this
    // function.
    std::lock_guard guard(window::WindowLock());
    if (window::Window* front = window::Find(foreground);
        front && OnScreen(*front) && CanOwnStrips(*front))
        return foreground;
    const auto& z = window::ZOrder();
    for (auto it = z.rbegin(); it != z.rend(); ++it) {
        window::Window* candidate = window::Find(*it);
        if (candidate && OnScreen(*candidate) && CanOwnStrips(*candidate))
            return *it;
    }
    return nullptr;
}

SoftKeyBarView CurrentSoftKeyBar() {
    SoftKeyBarView view;
    view.window = ChromeWindow();
    if (!view.window)
        return view;
    if (IsTodayWindow(view.window)) {
        const SoftKeyLabels labels = TodaySoftKeyLabels();
        // The left key comes first, matching index 0. The right key is added even without a label,
        // so that the bar still has two entries.
        view.bar.buttons.push_back(shell::SoftKeyBar::Button{labels.left, true, false, false});
        view.bar.buttons.push_back(
            shell::SoftKeyBar::Button{labels.right, !labels.right.empty(), false, false});
        return view;
    }
    view.menuBar = SHFindMenuBar(view.window);
    // A window without soft keys keeps the default, empty bar.
    if (auto keys = shell::SoftKeysOf(view.menuBar))
        view.bar = std::move(*keys);
    return view;
}

void PressSoftKey(int index) {
    HWND window = ChromeWindow();
    if (!window)
        return;
    if (IsTodayWindow(window)) {
        // Posting returns without waiting for the Today screen's thread to act on the key.
        PostMessageW(window, kPressTodaySoftKey, static_cast<WPARAM>(index), 0);
        return;
    }
    if (HWND menuBar = SHFindMenuBar(window))
        shell::PressSoftKey(menuBar, index);
}

} // namespace device
