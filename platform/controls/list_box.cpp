// The list box control: rows of text, one selected, moved through by keys, the stylus and its
// own scroll bar.
#include "platform/controls/list_box.h"

#include "platform/controls/control_class.h"
#include "platform/controls/controls.h"
#include "platform/controls/scroll_bar.h"
#include "platform/text/wide.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace controls {
namespace {

using namespace support;

// CS_DBLCLKS: double taps arrive as WM_LBUTTONDBLCLK.
constexpr UINT kDoubleClicks = 0x0008;

// A row's text and the value a caller attaches to it with LB_SETITEMDATA. Insert starts the value
// at 0, and nothing here reads or frees what it may point to.
struct Item {
    WideStr text;
    LPARAM data = 0;
};

// A snapshot worked out by LayOut from the client size, the row height, the row count and the
// style. It goes stale when one of these changes, which is why Delete calls LayOut again after
// erasing a row.
struct Layout {
    RECT client;
    RECT rows;   // where rows are drawn, left of the scroll bar
    int rowsTop; // y of the top row
    int visible; // rows that fit
    bool scrollBar;
};

// The state behind one list box window. selected_ is -1 or a valid row, and top_ is clamped
// between 0 and MaxTop when it is set. Rows are known by plain index, so code that inserts or
// erases a row must shift selected_ and caretRow_ along with it.
class ListBox {
public:
    explicit ListBox(HWND window) : window_(window) {}

    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);

private:
    int Count() const { return static_cast<int>(items_.size()); }
    bool Valid(INT_PTR row) const { return row >= 0 && row < Count(); }

    void MeasureItems();
    Layout LayOut() const;
    RECT RowRect(const Layout& layout, int row) const;
    int MaxTop(const Layout& layout) const;
    void SetTop(int top);
    void EnsureVisible(int row);
    int RowAt(int y) const;
    void SetSelection(int row);
    void SelectByUser(int row);
    LRESULT Find(INT_PTR after, LPCWSTR text, bool exact) const;
    LRESULT Insert(INT_PTR at, LPCWSTR text);
    LRESULT AddString(LPCWSTR text);
    LRESULT Delete(INT_PTR row);
    void Reset();
    LRESULT SetCurrent(INT_PTR row);
    LRESULT GetText(INT_PTR row, LPARAM buffer) const;
    LRESULT GetItemRect(INT_PTR row, LPARAM rectOut) const;
    LRESULT ItemFromPoint(LPARAM point) const;
    void OnKeyDown(WPARAM key);
    void OnChar(WPARAM code);
    void OnScrollRequest(WORD request, int position);
    void OnStylusDown(LPARAM lParam, bool doubleTap);
    void OnStylusMove(LPARAM lParam);
    void OnStylusUp();
    void OnFocus(bool focused);
    void OnPaint();

    HWND window_;
    std::vector<Item> items_;
    // -1 while no row is selected.
    int selected_ = -1;
    int caretRow_ = 0; // the row the focus mark is on
    int top_ = 0;      // the first row shown
    // In pixels. It is 0 until WM_CREATE measures it, hence the std::max(1, itemHeight_) where it
    // is a divisor.
    int itemHeight_ = 0;
    bool heightGiven_ = false; // set by LB_SETITEMHEIGHT, kept across font changes
    bool focused_ = false;
    // Set together with SetCapture when a row is pressed. Code that clears it must release the
    // capture as well, as OnStylusUp and OnFocus do.
    bool tracking_ = false;
};

// Geometry.

void ListBox::MeasureItems() {
    // A height set by LB_SETITEMHEIGHT wins over the font, so a later WM_SETFONT passes through
    // here without changing it.
    if (heightGiven_ && itemHeight_ > 0)
        return;
    MeasuringDC dc(FontOf(window_));
    itemHeight_ = dc.LineHeight() + Scaled(2);
}

