// What the basic controls share: notifications, fonts, measuring and the plain look.
#include "platform/controls/control_support.h"

#include <algorithm>

namespace controls::support {

// Gives the controls their shared calls to the parent, style and font lookups, and drawing built
// from plain GDI fills and pixels. Notifications and forwarded stylus messages go through
// SendMessageW, so the receiver's handler has finished, and may have destroyed the control, by the
// time they return. Each drawing helper that makes a brush deletes it before returning, and
// nothing here keeps state between calls. A MeasuringDC owns its memory DC for its own lifetime
// and borrows the font, which must outlive it.
void NotifyParent(HWND control, WORD code) {
    HWND parent = GetParent(control);
    if (!parent)
        return;
    SendMessageW(parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(control)), code),
                 reinterpret_cast<LPARAM>(control));
}

DWORD StyleOf(HWND window) {
    return static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE));
}

// True only when all of bits are set, so a mask of several flags is not an "any of these" test.
bool HasStyle(HWND window, DWORD bits) {
    return (StyleOf(window) & bits) == bits;
}

HFONT FontOf(HWND window) {
    HFONT font = reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0));
    return font ? font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

MeasuringDC::MeasuringDC(HFONT font) : dc_(CreateCompatibleDC(nullptr)) {
    if (dc_)
        old_ = SelectObject(dc_, font);
}

MeasuringDC::~MeasuringDC() {
    if (!dc_)
        return;
    // The old object goes back first, because a font still selected into a DC cannot be deleted
    // properly by its owner.
    SelectObject(dc_, old_);
    DeleteDC(dc_);
}

int MeasuringDC::LineHeight() const {
    TEXTMETRICW metrics{};
    // Without a DC or usable metrics the height falls back to 13, so callers always get a positive
    // line height.
    if (!dc_ || !GetTextMetricsW(dc_, &metrics) || metrics.tmHeight <= 0)
        return 13;
    return metrics.tmHeight;
}

void FillSolid(HDC dc, const RECT& rect, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
}

void FrameSolid(HDC dc, const RECT& rect, COLORREF colour) {
    if (rect.right <= rect.left || rect.bottom <= rect.top)
        return;
    HBRUSH brush = CreateSolidBrush(colour);
    // Right and bottom are exclusive, hence the - 1 on the far edges: a rect from 0 to 10 has its
    // last column at 9.
    const RECT edges[] = {{rect.left, rect.top, rect.right, rect.top + 1},
                          {rect.left, rect.bottom - 1, rect.right, rect.bottom},
                          {rect.left, rect.top, rect.left + 1, rect.bottom},
                          {rect.right - 1, rect.top, rect.right, rect.bottom}};
    for (const RECT& edge : edges)
        FillRect(dc, &edge, brush);
    DeleteObject(brush);
}

void DrawFocusFrame(HDC dc, const RECT& rect, COLORREF colour) {
    if (rect.right <= rect.left || rect.bottom <= rect.top)
        return;
    // Every other pixel along the edge, counted around the frame so the corners stay even.
    for (LONG x = rect.left; x < rect.right; x += 2) {
        SetPixel(dc, x, rect.top, colour);
        SetPixel(dc, x, rect.bottom - 1, colour);
    }
    for (LONG y = rect.top; y < rect.bottom; y += 2) {
        SetPixel(dc, rect.left, y, colour);
        SetPixel(dc, rect.right - 1, y, colour);
    }
}

void DrawArrow(HDC dc, const RECT& rect, ArrowDirection direction, COLORREF colour) {
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    const bool horizontal = direction == ArrowDirection::Left || direction == ArrowDirection::Right;
    // The triangle's depth is half its base; both fit the smaller side of the rectangle.
    const int room = std::min(width, height);
    // With 9 pixels of room the depth is 10 / 3 + 1 = 4, and the longest line is 2 * 3 + 1 = 7
    // pixels. The outer max keeps at least the tip in a tiny rectangle.
    int depth = std::max(1, (room + 1) / 3 + 1);
    if (horizontal)
        depth = std::min(depth, std::max(1, width - 2));
    HBRUSH brush = CreateSolidBrush(colour);
    const int centreX = rect.left + width / 2;
    const int centreY = rect.top + height / 2;
    for (int step = 0; step < depth; ++step) {
        // step 0 is the tip; each further step is one pixel longer on both sides.
        RECT line;
        if (horizontal) {
            // Opposite directions cover the same columns: with centreX 10 and depth 4, Left runs
            // from 8 to 11 and Right from 11 to 8.
            const int x = direction == ArrowDirection::Left ? centreX - depth / 2 + step
                                                            : centreX + (depth - 1) / 2 - step;
            line = {x, centreY - step, x + 1, centreY + step + 1};
        } else {
            const int y = direction == ArrowDirection::Up ? centreY - depth / 2 + step
                                                          : centreY + (depth - 1) / 2 - step;
            line = {centreX - step, y, centreX + step + 1, y + 1};
        }
        FillRect(dc, &line, brush);
    }
    DeleteObject(brush);
}

bool IsStylusMessage(UINT message) {
    return message == WM_LBUTTONDOWN || message == WM_LBUTTONUP || message == WM_LBUTTONDBLCLK ||
           message == WM_MOUSEMOVE;
}

LRESULT ForwardStylusBelow(HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
    // The coordinates are read as signed values, since a captured stylus can be left of or above
    // the control. They then go through screen coordinates, which GetWindowRect also uses.
    POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    ClientToScreen(control, &point);
    HWND target = nullptr;
    for (HWND below = GetWindow(control, GW_HWNDPREV); below;
         below = GetWindow(below, GW_HWNDPREV)) {
        RECT rect;
        if (IsWindowVisible(below) && GetWindowRect(below, &rect) && point.x >= rect.left &&
            point.x < rect.right && point.y >= rect.top && point.y < rect.bottom) {
            // The first visible sibling containing the point wins, and the parent is used only
            // when the walk finds none.
            target = below;
            break;
        }
    }
    if (!target)
        target = GetParent(control);
    if (!target)
        return 0;
    ScreenToClient(target, &point);
    return SendMessageW(target, message, wParam,
                        MAKELPARAM(static_cast<WORD>(point.x), static_cast<WORD>(point.y)));
}

} // namespace controls::support
