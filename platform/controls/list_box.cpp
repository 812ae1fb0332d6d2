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

struct Item {
    WideStr text;
    LPARAM data = 0;
};

struct ListBoxState {
    std::vector<Item> items;
    int selected = -1;
    int caretRow = 0; // the row the focus mark is on
    int top = 0;      // the first row shown
    int itemHeight = 0;
    bool heightGiven = false; // set by LB_SETITEMHEIGHT, kept across font changes
    bool focused = false;
    bool tracking = false;

    int Count() const { return static_cast<int>(items.size()); }
    bool Valid(INT_PTR row) const { return row >= 0 && row < Count(); }
};

class ListBox {
public:
    explicit ListBox(HWND window) : window_(window) {}

    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);

private:
    HWND window_;
    ListBoxState state_;
};

// Geometry.

void MeasureItems(HWND window, ListBoxState& state) {
    if (state.heightGiven && state.itemHeight > 0)
        return;
    MeasuringDC dc(FontOf(window));
    state.itemHeight = dc.LineHeight() + Scaled(2);
}

struct Layout {
    RECT client;
    RECT rows;   // where rows are drawn, left of the scroll bar
    int rowsTop; // y of the top row
    int visible; // rows that fit
    bool scrollBar;
};

Layout LayOut(HWND window, const ListBoxState& state) {
    Layout layout{};
    GetClientRect(window, &layout.client);
    const int height = layout.client.bottom;
    const int itemHeight = std::max(1, state.itemHeight);
    layout.visible = std::max(1, height / itemHeight);
    // A box one row high, as a spinner list is, shows its row in the middle.
    layout.rowsTop = height < 2 * itemHeight ? (height - itemHeight) / 2 : 0;
    const DWORD style = StyleOf(window);
    layout.scrollBar =
        (style & WS_VSCROLL) && (state.Count() > layout.visible || (style & LBS_DISABLENOSCROLL));
    layout.rows = layout.client;
    if (layout.scrollBar)
        layout.rows.right = std::max<LONG>(0, layout.client.right - GetSystemMetrics(SM_CXVSCROLL));
    return layout;
}

RECT RowRect(const Layout& layout, const ListBoxState& state, int row) {
    const int y = layout.rowsTop + (row - state.top) * state.itemHeight;
    return RECT{layout.rows.left, y, layout.rows.right, y + state.itemHeight};
}

int MaxTop(const ListBoxState& state, const Layout& layout) {
    return std::max(0, state.Count() - layout.visible);
}

void SetTop(HWND window, ListBoxState& state, int top) {
    const Layout layout = LayOut(window, state);
    top = std::clamp(top, 0, MaxTop(state, layout));
    if (top == state.top)
        return;
    state.top = top;
    InvalidateRect(window, nullptr, FALSE);
}

void EnsureVisible(HWND window, ListBoxState& state, int row) {
    if (!state.Valid(row))
        return;
    const Layout layout = LayOut(window, state);
    int top = state.top;
    if (row < top)
        top = row;
    else if (row >= top + layout.visible)
        top = row - layout.visible + 1;
    SetTop(window, state, top);
}

// The row under a client y, or -1 below the last row.
int RowAt(HWND window, const ListBoxState& state, int y) {
    const Layout layout = LayOut(window, state);
    if (y < layout.rowsTop)
        return state.Count() > 0 ? state.top : -1;
    const int row = state.top + (y - layout.rowsTop) / std::max(1, state.itemHeight);
    return state.Valid(row) ? row : -1;
}

// Selection.

void SetSelection(HWND window, ListBoxState& state, int row) {
    if (row != state.selected)
        InvalidateRect(window, nullptr, FALSE);
    state.selected = row;
    if (row >= 0)
        state.caretRow = row;
    EnsureVisible(window, state, row);
}

// A selection the user made: the parent hears of it when it changed.
void SelectByUser(HWND window, ListBoxState& state, int row) {
    if (!state.Valid(row))
        return;
    const bool changed = row != state.selected;
    SetSelection(window, state, row);
    if (changed && HasStyle(window, LBS_NOTIFY))
        NotifyParent(window, LBN_SELCHANGE);
}

