// The window manager's state and the helpers its files share; included by platform/window only.
#pragma once

#include "platform/window/window_manager.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace window {

inline constexpr DWORD ERROR_INVALID_WINDOW_HANDLE = 1400;

// The live windows by handle. Handles are handed out in order, 4 apart, and never reused, so a
// handle names a slot directly: slots sit in pages of 256, and a page whose slots have all been
// handed out and whose windows are all gone is freed, which keeps the table as small as the
// span of handles still alive.
class WindowTable {
public:
    static constexpr UINT_PTR kFirst = 0x10000;
    static constexpr UINT_PTR kStep = 4;

    Window* Find(UINT_PTR handle) const {
        if (handle < kFirst || (handle - kFirst) % kStep != 0)
            return nullptr;
        const UINT_PTR slot = (handle - kFirst) / kStep;
        const UINT_PTR page = slot / kPageSize;
        if (page < firstPage_ || page - firstPage_ >= pages_.size())
            return nullptr;
        const Page* p = pages_[page - firstPage_].get();
        return p ? p->windows[slot % kPageSize].get() : nullptr;
    }

    // Takes a window whose handle is the next one handed out (kFirst + kStep * n, in order).
    void Add(UINT_PTR handle, std::unique_ptr<Window> window) {
        const UINT_PTR slot = (handle - kFirst) / kStep;
        const UINT_PTR page = slot / kPageSize;
        if (pages_.empty())
            firstPage_ = page;
        while (page - firstPage_ >= pages_.size())
            pages_.push_back(nullptr);
        auto& p = pages_[page - firstPage_];
        if (!p)
            p = std::make_unique<Page>();
        auto& entry = p->windows[slot % kPageSize];
        if (!entry)
            ++p->live;
        entry = std::move(window);
        p->issued = std::max(p->issued, static_cast<int>(slot % kPageSize) + 1);
    }

    void Erase(UINT_PTR handle) {
        if (!Find(handle))
            return;
        const UINT_PTR slot = (handle - kFirst) / kStep;
        const UINT_PTR page = slot / kPageSize;
        auto& p = pages_[page - firstPage_];
        p->windows[slot % kPageSize].reset();
        if (--p->live == 0 && p->issued == kPageSize)
            p.reset();
        while (!pages_.empty() && !pages_.front()) {
            pages_.erase(pages_.begin());
            ++firstPage_;
        }
    }

    void Clear() {
        pages_.clear();
        firstPage_ = 0;
    }

private:
    static constexpr int kPageSize = 256;
    struct Page {
        std::array<std::unique_ptr<Window>, kPageSize> windows;
        int live = 0;
        int issued = 0; // slots handed out so far, from the start of the page
    };
    std::vector<std::unique_ptr<Page>> pages_;
    UINT_PTR firstPage_ = 0;
};

// The windows, the classes and the screen.
struct Manager {
    std::recursive_mutex lock;
    WindowTable windows;
    std::vector<std::shared_ptr<WindowClass>> classes;
    std::vector<HWND> zOrder; // top-level windows, bottom to top
    HWND foreground = nullptr;
    UINT_PTR nextHandle = WindowTable::kFirst;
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
