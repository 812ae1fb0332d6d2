// Menu entries measured and drawn: text entries, separators, check marks, submenu arrows, and the
// owner-draw requests for owner-drawn entries.
#include "platform/menus/menu_drawing.h"

#include "platform/window/window_manager.h"

#include <algorithm>

namespace menus::detail {
namespace {

// Sizes at 96 dpi; each is scaled when it is used.
constexpr int kTextItemHeight = 20;
// Added to the font's height, so that a font taller than the default entry still fits.
constexpr int kTextPadding = 6; // text height to entry height
constexpr int kSeparatorHeight = 8;
constexpr int kLeftPadding = 6;
constexpr int kCheckColumn = 16;
constexpr int kRightPadding = 8;
constexpr int kArrowColumn = 12;
constexpr int kArrowSize = 4; // half the height of an arrow
constexpr int kSeparatorInset = 2;
constexpr int kMinWidth = 48;
constexpr int kScrollStrip = 12;
// Applied unscaled, as a bound on what the owner may answer for width or height.
constexpr int kMaxOwnerSize = 2048; // of one owner-measured entry

// The ellipsis matters when the screen's width has cut the level narrower than its longest text.
constexpr UINT kTextFormat = DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_END_ELLIPSIS;

HFONT MenuFont() {
    return static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
}

int TextItemHeight(HDC dc) {
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    // The larger of the fixed height and the padded font: at 96 dpi a 13-pixel font gives max(20,
    // 19) = 20, a 16-pixel one max(20, 22) = 22.
    return std::max<int>(window::Scaled(kTextItemHeight),
                         metrics.tmHeight + window::Scaled(kTextPadding));
}

int TextWidth(HDC dc, const WideStr& text) {
    if (text.empty())
        return 0;
    RECT rect{0, 0, 0, 0};
    // DT_CALCRECT sizes the rectangle and draws nothing. The text is measured in the font selected
    // in dc, so the menu font must be selected first. DT_NOPREFIX is absent here and in
    // kTextFormat alike, so a mnemonic's & is treated the same in both.
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &rect, DT_CALCRECT | DT_SINGLELINE);
    return rect.right - rect.left;
}

void Fill(HDC dc, const RECT& rect, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
}

// A solid triangle pointing right (or up or down) with its tip half-height `half` from its base.
enum class Direction { Right, Up, Down };
void FillTriangle(HDC dc, int centreX, int centreY, int half, Direction direction,
                  COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    // Drawn as one-pixel lines from base to tip. With half 4 and Direction::Right, i = 0 fills 9
    // pixels at centreX - 2, and i = 4 fills the single tip pixel at centreX + 2. The inclusive
    // bound is what draws the tip.
    for (int i = 0; i <= half; ++i) {
        const int reach = half - i; // the line i steps from the base is this far from the axis
        RECT line{};
        switch (direction) {
        case Direction::Right: {
            const int x = centreX - half / 2 + i;
            line = {x, centreY - reach, x + 1, centreY + reach + 1};
            break;
        }
        case Direction::Up: {
            const int y = centreY + half / 2 - i;
            line = {centreX - reach, y, centreX + reach + 1, y + 1};
            break;
        }
        case Direction::Down: {
            const int y = centreY - half / 2 + i;
            line = {centreX - reach, y, centreX + reach + 1, y + 1};
            break;
        }
        }
        FillRect(dc, &line, brush);
    }
    DeleteObject(brush);
}

void DrawCheck(HDC dc, const RECT& column, COLORREF colour) {
    // In a column 16 wide and 20 high at 96 dpi, size 7 puts x 4 and y 6 from its corner. The
    // first stroke then runs from (4, 9) down to (6, 12) and up to (11, 6).
    const int size = window::Scaled(7);
    const int x = column.left + (column.right - column.left - size) / 2;
    const int y = column.top + (column.bottom - column.top - size) / 2;
    HPEN pen = CreatePen(PS_SOLID, 1, colour);
    HGDIOBJ previous = SelectObject(dc, pen);
    // The pen is one pixel wide; each pass repeats the stroke one pixel lower to thicken it.
    for (int t = 0; t < window::Scaled(2); ++t) {
        MoveToEx(dc, x, y + size / 2 + t, nullptr);
        LineTo(dc, x + size / 3, y + size - 1 + t);
        LineTo(dc, x + size, y + t);
    }
    // The pen must be out of the DC before it is deleted.
    SelectObject(dc, previous);
    DeleteObject(pen);
}

} // namespace