// The prefix search of LB_FINDSTRING and LB_SELECTSTRING: rows after `after`, then from row 0
// round to `after` itself.
LRESULT Find(const ListBoxState& state, INT_PTR after, LPCWSTR text, bool exact) {
    if (!text || state.items.empty())
        return LB_ERR;
    const int count = state.Count();
    const int start = state.Valid(after) ? static_cast<int>(after) + 1 : 0;
    const std::size_t length = WideLength(text);
    for (int i = 0; i < count; ++i) {
        const int row = (start + i) % count;
        const WideStr& candidate = state.items[static_cast<std::size_t>(row)].text;
        const bool match = exact ? WideEqualNoCase(candidate, WideView(text, length))
                                 : candidate.size() >= length &&
                                       WideCompareNoCaseN(candidate.c_str(), text, length) == 0;
        if (match)
            return row;
    }
    return LB_ERR;
}

// Changing the rows.

LRESULT Insert(HWND window, ListBoxState& state, INT_PTR at, LPCWSTR text) {
    Item item{text ? WideStr(text) : WideStr(), 0};
    int row = 0;
    if (at < 0 || at > state.Count()) {
        if (at >= 0)
            return LB_ERR;
        row = state.Count();
    } else {
        row = static_cast<int>(at);
    }
    state.items.insert(state.items.begin() + row, std::move(item));
    if (state.selected >= row)
        ++state.selected;
    if (state.caretRow >= row && state.Count() > 1)
        ++state.caretRow;
    InvalidateRect(window, nullptr, FALSE);
    return row;
}

LRESULT AddString(HWND window, ListBoxState& state, LPCWSTR text) {
    if (!HasStyle(window, LBS_SORT))
        return Insert(window, state, -1, text);
    const WideStr value = text ? WideStr(text) : WideStr();
    // After the rows that sort before it or equal it, so equal texts keep the order they came in.
    auto position = std::upper_bound(state.items.begin(), state.items.end(), value,
                                     [](const WideStr& v, const Item& item) {
                                         return WideCompareNoCase(v.c_str(), item.text.c_str()) < 0;
                                     });
    return Insert(window, state, position - state.items.begin(), value.c_str());
}

LRESULT Delete(HWND window, ListBoxState& state, INT_PTR row) {
    if (!state.Valid(row))
        return LB_ERR;
    const int index = static_cast<int>(row);
    state.items.erase(state.items.begin() + index);
    if (state.selected == index)
        state.selected = -1;
    else if (state.selected > index)
        --state.selected;
    state.caretRow = std::clamp(state.caretRow > index ? state.caretRow - 1 : state.caretRow, 0,
                                std::max(0, state.Count() - 1));
    state.top = std::clamp(state.top, 0, MaxTop(state, LayOut(window, state)));
    InvalidateRect(window, nullptr, FALSE);
    return state.Count();
}

void Reset(HWND window, ListBoxState& state) {
    state.items.clear();
    state.selected = -1;
    state.caretRow = 0;
    state.top = 0;
    InvalidateRect(window, nullptr, FALSE);
}

LRESULT SetCurrent(HWND window, ListBoxState& state, INT_PTR row) {
    if (row == -1) {
        SetSelection(window, state, -1);
        return LB_ERR;
    }
    if (!state.Valid(row))
        return LB_ERR;
    SetSelection(window, state, static_cast<int>(row));
    return row;
}

LRESULT GetText(const ListBoxState& state, INT_PTR row, LPARAM buffer) {
    if (!state.Valid(row) || !buffer)
        return LB_ERR;
    const WideStr& text = state.items[static_cast<std::size_t>(row)].text;
    std::memcpy(reinterpret_cast<WCHAR*>(buffer), text.c_str(), (text.size() + 1) * sizeof(WCHAR));
    return static_cast<LRESULT>(text.size());
}

