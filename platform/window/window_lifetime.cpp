// Window classes and the life of a window: registering classes, creating windows of them, and
// destroying a window with its children and the windows it owns.
#include "platform/window/window_manager.h"

#include "platform/kernel/kernel.h"
#include "platform/kernel/scheduler.h"
#include "platform/window/queue.h"
#include "platform/window/window_table.h"

#include <algorithm>

namespace window {
namespace {

constexpr DWORD ERROR_CLASS_ALREADY_EXISTS = 1410;
constexpr DWORD ERROR_CANNOT_FIND_WND_CLASS = 1407;

// Looks for a class by name, ignoring case, in order of preference: one registered by the same
// instance, then one with no instance or with the global style, then the first other match. The
// caller must hold the window lock. Null means that no class has the name.
std::shared_ptr<WindowClass> FindClassLocked(WideView name, HINSTANCE instance) {
    StartWindowSystem();
    std::shared_ptr<WindowClass> global;
    for (const auto& windowClass : M().classes) {
        if (!WideEqualNoCase(windowClass->name, name))
            continue;
        // An exact instance match ends the search at once, even if a global class was seen
        // earlier.
        if (windowClass->instance == instance)
            return windowClass;
        // A global class replaces any weaker match found so far. If instance 1 and then a null
        // instance registered the name, a request from instance 2 first notes the former and ends
        // with the latter.
        if (!windowClass->instance || (windowClass->style & 0x4000 /* CS_GLOBALCLASS */))
            global = windowClass;
        else if (!global)
            global = windowClass;
    }
    return global;
}

// Takes the handle out of the one list that holds it: the z-order for a top-level window, the
// parent's children otherwise. It must run while the window is still in the table, because it
// reads the window's own fields.
void Unlink(Window& window) {
    Manager& m = M();
    if (IsTopLevel(window)) {
        std::erase(m.zOrder, window.handle);
    } else if (Window* parent = Find(window.parent)) {
        std::erase(parent->children, window.handle);
    }
}

// A window counts as its own descendant. The walk ends at the first top-level window, so ownership
// between top-level windows is not followed.
bool IsDescendantOf(HWND child, HWND ancestor) {
    for (Window* w = Find(child); w; w = IsTopLevel(*w) ? nullptr : Find(w->parent))
        if (w->handle == ancestor)
            return true;
    return false;
}

// Appends children before their parent. If 1 has children 2 and 3, and 2 has child 4, the result
// is 4, 2, 3, 1, the order in which DestroyWindow tears them down.
void CollectSubtree(HWND handle, std::vector<HWND>& out) {
    Window* window = Find(handle);
    if (!window)
        return;
    for (HWND child : window->children)
        CollectSubtree(child, out);
    out.push_back(handle);
}

} // namespace
} // namespace window

using namespace window;

// A class is identified by its name, ignoring case, together with its instance, so two instances
// may each register the same name. The procedure is required because every window of the class
// starts with it.
ATOM RegisterClassW(const WNDCLASSW* windowClass) {
    if (!windowClass || !windowClass->lpszClassName || !windowClass->lpfnWndProc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::lock_guard guard(WindowLock());
    auto& classes = M().classes;
    for (const auto& existing : classes) {
        if (WideEqualNoCase(existing->name, windowClass->lpszClassName) &&
            existing->instance == windowClass->hInstance) {
            SetLastError(ERROR_CLASS_ALREADY_EXISTS);
            return 0;
        }
    }
    auto entry = std::make_shared<WindowClass>();
    entry->name = windowClass->lpszClassName;
    entry->proc = windowClass->lpfnWndProc;
    entry->instance = windowClass->hInstance;
    entry->background = windowClass->hbrBackground;
    entry->style = windowClass->style;
    entry->windowExtra = windowClass->cbWndExtra;
    classes.push_back(entry);
    return static_cast<ATOM>(0xC000 + classes.size());
}

// Only the list's reference is dropped. Existing windows share ownership of their class, so its
// name and background brush stay usable until the last of them is gone.
BOOL UnregisterClassW(LPCWSTR className, HINSTANCE instance) {
    if (!className)
        return FALSE;
    std::lock_guard guard(WindowLock());
    auto& classes = M().classes;
    const auto before = classes.size();
    std::erase_if(classes, [&](const auto& c) {
        return c->instance == instance && WideEqualNoCase(c->name, className);
    });
    return classes.size() != before;
}

BOOL GetClassInfoW(HINSTANCE instance, LPCWSTR className, WNDCLASSW* windowClass) {
    if (!className || !windowClass)
        return FALSE;
    std::lock_guard guard(WindowLock());
    // The lookup follows the same preferences as window creation, so the class found may belong to
    // another instance. The name handed back points into the class's own string and is valid only
    // while that class is alive. Icon, cursor, menu and extra class bytes are not stored at
    // registration and are reported as null or 0.
    auto found = FindClassLocked(className, instance);
    if (!found) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return FALSE;
    }
    *windowClass = WNDCLASSW{
        found->style, found->proc,       0,       found->windowExtra, found->instance, nullptr,
        nullptr,      found->background, nullptr, found->name.c_str()};
    return TRUE;
}

