// The soft-key bar's look: one cell per button on a dark blue strip, white captions.
#include "platform/shell/menu_bar.h"

#include "platform/window/window_manager.h"

namespace shell {
namespace {

// Divides a soft-key bar's rectangle into equal cells, paints them and finds the button under a
// point. SoftKeyButtonRect is the only source of cell geometry, so SoftKeyAt finds a button
// exactly where DrawSoftKeyBar put it. Painting runs from back to front: strip gradient, top line,
// then per cell the divider, the open highlight and the caption. Brushes and the font live only
// for one call, and the device context gets its font, background mode and text colour back.
constexpr COLORREF kTopLine = RGB(110, 140, 200);
constexpr COLORREF kStripTop = RGB(40, 80, 150);
constexpr COLORREF kStripBottom = RGB(14, 40, 96);
constexpr COLORREF kOpenTop = RGB(90, 140, 220);
constexpr COLORREF kOpenBottom = RGB(50, 100, 180);
constexpr COLORREF kDivider = RGB(8, 24, 64);
constexpr COLORREF kDividerLight = RGB(70, 104, 170);
constexpr COLORREF kText = RGB(255, 255, 255);
constexpr COLORREF kDisabledText = RGB(140, 156, 190);

// Both ends are reached exactly because the divisor is steps - 1: from 40 to 14 in 20 steps, step
// 0 gives 40, step 10 gives 40 - 13 = 27 and step 19 gives 14. A single step divides by 1 and
// yields from.
BYTE Mix(BYTE from, BYTE to, int step, int steps) {
    return static_cast<BYTE>(from + (to - from) * step / (steps > 1 ? steps - 1 : 1));
}

void FillGradient(HDC dc, const RECT& area, COLORREF top, COLORREF bottom) {
    const int rows = area.bottom - area.top;
    for (int row = 0; row < rows; ++row) {
        const COLORREF colour = RGB(Mix(GetRValue(top), GetRValue(bottom), row, rows),
                                    Mix(GetGValue(top), GetGValue(bottom), row, rows),
                                    Mix(GetBValue(top), GetBValue(bottom), row, rows));
        HBRUSH brush = CreateSolidBrush(colour);
        const RECT line{area.left, area.top + row, area.right, area.top + row + 1};
        FillRect(dc, &line, brush);
        DeleteObject(brush);
    }
}

void FillSolid(HDC dc, const RECT& area, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &area, brush);
    DeleteObject(brush);
}

HFONT CaptionFont() {
    LOGFONTW font{};
    // A negative height asks for the character height, without internal leading.
    font.lfHeight = -window::Scaled(12);
    font.lfWeight = FW_BOLD;
    WideCopy(font.lfFaceName, LF_FACESIZE, u"Tahoma");
    return CreateFontIndirectW(&font);
}

} // namespace

// Multiplying before dividing spreads the remainder and lets neighbours share an edge: a width of
// 241 in three cells has edges at 0, 80, 160 and 241.
RECT SoftKeyButtonRect(const SoftKeyBar& bar, const RECT& rect, int index) {
    // A lone button still gets half the bar, not all of it.
    const int count = std::max<int>(static_cast<int>(bar.buttons.size()), 2);
    const LONG width = rect.right - rect.left;
    return RECT{rect.left + width * index / count, rect.top,
                rect.left + width * (index + 1) / count, rect.bottom};
}

// Right and bottom edges are exclusive, so a point on a shared edge belongs to one cell. A cell
// without a button gives -1.
int SoftKeyAt(const SoftKeyBar& bar, const RECT& rect, POINT point) {
    for (int i = 0; i < static_cast<int>(bar.buttons.size()); ++i) {
        const RECT cell = SoftKeyButtonRect(bar, rect, i);
        if (point.x >= cell.left && point.x < cell.right && point.y >= cell.top &&
            point.y < cell.bottom)
            return i;
    }
    return -1;
}

void DrawSoftKeyBar(const SoftKeyBar& bar, HDC dc, const RECT& rect) {
    if (rect.right <= rect.left || rect.bottom <= rect.top)
        return;
    FillGradient(dc, rect, kStripTop, kStripBottom);
    FillSolid(dc, RECT{rect.left, rect.top, rect.right, rect.top + 1}, kTopLine);
    HFONT font = CaptionFont();
    HGDIOBJ oldFont = SelectObject(dc, font);
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    const COLORREF oldColour = GetTextColor(dc);
    const int count = std::max<int>(static_cast<int>(bar.buttons.size()), 2);
    for (int i = 0; i < count; ++i) {
        RECT cell = SoftKeyButtonRect(bar, rect, i);
        // Keeps the open highlight off the top line.
        cell.top += 1;
        if (i > 0) {
            FillSolid(dc, RECT{cell.left, cell.top + 3, cell.left + 1, cell.bottom - 3}, kDivider);
            FillSolid(dc, RECT{cell.left + 1, cell.top + 3, cell.left + 2, cell.bottom - 3},
                      kDividerLight);
        }
        if (i >= static_cast<int>(bar.buttons.size()))
            continue;
        const SoftKeyBar::Button& button = bar.buttons[static_cast<std::size_t>(i)];
        if (button.open)
            FillGradient(dc, RECT{cell.left + 2, cell.top, cell.right - 1, cell.bottom}, kOpenTop,
                         kOpenBottom);
        SetTextColor(dc, button.enabled ? kText : kDisabledText);
        RECT text{cell.left + 4, cell.top, cell.right - 4, cell.bottom};
        DrawTextW(dc, button.text.c_str(), static_cast<int>(button.text.size()), &text,
                  DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
    }
    SetTextColor(dc, oldColour);
    SetBkMode(dc, oldMode);
    // The font must leave the device context before it can be deleted.
    SelectObject(dc, oldFont);
    DeleteObject(font);
}

void DrawSoftKeyBar(HWND menuBar, HDC dc, const RECT& rect) {
    DrawSoftKeyBar(SoftKeysOf(menuBar).value_or(SoftKeyBar{}), dc, rect);
}

} // namespace shell