Layout ListBox::LayOut() const {
    Layout layout{};
    GetClientRect(window_, &layout.client);
    const int height = layout.client.bottom;
    const int itemHeight = std::max(1, itemHeight_);
    // Whole rows only: a height of 100 at 16 pixels a row gives 6. The 4 pixels left over show
    // part of a seventh row, which OnPaint draws although it is not counted here.
    layout.visible = std::max(1, height / itemHeight);
    // A box one row high, as a spinner list is, shows its row in the middle.
    layout.rowsTop = height < 2 * itemHeight ? (height - itemHeight) / 2 : 0;
    const DWORD style = StyleOf(window_);
    // Without WS_VSCROLL there is no bar. With it, the bar appears once the rows overflow the
    // page, or at all times under LBS_DISABLENOSCROLL: with visible = 10, ten rows show none and
    // eleven do.
    layout.scrollBar =
        (style & WS_VSCROLL) && (Count() > layout.visible || (style & LBS_DISABLENOSCROLL));
    layout.rows = layout.client;
    // The bar takes its width from the right of the rows. A window narrower than the bar leaves
    // them zero wide, not negative.
    if (layout.scrollBar)
        layout.rows.right = std::max<LONG>(0, layout.client.right - GetSystemMetrics(SM_CXVSCROLL));
    return layout;
}

// Also answers for rows scrolled out of view, whose rectangles then lie above or below the page.
// With top_ = 3, rowsTop = 0 and a height of 16, row 5 spans y 32 to 48.
RECT ListBox::RowRect(const Layout& layout, int row) const {
    const int y = layout.rowsTop + (row - top_) * itemHeight_;
    return RECT{layout.rows.left, y, layout.rows.right, y + itemHeight_};
}

// Keeps the last page full: 20 rows with 6 visible stop at top row 14. A list that fits its box
// gives 0.
int ListBox::MaxTop(const Layout& layout) const {
    return std::max(0, Count() - layout.visible);
}

// Callers may pass a row outside the list, since the clamp brings it into range. Nothing is
// repainted when the top row stays the same, so a caller that changed something else has to
// invalidate the window itself.
void ListBox::SetTop(int top) {
    const Layout layout = LayOut();
    top = std::clamp(top, 0, MaxTop(layout));
    if (top == top_)
        return;
    top_ = top;
    InvalidateRect(window_, nullptr, FALSE);
}

// Scrolls by the least that brings the row into view. With 6 visible and top_ = 0, row 8 moves the
// top to 3 and becomes the bottom row. An invalid row, such as the -1 of no selection, leaves the
// list where it is.
void ListBox::EnsureVisible(int row) {
    if (!Valid(row))
        return;
    const Layout layout = LayOut();
    int top = top_;
    if (row < top)
        top = row;
    else if (row >= top + layout.visible)
        top = row - layout.visible + 1;
    SetTop(top);
}

// The row under a client y, or -1 below the last row.
int ListBox::RowAt(int y) const {
    const Layout layout = LayOut();
    // A press in the margin above a centred single row counts as a press on that row.
    if (y < layout.rowsTop)
        return Count() > 0 ? top_ : -1;
    const int row = top_ + (y - layout.rowsTop) / std::max(1, itemHeight_);
    return Valid(row) ? row : -1;
}

// Selection.

void ListBox::SetSelection(int row) {
    // The parent is told nothing from here, so LB_SETCURSEL and LB_SELECTSTRING stay silent;
    // SelectByUser adds the notification.
    if (row != selected_)
        InvalidateRect(window_, nullptr, FALSE);
    selected_ = row;
    // Taking the selection away leaves the caret where it was, so the focus mark and the next
    // arrow key start from the last row used.
    if (row >= 0)
        caretRow_ = row;
    EnsureVisible(row);
}

// A selection the user made: the parent hears of it when it changed.
void ListBox::SelectByUser(int row) {
    if (!Valid(row))
        return;
    // Compared before SetSelection overwrites selected_. The notification goes out last, so a
    // parent that asks for the selection in its handler gets the new row.
    const bool changed = row != selected_;
    SetSelection(row);
    if (changed && HasStyle(window_, LBS_NOTIFY))
        NotifyParent(window_, LBN_SELCHANGE);
}

// The prefix search of LB_FINDSTRING and LB_SELECTSTRING: rows after `after`, then from row 0
// round to `after` itself.
LRESULT ListBox::Find(INT_PTR after, LPCWSTR text, bool exact) const {
    if (!text || items_.empty())
        return LB_ERR;
    const int count = Count();
    // A row outside the list, such as -1, starts the search at row 0. With 5 rows and after = 3,
    // the order is 4, 0, 1, 2, 3, so `after` itself is tried last.
    const int start = Valid(after) ? static_cast<int>(after) + 1 : 0;
    const std::size_t length = WideLength(text);
    for (int i = 0; i < count; ++i) {
        const int row = (start + i) % count;
        const WideStr& candidate = items_[static_cast<std::size_t>(row)].text;
        const bool match = exact ? WideEqualNoCase(candidate, WideView(text, length))
                                 : candidate.size() >= length &&
                                       WideCompareNoCaseN(candidate.c_str(), text, length) == 0;
        if (match)
            return row;
    }
    return LB_ERR;
}