LevelLayout MeasureLevel(HWND owner, const std::vector<Item>& items) {
    LevelLayout layout;
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ previousFont = SelectObject(dc, MenuFont());
    const int textHeight = TextItemHeight(dc);
    // One checked text entry widens the left column for the whole level, so that the texts stay
    // aligned. Owner-drawn entries do not count, since they paint their own marks.
    const bool anyCheck = std::any_of(items.begin(), items.end(), [](const Item& item) {
        return !item.IsOwnerDraw() && (item.state & MF_CHECKED);
    });
    const bool anyArrow = std::any_of(items.begin(), items.end(), [](const Item& item) {
        return !item.IsOwnerDraw() && item.IsPopup();
    });
    layout.textLeft = window::Scaled(anyCheck ? kCheckColumn : kLeftPadding);
    layout.arrowWidth = anyArrow ? window::Scaled(kArrowColumn) : 0;
    int width = window::Scaled(kMinWidth);
    int top = 0;
    for (const Item& item : items) {
        int itemWidth = 0;
        int itemHeight = 0;
        // Tested before the separator case, as in DrawEntry, so an owner-drawn separator is
        // measured and drawn by the owner too.
        if (item.IsOwnerDraw()) {
            // The height starts at that of a text entry and the width at 0; these stand if the
            // owner does not fill them in.
            MEASUREITEMSTRUCT measure{
                ODT_MENU, 0, static_cast<UINT>(item.CommandId()), 0, static_cast<UINT>(textHeight),
                item.data};
            SendMessageW(owner, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&measure));
            // Bounded while still unsigned: a huge answer such as 0xFFFFFFFF becomes 2048 instead
            // of a negative int.
            itemWidth = static_cast<int>(std::min<UINT>(measure.itemWidth, kMaxOwnerSize));
            itemHeight = static_cast<int>(std::min<UINT>(measure.itemHeight, kMaxOwnerSize));
        } else if (item.IsSeparator()) {
            itemHeight = window::Scaled(kSeparatorHeight);
        } else {
            itemHeight = textHeight;
            // With a check column, an arrow column and text 50 wide at 96 dpi this is 16 + 50 + 8
            // + 12 = 86.
            itemWidth = layout.textLeft + TextWidth(dc, item.text) + window::Scaled(kRightPadding) +
                        layout.arrowWidth;
        }
        // Stops at the first entry that does not fit, so boxes may be shorter than items, but box
        // i still belongs to item i.
        if (top + itemHeight > kMaxLevelHeight)
            break;
        layout.boxes.push_back(EntryBox{top, itemHeight});
        top += itemHeight;
        width = std::max(width, itemWidth);
    }
    SelectObject(dc, previousFont);
    DeleteDC(dc);
    // Two pixels of the window's border go beside the bitmap.
    layout.width = std::clamp(width, 1, std::max(window::ScreenWidth() - 2, 1));
    // An empty menu still gets a height of 1, enough for a bitmap.
    layout.height = std::max(top, 1);
    return layout;
}

std::shared_ptr<const LevelLayout> LayoutOf(HWND owner, HMENU menu, std::uint64_t version,
                                            const std::vector<Item>& items) {
    // The screen's size and scale take part: they size text entries and bound the width.
    const int screen = window::ScreenWidth() * 4096 + window::Scaled(96);
    // The packed key for a screen 800 wide at 96 dpi is 800 * 4096 + 96 = 3276896; width and scale
    // stay distinct while Scaled(96) is below 4096. A hit also spares the owner the WM_MEASUREITEM
    // messages.
    if (auto kept = KeptLayout(menu, version, owner, screen))
        return kept;
    auto layout = std::make_shared<const LevelLayout>(MeasureLevel(owner, items));
    KeepLayout(menu, version, owner, screen, layout);
    return layout;
}

MenuCanvas::~MenuCanvas() {
    if (dc_) {
        // A bitmap cannot be deleted while it is selected into a DC, so the original one goes back
        // first. The handles are tested separately because Create can fail after making only the
        // DC.
        SelectObject(dc_, previousBitmap_);
        DeleteDC(dc_);
    }
    if (bitmap_)
        DeleteObject(bitmap_);
}

bool MenuCanvas::Create(int width, int height) {
    dc_ = CreateCompatibleDC(nullptr);
    if (!dc_)
        return false;
    bitmap_ = CreateCompatibleBitmap(dc_, std::max(width, 1), std::max(height, 1));
    if (!bitmap_)
        return false;
    previousBitmap_ = SelectObject(dc_, bitmap_);
    ResetDc();
    return true;
}

