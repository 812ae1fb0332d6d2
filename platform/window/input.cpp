// Input: key events and their routing, key state, hotkeys, the stylus and the wait cursor.
#include "platform/kernel/journal.h"
#include "platform/kernel/process.h"
#include "platform/kernel/scheduler.h"
#include "platform/window/queue.h"
#include "platform/window/window_manager.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <mutex>
#include <vector>

namespace window {
namespace {

// Guarded by the kernel lock.
struct InputState {
    std::array<bool, 256> down{};
    std::array<bool, 256> toggled{};
    std::vector<HotkeyEntry> hotkeys;
    std::vector<std::shared_ptr<ThreadQueue>> hotkeyQueues; // parallel to hotkeys
    bool waitCursor = false;
    // Set through the system library's AllKeys: every key goes to the foreground thread,
    // past the hotkeys and the key filters, so that a window can see the keys the shell keeps.
    bool allKeys = false;
    // Keys whose press went straight to a window under allKeys: their release goes the same
    // way even when the routing was given back in between, so that a window that ends on a
    // key's press does not leave its release to start the button's program.
    std::array<bool, 256> routedDown{};
    // The last tap, for double taps.
    HWND lastTapWindow = nullptr;
    std::uint64_t lastTapTime = 0;
    int lastTapX = -100, lastTapY = -100;
};

InputState& State() {
    // Never destroyed: detached device threads may still use it while the host process ends.
    static auto* state = new InputState;
    return *state;
}

// The key filters, in the order they were added; few, and read on every key.
std::mutex keyFiltersLock;
std::vector<KeyFilter>& KeyFilters() {
    static std::vector<KeyFilter> filters;
    return filters;
}

bool FilterTakesKey(BYTE virtualKey, bool up) {
    std::vector<KeyFilter> filters;
    {
        std::lock_guard guard(keyFiltersLock);
        filters = KeyFilters();
    }
    for (KeyFilter filter : filters)
        if (filter(virtualKey, up))
            return true;
    return false;
}

UINT CurrentModifiers(const InputState& state) {
    UINT modifiers = 0;
    if (state.down[VK_SHIFT] || state.down[VK_LSHIFT] || state.down[VK_RSHIFT])
        modifiers |= MOD_SHIFT;
    if (state.down[VK_CONTROL] || state.down[VK_LCONTROL] || state.down[VK_RCONTROL])
        modifiers |= MOD_CONTROL;
    if (state.down[VK_MENU])
        modifiers |= MOD_ALT;
    if (state.down[VK_LWIN])
        modifiers |= MOD_WIN;
    return modifiers;
}

void UpdateKeyState(InputState& state, BYTE vk, bool up) {
    const bool wasDown = state.down[vk];
    state.down[vk] = !up;
    if (!up && !wasDown)
        state.toggled[vk] = !state.toggled[vk];
    // The generic shift and control keys follow their left and right keys.
    if (vk == VK_LSHIFT || vk == VK_RSHIFT)
        state.down[VK_SHIFT] = state.down[VK_LSHIFT] || state.down[VK_RSHIFT];
    if (vk == VK_LCONTROL || vk == VK_RCONTROL)
        state.down[VK_CONTROL] = state.down[VK_LCONTROL] || state.down[VK_RCONTROL];
}

// Posts WM_HOTKEY for a key that has a hotkey; true when the key was taken by one.
bool DeliverHotkey(InputState& state, BYTE vk, bool up) {
    const UINT modifiers = CurrentModifiers(state);
    for (std::size_t i = 0; i < state.hotkeys.size(); ++i) {
        const HotkeyEntry& entry = state.hotkeys[i];
        if (entry.virtualKey != vk || (entry.modifiers & ~MOD_KEYUP) != modifiers)
            continue;
        if (up && !(entry.modifiers & MOD_KEYUP))
            return true; // taken, but this hotkey reports presses only
        const UINT reported = modifiers | (up ? MOD_KEYUP : 0);
        MSG msg{entry.window,
                WM_HOTKEY,
                static_cast<WPARAM>(entry.id),
                MAKELPARAM(static_cast<WORD>(reported), static_cast<WORD>(vk)),
                static_cast<DWORD>(kernel::Now()),
                {0, 0}};
        PostLocked(*state.hotkeyQueues[i], msg);
        return true;
    }
    return false;
}

std::shared_ptr<ThreadQueue> ForegroundQueueLocked() {
    Window* foreground = Find(GetForegroundWindow());
    return foreground ? foreground->queue : nullptr;
}

} // namespace

std::vector<HotkeyEntry> Hotkeys() {
    std::lock_guard guard(kernel::KernelLock());
    return State().hotkeys;
}

void RouteKeyInput(const KeyInput& key) {
    std::lock_guard windowGuard(WindowLock());
    auto queue = ForegroundQueueLocked();
    std::lock_guard guard(kernel::KernelLock());
    if (!queue || !queue->alive)
        return;
    queue->input.push_back(key);
    kernel::WakeWaiters();
}

std::optional<MSG> TakeKeyMessage(ThreadQueue& queue) {
    if (queue.input.empty())
        return std::nullopt;
    const KeyInput key = queue.input.front();
    queue.input.pop_front();
    HWND target = Find(queue.focus) ? queue.focus : (Find(queue.active) ? queue.active : nullptr);
    const bool up = (key.flags & KEYEVENTF_KEYUP) != 0;
    // Bits as on the device: repeat count 1, the scan code, previous state and transition.
    LPARAM lParam = 1 | (static_cast<LPARAM>(key.scanCode) << 16);
    if (up)
        lParam |= (static_cast<LPARAM>(1) << 30) | (static_cast<LPARAM>(1) << 31);
    MSG msg{target,
            static_cast<UINT>(up ? WM_KEYUP : WM_KEYDOWN),
            key.virtualKey,
            lParam,
            static_cast<DWORD>(kernel::Now()),
            {0, 0}};
    if (key.character) {
        msg.message = WM_CHAR;
        msg.wParam = key.character;
    }
    return msg;
}

bool WaitCursorShown() {
    std::lock_guard guard(kernel::KernelLock());
    return State().waitCursor;
}

void TypeCharacter(WCHAR character) {
    RouteKeyInput(KeyInput{0, 0, 0, character});
}

void StylusDown(int x, int y) {
    HWND target = WindowFromPoint(POINT{x, y});
    if (!target)
        return;
    HWND top = target;
    bool doubleTap = false;
    {
        std::lock_guard guard(WindowLock());
        Window* window = Find(target);
        if (!window)
            return;
        Window* topWindow = TopLevelOf(window);
        top = topWindow ? topWindow->handle : target;
        std::lock_guard kernelGuard(kernel::KernelLock());
        InputState& state = State();
        if (window->queue->capture)
            target = window->queue->capture;
        const std::uint64_t now = kernel::Now();
        doubleTap = state.lastTapWindow == target && now - state.lastTapTime <= 500 &&
                    std::abs(state.lastTapX - x) <= 4 && std::abs(state.lastTapY - y) <= 4 &&
                    (window->windowClass->style & 0x0008 /* CS_DBLCLKS */);
        state.lastTapWindow = doubleTap ? nullptr : target;
        state.lastTapTime = now;
        state.lastTapX = x;
        state.lastTapY = y;
    }
    if (!(GetWindowLongW(top, GWL_EXSTYLE) & WS_EX_NOACTIVATE) && GetForegroundWindow() != top)
        SetForegroundWindow(top);
    POINT point{x, y};
    ScreenToClient(target, &point);
    PostMessageW(target, doubleTap ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN, 0x0001 /* MK_LBUTTON */,
                 MAKELPARAM(static_cast<WORD>(point.x), static_cast<WORD>(point.y)));
}

void StylusUp(int x, int y) {
    HWND target = WindowFromPoint(POINT{x, y});
    {
        std::lock_guard guard(WindowLock());
        Window* window = Find(target);
        auto queue = window ? window->queue : CurrentQueue();
        std::lock_guard kernelGuard(kernel::KernelLock());
        if (queue->capture)
            target = queue->capture;
        // A stylus lifted outside every window still ends the capture of the foreground thread.
        if (!target) {
            if (auto foreground = ForegroundQueueLocked(); foreground && foreground->capture)
                target = foreground->capture;
        }
    }
    if (!target)
        return;
    POINT point{x, y};
    ScreenToClient(target, &point);
    PostMessageW(target, WM_LBUTTONUP, 0,
                 MAKELPARAM(static_cast<WORD>(point.x), static_cast<WORD>(point.y)));
}

void StylusMove(int x, int y) {
    HWND target = WindowFromPoint(POINT{x, y});
    {
        std::lock_guard guard(WindowLock());
        Window* window = Find(target);
        std::lock_guard kernelGuard(kernel::KernelLock());
        // The window that took the capture when the stylus went down follows the stylus
        // wherever it goes, over other windows and off every window.
        if (window && window->queue->capture)
            target = window->queue->capture;
        else if (auto foreground = ForegroundQueueLocked(); foreground && foreground->capture)
            target = foreground->capture;
    }
    if (!target)
        return;
    POINT point{x, y};
    ScreenToClient(target, &point);
    const LPARAM where = MAKELPARAM(static_cast<WORD>(point.x), static_cast<WORD>(point.y));
    std::lock_guard guard(WindowLock());
    Window* window = Find(target);
    if (!window)
        return;
    std::lock_guard kernelGuard(kernel::KernelLock());
    ThreadQueue& queue = *window->queue;
    // A move that the window has not taken yet is replaced by the newer one rather than
    // queued behind it, so a busy window catches up with the stylus in one step.
    if (!queue.posted.empty() && queue.posted.back().hwnd == target &&
        queue.posted.back().message == WM_MOUSEMOVE) {
        queue.posted.back().lParam = where;
        queue.posted.back().time = static_cast<DWORD>(kernel::Now());
        return;
    }
    PostLocked(queue, MSG{target,
                          WM_MOUSEMOVE,
                          0x0001 /* MK_LBUTTON */,
                          where,
                          static_cast<DWORD>(kernel::Now()),
                          {0, 0}});
}

void StylusTapAndHold(int x, int y) {
    StylusDown(x, y);
    HWND target = WindowFromPoint(POINT{x, y});
    if (target)
        PostMessageW(target, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(target),
                     MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)));
    StylusUp(x, y);
}

} // namespace window

