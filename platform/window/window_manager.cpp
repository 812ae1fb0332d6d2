// The window table: finding windows and walking their tree, starting the window system, a
// thread's end and the reset for a new boot.
#include "platform/window/window_manager.h"

#include "platform/kernel/process.h"
#include "platform/kernel/scheduler.h"
#include "platform/window/queue.h"
#include "platform/window/window_table.h"

#include <algorithm>

namespace window {

// Keeps one process-wide table of windows and answers handle lookups, tree walks and z-order
// queries from it, mostly under a single recursive lock. Handles are resolved through Find, and
// the pointer it gives is good only while that lock is held, so the public calls copy out a handle
// or number before returning. StartWindowSystem hooks thread and process ends, which lead to
// ThreadEnded and ProcessEnded. Window procedures and DestroyWindow are called after the local
// guard is released, and queue state is changed under the separate kernel lock.
Manager& M() {
    // Never destroyed: detached device threads may still use it while the host process ends.
    static auto* manager = new Manager;
    return *manager;
}

LRESULT Notify(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    return SendMessageW(handle, message, wParam, lParam);
}

// Recursive, so a thread already holding it may call functions that take it again. Such a caller
// still holds it while CallProc runs the procedure.
std::recursive_mutex& WindowLock() {
    return M().lock;
}

void StartWindowSystem() {
    static std::once_flag once;
    // Concurrent first callers block here until registration finishes, so none goes on without the
    // system classes.
    std::call_once(once, [] {
        kernel::AddThreadExitCallback(&ThreadEnded);
        kernel::AddProcessExitCallback(&ProcessEnded);
        kernel::RegisterLibraryExport(u"coredll.dll", "UnregisterFunc1",
                                      reinterpret_cast<FARPROC>(&TakeHotkeyAway));
        kernel::RegisterLibraryExport(u"coredll.dll", "AllKeys",
                                      reinterpret_cast<FARPROC>(&RouteAllKeys));
        RegisterSystemClasses();
    });
}

Window* Find(HWND handle) {
    return M().windows.Find(reinterpret_cast<UINT_PTR>(handle));
}

bool IsTopLevel(const Window& window) {
    return !(window.style & WS_CHILD);
}

Window* TopLevelOf(Window* window) {
    // A parent handle that no longer resolves ends the walk with null, so callers must check the
    // result.
    while (window && !IsTopLevel(*window))
        window = Find(window->parent);
    return window;
}

bool IsReallyVisible(const Window& window) {
    // The walk stops at the top-level window, whose parent field names its owner: a hidden owner
    // does not hide it.
    for (const Window* w = &window; w; w = IsTopLevel(*w) ? nullptr : Find(w->parent)) {
        if (!(w->style & WS_VISIBLE) || w->minimized)
            return false;
    }
    return true;
}

std::uint64_t ScreenGeneration() {
    return M().generation.load();
}
void TouchScreen() {
    M().generation.fetch_add(1);
}

LRESULT CallProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    WNDPROC proc = nullptr;
    {
        // Only the procedure pointer is copied under the lock; the window may be destroyed while
        // the procedure runs, so it is not touched afterwards.
        std::lock_guard guard(WindowLock());
        Window* window = Find(handle);
        if (!window)
            return 0;
        proc = window->proc;
    }
    return proc ? proc(handle, message, wParam, lParam) : 0;
}

void ThreadEnded(DWORD threadId) {
    std::vector<HWND> owned;
    {
        std::lock_guard guard(WindowLock());
        // Handles are collected first, so DestroyWindow runs outside this guard and cannot upset
        // the iteration over zOrder.
        for (HWND handle : M().zOrder) {
            Window* window = Find(handle);
            if (window && window->threadId == threadId)
                owned.push_back(handle);
        }
    }
    for (HWND handle : owned)
        DestroyWindow(handle);

    auto queue = QueueOf(threadId);
    {
        // The queue is closed after the windows are destroyed. Senders are marked done before the
        // wake-up, so they find their result settled when they check again.
        std::lock_guard guard(kernel::KernelLock());
        queue->alive = false;
        // Senders waiting on this thread get 0, as for a window that went away.
        for (SentMessage* sent : queue->sent)
            sent->done = true;
        queue->sent.clear();
        queue->posted.clear();
        queue->timers.clear();
        kernel::WakeWaiters();
    }
    ForgetQueue(threadId);
}

