// A window's own data (its text, font and redraw flag, and the values behind GetWindowLongW)
// and the default window procedure, which keeps most of it.
#include "platform/window/window_manager.h"

#include "platform/kernel/kernel.h"
#include "platform/window/window_table.h"

using namespace window;

// The text goes through WM_SETTEXT rather than straight into the window, so the window's own
// procedure can act on it first; DefWindowProcW is what finally stores it. Null is sent as an
// empty string, so a handler never sees a null pointer from here. The result is whether the
// procedure returned non-zero.
BOOL SetWindowTextW(HWND handle, LPCWSTR text) {
    if (!IsWindow(handle))
        return FALSE;
    return SendMessageW(handle, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : u"")) != 0;
}

// For a window of the calling thread the procedure answers WM_GETTEXT and may supply text that
// differs from the stored one; for another thread's window only the stored text is seen.
int GetWindowTextW(HWND handle, LPWSTR text, int maxCount) {
    if (!text || maxCount <= 0)
        return 0;
    // The buffer is terminated before the first lookup, so a dead handle leaves the caller with an
    // empty string rather than old contents.
    text[0] = 0;
    // An owner of zero means the handle names no window.
    DWORD owner = GetWindowThreadProcessId(handle, nullptr);
    if (!owner)
        return 0;
    if (owner == GetCurrentThreadId())
        return static_cast<int>(SendMessageW(handle, WM_GETTEXT, static_cast<WPARAM>(maxCount),
                                             reinterpret_cast<LPARAM>(text)));
    // Another thread's window: its text is read directly, as the device does, so that a
    // caller never waits for a busy thread.
    std::lock_guard guard(WindowLock());
    // The window is looked up again because it may have been destroyed after its owner was read,
    // when no lock was held.
    Window* window = Find(handle);
    return window
               ? static_cast<int>(WideCopy(text, static_cast<std::size_t>(maxCount), window->text))
               : 0;
}

// Splits by owning thread just as GetWindowTextW does, so length and text come from the same
// source. The stored length leaves out the terminator: "abc" gives 3, and the caller needs room
// for 4.
int GetWindowTextLengthW(HWND handle) {
    DWORD owner = GetWindowThreadProcessId(handle, nullptr);
    if (!owner)
        return 0;
    if (owner == GetCurrentThreadId())
        return static_cast<int>(SendMessageW(handle, WM_GETTEXTLENGTH, 0, 0));
    std::lock_guard guard(WindowLock());
    Window* window = Find(handle);
    return window ? static_cast<int>(window->text.size()) : 0;
}