using namespace window;

void keybd_event(BYTE virtualKey, BYTE scanCode, DWORD flags, ULONG_PTR) {
    journal::Write("keybd", {{"vk", static_cast<int>(virtualKey)},
                             {"scan", static_cast<int>(scanCode)},
                             {"flags", static_cast<unsigned>(flags)}});
    const bool up = (flags & KEYEVENTF_KEYUP) != 0;
    bool allKeys = false;
    {
        std::lock_guard guard(kernel::KernelLock());
        InputState& state = State();
        UpdateKeyState(state, virtualKey, up);
        allKeys = state.allKeys;
        if (up) {
            allKeys = allKeys || state.routedDown[virtualKey];
            state.routedDown[virtualKey] = false;
        } else {
            state.routedDown[virtualKey] = allKeys;
        }
        if (!allKeys && DeliverHotkey(state, virtualKey, up))
            return;
    }
    if (!allKeys && FilterTakesKey(virtualKey, up))
        return;
    RouteKeyInput(KeyInput{virtualKey, scanCode, flags, 0});
}

short GetKeyState(int virtualKey) {
    if (virtualKey < 0 || virtualKey > 255)
        return 0;
    // A thread with a queue sees the keys as of the last key message it took; others see the
    // device's keys as they are now.
    const auto queue = CurrentQueue();
    std::lock_guard guard(kernel::KernelLock());
    const InputState& state = State();
    const bool down = queue ? queue->keyDown[static_cast<std::size_t>(virtualKey)]
                            : state.down[static_cast<std::size_t>(virtualKey)];
    short value = down ? static_cast<short>(0x8000) : 0;
    if (state.toggled[static_cast<std::size_t>(virtualKey)])
        value = static_cast<short>(value | 1);
    return value;
}