// The classes an ended program registered go with it; windows still open keep theirs.
void ProcessEnded(const kernel::Process& process) {
    std::lock_guard guard(WindowLock());
    HINSTANCE instance = process.Module();
    // This drops only the table's reference; each open window shares ownership of its class
    // through windowClass.
    std::erase_if(M().classes, [instance](const auto& c) { return c->instance == instance; });
}

std::size_t WindowClassCount() {
    std::lock_guard guard(WindowLock());
    return M().classes.size();
}

void ResetWindowSystem() {
    std::lock_guard guard(WindowLock());
    Manager& m = M();
    // Windows are freed without DestroyWindow. nextHandle is kept, so old handles stay dead: if it
    // stands at 0x10400, that is slot 256, and the emptied table restarts at page 1.
    m.windows.Clear();
    m.zOrder.clear();
    m.foreground = nullptr;
    // Classes with a null instance stay, since StartWindowSystem registers only once per host
    // process.
    std::erase_if(m.classes, [](const auto& c) { return c->instance != nullptr; });
    ResetQueues();
    ResetInput();
    TouchScreen();
}

} // namespace window

using namespace window;

BOOL IsWindow(HWND handle) {
    std::lock_guard guard(WindowLock());
    return Find(handle) != nullptr;
}

// For a top-level window this is the owner, as both share one field.
HWND GetParent(HWND handle) {
    std::lock_guard guard(WindowLock());
    Window* window = Find(handle);
    return window ? window->parent : nullptr;
}

HWND GetWindow(HWND handle, UINT command) {
    std::lock_guard guard(WindowLock());
    Window* window = Find(handle);
    if (!window)
        return nullptr;
    if (command == GW_CHILD)
        return window->children.empty() ? nullptr : window->children.front();
    if (command == GW_OWNER)
        return IsTopLevel(*window) ? window->parent : nullptr;
    const std::vector<HWND>* siblings = &M().zOrder;
    // Declared outside the branch because siblings may point to it until the function returns.
    std::vector<HWND> topDown;
    if (!IsTopLevel(*window)) {
        Window* parent = Find(window->parent);
        if (!parent)
            return nullptr;
        siblings = &parent->children;
    } else {
        // Top-level order is reported from the top, as on the device.
        topDown.assign(M().zOrder.rbegin(), M().zOrder.rend());
        // With zOrder A, B, C this list is C, B, A, so GW_HWNDNEXT of B gives A. Children keep
        // their stored order.
        siblings = &topDown;
    }
    auto it = std::find(siblings->begin(), siblings->end(), handle);
    switch (command) {
    case GW_HWNDFIRST:
        return siblings->front();
    case GW_HWNDLAST:
        return siblings->back();
    case GW_HWNDNEXT:
        // The end check comes first, since stepping past end would be undefined.
        return (it == siblings->end() || it + 1 == siblings->end()) ? nullptr : *(it + 1);
    case GW_HWNDPREV:
        return (it == siblings->begin() || it == siblings->end()) ? nullptr : *(it - 1);
    default:
        return nullptr;
    }
}

HWND GetDlgItem(HWND dialog, int id) {
    std::lock_guard guard(WindowLock());
    Window* window = Find(dialog);
    if (!window)
        return nullptr;
    // Searches direct children only; when ids repeat, the first in stored order wins.
    for (HWND child : window->children) {
        Window* c = Find(child);
        if (c && c->id == id)
            return child;
    }
    return nullptr;
}

int GetDlgCtrlID(HWND handle) {
    std::lock_guard guard(WindowLock());
    Window* window = Find(handle);
    return window ? window->id : 0;
}

HWND FindWindowW(LPCWSTR className, LPCWSTR windowName) {
    std::lock_guard guard(WindowLock());
    const auto& z = M().zOrder;
    // Walks from the top, so the topmost match wins. A null class or title matches anything; class
    // names ignore case, titles must match exactly.
    for (auto it = z.rbegin(); it != z.rend(); ++it) {
        Window* window = Find(*it);
        if (!window || window->destroying)
            continue;
        if (className && !WideEqualNoCase(window->windowClass->name, className))
            continue;
        if (windowName && window->text != WideView(windowName))
            continue;
        return *it;
    }
    return nullptr;
}

DWORD GetWindowThreadProcessId(HWND handle, DWORD* processId) {
    std::lock_guard guard(WindowLock());
    Window* window = Find(handle);
    // An unknown handle leaves processId unwritten.
    if (!window)
        return 0;
    if (processId)
        *processId = window->processId;
    return window->threadId;
}
