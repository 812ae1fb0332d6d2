// Z-order, showing and enabling windows, activation and the foreground window, the focus and the
// stylus capture.
#include "platform/window/window_manager.h"

#include "platform/kernel/kernel.h"
#include "platform/kernel/scheduler.h"
#include "platform/window/dialog_focus.h"
#include "platform/window/queue.h"
#include "platform/window/window_table.h"

#include <algorithm>

namespace window {

// Keeps the stacking order of top-level windows and decides which one is in the foreground, while
// focus, active window and capture live in the thread queues. The order is one vector with the
// topmost window at the back, so searches from the top run it in reverse. Changes are made under
// the window lock, and ActivateLocked hands back a record that SendActivation turns into messages
// once that lock is released. Where both locks are needed, the window lock is taken before the
// kernel lock.
const std::vector<HWND>& ZOrder() {
    return M().zOrder;
}

// Moves the window to the top of its own band: ordinary windows never pass topmost ones. With the
// order A, B, T and T topmost, raising A gives B, A, T.
void RaiseLocked(Window& window) {
    auto& z = M().zOrder;
    // The old entry goes first, so a window is never listed twice.
    std::erase(z, window.handle);
    if (window.exStyle & WS_EX_TOPMOST) {
        z.push_back(window.handle);
        return;
    }
    // Below the first topmost window.
    auto position = std::find_if(z.begin(), z.end(), [](HWND h) {
        const Window* w = Find(h);
        return w && (w->exStyle & WS_EX_TOPMOST);
    });
    z.insert(position, window.handle);
    TouchScreen();
}

// Searches from the top down for a window that can take over from the leaving one, passing over
// hidden, disabled and WS_EX_NOACTIVATE windows. Null means there is none, and ActivateLocked then
// stores null as the foreground.
HWND NextToActivate(HWND leaving) {
    const auto& z = M().zOrder;
    for (auto it = z.rbegin(); it != z.rend(); ++it) {
        if (*it == leaving)
            continue;
        Window* candidate = Find(*it);
        if (candidate && IsReallyVisible(*candidate) && !(candidate->style & WS_DISABLED) &&
            !(candidate->exStyle & WS_EX_NOACTIVATE))
            return *it;
    }
    return nullptr;
}

Activation ActivateLocked(HWND handle) {
    Manager& m = M();
    // The old foreground has to be recorded before it is overwritten below, or SendActivation
    // could not tell the previous window.
    Activation result{m.foreground, handle, m.foreground != handle};
    Window* window = Find(handle);
    if (window) {
        RaiseLocked(*window);
        std::lock_guard kernelGuard(kernel::KernelLock());
        window->queue->active = handle;
    }
    m.foreground = handle;
    TouchScreen();
    return result;
}

// Tells a window of its activation: at once when it is the calling thread's, else through its
// own thread's queue, as a thread handles only the messages it waits for.
void TellActivation(HWND window, WORD state, HWND other) {
    if (!window || !IsWindow(window))
        return;
    const WPARAM wParam = state;
    const auto lParam = reinterpret_cast<LPARAM>(other);
    if (GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId())
        SendMessageW(window, WM_ACTIVATE, wParam, lParam);
    else
        PostMessageW(window, WM_ACTIVATE, wParam, lParam);
}

// The window that loses the activation hears it first, so that it can note its focus before
// the new window takes it. A handler that moved the activation on in the meantime has told
// the windows of that move itself.
void SendActivation(const Activation& activation) {
    if (!activation.changed)
        return;
    TellActivation(activation.previous, WA_INACTIVE, activation.next);
    if (activation.previous && GetForegroundWindow() != activation.next)
        return;
    TellActivation(activation.next, WA_ACTIVE, activation.previous);
}

} // namespace window

using namespace window;

BOOL IsWindowVisible(HWND handle) {
    std::lock_guard guard(WindowLock());
    Window* window = Find(handle);
    return window && IsReallyVisible(*window);
}

BOOL IsWindowEnabled(HWND handle) {
    std::lock_guard guard(WindowLock());
    Window* window = Find(handle);
    return window && !(window->style & WS_DISABLED);
}