// Changing the rows.

LRESULT ListBox::Insert(INT_PTR at, LPCWSTR text) {
    Item item{text ? WideStr(text) : WideStr(), 0};
    int row = 0;
    // A negative index appends, which is how AddString adds to an unsorted list. Count() is
    // accepted and appends too; anything beyond it is refused.
    if (at < 0 || at > Count()) {
        if (at >= 0)
            return LB_ERR;
        row = Count();
    } else {
        row = static_cast<int>(at);
    }
    items_.insert(items_.begin() + row, std::move(item));
    // Keeps the selection on the same text: with row 2 selected, an insertion at 0, 1 or 2 moves
    // it to 3. The -1 of no selection is below any row and stays.
    if (selected_ >= row)
        ++selected_;
    // The caret shifts likewise, except when the first row enters an empty list: caretRow_ is
    // already 0 then and has to stay on that row.
    if (caretRow_ >= row && Count() > 1)
        ++caretRow_;
    InvalidateRect(window_, nullptr, FALSE);
    return row;
}

LRESULT ListBox::AddString(LPCWSTR text) {
    if (!HasStyle(window_, LBS_SORT))
        return Insert(-1, text);
    // upper_bound needs items_ to be sorted already by this same case-insensitive compare, which
    // holds as long as the rows come in through here.
    const WideStr value = text ? WideStr(text) : WideStr();
    // After the rows that sort before it or equal it, so equal texts keep the order they came in.
    auto position = std::upper_bound(items_.begin(), items_.end(), value,
                                     [](const WideStr& v, const Item& item) {
                                         return WideCompareNoCase(v.c_str(), item.text.c_str()) < 0;
                                     });
    // With rows a, b, b, d, a new b goes to index 3. The index is not negative, so Insert takes it
    // as a position and not as a request to append.
    return Insert(position - items_.begin(), value.c_str());
}

LRESULT ListBox::Delete(INT_PTR row) {
    if (!Valid(row))
        return LB_ERR;
    const int index = static_cast<int>(row);
    items_.erase(items_.begin() + index);
    // Deleting the selected row leaves nothing selected, without a notification. A selection
    // further down moves up with its row.
    if (selected_ == index)
        selected_ = -1;
    else if (selected_ > index)
        --selected_;
    // A caret below the deleted row moves up with its own row. A caret on the deleted row passes
    // to the row that follows, or to the new last row when there is none; an emptied list puts it
    // at 0.
    caretRow_ =
        std::clamp(caretRow_ > index ? caretRow_ - 1 : caretRow_, 0, std::max(0, Count() - 1));
    // Fewer rows lower MaxTop: with 6 visible and top_ = 4, going from 10 rows to 9 brings the top
    // back to 3.
    top_ = std::clamp(top_, 0, MaxTop(LayOut()));
    InvalidateRect(window_, nullptr, FALSE);
    return Count();
}

void ListBox::Reset() {
    items_.clear();
    selected_ = -1;
    caretRow_ = 0;
    top_ = 0;
    InvalidateRect(window_, nullptr, FALSE);
}

LRESULT ListBox::SetCurrent(INT_PTR row) {
    // Clearing the selection answers LB_ERR although it worked, so the result does not tell it
    // apart from a refused row.
    if (row == -1) {
        SetSelection(-1);
        return LB_ERR;
    }
    if (!Valid(row))
        return LB_ERR;
    SetSelection(static_cast<int>(row));
    return row;
}

LRESULT ListBox::GetText(INT_PTR row, LPARAM buffer) const {
    if (!Valid(row) || !buffer)
        return LB_ERR;
    const WideStr& text = items_[static_cast<std::size_t>(row)].text;
    // For "abc" this writes 4 units, the terminating zero included, while the result is 3.
    std::memcpy(reinterpret_cast<WCHAR*>(buffer), text.c_str(), (text.size() + 1) * sizeof(WCHAR));
    return static_cast<LRESULT>(text.size());
}

LRESULT ListBox::GetItemRect(INT_PTR row, LPARAM rectOut) const {
    if (!Valid(row) || !rectOut)
        return LB_ERR;
    *reinterpret_cast<RECT*>(rectOut) = RowRect(LayOut(), static_cast<int>(row));
    return LB_OKAY;
}