short GetAsyncKeyState(int virtualKey) {
    if (virtualKey < 0 || virtualKey > 255)
        return 0;
    std::lock_guard guard(kernel::KernelLock());
    return State().down[static_cast<std::size_t>(virtualKey)] ? static_cast<short>(0x8000) : 0;
}

BOOL RegisterHotKey(HWND handle, int id, UINT modifiers, UINT virtualKey) {
    std::shared_ptr<ThreadQueue> queue;
    {
        std::lock_guard guard(WindowLock());
        Window* window = Find(handle);
        if (!window) {
            SetLastError(1400);
            return FALSE;
        }
        queue = window->queue;
    }
    std::lock_guard guard(kernel::KernelLock());
    InputState& state = State();
    for (std::size_t i = 0; i < state.hotkeys.size(); ++i) {
        const HotkeyEntry& entry = state.hotkeys[i];
        if (entry.window == handle && entry.id == id) {
            // Registering an identifier again moves it to the new key, if that key is free.
            continue;
        }
        if (entry.virtualKey == virtualKey &&
            (entry.modifiers & ~MOD_KEYUP) == (modifiers & ~MOD_KEYUP)) {
            SetLastError(ERROR_HOTKEY_ALREADY_REGISTERED);
            return FALSE;
        }
    }
    for (std::size_t i = 0; i < state.hotkeys.size(); ++i) {
        if (state.hotkeys[i].window == handle && state.hotkeys[i].id == id) {
            state.hotkeys[i] = HotkeyEntry{handle, id, modifiers, virtualKey};
            state.hotkeyQueues[i] = queue;
            return TRUE;
        }
    }
    state.hotkeys.push_back(HotkeyEntry{handle, id, modifiers, virtualKey});
    state.hotkeyQueues.push_back(queue);
    return TRUE;
}