LRESULT GetItemRect(HWND window, const ListBoxState& state, INT_PTR row, LPARAM rectOut) {
    if (!state.Valid(row) || !rectOut)
        return LB_ERR;
    *reinterpret_cast<RECT*>(rectOut) =
        RowRect(LayOut(window, state), state, static_cast<int>(row));
    return LB_OKAY;
}

LRESULT ItemFromPoint(HWND window, const ListBoxState& state, LPARAM point) {
    const Layout layout = LayOut(window, state);
    const int x = GET_X_LPARAM(point);
    const int y = GET_Y_LPARAM(point);
    const int row = RowAt(window, state, y);
    const bool outside =
        row < 0 || x < layout.rows.left || x >= layout.rows.right || y >= layout.client.bottom;
    const int reported = row < 0 ? std::max(0, state.Count() - 1) : row;
    return MAKELPARAM(static_cast<WORD>(reported), static_cast<WORD>(outside ? 1 : 0));
}

// Input.

void OnKeyDown(HWND window, ListBoxState& state, WPARAM key) {
    if (state.items.empty())
        return;
    const Layout layout = LayOut(window, state);
    const int current = state.selected >= 0 ? state.selected : state.caretRow;
    const int last = state.Count() - 1;
    int row = current;
    switch (key) {
    case VK_UP:
        row = state.selected >= 0 ? current - 1 : current;
        break;
    case VK_DOWN:
        row = state.selected >= 0 ? current + 1 : current;
        break;
    case VK_HOME:
        row = 0;
        break;
    case VK_END:
        row = last;
        break;
    case VK_PRIOR:
        row = current - std::max(1, layout.visible - 1);
        break;
    case VK_NEXT:
        row = current + std::max(1, layout.visible - 1);
        break;
    default:
        return;
    }
    SelectByUser(window, state, std::clamp(row, 0, last));
}

// A typed character moves to the next row that starts with it.
void OnChar(HWND window, ListBoxState& state, WPARAM code) {
    const auto c = static_cast<WCHAR>(code);
    if (c < 0x20 || state.items.empty())
        return;
    const WCHAR prefix[2] = {c, 0};
    const LRESULT row = Find(state, state.selected >= 0 ? state.selected : -1, prefix, false);
    if (row != LB_ERR)
        SelectByUser(window, state, static_cast<int>(row));
}

void OnScrollRequest(HWND window, ListBoxState& state, WORD request, int position) {
    const Layout layout = LayOut(window, state);
    const int page = std::max(1, layout.visible - 1);
    switch (request) {
    case SB_LINEUP:
        SetTop(window, state, state.top - 1);
        break;
    case SB_LINEDOWN:
        SetTop(window, state, state.top + 1);
        break;
    case SB_PAGEUP:
        SetTop(window, state, state.top - page);
        break;
    case SB_PAGEDOWN:
        SetTop(window, state, state.top + page);
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        SetTop(window, state, position);
        break;
    case SB_TOP:
        SetTop(window, state, 0);
        break;
    case SB_BOTTOM:
        SetTop(window, state, state.Count());
        break;
    default:
        break;
    }
}

void OnStylusDown(HWND window, ListBoxState& state, LPARAM lParam, bool doubleTap) {
    if (HasStyle(window, WS_DISABLED))
        return;
    if (GetFocus() != window)
        SetFocus(window);
    const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    const Layout layout = LayOut(window, state);
    if (layout.scrollBar && point.x >= layout.rows.right) {
        const VerticalScrollBar bar(layout.client, state.Count(), layout.visible, state.top);
        OnScrollRequest(window, state, bar.HitTest(point), state.top);
        return;
    }
    const int row = RowAt(window, state, point.y);
    if (row < 0)
        return;
    SelectByUser(window, state, row);
    if (doubleTap) {
        if (HasStyle(window, LBS_NOTIFY))
            NotifyParent(window, LBN_DBLCLK);
        return;
    }
    SetCapture(window);
    state.tracking = true;
}