LRESULT ListBox::ItemFromPoint(LPARAM point) const {
    const Layout layout = LayOut();
    const int x = GET_X_LPARAM(point);
    const int y = GET_Y_LPARAM(point);
    const int row = RowAt(y);
    const bool outside =
        row < 0 || x < layout.rows.left || x >= layout.rows.right || y >= layout.client.bottom;
    // A point below the last row still reports that row, with the high word set to 1 to mark it as
    // outside: under a list of 3 rows the answer is row 2 and 1. An empty list answers row 0 and
    // 1.
    const int reported = row < 0 ? std::max(0, Count() - 1) : row;
    return MAKELPARAM(static_cast<WORD>(reported), static_cast<WORD>(outside ? 1 : 0));
}

// Input.

void ListBox::OnKeyDown(WPARAM key) {
    if (items_.empty())
        return;
    const Layout layout = LayOut();
    // With nothing selected the keys start from the focus mark, and Up or Down then selects the
    // marked row itself instead of stepping off it.
    const int current = selected_ >= 0 ? selected_ : caretRow_;
    const int last = Count() - 1;
    int row = current;
    switch (key) {
    case VK_UP:
        row = selected_ >= 0 ? current - 1 : current;
        break;
    case VK_DOWN:
        row = selected_ >= 0 ? current + 1 : current;
        break;
    case VK_HOME:
        row = 0;
        break;
    case VK_END:
        row = last;
        break;
    case VK_PRIOR:
        // A page step is one row short of what is visible, so 6 visible rows step by 5; a one-row
        // box still steps by 1.
        row = current - std::max(1, layout.visible - 1);
        break;
    case VK_NEXT:
        row = current + std::max(1, layout.visible - 1);
        break;
    default:
        return;
    }
    // A step past either end stops at the end row, and SelectByUser stays silent if that row was
    // selected already.
    SelectByUser(std::clamp(row, 0, last));
}

// A typed character moves to the next row that starts with it.
void ListBox::OnChar(WPARAM code) {
    const auto c = static_cast<WCHAR>(code);
    // Enter, Tab and Backspace also arrive as WM_CHAR with codes below 0x20 and must not start a
    // search.
    if (c < 0x20 || items_.empty())
        return;
    const WCHAR prefix[2] = {c, 0};
    // Searching from the row after the selection lets a repeated key step through the rows with
    // that letter. If there is just one, Find comes back round to it and nothing changes.
    const LRESULT row = Find(selected_ >= 0 ? selected_ : -1, prefix, false);
    if (row != LB_ERR)
        SelectByUser(static_cast<int>(row));
}

void ListBox::OnScrollRequest(WORD request, int position) {
    const Layout layout = LayOut();
    const int page = std::max(1, layout.visible - 1);
    switch (request) {
    case SB_LINEUP:
        SetTop(top_ - 1);
        break;
    case SB_LINEDOWN:
        SetTop(top_ + 1);
        break;
    case SB_PAGEUP:
        SetTop(top_ - page);
        break;
    case SB_PAGEDOWN:
        SetTop(top_ + page);
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        SetTop(position);
        break;
    case SB_TOP:
        SetTop(0);
        break;
    case SB_BOTTOM:
        // One past the last row, which SetTop clamps to the last full page.
        SetTop(Count());
        break;
    default:
        break;
    }
}

void ListBox::OnStylusDown(LPARAM lParam, bool doubleTap) {
    if (HasStyle(window_, WS_DISABLED))
        return;
    // The focus is taken before the selection changes, so the parent hears LBN_SETFOCUS ahead of
    // LBN_SELCHANGE.
    if (GetFocus() != window_)
        SetFocus(window_);
    const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    const Layout layout = LayOut();
    // The bar lies inside the client area and RowAt looks at y alone, so a press on the bar has to
    // be picked out before a row is looked up.
    if (layout.scrollBar && point.x >= layout.rows.right) {
        const VerticalScrollBar bar(layout.client, Count(), layout.visible, top_);
        OnScrollRequest(bar.HitTest(point), top_);
        return;
    }
    const int row = RowAt(point.y);
    if (row < 0)
        return;
    SelectByUser(row);
    // The first tap of the pair came as WM_LBUTTONDOWN and has normally selected the row, so
    // LBN_DBLCLK usually follows without another LBN_SELCHANGE. A double tap starts no drag.
    if (doubleTap) {
        if (HasStyle(window_, LBS_NOTIFY))
            NotifyParent(window_, LBN_DBLCLK);
        return;
    }
    // With the capture held, moves outside the window still arrive, and OnStylusMove needs those
    // to scroll past the edges.
    SetCapture(window_);
    tracking_ = true;
}

