// The scroll bar drawn inside a control: two arrow buttons and a thumb on a grey track.
#include "platform/controls/scroll_bar.h"

#include "platform/controls/control_support.h"

#include <algorithm>

namespace controls::support {

// Works out all the rectangles once; Paint and HitTest read the same ones, so what is drawn and
// what is hit agree.
VerticalScrollBar::VerticalScrollBar(const RECT& area, int total, int visible, int first) {
    const int width = GetSystemMetrics(SM_CXVSCROLL);
    bounds_ =
        RECT{std::max<LONG>(area.left, area.right - width), area.top, area.right, area.bottom};
    const LONG height = bounds_.bottom - bounds_.top;
    // In a low area the buttons shrink to half the height each, so they do not overlap.
    const LONG button = std::min<LONG>(width, height / 2);
    up_ = RECT{bounds_.left, bounds_.top, bounds_.right, bounds_.top + button};
    down_ = RECT{bounds_.left, bounds_.bottom - button, bounds_.right, bounds_.bottom};
    const LONG trackTop = up_.bottom;
    const LONG track = std::max<LONG>(0, down_.top - trackTop);
    // Also guards the divisions below: past this test, total and total - visible are both at least
    // 1.
    scrollable_ = total > visible && visible > 0 && track > 0;
    if (!scrollable_) {
        thumb_ = RECT{bounds_.left, trackTop, bounds_.right, trackTop};
        return;
    }
    // The thumb's share of the track is the visible share of the rows: a track of 174 with 10 of
    // 25 visible gives 69. The minimum is itself limited to the track, keeping the clamp's bounds
    // in order.
    const LONG thumb =
        std::clamp<LONG>(track * visible / total, std::min<LONG>(track, Scaled(8)), track);
    const LONG travel = track - thumb;
    // Continuing that example, the travel is 105, so first 6 gives 105 * 6 / 15 = 42, and the last
    // position, 15, puts the thumb against the lower button.
    const LONG offset = travel * std::clamp(first, 0, total - visible) / (total - visible);
    thumb_ = RECT{bounds_.left, trackTop + offset, bounds_.right, trackTop + offset + thumb};
}

void VerticalScrollBar::Paint(HDC dc, bool enabled) const {
    const COLORREF frame = GetSysColor(COLOR_WINDOWFRAME);
    const COLORREF ink = GetSysColor(enabled && scrollable_ ? COLOR_WINDOWFRAME : COLOR_GRAYTEXT);
    FillSolid(dc, bounds_, GetSysColor(COLOR_SCROLLBAR));
    // The bar's left edge separates it from the lines it scrolls.
    FillSolid(dc, RECT{bounds_.left, bounds_.top, bounds_.left + 1, bounds_.bottom}, frame);
    for (const RECT* button : {&up_, &down_}) {
        FillSolid(dc, *button, GetSysColor(COLOR_WINDOW));
        FrameSolid(dc, *button, frame);
    }
    DrawArrow(dc, RECT{up_.left + 1, up_.top + 1, up_.right - 1, up_.bottom - 1},
              ArrowDirection::Up, ink);
    DrawArrow(dc, RECT{down_.left + 1, down_.top + 1, down_.right - 1, down_.bottom - 1},
              ArrowDirection::Down, ink);
    if (scrollable_) {
        FillSolid(dc, thumb_, GetSysColor(COLOR_WINDOW));
        FrameSolid(dc, thumb_, frame);
    }
}

// Looks at y alone, so the caller must already know that the point is on the bar. The tests run
// from the ends inwards, leaving the thumb as the remainder.
WORD VerticalScrollBar::HitTest(POINT point) const {
    if (point.y < up_.bottom)
        return SB_LINEUP;
    if (point.y >= down_.top)
        return SB_LINEDOWN;
    if (point.y < thumb_.top)
        return SB_PAGEUP;
    if (point.y >= thumb_.bottom)
        return SB_PAGEDOWN;
    return SB_THUMBPOSITION;
}

} // namespace controls::support
