// The menu window class, and TrackPopupMenu around the tracker.
#include "platform/kernel/kernel.h"
#include "platform/menus/menu_tracker.h"

#include <algorithm>
#include <mutex>

namespace menus {
namespace {

using detail::Tracker;

// Turns a blocking call for a menu into a Tracker run on the calling thread and feeds that tracker
// from its menu windows. TrackPopupMenuEx checks its arguments, registers the window class, lists
// a stack-held tracker and runs it. Meanwhile the window procedure finds the tracker through the
// window's user data and passes keys, taps and paints on. The shared list of trackers, read and
// changed under its lock, limits each thread to one menu and lets EndMenu find it.
constexpr DWORD kErrorInvalidWindowHandle = 1400;

// Null as long as nothing is stored in the window's user data, so callers test the result before
// use.
Tracker* TrackerOf(HWND window) {
    return reinterpret_cast<Tracker*>(GetWindowLongW(window, GWL_USERDATA));
}

// The coordinates are signed: a low word of 0xFFFE is x = -2, left of the client area. With the
// client origin at screen x 100 that gives 98, so points outside the window still convert
// correctly.
POINT ScreenPoint(HWND window, LPARAM lParam) {
    POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    ClientToScreen(window, &point);
    return point;
}

LRESULT OnPaint(HWND window) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    // Without a tracker nothing is drawn, but the BeginPaint and EndPaint pair still runs; it
    // validates the window, which would otherwise keep receiving WM_PAINT.
    if (Tracker* tracker = TrackerOf(window); tracker && dc)
        tracker->Paint(window, dc);
    EndPaint(window, &paint);
    return 0;
}

LRESULT MenuWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Tracker* tracker = TrackerOf(window);
    switch (message) {
    case WM_PAINT:
        return OnPaint(window);
    case WM_ERASEBKGND:
        return 1; // the bitmap covers the whole client area
    case WM_ACTIVATE:
        return 0; // a menu never takes the focus from the window it was opened for
    case WM_KEYDOWN:
        if (tracker)
            tracker->OnKeyDown(static_cast<UINT>(wParam));
        return 0;
    case WM_CHAR:
        if (tracker)
            tracker->OnChar(static_cast<WCHAR>(wParam));
        return 0;
    case WM_LBUTTONDOWN:
    // The second press of a double tap counts as an ordinary press.
    case WM_LBUTTONDBLCLK:
        if (tracker)
            tracker->OnStylusDown(ScreenPoint(window, lParam));
        return 0;
    case WM_LBUTTONUP:
        if (tracker)
            tracker->OnStylusUp(ScreenPoint(window, lParam));
        return 0;
    case WM_CANCELMODE:
        if (tracker)
            tracker->Cancel();
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

// Registers a tracker for inspection and EndMenu while it runs.
class Registration {
public:
    // Keeps only a reference, so the tracker must outlive this object.
    explicit Registration(Tracker& tracker) : tracker_(tracker) {
        std::lock_guard guard(detail::TrackersLock());
        detail::Trackers().push_back(&tracker_);
    }
    ~Registration() {
        std::lock_guard guard(detail::TrackersLock());
        std::erase(detail::Trackers(), &tracker_);
    }
    Registration(const Registration&) = delete;
    Registration& operator=(const Registration&) = delete;

private:
    Tracker& tracker_;
};

// Only the calling thread lists a tracker under its own id, so the answer still holds after the
// lock is released.
bool ThisThreadTracks() {
    std::lock_guard guard(detail::TrackersLock());
    const DWORD self = GetCurrentThreadId();
    return std::any_of(detail::Trackers().begin(), detail::Trackers().end(),
                       [self](const Tracker* tracker) { return tracker->ThreadId() == self; });
}

} // namespace

void RegisterMenuClasses() {
    static std::once_flag once;
    std::call_once(once, [] {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = &MenuWindowProc;
        windowClass.lpszClassName = kMenuWindowClass;
        RegisterClassW(&windowClass);
    });
}

} // namespace menus

UINT_PTR TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*) {
    return TrackPopupMenuEx(menu, flags, x, y, owner, nullptr);
}

UINT_PTR TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, LPTPMPARAMS params) {
    if (!IsMenu(menu)) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return 0;
    }
    if (!IsWindow(owner)) {
        SetLastError(menus::kErrorInvalidWindowHandle);
        return 0;
    }
    if (menus::ThisThreadTracks()) {
        SetLastError(ERROR_POPUP_ALREADY_ACTIVE);
        return 0;
    }
    menus::RegisterMenuClasses();
    // A null or too small params means no excluded rectangle. Otherwise the pointer reaches into
    // the caller's structure, which must stay valid during Run.
    const RECT* exclude =
        params && params->cbSize >= sizeof(TPMPARAMS) ? &params->rcExclude : nullptr;
    std::optional<UINT_PTR> chosen;
    bool shown = false;
    {
        // Destruction runs in reverse, so the tracker leaves the list before it dies and other
        // threads never find a dangling pointer.
        menus::detail::Tracker tracker(owner, flags);
        menus::Registration registration(tracker);
        chosen = tracker.Run(menu, x, y, exclude);
        shown = tracker.WasShown();
    }
    // Cancelling and choosing an entry with identifier 0 both give 0 here.
    if (flags & TPM_RETURNCMD)
        return chosen.value_or(0);
    // The command arrives once the menu is gone, as the owner's next message.
    if (chosen && !(flags & TPM_NONOTIFY) && IsWindow(owner))
        PostMessageW(owner, WM_COMMAND, static_cast<WPARAM>(*chosen), 0);
    return shown ? TRUE : FALSE;
}

BOOL EndMenu() {
    std::lock_guard guard(menus::detail::TrackersLock());
    const DWORD self = GetCurrentThreadId();
    for (menus::detail::Tracker* tracker : menus::detail::Trackers()) {
        if (tracker->ThreadId() == self) {
            tracker->Cancel();
            // Cancel only sets a flag; the empty message wakes a message wait on this thread so
            // that the flag can be noticed.
            PostThreadMessageW(self, WM_NULL, 0, 0);
            return TRUE;
        }
    }
    return FALSE;
}
