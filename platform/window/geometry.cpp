// Geometry: the screen and its metrics, window and client rectangles, coordinate mapping,
// moving and sizing, and the window at a point.
#include "platform/window/window_manager.h"

#include "platform/window/window_table.h"

#include <algorithm>

namespace window {
// Turns stored window rectangles into screen positions, and moves, sizes and hit-tests windows
// with them. A top-level window stores its rect in screen coordinates and a child relative to its
// parent's client area, so ScreenRect and ClientRectOnScreen call each other up the parent chain.
// The public functions take the window lock around these helpers. SetWindowPos makes its changes
// under that lock and sends its messages after releasing it.
int BorderWidth(const Window& window) {
    if (window.style & (WS_BORDER | WS_DLGFRAME))
        return 1;
    if (window.exStyle & WS_EX_CLIENTEDGE)
        return 1;
    return 0;
}

// Reads the window table, so the window lock must be held. With a parent at (100, 50) and a border
// of 1, a child at (10, 20) lies at (111, 71) on the screen.
gdi::IntRect ScreenRect(const Window& window) {
    if (IsTopLevel(window))
        return window.rect;
    const Window* parent = Find(window.parent);
    if (!parent)
        return window.rect;
    const gdi::IntRect client = ClientRectOnScreen(*parent);
    return {client.left + window.rect.left, client.top + window.rect.top,
            client.left + window.rect.right, client.top + window.rect.bottom};
}

// The maximum keeps a very small window from getting an inverted rectangle: at width 1 and border
// 1 the right edge is raised to the left one, giving width 0.
gdi::IntRect ClientRectOnScreen(const Window& window) {
    const gdi::IntRect outer = ScreenRect(window);
    const int border = BorderWidth(window);
    return {outer.left + border, outer.top + border,
            std::max(outer.left + border, outer.right - border),
            std::max(outer.top + border, outer.bottom - border)};
}

// Only top-level windows are given a pixel buffer here. The overlapping part of the old picture is
// kept: going from 300x200 to 400x100 copies 300 pixels in each of 100 rows, and the new area
// starts white.
void ResizeBacking(Window& window) {
    if (!IsTopLevel(window))
        return;
    // The buffer is at least one pixel each way, even when the window's rect is empty.
    const int width = std::max(window.rect.Width(), 1);
    const int height = std::max(window.rect.Height(), 1);
    if (window.backing && window.backing->Width() == width && window.backing->Height() == height)
        return;
    auto fresh = std::make_shared<gdi::PixelBuffer>(width, height, 0xFFFFFF);
    if (window.backing) {
        const int w = std::min(width, window.backing->Width());
        const int h = std::min(height, window.backing->Height());
        for (int y = 0; y < h; ++y)
            std::copy_n(window.backing->Row(y), w, fresh->Row(y));
    }
    window.backing = std::move(fresh);
}

// Sets size and resolution together and passes the resolution to the drawing code, so text and
// window metrics scale alike. Existing windows keep their rectangles.
void SetScreen(int width, int height, int dpi) {
    std::lock_guard guard(WindowLock());
    M().screenWidth = width;
    M().screenHeight = height;
    M().dpi = dpi;
    gdi::SetDeviceDpi(dpi);
    TouchScreen();
}

int ScreenWidth() {
    return M().screenWidth;
}

int ScreenHeight() {
    return M().screenHeight;
}

int ScreenDpi() {
    return M().dpi;
}

// Sizes are given for 96 dpi and the division drops the fraction: 13 at 144 dpi gives 1872 / 96 =
// 19.
int Scaled(int n) {
    return n * M().dpi / 96;
}

namespace {

// Descends through the visible children, topmost first, since the last child lies on top. With no
// child at the point the window itself is the answer.
HWND DeepestChildAt(HWND handle, int x, int y) {
    Window* window = Find(handle);
    if (!window)
        return nullptr;
    for (auto it = window->children.rbegin(); it != window->children.rend(); ++it) {
        Window* child = Find(*it);
        if (!child || !IsReallyVisible(*child))
            continue;
        if (ScreenRect(*child).Contains(x, y))
            return DeepestChildAt(*it, x, y);
    }
    return handle;
}

} // namespace

} // namespace window