// While the stylus is held down the selection follows it, scrolling past the edges.
void OnStylusMove(HWND window, ListBoxState& state, LPARAM lParam) {
    if (!state.tracking || state.items.empty())
        return;
    const int y = GET_Y_LPARAM(lParam);
    const Layout layout = LayOut(window, state);
    int row = 0;
    if (y < layout.rowsTop)
        row = state.top - 1;
    else if (y >= layout.client.bottom)
        row = state.top + layout.visible;
    else
        row = state.top + (y - layout.rowsTop) / std::max(1, state.itemHeight);
    SelectByUser(window, state, std::clamp(row, 0, state.Count() - 1));
}

void OnStylusUp(ListBoxState& state) {
    if (!state.tracking)
        return;
    state.tracking = false;
    ReleaseCapture();
}

void OnFocus(HWND window, ListBoxState& state, bool focused) {
    state.focused = focused;
    if (!focused && state.tracking) {
        state.tracking = false;
        ReleaseCapture();
    }
    InvalidateRect(window, nullptr, FALSE);
    NotifyParent(window, focused ? LBN_SETFOCUS : LBN_KILLFOCUS);
}

// Painting.

void OnPaint(HWND window, ListBoxState& state) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    if (!dc)
        return;
    const Layout layout = LayOut(window, state);
    const bool enabled = !HasStyle(window, WS_DISABLED);
    FillSolid(dc, layout.client, GetSysColor(COLOR_WINDOW));
    FontSelection font(dc, FontOf(window));
    SetBkMode(dc, TRANSPARENT);
    const int padding = Scaled(2);
    const int last = std::min(state.Count(), state.top + layout.visible + 1);
    // A one-row list, as beside a spinner, marks its row only while it has the focus: the row
    // is then simply the value it shows.
    const bool markSelection = state.focused || layout.visible > 1;
    for (int row = state.top; row < last; ++row) {
        const RECT rect = RowRect(layout, state, row);
        const bool selected = row == state.selected && markSelection;
        if (selected)
            FillSolid(dc, rect, GetSysColor(COLOR_HIGHLIGHT));
        SetTextColor(dc, GetSysColor(!enabled   ? COLOR_GRAYTEXT
                                     : selected ? COLOR_HIGHLIGHTTEXT
                                                : COLOR_WINDOWTEXT));
        RECT textRect{rect.left + padding, rect.top, rect.right - padding, rect.bottom};
        const WideStr& text = state.items[static_cast<std::size_t>(row)].text;
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &textRect,
                  DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
    if (state.focused) {
        const int row = state.selected >= 0 ? state.selected : state.caretRow;
        if (row >= state.top && row < state.top + layout.visible) {
            const bool onSelection = row == state.selected && markSelection;
            DrawFocusFrame(dc, RowRect(layout, state, row),
                           GetSysColor(onSelection ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        }
    }
    if (layout.scrollBar)
        VerticalScrollBar(layout.client, state.Count(), layout.visible, state.top)
            .Paint(dc, enabled);
    EndPaint(window, &paint);
}

LRESULT ListBox::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    HWND window = window_;
    ListBoxState& s = state_;
    const auto row = static_cast<INT_PTR>(wParam);
    switch (message) {
    case WM_CREATE:
        MeasureItems(window, s);
        return 0;
    case WM_NCDESTROY:
        return 0;
    case WM_PAINT:
        OnPaint(window, s);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_SIZE:
        SetTop(window, s, s.top);
        return 0;
    case WM_ENABLE:
        InvalidateRect(window, nullptr, FALSE);
        return 0;
    case WM_SETFONT:
        DefWindowProcW(window, message, wParam, lParam);
        MeasureItems(window, s);
        SetTop(window, s, s.top);
        InvalidateRect(window, nullptr, FALSE);
        return 0;
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
        OnFocus(window, s, true);
        return 0;
    case WM_KILLFOCUS:
        OnFocus(window, s, false);
        return 0;
    case WM_KEYDOWN:
        OnKeyDown(window, s, wParam);
        return 0;
    case WM_CHAR:
        OnChar(window, s, wParam);
        return 0;
    case WM_LBUTTONDOWN:
        OnStylusDown(window, s, lParam, false);
        return 0;
    case WM_LBUTTONDBLCLK:
        OnStylusDown(window, s, lParam, true);
        return 0;
    case WM_MOUSEMOVE:
        OnStylusMove(window, s, lParam);
        return 0;
    case WM_LBUTTONUP:
    case WM_CANCELMODE:
        OnStylusUp(s);
        return 0;
    case WM_VSCROLL:
        OnScrollRequest(window, s, LOWORD(wParam), HIWORD(wParam));
        return 0;
    case LB_ADDSTRING:
        return AddString(window, s, reinterpret_cast<LPCWSTR>(lParam));
    case LB_INSERTSTRING:
        return Insert(window, s, row, reinterpret_cast<LPCWSTR>(lParam));
    case LB_DELETESTRING:
        return Delete(window, s, row);
    case LB_RESETCONTENT:
        Reset(window, s);
        return 0;
    case LB_GETCOUNT:
        return s.Count();
    case LB_SETCURSEL:
        return SetCurrent(window, s, row);
    case LB_GETCURSEL:
        return s.selected >= 0 ? s.selected : LB_ERR;
    case LB_GETSEL:
        return s.Valid(row) ? (row == s.selected ? 1 : 0) : LB_ERR;
    case LB_GETSELCOUNT:
        return LB_ERR; // only lists of several selected rows count them
    case LB_GETTEXT:
        return GetText(s, row, lParam);
    case LB_GETTEXTLEN:
        return s.Valid(row)
                   ? static_cast<LRESULT>(s.items[static_cast<std::size_t>(row)].text.size())
                   : LB_ERR;
    case LB_GETITEMDATA:
        return s.Valid(row) ? s.items[static_cast<std::size_t>(row)].data : LB_ERR;
    case LB_SETITEMDATA:
        if (!s.Valid(row))
            return LB_ERR;
        s.items[static_cast<std::size_t>(row)].data = lParam;
        return TRUE;
    case LB_FINDSTRING:
        return Find(s, row, reinterpret_cast<LPCWSTR>(lParam), false);
    case LB_FINDSTRINGEXACT:
        return Find(s, row, reinterpret_cast<LPCWSTR>(lParam), true);
    case LB_SELECTSTRING: {
        const LRESULT found = Find(s, row, reinterpret_cast<LPCWSTR>(lParam), false);
        if (found != LB_ERR)
            SetSelection(window, s, static_cast<int>(found));
        return found;
    }
    case LB_GETTOPINDEX:
        return s.top;
    case LB_SETTOPINDEX:
        if (!s.Valid(row))
            return LB_ERR;
        SetTop(window, s, static_cast<int>(row));
        return LB_OKAY;
    case LB_GETCARETINDEX:
        return s.caretRow;
    case LB_SETCARETINDEX:
        if (!s.Valid(row))
            return LB_ERR;
        s.caretRow = static_cast<int>(row);
        EnsureVisible(window, s, s.caretRow);
        InvalidateRect(window, nullptr, FALSE);
        return LB_OKAY;
    case LB_GETITEMHEIGHT:
        return s.itemHeight;
    case LB_SETITEMHEIGHT: {
        const int height = LOWORD(static_cast<DWORD_PTR>(lParam));
        if (height <= 0 || height > 255)
            return LB_ERR;
        s.itemHeight = height;
        s.heightGiven = true;
        SetTop(window, s, s.top);
        InvalidateRect(window, nullptr, FALSE);
        return LB_OKAY;
    }
    case LB_GETITEMRECT:
        return GetItemRect(window, s, row, lParam);
    case LB_ITEMFROMPOINT:
        return ItemFromPoint(window, s, lParam);
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

} // namespace

void RegisterListBoxClass() {
    support::RegisterControlClass<ListBox>(WC_LISTBOXW, kDoubleClicks);
}

} // namespace controls
