// The scroll bar that a control draws inside its own client area, and the WM_HSCROLL and
// WM_VSCROLL request codes.
#pragma once

#include "platform/window/window.h"

constexpr WORD SB_LINEUP = 0;
constexpr WORD SB_LINELEFT = 0;
constexpr WORD SB_LINEDOWN = 1;
constexpr WORD SB_LINERIGHT = 1;
constexpr WORD SB_PAGEUP = 2;
constexpr WORD SB_PAGELEFT = 2;
constexpr WORD SB_PAGEDOWN = 3;
constexpr WORD SB_PAGERIGHT = 3;
constexpr WORD SB_THUMBPOSITION = 4;
constexpr WORD SB_THUMBTRACK = 5;
constexpr WORD SB_TOP = 6;
constexpr WORD SB_LEFT = 6;
constexpr WORD SB_BOTTOM = 7;
constexpr WORD SB_RIGHT = 7;
constexpr WORD SB_ENDSCROLL = 8;

namespace controls::support {

// A vertical bar along the right edge of area, for a view of `visible` of `total` lines whose
// first shown line is `first`.
class VerticalScrollBar {
public:
    VerticalScrollBar(const RECT& area, int total, int visible, int first);

    const RECT& Bounds() const { return bounds_; }
    void Paint(HDC dc, bool enabled) const;
    // What a tap at a point inside the bar asks for: one of the SB_ codes above.
    WORD HitTest(POINT point) const;

private:
    RECT bounds_;
    RECT up_;
    RECT down_;
    RECT thumb_;
    bool scrollable_;
};

} // namespace controls::support
