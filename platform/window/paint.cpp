// Painting: invalid areas, WM_PAINT, window DCs on the backing pixels, the compositor and the
// system colours.
#include "platform/gdi/surface_dc.h"
#include "platform/kernel/scheduler.h"
#include "platform/window/queue.h"
#include "platform/window/window_manager.h"

#include <algorithm>
#include <unordered_map>

namespace window {
namespace {

// An empty rectangle adds nothing, whatever its coordinates. Without these two tests, joining the
// cleared invalid area {0,0,0,0} with {50,50,60,60} would give {0,0,60,60} and repaint far too
// much.
gdi::IntRect Union(const gdi::IntRect& a, const gdi::IntRect& b) {
    if (a.Empty())
        return b;
    if (b.Empty())
        return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

// Moves the client rectangle to its own origin, so a client area at {110,80,210,130} on the screen
// gives {0,0,100,50}. Invalid areas are kept in these coordinates.
gdi::IntRect ClientBounds(const Window& window) {
    const gdi::IntRect client = ClientRectOnScreen(window);
    return {0, 0, client.Width(), client.Height()};
}

// The part of the screen a window's client area can draw on: its client rectangle cut by the
// client rectangles of its ancestors.
gdi::IntRect VisibleClientOnScreen(const Window& window) {
    gdi::IntRect area = ClientRectOnScreen(window);
    // Walks up until a top-level window is reached or a parent can no longer be found. Siblings
    // are not cut out, so a window may draw over a sibling that overlaps it.
    for (const Window* w = &window; !IsTopLevel(*w);) {
        const Window* parent = Find(w->parent);
        if (!parent)
            break;
        area = area.Intersect(ClientRectOnScreen(*parent));
        w = parent;
    }
    return area;
}

// A DC drawing on the window's client area inside its top-level backing pixels.
HDC MakeWindowDC(Window& window, const gdi::IntRect* clientClip, bool wholeWindow) {
    // Child windows have no pixels of their own here: they draw into the backing of their
    // top-level window. Without that backing there is no DC, so callers must expect null. The
    // window lock must be held, since the window tree and the rectangles are read.
    Window* top = TopLevelOf(&window);
    if (!top || !top->backing)
        return nullptr;
    const gdi::IntRect topRect = top->rect;
    gdi::IntRect area = wholeWindow ? ScreenRect(window) : ClientRectOnScreen(window);
    gdi::IntRect clip = wholeWindow ? area : VisibleClientOnScreen(window);
    // The extra clip is relative to the corner of the area being drawn, so it is moved to the
    // screen before it is intersected. An empty clip yields a DC that draws nothing, not one
    // without a limit.
    if (clientClip)
        clip = clip.Intersect({area.left + clientClip->left, area.top + clientClip->top,
                               area.left + clientClip->right, area.top + clientClip->bottom});
    // The surface starts at the top-level window's corner, so screen positions lose that corner.
    // With the top-level window at (100,50) and a client area at (110,80), the origin is (10,30),
    // and a client clip of {5,5,25,15} becomes {15,35,35,45} on the surface.
    const gdi::IntRect clipInSurface{clip.left - topRect.left, clip.top - topRect.top,
                                     clip.right - topRect.left, clip.bottom - topRect.top};
    POINT origin{area.left - topRect.left, area.top - topRect.top};
    return gdi::CreateWindowSurfaceDC(top->backing, origin, clipInSurface);
}

// Ends the window's wait for paint. The queue's paintCount counts windows whose needsPaint is set,
// so it falls only when the flag really changes; a second call does nothing. The window lock is
// held by the caller and the kernel lock is taken inside it, in that order.
void MarkPainted(Window& window) {
    if (!window.needsPaint)
        return;
    window.needsPaint = false;
    window.invalid = {};
    std::lock_guard guard(kernel::KernelLock());
    --window.queue->paintCount;
}

void DrawBorder(Window& window) {
    const int border = BorderWidth(window);
    if (!border)
        return;
    // The whole-window DC is needed because the border lies outside the client area, where a
    // client DC would be clipped away.
    HDC dc = MakeWindowDC(window, nullptr, true);
    if (!dc)
        return;
    const gdi::IntRect outer = ScreenRect(window);
    RECT r{0, 0, outer.Width(), outer.Height()};
    HBRUSH frame = CreateSolidBrush(RGB(0, 0, 0));
    // Right and bottom are exclusive, so the last row and column start at bottom - 1 and right -
    // 1. For a window 100 wide, the right edge is the strip from 99 to 100.
    RECT edges[] = {{r.left, r.top, r.right, r.top + 1},
                    {r.left, r.bottom - 1, r.right, r.bottom},
                    {r.left, r.top, r.left + 1, r.bottom},
                    {r.right - 1, r.top, r.right, r.bottom}};
    for (const RECT& edge : edges)
        FillRect(dc, &edge, frame);
    DeleteObject(frame);
    DeleteDC(dc);
}

} // namespace

// Adds an area, in client coordinates, to what the window must repaint; null means the whole
// client area. The caller holds the window lock. An area that misses the client area changes
// nothing, while a null area marks the window even when its client area is empty.
void InvalidateLocked(Window& window, const gdi::IntRect* area, bool erase) {
    const gdi::IntRect bounds = ClientBounds(window);
    const gdi::IntRect part = area ? area->Intersect(bounds) : bounds;
    if (part.Empty() && area)
        return;
    window.invalid = Union(window.invalid, part.Empty() ? bounds : part);
    // An erase once asked for stays pending until BeginPaint or ValidateRect clears it, even if
    // later invalidations do not ask for one.
    window.needsErase = window.needsErase || erase;
    {
        std::lock_guard guard(kernel::KernelLock());
        // Counted only on the change from clean to dirty, which MarkPainted undoes once. Counting
        // each call would leave paintCount above zero after painting, and the thread would go on
        // looking for paint work that is not there.
        if (!window.needsPaint)
            ++window.queue->paintCount;
        // A new invalid area may belong to a window that can be painted, so the search that
        // TryTakeMessage gave up is allowed again.
        window.queue->paintBlocked = false;
        kernel::WakeWaiters();
    }
    window.needsPaint = true;
    // Children lie on top of their parent's pixels, so they paint again over the same area.
    for (HWND handle : window.children) {
        Window* child = Find(handle);
        if (!child)
            continue;
        const gdi::IntRect childRect = child->rect;
        if (part.Intersect(childRect).Empty())
            continue;
        const int border = BorderWidth(*child);
        // Moves the area into the child's client coordinates: a part starting at x = 10 over a
        // child at x = 20 with a border of 1 starts at -11. The recursive call cuts that to the
        // child's bounds, and stops there if only the border was touched.
        gdi::IntRect inChild{part.left - childRect.left - border, part.top - childRect.top - border,
                             part.right - childRect.left - border,
                             part.bottom - childRect.top - border};
        InvalidateLocked(*child, &inChild, true);
    }
    TouchScreen();
}

bool AnyPaintPending() {
    std::lock_guard guard(WindowLock());
    std::function<bool(HWND)> pending = [&](HWND handle) {
        Window* window = Find(handle);
        // A window that is hidden or has redrawing off ends the search of its branch, as in
        // UpdateWindow, so its children do not count as pending either.
        if (!window || !IsReallyVisible(*window) || !window->redraw)
            return false;
        if (window->needsPaint)
            return true;
        return std::any_of(window->children.begin(), window->children.end(), pending);
    };
    return std::any_of(ZOrder().begin(), ZOrder().end(), pending);
}

namespace {

// Copies top-level windows in ZOrder, later ones over earlier ones. The caller holds the window
// lock and the pixel lock. A window is copied only if it has all the bits of the mask, so a mask
// of 0 takes every visible window that has backing.
void ComposeWindows(gdi::PixelBuffer& screen, DWORD exStyleMask) {
    for (HWND handle : ZOrder()) {
        Window* window = Find(handle);
        if (!window || !window->backing || !IsReallyVisible(*window))
            continue;
        if ((window->exStyle & exStyleMask) != exStyleMask)
            continue;
        const gdi::IntRect r = window->rect.Intersect(screen.Bounds());
        for (int y = r.top; y < r.bottom; ++y) {
            // The cut rectangle may start inside the window: one whose left is -10 on a screen
            // starting at 0 is read from its column 10 and written to screen column 0.
            const std::uint32_t* from =
                window->backing->Row(y - window->rect.top) + (r.left - window->rect.left);
            std::copy_n(from, r.Width(), screen.Row(y) + r.left);
        }
    }
}

} // namespace

void ComposeScreen(gdi::PixelBuffer& screen) {
    std::lock_guard guard(WindowLock());
    std::unique_lock pixels(gdi::WindowPixelsLock());
    std::fill_n(screen.Data(), static_cast<std::size_t>(screen.Width()) * screen.Height(),
                0x000000u);
    ComposeWindows(screen, 0);
}

// Unlike ComposeScreen it does not clear the buffer first, so the chosen windows are laid over
// what the caller has already drawn there.
void ComposeWindowsAbove(gdi::PixelBuffer& screen, DWORD exStyleMask) {
    std::lock_guard guard(WindowLock());
    std::unique_lock pixels(gdi::WindowPixelsLock());
    ComposeWindows(screen, exStyleMask);
}

} // namespace window

using namespace window;

HDC BeginPaint(HWND handle, PAINTSTRUCT* paint) {
    if (!paint)
        return nullptr;
    bool erase = false;
    HDC dc = nullptr;
    {
        std::lock_guard guard(WindowLock());
        Window* window = Find(handle);
        if (!window)
            return nullptr;
        // A window that was not waiting for paint gets an empty area, and so a DC that draws
        // nothing. The area must be copied before MarkPainted clears it.
        gdi::IntRect invalid = window->needsPaint ? window->invalid : gdi::IntRect{};
        erase = window->needsErase;
        window->needsErase = false;
        MarkPainted(*window);
        DrawBorder(*window);
        dc = MakeWindowDC(*window, &invalid, false);
        *paint = PAINTSTRUCT{
            dc,    erase, RECT{invalid.left, invalid.top, invalid.right, invalid.bottom},
            FALSE, FALSE, {}};
    }
    // Sent after the window lock is released, since the window's procedure runs here and may
    // belong to another thread. A result of 0 means the background was not erased, so fErase
    // becomes TRUE and the painter must do it.
    if (erase && dc)
        paint->fErase =
            SendMessageW(handle, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) ? FALSE : TRUE;
    return dc;
}

BOOL EndPaint(HWND, const PAINTSTRUCT* paint) {
    if (!paint || !paint->hdc)
        return FALSE;
    DeleteDC(paint->hdc);
    TouchScreen();
    return TRUE;
}

BOOL InvalidateRect(HWND handle, const RECT* rect, BOOL erase) {
    std::lock_guard guard(WindowLock());
    Window* window = Find(handle);
    if (!window)
        return FALSE;
    if (rect) {
        gdi::IntRect area{rect->left, rect->top, rect->right, rect->bottom};
        InvalidateLocked(*window, &area, erase != FALSE);
    } else {
        InvalidateLocked(*window, nullptr, erase != FALSE);
    }
    return TRUE;
}

BOOL ValidateRect(HWND handle, const RECT*) {
    std::lock_guard guard(WindowLock());
    Window* window = Find(handle);
    if (!window)
        return FALSE;
    // Clears the erase request along with the invalid area, so the next BeginPaint does not send
    // WM_ERASEBKGND for an area already dealt with.
    window->needsErase = false;
    MarkPainted(*window);
    return TRUE;
}

BOOL UpdateWindow(HWND handle) {
    // Handles are gathered under the lock and painted after it is released, parents before
    // children. They are handles rather than pointers because a WM_PAINT handler may destroy a
    // window further down the list; sending to a handle that is gone returns 0.
    std::vector<HWND> toPaint;
    {
        std::lock_guard guard(WindowLock());
        std::function<void(HWND)> collect = [&](HWND h) {
            Window* window = Find(h);
            if (!window || !IsReallyVisible(*window) || !window->redraw)
                return;
            if (window->needsPaint)
                toPaint.push_back(h);
            for (HWND child : window->children)
                collect(child);
        };
        collect(handle);
    }
    for (HWND h : toPaint) {
        SendMessageW(h, WM_PAINT, 0, 0);
        // Validated even if the handler never called BeginPaint, as in DispatchMessageW, so the
        // window does not get a second WM_PAINT for the same area.
        ValidateRect(h, nullptr);
    }
    return IsWindow(handle);
}

BOOL GetUpdateRect(HWND handle, RECT* rect, BOOL) {
    std::lock_guard guard(WindowLock());
    Window* window = Find(handle);
    if (!window || !window->needsPaint) {
        if (rect)
            *rect = RECT{0, 0, 0, 0};
        return FALSE;
    }
    if (rect)
        *rect = RECT{window->invalid.left, window->invalid.top, window->invalid.right,
                     window->invalid.bottom};
    return TRUE;
}

HDC GetDC(HWND handle) {
    if (!handle) {
        // The screen's DC: drawing on it reaches no window, but it answers GetDeviceCaps. It
        // needs nothing of the window manager, so its lock is not taken.
        static const auto desktop = std::make_shared<gdi::PixelBuffer>(1, 1);
        return gdi::CreateWindowSurfaceDC(desktop, POINT{0, 0}, desktop->Bounds());
    }
    std::lock_guard guard(WindowLock());
    Window* window = Find(handle);
    return window ? MakeWindowDC(*window, nullptr, false) : nullptr;
}

HDC GetWindowDC(HWND handle) {
    std::lock_guard guard(WindowLock());
    Window* window = Find(handle);
    return window ? MakeWindowDC(*window, nullptr, true) : nullptr;
}

int ReleaseDC(HWND, HDC dc) {
    if (!gdi::ReleaseWindowSurfaceDC(dc))
        return 0;
    TouchScreen();
    return 1;
}

DWORD GetSysColor(int index) {
    switch (index) {
    case COLOR_MENU:
    case COLOR_WINDOW:
    case COLOR_STATIC:
        return RGB(255, 255, 255);
    case COLOR_MENUTEXT:
    case COLOR_WINDOWTEXT:
    case COLOR_BTNTEXT:
    case COLOR_STATICTEXT:
    case COLOR_CAPTIONTEXT:
    case COLOR_WINDOWFRAME:
        return RGB(0, 0, 0);
    case COLOR_HIGHLIGHT:
    case COLOR_ACTIVECAPTION:
        return RGB(0, 0, 156);
    case COLOR_HIGHLIGHTTEXT:
        return RGB(255, 255, 255);
    case COLOR_BTNFACE:
    case COLOR_3DLIGHT:
    case COLOR_SCROLLBAR:
        return RGB(214, 211, 206);
    case COLOR_BTNSHADOW:
        return RGB(132, 130, 132);
    case COLOR_3DDKSHADOW:
        return RGB(66, 65, 66);
    case COLOR_BTNHIGHLIGHT:
        return RGB(255, 255, 255);
    case COLOR_GRAYTEXT:
        return RGB(132, 130, 132);
    case COLOR_BACKGROUND:
        return RGB(0, 0, 128);
    default:
        return RGB(0, 0, 0);
    }
}

HBRUSH GetSysColorBrush(int index) {
    static std::mutex lock;
    static std::unordered_map<int, HBRUSH> brushes;
    std::lock_guard guard(lock);
    // The lookup makes a null entry for a new index, which is then filled, so each index shares
    // one brush among its callers. They must not delete it: the table would go on handing out the
    // same handle.
    HBRUSH& brush = brushes[index];
    if (!brush)
        brush = CreateSolidBrush(GetSysColor(index));
    return brush;
}