int GetClassNameW(HWND handle, LPWSTR className, int maxCount) {
    std::lock_guard guard(WindowLock());
    Window* window = Find(handle);
    if (!window || !className || maxCount <= 0)
        return 0;
    return static_cast<int>(
        WideCopy(className, static_cast<std::size_t>(maxCount), window->windowClass->name));
}

// Works in two stages: under the lock the window is built, entered in the table and linked to its
// parent or the z-order; then, with the lock released, its procedure is told with WM_CREATE and
// WM_SIZE. The window is shown last, once both have been handled.
HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x,
                     int y, int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                     LPVOID param) {
    if (!className) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    HWND handle = nullptr;
    {
        std::lock_guard guard(WindowLock());
        auto windowClass = FindClassLocked(className, instance);
        if (!windowClass) {
            SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
            return nullptr;
        }
        Window* parentWindow = parent ? Find(parent) : nullptr;
        // A child needs a live parent because its handle is added to the parent's list below. A
        // window without WS_CHILD can do without one.
        if ((style & WS_CHILD) && !parentWindow) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        Manager& m = M();
        auto window = std::make_unique<Window>();
        // Handles are numbers taken from a rising counter, not addresses, so a stale handle is not
        // soon given to a new window.
        handle = reinterpret_cast<HWND>(m.nextHandle);
        m.nextHandle += WindowTable::kStep;
        window->handle = handle;
        window->windowClass = windowClass;
        window->proc = windowClass->proc;
        window->style = style;
        window->exStyle = exStyle;
        window->text = windowName ? WideStr(windowName) : WideStr();
        window->parent = parent;
        window->instance = instance;
        // For a child the menu argument carries its control id, so it is read as an integer.
        if (style & WS_CHILD)
            window->id = static_cast<int>(reinterpret_cast<INT_PTR>(menu));
        // A default in either x or width replaces position and size together: a default x with a
        // width of 200 still gives a top-level window the full screen. With a parent window the
        // size becomes 0 by 0 instead.
        if (x == CW_USEDEFAULT || width == CW_USEDEFAULT) {
            // Top-level windows fill the screen by default, as on the device.
            x = y = 0;
            width = parentWindow ? 0 : m.screenWidth;
            height = parentWindow ? 0 : m.screenHeight;
        }
        // Right and bottom are exclusive edges: x 10 and width 100 give right 110. A negative size
        // counts as 0, so the rectangle is never inverted.
        window->rect = {x, y, x + std::max(width, 0), y + std::max(height, 0)};
        // The window belongs to the creating thread, whose queue will hold its messages, timers
        // and focus.
        window->queue = CurrentQueue();
        window->threadId = GetCurrentThreadId();
        window->processId = GetCurrentProcessId();
        // The plain pointer is taken before ownership moves to the table and stays valid because
        // the Window object itself does not move.
        Window* raw = window.get();
        m.windows.Add(reinterpret_cast<UINT_PTR>(handle), std::move(window));
        if (style & WS_CHILD) {
            parentWindow->children.push_back(handle);
        } else {
            ResizeBacking(*raw);
            // New top-level windows go to the top of their band but are not activated yet.
            RaiseLocked(*raw);
        }
        // The window stays hidden until ShowWindow below, so it is not shown before WM_CREATE has
        // been handled. The local style keeps the requested flag for that later test.
        raw->style &= ~WS_VISIBLE;
    }

    CREATESTRUCTW create{
        param,      instance,  menu,   parent, height, width, y, x, static_cast<LONG>(style),
        windowName, className, exStyle};
    // A result of -1 refuses the creation. The last error is set after DestroyWindow so that
    // nothing done during the teardown can overwrite it.
    if (Notify(handle, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
        DestroyWindow(handle);
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // A WM_CREATE handler may have destroyed its own window, and the handle must then not be used
    // or returned.
    if (!IsWindow(handle))
        return nullptr;
    RECT client;
    GetClientRect(handle, &client);
    // The client width goes in the low word and the height in the high word: 240 by 320 is sent as
    // 0x014000F0.
    Notify(handle, WM_SIZE, 0,
           MAKELPARAM(static_cast<WORD>(client.right), static_cast<WORD>(client.bottom)));
    if (style & WS_VISIBLE)
        ShowWindow(handle, SW_SHOW);
    return handle;
}

// Marks and hides the window under the lock, then notifies and removes its subtree one window at a
// time, and sends the activation messages last.
BOOL DestroyWindow(HWND handle) {
    std::vector<HWND> subtree;
    Activation activation;
    {
        std::lock_guard guard(WindowLock());
        Window* window = Find(handle);
        if (!window) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        // A handler for WM_DESTROY may call this again for the same window. The flag turns that
        // call into a harmless success instead of a second teardown.
        if (window->destroying)
            return TRUE;
        // The handles are gathered up front, so the loop below does not depend on child lists that
        // shrink as windows are removed.
        CollectSubtree(handle, subtree);
        for (HWND h : subtree)
            if (Window* w = Find(h))
                w->destroying = true;
        // Owned top-level windows go with their owner.
        std::vector<HWND> owned;
        for (HWND h : M().zOrder) {
            Window* w = Find(h);
            if (w && w->parent == handle && !w->destroying)
                owned.push_back(h);
        }
        window->style &= ~WS_VISIBLE;
        // A child's rectangle is in its parent's coordinates, so it serves as it is for the part
        // of the parent that must be repainted.
        if (IsTopLevel(*window)) {
            TouchScreen();
        } else if (Window* parent = Find(window->parent)) {
            gdi::IntRect area = window->rect;
            InvalidateLocked(*parent, &area, true);
        }
        // The next window is chosen while this one is still in the table and z-order. The messages
        // about the change are kept in activation and sent at the end.
        if (M().foreground && (M().foreground == handle || IsDescendantOf(M().foreground, handle)))
            activation = ActivateLocked(NextToActivate(handle));
        // Owned windows first, outside this lock's bookkeeping.
        for (HWND h : owned) {
            if (Window* w = Find(h))
                w->destroying = false;
        }
        if (!owned.empty()) {
            for (HWND h : owned)
                DestroyWindow(h);
        }
    }
    // Children are destroyed before their parent; each gets WM_DESTROY and then WM_NCDESTROY.
    for (HWND h : subtree) {
        Notify(h, WM_DESTROY, 0, 0);
        Notify(h, WM_NCDESTROY, 0, 0);
        std::lock_guard guard(WindowLock());
        // The procedures ran without this lock, so the window is looked up afresh and skipped if
        // it has already gone.
        Window* w = Find(h);
        if (!w)
            continue;
        {
            // The kernel lock is taken inside the window lock; code that needs both must keep that
            // order or risk a deadlock.
            std::lock_guard kernelGuard(kernel::KernelLock());
            auto& queue = *w->queue;
            // paintCount counts the queue's windows that await painting, so one that goes
            // unpainted must be taken off or the queue would go on expecting a paint for it.
            if (w->needsPaint)
                --queue.paintCount;
            if (queue.focus == h)
                queue.focus = nullptr;
            if (queue.active == h)
                queue.active = nullptr;
            if (queue.capture == h)
                queue.capture = nullptr;
            // Timers and posted messages for the handle are dropped, so the thread is not later
            // given messages for a window that no longer exists.
            std::erase_if(queue.timers, [h](const Timer& t) { return t.hwnd == h; });
            std::erase_if(queue.posted, [h](const MSG& msg) { return msg.hwnd == h; });
        }
        ForgetHotkeysOf(h);
        // Unlinking comes before the erase, which frees the window. As children go first, the
        // parent is still in the table when a child is removed from its list.
        Unlink(*w);
        M().windows.Erase(reinterpret_cast<UINT_PTR>(h));
    }
    SendActivation(activation);
    return TRUE;
}