void MenuCanvas::ResetDc() {
    SelectObject(dc_, MenuFont());
    SelectObject(dc_, GetStockObject(BLACK_PEN));
    SelectObject(dc_, GetStockObject(WHITE_BRUSH));
    // Transparent, so that text leaves the entry's menu or highlight background visible around the
    // letters.
    SetBkMode(dc_, TRANSPARENT);
}

// What the owner drew over the entry's box. An owner that draws beyond its box (into its
// neighbour's) does not lend that text to this entry.
std::vector<WideStr> MenuCanvas::TextsWithin(const RECT& rect) {
    std::vector<WideStr> texts;
    for (gdi::DrawnText& drawn : textLog_) {
        const RECT& box = drawn.box;
        const bool overlaps = box.left < rect.right && rect.left < box.right &&
                              box.top < rect.bottom && rect.top < box.bottom;
        if (overlaps)
            texts.push_back(std::move(drawn.text));
    }
    textLog_.clear();
    return texts;
}

void MenuCanvas::DrawEntry(HWND owner, HMENU menu, const Item& item, const LevelLayout& layout,
                           const RECT& rect, bool selected, UINT action,
                           std::vector<WideStr>& ownerTexts) {
    const COLORREF background = GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_MENU);
    COLORREF text = GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT);
    if (item.IsGrayed())
        text = GetSysColor(COLOR_GRAYTEXT);
    Fill(dc_, rect, background);

    if (item.IsOwnerDraw()) {
        UINT state = selected ? ODS_SELECTED : 0;
        if (item.state & MF_GRAYED)
            state |= ODS_GRAYED;
        if (item.state & MF_DISABLED)
            state |= ODS_DISABLED;
        if (item.state & MF_CHECKED)
            state |= ODS_CHECKED;
        SetTextColor(dc_, text);
        SetBkColor(dc_, background);
        SetBkMode(dc_, OPAQUE);
        DRAWITEMSTRUCT draw{ODT_MENU, 0,     static_cast<UINT>(item.CommandId()),
                            action,   state, reinterpret_cast<HWND>(menu),
                            dc_,      rect,  item.data};
        // The texts are recorded so that the menu's inspection can name what the entry shows.
        textLog_.clear();
        gdi::SetTextLog(dc_, &textLog_);
        SendMessageW(owner, WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&draw));
        gdi::SetTextLog(dc_, nullptr);
        ownerTexts = TextsWithin(rect);
        // Whatever the owner left selected is put back, so the next entry starts alike.
        ResetDc();
        return;
    }

    if (item.IsSeparator()) {
        const int y = (rect.top + rect.bottom) / 2;
        const RECT line{rect.left + window::Scaled(kSeparatorInset), y,
                        rect.right - window::Scaled(kSeparatorInset), y + 1};
        Fill(dc_, line, GetSysColor(COLOR_BTNSHADOW));
        return;
    }

    if (item.state & MF_CHECKED)
        DrawCheck(dc_, RECT{rect.left, rect.top, rect.left + layout.textLeft, rect.bottom}, text);
    RECT textRect{rect.left + layout.textLeft, rect.top,
                  rect.right - window::Scaled(kRightPadding) - layout.arrowWidth, rect.bottom};
    SetTextColor(dc_, text);
    DrawTextW(dc_, item.text.c_str(), static_cast<int>(item.text.size()), &textRect, kTextFormat);
    if (item.IsPopup()) {
        const int centreX =
            rect.right - window::Scaled(kRightPadding) - layout.arrowWidth / 2 + window::Scaled(2);
        FillTriangle(dc_, centreX, (rect.top + rect.bottom) / 2, window::Scaled(kArrowSize),
                     Direction::Right, text);
    }
}

int ScrollStripHeight() {
    return window::Scaled(kScrollStrip);
}

void DrawScrollStrip(HDC dc, const RECT& rect, bool up, bool enabled) {
    Fill(dc, rect, GetSysColor(COLOR_MENU));
    // A disabled strip keeps its arrow, in gray.
    const COLORREF colour = GetSysColor(enabled ? COLOR_MENUTEXT : COLOR_GRAYTEXT);
    FillTriangle(dc, (rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2,
                 window::Scaled(kArrowSize), up ? Direction::Up : Direction::Down, colour);
}

} // namespace menus::detail