using namespace window;

int GetSystemMetrics(int index) {
    switch (index) {
    case SM_CXSCREEN:
        return ScreenWidth();
    case SM_CYSCREEN:
        return ScreenHeight();
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
        return Scaled(13);
    case SM_CYCAPTION:
        return Scaled(26);
    case SM_CXBORDER:
    case SM_CYBORDER:
        // Not scaled, to match the one pixel that BorderWidth returns.
        return 1;
    case SM_CXICON:
    case SM_CYICON:
        return Scaled(32);
    case SM_CYMENU:
        return Scaled(26);
    case SM_CXSMICON:
    case SM_CYSMICON:
        return Scaled(16);
    default:
        // An index not listed gives 0.
        return 0;
    }
}

BOOL GetWindowRect(HWND handle, RECT* rect) {
    std::lock_guard guard(WindowLock());
    Window* window = Find(handle);
    if (!window || !rect)
        return FALSE;
    const gdi::IntRect r = ScreenRect(*window);
    *rect = RECT{r.left, r.top, r.right, r.bottom};
    return TRUE;
}

// The origin is always (0, 0), so right and bottom are the width and height inside the border.
BOOL GetClientRect(HWND handle, RECT* rect) {
    std::lock_guard guard(WindowLock());
    Window* window = Find(handle);
    if (!window || !rect)
        return FALSE;
    const gdi::IntRect r = ClientRectOnScreen(*window);
    *rect = RECT{0, 0, r.Width(), r.Height()};
    return TRUE;
}

// On failure the point stays untouched; dialog creation relies on this when it starts from (0, 0).
BOOL ClientToScreen(HWND handle, POINT* point) {
    std::lock_guard guard(WindowLock());
    Window* window = Find(handle);
    if (!window || !point)
        return FALSE;
    const gdi::IntRect r = ClientRectOnScreen(*window);
    point->x += r.left;
    point->y += r.top;
    return TRUE;
}

BOOL ScreenToClient(HWND handle, POINT* point) {
    std::lock_guard guard(WindowLock());
    Window* window = Find(handle);
    if (!window || !point)
        return FALSE;
    const gdi::IntRect r = ClientRectOnScreen(*window);
    point->x -= r.left;
    point->y -= r.top;
    return TRUE;
}

int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count) {
    std::lock_guard guard(WindowLock());
    int dx = 0;
    int dy = 0;
    // A handle that names no window adds no offset and so stands for the screen. From a client
    // corner at (111, 71) to one at (101, 51), each point moves by (10, 20).
    if (Window* w = Find(from)) {
        const gdi::IntRect r = ClientRectOnScreen(*w);
        dx += r.left;
        dy += r.top;
    }
    if (Window* w = Find(to)) {
        const gdi::IntRect r = ClientRectOnScreen(*w);
        dx -= r.left;
        dy -= r.top;
    }
    for (UINT i = 0; i < count; ++i) {
        points[i].x += dx;
        points[i].y += dy;
    }
    // The offset itself is returned, with x in the low word and y in the high word.
    return MAKELPARAM(static_cast<WORD>(dx), static_cast<WORD>(dy));
}