// Returns the old WS_VISIBLE bit, while repainting and WM_SHOWWINDOW follow the effective
// visibility from IsReallyVisible. The two can differ.
BOOL ShowWindow(HWND handle, int command) {
    bool wasVisible = false;
    bool changed = false;
    Activation activation;
    {
        std::lock_guard guard(WindowLock());
        Window* window = Find(handle);
        if (!window)
            return FALSE;
        wasVisible = (window->style & WS_VISIBLE) != 0;
        const bool wasShown = IsReallyVisible(*window);
        const bool topLevel = IsTopLevel(*window);
        switch (command) {
        case SW_HIDE:
            window->style &= ~WS_VISIBLE;
            break;
        case SW_MINIMIZE:
            window->minimized = true;
            window->style |= WS_VISIBLE;
            break;
        default:
            window->minimized = false;
            window->style |= WS_VISIBLE;
            break;
        }
        const bool shown = IsReallyVisible(*window);
        changed = shown != wasShown;
        if (shown && !wasShown) {
            InvalidateLocked(*window, nullptr, true);
        } else if (!shown && wasShown && !topLevel) {
            // A vanishing child uncovers part of its parent. The child's rect is already relative
            // to the parent's client area.
            if (Window* parent = Find(window->parent)) {
                gdi::IntRect area = window->rect;
                InvalidateLocked(*parent, &area, true);
            }
        }
        if (topLevel) {
            TouchScreen();
            const bool activate = command != SW_HIDE && command != SW_MINIMIZE &&
                                  command != SW_SHOWNA && command != SW_SHOWNOACTIVATE &&
                                  !(window->exStyle & WS_EX_NOACTIVATE);
            // Showing normally activates, and losing the foreground window passes activation on.
            // The last case raises without activating, for example for SW_SHOW on a
            // WS_EX_NOACTIVATE window.
            if (activate && shown)
                activation = ActivateLocked(handle);
            else if (!shown && M().foreground == handle)
                activation = ActivateLocked(NextToActivate(handle));
            else if (shown && command != SW_SHOWNA && command != SW_SHOWNOACTIVATE)
                RaiseLocked(*window);
        }
    }
    if (changed)
        Notify(handle, WM_SHOWWINDOW, command != SW_HIDE && command != SW_MINIMIZE, 0);
    SendActivation(activation);
    return wasVisible ? TRUE : FALSE;
}

// Returns whether the window was disabled before the call, not whether the call succeeded.
BOOL EnableWindow(HWND handle, BOOL enable) {
    bool wasDisabled = false;
    {
        std::lock_guard guard(WindowLock());
        Window* window = Find(handle);
        if (!window)
            return FALSE;
        wasDisabled = (window->style & WS_DISABLED) != 0;
        if (enable)
            window->style &= ~WS_DISABLED;
        else
            window->style |= WS_DISABLED;
        // Already in the wanted state, so there is no repaint and no WM_ENABLE.
        if (wasDisabled == !enable)
            return wasDisabled;
        InvalidateLocked(*window, nullptr, true);
    }
    Notify(handle, WM_ENABLE, enable, 0);
    return wasDisabled;
}

// A child handle activates its top-level window. If that is already in the foreground it is still
// raised, but no WM_ACTIVATE goes out.
BOOL SetForegroundWindow(HWND handle) {
    Activation activation;
    {
        std::lock_guard guard(WindowLock());
        Window* window = TopLevelOf(Find(handle));
        if (!window)
            return FALSE;
        activation = ActivateLocked(window->handle);
    }
    SendActivation(activation);
    return TRUE;
}

HWND GetForegroundWindow() {
    std::lock_guard guard(WindowLock());
    // The stored handle can outlive its window, so it is checked against the table.
    return Find(M().foreground) ? M().foreground : nullptr;
}

HWND SetActiveWindow(HWND handle) {
    // Read first, because activating a window of this thread overwrites the queue's active handle.
    HWND previous = GetActiveWindow();
    if (!handle || !IsWindow(handle))
        return previous;
    SetForegroundWindow(handle);
    return previous;
}

HWND GetActiveWindow() {
    auto queue = CurrentQueue();
    std::lock_guard guard(WindowLock());
    std::lock_guard kernelGuard(kernel::KernelLock());
    return Find(queue->active) ? queue->active : nullptr;
}

// Changes only the stacking order; activation and focus stay as they are.
BOOL BringWindowToTop(HWND handle) {
    std::lock_guard guard(WindowLock());
    Window* window = TopLevelOf(Find(handle));
    if (!window)
        return FALSE;
    RaiseLocked(*window);
    TouchScreen();
    return TRUE;
}

HWND SetFocus(HWND handle) {
    std::shared_ptr<ThreadQueue> queue;
    HWND previous = nullptr;
    {
        std::lock_guard guard(WindowLock());
        Window* window = handle ? Find(handle) : nullptr;
        if (handle && !window)
            return nullptr;
        queue = window ? window->queue : CurrentQueue();
        std::lock_guard kernelGuard(kernel::KernelLock());
        previous = queue->focus;
        if (previous == handle)
            return previous;
        queue->focus = handle;
    }
    NoteFocusMove(previous, handle);
    if (previous && IsWindow(previous))
        SendMessageW(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(handle), 0);
    if (handle)
        SendMessageW(handle, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
    return previous;
}

HWND GetFocus() {
    auto queue = CurrentQueue();
    std::lock_guard guard(WindowLock());
    std::lock_guard kernelGuard(kernel::KernelLock());
    return Find(queue->focus) ? queue->focus : nullptr;
}

// The capture is held per thread and guarded by the kernel lock alone, as the window table is not
// consulted.
HWND SetCapture(HWND handle) {
    auto queue = CurrentQueue();
    std::lock_guard kernelGuard(kernel::KernelLock());
    HWND previous = queue->capture;
    queue->capture = handle;
    return previous;
}

BOOL ReleaseCapture() {
    auto queue = CurrentQueue();
    std::lock_guard kernelGuard(kernel::KernelLock());
    queue->capture = nullptr;
    return TRUE;
}

HWND GetCapture() {
    auto queue = CurrentQueue();
    std::lock_guard kernelGuard(kernel::KernelLock());
    return queue->capture;
}