// Swaps one value and returns the previous one. The whole exchange happens under the window lock,
// so two threads setting the same index cannot both receive the same old value unless it was set
// twice.
LONG_PTR SetWindowLongW(HWND handle, int index, LONG_PTR value) {
    std::lock_guard guard(WindowLock());
    Window* window = Find(handle);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    LONG_PTR old = 0;
    switch (index) {
    // The returned procedure is what a subclassing caller keeps and later passes to
    // CallWindowProcW; messages dispatched from now on reach the new one.
    case GWL_WNDPROC:
        old = reinterpret_cast<LONG_PTR>(window->proc);
        window->proc = reinterpret_cast<WNDPROC>(value);
        break;
    // A style change can alter how the window looks, so all of it is queued for repainting; the
    // extended style below is stored without a repaint.
    case GWL_STYLE:
        old = static_cast<LONG_PTR>(window->style);
        window->style = static_cast<DWORD>(value);
        InvalidateLocked(*window, nullptr, true);
        break;
    case GWL_EXSTYLE:
        old = static_cast<LONG_PTR>(window->exStyle);
        window->exStyle = static_cast<DWORD>(value);
        break;
    case GWL_USERDATA:
        old = window->userData;
        window->userData = value;
        break;
    case GWL_ID:
        old = window->id;
        window->id = static_cast<int>(value);
        break;
    case DWL_MSGRESULT:
        old = window->dialogResult;
        window->dialogResult = value;
        break;
    case DWL_DLGPROC:
        old = reinterpret_cast<LONG_PTR>(window->dialogProc);
        window->dialogProc = reinterpret_cast<DLGPROC>(value);
        break;
    case DWL_USER:
        old = window->dialogUser;
        window->dialogUser = value;
        break;
    // GWL_HINSTANCE and GWL_HWNDPARENT can be read through GetWindowLongW but not set, so they end
    // up here too.
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // The old value may itself be 0, which is also the failure result. Clearing the last error
    // lets a caller tell the two apart.
    SetLastError(ERROR_SUCCESS);
    return old;
}

// A stored value of 0 looks like a failure, and success leaves the last error as it was, so a
// caller who must know the difference has to clear the error beforehand.
LONG_PTR GetWindowLongW(HWND handle, int index) {
    std::lock_guard guard(WindowLock());
    Window* window = Find(handle);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    switch (index) {
    case GWL_WNDPROC:
        return reinterpret_cast<LONG_PTR>(window->proc);
    case GWL_HINSTANCE:
        return reinterpret_cast<LONG_PTR>(window->instance);
    case GWL_HWNDPARENT:
        return reinterpret_cast<LONG_PTR>(window->parent);
    case GWL_STYLE:
        return static_cast<LONG_PTR>(window->style);
    case GWL_EXSTYLE:
        return static_cast<LONG_PTR>(window->exStyle);
    case GWL_USERDATA:
        return window->userData;
    case GWL_ID:
        return window->id;
    case DWL_MSGRESULT:
        return window->dialogResult;
    case DWL_DLGPROC:
        return reinterpret_cast<LONG_PTR>(window->dialogProc);
    case DWL_USER:
        return window->dialogUser;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
}

// Calls the procedure directly on the current thread, with no queue or change of thread, and
// treats a null procedure as one that returns 0.
LRESULT CallWindowProcW(WNDPROC proc, HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    return proc ? proc(handle, message, wParam, lParam) : 0;
}

// Handles what a window's procedure passes on. Cases that touch window data hold the lock only
// while they do so; those that draw or send messages copy what they need and release it first.
LRESULT DefWindowProcW(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CLOSE:
        DestroyWindow(handle);
        return 0;
    // An empty BeginPaint and EndPaint pair marks the window as painted. Without it the pending
    // paint would stay and WM_PAINT would keep coming.
    case WM_PAINT: {
        PAINTSTRUCT paint;
        BeginPaint(handle, &paint);
        EndPaint(handle, &paint);
        return 0;
    }
    case WM_ERASEBKGND: {
        HBRUSH brush = nullptr;
        {
            std::lock_guard guard(WindowLock());
            Window* window = Find(handle);
            if (!window)
                return 0;
            brush = window->windowClass->background;
        }
        // Returning 0 reports that the background was not erased, as for a class with no brush; 1
        // below reports that it was.
        if (!brush)
            return 0;
        RECT client;
        GetClientRect(handle, &client);
        FillRect(reinterpret_cast<HDC>(wParam), &client, brush);
        return 1;
    }
    case WM_SETTEXT: {
        std::lock_guard guard(WindowLock());
        Window* window = Find(handle);
        if (!window)
            return FALSE;
        window->text = lParam ? WideStr(reinterpret_cast<LPCWSTR>(lParam)) : WideStr();
        InvalidateLocked(*window, nullptr, true);
        return TRUE;
    }
    case WM_GETTEXT: {
        std::lock_guard guard(WindowLock());
        Window* window = Find(handle);
        if (!window || !lParam || wParam == 0)
            return 0;
        return static_cast<LRESULT>(
            WideCopy(reinterpret_cast<LPWSTR>(lParam), wParam, window->text));
    }
    case WM_GETTEXTLENGTH: {
        std::lock_guard guard(WindowLock());
        Window* window = Find(handle);
        return window ? static_cast<LRESULT>(window->text.size()) : 0;
    }
    // Turning redraw off only stores the flag. Turning it on repaints the whole window, since
    // changes made in the meantime may not have been drawn.
    case WM_SETREDRAW: {
        std::lock_guard guard(WindowLock());
        Window* window = Find(handle);
        if (!window)
            return 0;
        window->redraw = wParam != 0;
        if (window->redraw)
            InvalidateLocked(*window, nullptr, true);
        return 0;
    }
    case WM_SETFONT: {
        std::lock_guard guard(WindowLock());
        if (Window* window = Find(handle)) {
            // Only the handle is kept, so the font must outlive its use by the window.
            window->font = reinterpret_cast<HFONT>(wParam);
            if (LOWORD(static_cast<DWORD_PTR>(lParam)))
                InvalidateLocked(*window, nullptr, true);
        }
        return 0;
    }
    case WM_GETFONT: {
        std::lock_guard guard(WindowLock());
        Window* window = Find(handle);
        return window ? reinterpret_cast<LRESULT>(window->font) : 0;
    }
    case WM_CONTEXTMENU: {
        // A child that does not handle the gesture hands it to its parent.
        HWND parent = nullptr;
        {
            std::lock_guard guard(WindowLock());
            Window* window = Find(handle);
            if (window && !IsTopLevel(*window))
                parent = window->parent;
        }
        // The message is sent after the lock is released. If the parent also leaves it to this
        // procedure, it climbs another level, until a top-level window ends the climb with 0.
        return parent ? SendMessageW(parent, WM_CONTEXTMENU, wParam, lParam) : 0;
    }
    // An activated window takes the focus only if neither it nor a descendant has it. With the
    // focus on a button inside a dialog, the walk goes from button to dialog, finds the handle and
    // leaves the focus alone. The walk stops at a top-level window, so a focused window that is
    // merely owned does not count as inside.
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE) {
            HWND focus = GetFocus();
            bool inside = false;
            {
                std::lock_guard guard(WindowLock());
                for (Window* w = Find(focus); w; w = IsTopLevel(*w) ? nullptr : Find(w->parent))
                    inside = inside || w->handle == handle;
            }
            if (!inside)
                SetFocus(handle);
        }
        return 0;
    default:
        return 0;
    }
}