BOOL SetWindowPos(HWND handle, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    bool sized = false;
    bool moved = false;
    gdi::IntRect client;
    Activation activation;
    {
        std::lock_guard guard(WindowLock());
        Window* window = Find(handle);
        if (!window)
            return FALSE;
        // Starts from the current rect, so whatever the flags exclude keeps its value.
        gdi::IntRect rect = window->rect;
        if (!(flags & SWP_NOMOVE)) {
            rect = {x, y, x + rect.Width(), y + rect.Height()};
        }
        // Done after the move, so the new right and bottom follow the new corner. Negative sizes
        // become 0.
        if (!(flags & SWP_NOSIZE))
            rect.right = rect.left + std::max(cx, 0), rect.bottom = rect.top + std::max(cy, 0);
        sized = rect.Width() != window->rect.Width() || rect.Height() != window->rect.Height();
        moved = rect.left != window->rect.left || rect.top != window->rect.top;
        if (!IsTopLevel(*window) && (sized || moved)) {
            if (Window* parent = Find(window->parent)) {
                // The area the child leaves must be repainted by the parent, and it has to be
                // taken before the rect is replaced.
                gdi::IntRect old = window->rect;
                InvalidateLocked(*parent, &old, true);
            }
        }
        window->rect = rect;
        ResizeBacking(*window);
        if (sized || moved)
            InvalidateLocked(*window, nullptr, true);
        if (!(flags & SWP_NOZORDER) && IsTopLevel(*window)) {
            // The topmost bit is set before RaiseLocked runs, because that picks the place in the
            // order by this bit.
            if (insertAfter == HWND_TOPMOST)
                window->exStyle |= WS_EX_TOPMOST;
            else if (insertAfter == HWND_NOTOPMOST)
                window->exStyle &= ~WS_EX_TOPMOST;
            if (insertAfter == HWND_BOTTOM) {
                // The front of the vector is the bottom of the stack.
                std::erase(M().zOrder, handle);
                M().zOrder.insert(M().zOrder.begin(), handle);
            } else {
                RaiseLocked(*window);
            }
        }
        if (flags & SWP_SHOWWINDOW)
            window->style |= WS_VISIBLE;
        if (flags & SWP_HIDEWINDOW)
            window->style &= ~WS_VISIBLE;
        // Only a call that also shows the window activates it; a plain move or resize does not.
        if (IsTopLevel(*window) && !(flags & SWP_NOACTIVATE) && (flags & SWP_SHOWWINDOW))
            activation = ActivateLocked(handle);
        // Taken under the lock for the WM_SIZE sent later, when the window may already have
        // changed again.
        client = ClientRectOnScreen(*window);
        TouchScreen();
    }
    // Size, then move, then activation, all outside the lock, because the handlers may call back
    // into these functions.
    if (sized)
        Notify(handle, WM_SIZE, 0,
               MAKELPARAM(static_cast<WORD>(client.Width()), static_cast<WORD>(client.Height())));
    if (moved)
        Notify(handle, WM_MOVE, 0, 0);
    SendActivation(activation);
    return TRUE;
}

// The null insertAfter is ignored thanks to SWP_NOZORDER, so the window keeps its place in the
// order and is not activated.
BOOL MoveWindow(HWND handle, int x, int y, int width, int height, BOOL repaint) {
    return SetWindowPos(handle, nullptr, x, y, width, height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

// Runs from the back of the order, so the topmost window at the point wins, and then descends to
// its innermost visible child. Disabled windows are found too.
HWND WindowFromPoint(POINT point) {
    std::lock_guard guard(WindowLock());
    const auto& z = M().zOrder;
    for (auto it = z.rbegin(); it != z.rend(); ++it) {
        Window* window = Find(*it);
        if (window && IsReallyVisible(*window) && window->rect.Contains(point.x, point.y))
            return DeepestChildAt(*it, point.x, point.y);
    }
    return nullptr;
}

// Takes the point in the parent's client coordinates and looks at direct children only, hidden
// ones included. With no child there, the parent is returned if the point is in its client area,
// else null.
HWND ChildWindowFromPoint(HWND parent, POINT point) {
    std::lock_guard guard(WindowLock());
    Window* window = Find(parent);
    if (!window)
        return nullptr;
    const gdi::IntRect client = ClientRectOnScreen(*window);
    const int x = client.left + point.x;
    const int y = client.top + point.y;
    for (auto it = window->children.rbegin(); it != window->children.rend(); ++it) {
        Window* child = Find(*it);
        if (child && ScreenRect(*child).Contains(x, y))
            return *it;
    }
    return client.Contains(x, y) ? parent : nullptr;
}