BOOL UnregisterHotKey(HWND handle, int id) {
    std::lock_guard guard(kernel::KernelLock());
    InputState& state = State();
    for (std::size_t i = 0; i < state.hotkeys.size(); ++i) {
        if (state.hotkeys[i].window == handle && state.hotkeys[i].id == id) {
            state.hotkeys.erase(state.hotkeys.begin() + static_cast<std::ptrdiff_t>(i));
            state.hotkeyQueues.erase(state.hotkeyQueues.begin() + static_cast<std::ptrdiff_t>(i));
            return TRUE;
        }
    }
    return FALSE;
}

namespace window {

// Takes a key's hotkey away from whoever holds it: the system library's export for programs that
// need a key the shell holds.
BOOL TakeHotkeyAway(UINT modifiers, UINT virtualKey) {
    std::lock_guard guard(kernel::KernelLock());
    InputState& state = State();
    for (std::size_t i = 0; i < state.hotkeys.size(); ++i) {
        const HotkeyEntry& entry = state.hotkeys[i];
        if (entry.virtualKey == virtualKey &&
            (entry.modifiers & ~MOD_KEYUP) == (modifiers & ~MOD_KEYUP)) {
            state.hotkeys.erase(state.hotkeys.begin() + static_cast<std::ptrdiff_t>(i));
            state.hotkeyQueues.erase(state.hotkeyQueues.begin() + static_cast<std::ptrdiff_t>(i));
            return TRUE;
        }
    }
    return FALSE;
}

BOOL RouteAllKeys(BOOL on) {
    std::lock_guard guard(kernel::KernelLock());
    State().allKeys = on != FALSE;
    return TRUE;
}

void ForgetHotkeysOf(HWND handle) {
    std::lock_guard guard(kernel::KernelLock());
    InputState& state = State();
    for (std::size_t i = state.hotkeys.size(); i-- > 0;) {
        if (state.hotkeys[i].window == handle) {
            state.hotkeys.erase(state.hotkeys.begin() + static_cast<std::ptrdiff_t>(i));
            state.hotkeyQueues.erase(state.hotkeyQueues.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

void AddKeyFilter(KeyFilter filter) {
    std::lock_guard guard(keyFiltersLock);
    auto& filters = KeyFilters();
    if (std::find(filters.begin(), filters.end(), filter) == filters.end())
        filters.push_back(filter);
}

void ResetInput() {
    std::lock_guard guard(kernel::KernelLock());
    State() = InputState{};
}

} // namespace window

HCURSOR SetCursor(HCURSOR cursor) {
    static const HCURSOR waitCursor = LoadCursorW(nullptr, IDC_WAIT);
    std::lock_guard guard(kernel::KernelLock());
    const bool wasWait = State().waitCursor;
    State().waitCursor = cursor == waitCursor && cursor != nullptr;
    return wasWait ? waitCursor : nullptr;
}

HCURSOR LoadCursorW(HINSTANCE, LPCWSTR name) {
    // Cursors are markers only: the device shows the wait cursor and no other.
    return reinterpret_cast<HCURSOR>(const_cast<WCHAR*>(name));
}