// While the stylus is held down the selection follows it, scrolling past the edges.
void ListBox::OnStylusMove(LPARAM lParam) {
    if (!tracking_ || items_.empty())
        return;
    const int y = GET_Y_LPARAM(lParam);
    const Layout layout = LayOut();
    int row = 0;
    // Past an edge the row aimed at is one beyond the page, so EnsureVisible scrolls by one row
    // per move message until the clamp below stops it at the end of the list.
    if (y < layout.rowsTop)
        row = top_ - 1;
    else if (y >= layout.client.bottom)
        row = top_ + layout.visible;
    else
        row = top_ + (y - layout.rowsTop) / std::max(1, itemHeight_);
    SelectByUser(std::clamp(row, 0, Count() - 1));
}

void ListBox::OnStylusUp() {
    if (!tracking_)
        return;
    tracking_ = false;
    ReleaseCapture();
}

void ListBox::OnFocus(bool focused) {
    focused_ = focused;
    if (!focused && tracking_) {
        tracking_ = false;
        ReleaseCapture();
    }
    InvalidateRect(window_, nullptr, FALSE);
    NotifyParent(window_, focused ? LBN_SETFOCUS : LBN_KILLFOCUS);
}

// Painting.

void ListBox::OnPaint() {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window_, &paint);
    if (!dc)
        return;
    const Layout layout = LayOut();
    const bool enabled = !HasStyle(window_, WS_DISABLED);
    FillSolid(dc, layout.client, GetSysColor(COLOR_WINDOW));
    FontSelection font(dc, FontOf(window_));
    SetBkMode(dc, TRANSPARENT);
    const int padding = Scaled(2);
    // One row more than fits, so that a row cut off by the bottom edge is drawn too.
    const int last = std::min(Count(), top_ + layout.visible + 1);
    // A one-row list, as beside a spinner, marks its row only while it has the focus: the row
    // is then simply the value it shows.
    const bool markSelection = focused_ || layout.visible > 1;
    for (int row = top_; row < last; ++row) {
        const RECT rect = RowRect(layout, row);
        const bool selected = row == selected_ && markSelection;
        if (selected)
            FillSolid(dc, rect, GetSysColor(COLOR_HIGHLIGHT));
        SetTextColor(dc, GetSysColor(!enabled   ? COLOR_GRAYTEXT
                                     : selected ? COLOR_HIGHLIGHTTEXT
                                                : COLOR_WINDOWTEXT));
        RECT textRect{rect.left + padding, rect.top, rect.right - padding, rect.bottom};
        const WideStr& text = items_[static_cast<std::size_t>(row)].text;
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &textRect,
                  DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
    // The frame goes to the selected row, or to the caret row when nothing is selected, and is
    // left out while that row is off the page.
    if (focused_) {
        const int row = selected_ >= 0 ? selected_ : caretRow_;
        if (row >= top_ && row < top_ + layout.visible) {
            const bool onSelection = row == selected_ && markSelection;
            DrawFocusFrame(dc, RowRect(layout, row),
                           GetSysColor(onSelection ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        }
    }
    if (layout.scrollBar)
        VerticalScrollBar(layout.client, Count(), layout.visible, top_).Paint(dc, enabled);
    EndPaint(window_, &paint);
}

LRESULT ListBox::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    const auto row = static_cast<INT_PTR>(wParam);
    switch (message) {
    case WM_CREATE:
        MeasureItems();
        return 0;
    case WM_NCDESTROY:
        return 0;
    case WM_PAINT:
        OnPaint();
        return 0;
    case WM_ERASEBKGND:
        // Claims the background as erased, since OnPaint fills the whole client area itself and a
        // separate erase would flicker.
        return 1;
    case WM_SIZE:
        // A taller window lowers MaxTop, so the top row is clamped again to avoid blank space
        // under the last row.
        SetTop(top_);
        return 0;
    case WM_ENABLE:
        InvalidateRect(window_, nullptr, FALSE);
        return 0;
    case WM_SETFONT:
        // The font is handed on before MeasureItems asks FontOf for it; the other way round, the
        // rows would be measured with the old font.
        DefWindowProcW(window_, message, wParam, lParam);
        MeasureItems();
        SetTop(top_);
        // Needed as well as SetTop, which repaints only when the top row moves.
        InvalidateRect(window_, nullptr, FALSE);
        return 0;
    case WM_GETDLGCODE:
        // Keeps arrow keys and characters coming to the list in a dialog, which would otherwise
        // use them to move between controls.
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
        OnFocus(true);
        return 0;
    case WM_KILLFOCUS:
        OnFocus(false);
        return 0;
    case WM_KEYDOWN:
        OnKeyDown(wParam);
        return 0;
    case WM_CHAR:
        OnChar(wParam);
        return 0;
    case WM_LBUTTONDOWN:
        OnStylusDown(lParam, false);
        return 0;
    case WM_LBUTTONDBLCLK:
        OnStylusDown(lParam, true);
        return 0;
    case WM_MOUSEMOVE:
        OnStylusMove(lParam);
        return 0;
    case WM_LBUTTONUP:
    case WM_CANCELMODE:
        OnStylusUp();
        return 0;
    case WM_VSCROLL:
        OnScrollRequest(LOWORD(wParam), HIWORD(wParam));
        return 0;
    case LB_ADDSTRING:
        return AddString(reinterpret_cast<LPCWSTR>(lParam));
    case LB_INSERTSTRING:
        return Insert(row, reinterpret_cast<LPCWSTR>(lParam));
    case LB_DELETESTRING:
        return Delete(row);
    case LB_RESETCONTENT:
        Reset();
        return 0;
    case LB_GETCOUNT:
        return Count();
    case LB_SETCURSEL:
        return SetCurrent(row);
    case LB_GETCURSEL:
        return selected_ >= 0 ? selected_ : LB_ERR;
    case LB_GETSEL:
        return Valid(row) ? (row == selected_ ? 1 : 0) : LB_ERR;
    case LB_GETSELCOUNT:
        return LB_ERR; // only lists of several selected rows count them
    case LB_GETTEXT:
        return GetText(row, lParam);
    case LB_GETTEXTLEN:
        return Valid(row) ? static_cast<LRESULT>(items_[static_cast<std::size_t>(row)].text.size())
                          : LB_ERR;
    case LB_GETITEMDATA:
        return Valid(row) ? items_[static_cast<std::size_t>(row)].data : LB_ERR;
    case LB_SETITEMDATA:
        if (!Valid(row))
            return LB_ERR;
        items_[static_cast<std::size_t>(row)].data = lParam;
        return TRUE;
    case LB_FINDSTRING:
        return Find(row, reinterpret_cast<LPCWSTR>(lParam), false);
    case LB_FINDSTRINGEXACT:
        return Find(row, reinterpret_cast<LPCWSTR>(lParam), true);
    case LB_SELECTSTRING: {
        const LRESULT found = Find(row, reinterpret_cast<LPCWSTR>(lParam), false);
        if (found != LB_ERR)
            SetSelection(static_cast<int>(found));
        return found;
    }
    case LB_GETTOPINDEX:
        return top_;
    case LB_SETTOPINDEX:
        if (!Valid(row))
            return LB_ERR;
        // The row asked for need not end up on top: row 18 of 20 with 6 visible puts row 14 there
        // and still answers LB_OKAY.
        SetTop(static_cast<int>(row));
        return LB_OKAY;
    case LB_GETCARETINDEX:
        return caretRow_;
    case LB_SETCARETINDEX:
        if (!Valid(row))
            return LB_ERR;
        // Leaves the selection alone. While a row is selected, the focus frame is drawn on that
        // row and not on this one.
        caretRow_ = static_cast<int>(row);
        EnsureVisible(caretRow_);
        InvalidateRect(window_, nullptr, FALSE);
        return LB_OKAY;
    case LB_GETITEMHEIGHT:
        return itemHeight_;
    case LB_SETITEMHEIGHT: {
        const int height = LOWORD(static_cast<DWORD_PTR>(lParam));
        if (height <= 0 || height > 255)
            return LB_ERR;
        itemHeight_ = height;
        heightGiven_ = true;
        SetTop(top_);
        InvalidateRect(window_, nullptr, FALSE);
        return LB_OKAY;
    }
    case LB_GETITEMRECT:
        return GetItemRect(row, lParam);
    case LB_ITEMFROMPOINT:
        return ItemFromPoint(lParam);
    default:
        return DefWindowProcW(window_, message, wParam, lParam);
    }
}

} // namespace

void RegisterListBoxClass() {
    // The double-click class style is what makes the second tap arrive as WM_LBUTTONDBLCLK;
    // without it LBN_DBLCLK would not be sent.
    support::RegisterControlClass<ListBox>(WC_LISTBOXW, kDoubleClicks);
}

} // namespace controls
