// The window manager's state and the helpers its files share; included by platform/window only.
#pragma once

#include "platform/window/window_manager.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace window {

inline constexpr DWORD ERROR_INVALID_WINDOW_HANDLE = 1400;

// The windows, the classes and the screen.
struct Manager {
    std::recursive_mutex lock;
    std::unordered_map<UINT_PTR, std::unique_ptr<Window>> windows;
    std::vector<std::shared_ptr<WindowClass>> classes;
    std::vector<HWND> zOrder; // top-level windows, bottom to top
    HWND foreground = nullptr;
    UINT_PTR nextHandle = 0x10000;
    int screenWidth = 240;
    int screenHeight = 320;
    int dpi = 96;
    std::atomic<std::uint64_t> generation{1};
};

// The one window manager; its fields are guarded by its lock, WindowLock(), but for the
// generation counter, which anyone may read.
Manager& M();

// Sends a message from the window manager, to the window's own thread.
LRESULT Notify(HWND handle, UINT message, WPARAM wParam, LPARAM lParam);

// Gives a top-level window backing pixels of its size, keeping what the old ones showed.
void ResizeBacking(Window& window);

// The next window to activate when the active one goes away: the topmost visible top-level
// window that can be activated.
HWND NextToActivate(HWND leaving);

// Activation with the window lock held. Returns the window that was active before; the
// WM_ACTIVATE notifications are sent by the caller once the lock is released.
struct Activation {
    HWND previous = nullptr;
    HWND next = nullptr;
    bool changed = false;
};

Activation ActivateLocked(HWND handle);
void SendActivation(const Activation& activation);

} // namespace window
