// The list view control: its window procedure, the messages on rows and columns, selection,
// keys, the stylus and the notifications to the parent.
#include "platform/controls/list_view.h"

#include "platform/controls/control_class.h"
#include "platform/controls/list_view_control.h"
#include "platform/kernel/kernel.h"
#include "platform/window/window_manager.h"

#include <algorithm>
#include <unordered_set>

namespace controls {
namespace list_view {
namespace {

// Message parameters that carry an int, such as a row that may be -1, whether the sender
// widened it with or without sign.
int IntParam(UINT_PTR value) {
    // Going through 32 bits makes both 0xFFFFFFFF and 0xFFFFFFFFFFFFFFFF, the two forms a -1 can
    // take in a 64-bit parameter, come out as -1.
    return static_cast<int>(static_cast<std::uint32_t>(value));
}

// Copies text into a caller's buffer of capacity units, cut to fit; returns the units copied.
int CopyOut(LPWSTR buffer, int capacity, const WideStr& text) {
    if (!buffer || capacity <= 0)
        return 0;
    return static_cast<int>(WideCopy(buffer, static_cast<std::size_t>(capacity), text));
}

// The width in pixels of a column inserted without one (no LVCF_WIDTH), at every scale.
constexpr int kDefaultColumnWidth = 10;

// A subitem can be set once a column may show it; subitem 0 always exists.
bool ValidSubItem(int subItem, std::size_t columns) {
    // With 3 columns, subitems 0 to 2 pass. With no column or one, just subitem 0 does.
    return subItem == 0 ||
           (subItem > 0 && static_cast<std::size_t>(subItem) < std::max<std::size_t>(columns, 1));
}

} // namespace

// Notifications are sent to the parent while a message is still being handled, and the parent may
// insert or delete rows before they return. An index or a Row reference taken before a
// notification can therefore be wrong after it, so the methods below remember a row's id and find
// it again with IndexOf.
LRESULT ListView::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        return 0;
    case WM_PAINT:
        OnPaint();
        return 0;
    case WM_ERASEBKGND:
        return 1; // painting covers the whole client area
    case WM_SIZE:
        return OnSize();
    case WM_SETFONT:
        return OnSetFont(wParam, lParam);
    case WM_SETREDRAW:
        redraw_ = wParam != 0;
        return DefWindowProcW(window_, message, wParam, lParam);
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_KEYDOWN:
        return OnKeyDown(wParam);
    case WM_CHAR:
        return OnChar(static_cast<WCHAR>(wParam));
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        // Both messages count as a plain press. OnStylusDown recognises double taps itself, from
        // the row's id and the time between taps.
        return OnStylusDown(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    case WM_MOUSEMOVE:
        return OnStylusMove(GET_Y_LPARAM(lParam));
    case WM_LBUTTONUP:
    case WM_CANCELMODE:
        return OnStylusUp();
    case WM_SETFOCUS:
        return OnFocusChange(NM_SETFOCUS);
    case WM_KILLFOCUS:
        return OnFocusChange(NM_KILLFOCUS);
    case WM_DESTROY:
        // The parent still gets its delete notifications while the window goes away, which is its
        // chance to free what the rows' data points to.
        DeleteRows(true);
        return 0;

    case LVM_INSERTCOLUMNW:
        return OnInsertColumn(IntParam(wParam), reinterpret_cast<const LVCOLUMNW*>(lParam));
    case LVM_SETCOLUMNW:
        return OnSetColumn(IntParam(wParam), reinterpret_cast<const LVCOLUMNW*>(lParam));
    case LVM_GETCOLUMNW:
        return OnGetColumn(IntParam(wParam), reinterpret_cast<LVCOLUMNW*>(lParam));
    case LVM_DELETECOLUMN:
        return OnDeleteColumn(IntParam(wParam));
    case LVM_SETCOLUMNWIDTH:
        // The width travels in the low word, and the cast to short restores its sign, so that
        // LVSCW_AUTOSIZE (-1) and LVSCW_AUTOSIZE_USEHEADER (-2) arrive intact.
        return OnSetColumnWidth(IntParam(wParam),
                                static_cast<short>(LOWORD(static_cast<DWORD_PTR>(lParam))));
    case LVM_GETCOLUMNWIDTH: {
        const int column = IntParam(wParam);
        if (column < 0 || column >= static_cast<int>(columns_.size()))
            return 0;
        return columns_[static_cast<std::size_t>(column)].width;
    }
    case LVM_GETITEMCOUNT:
        return RowCount();
    case LVM_SETITEMCOUNT:
        // Only sets memory aside: no row appears and the row count stays the same. The clamp keeps
        // a negative or huge count away from reserve.
        rows_.reserve(static_cast<std::size_t>(std::clamp(IntParam(wParam), 0, 100000)));
        return TRUE;
    case LVM_INSERTITEMW:
        return OnInsertItem(reinterpret_cast<const LVITEMW*>(lParam));
    case LVM_SETITEMW:
        return OnSetItem(reinterpret_cast<const LVITEMW*>(lParam));
    case LVM_GETITEMW:
        return OnGetItem(reinterpret_cast<LVITEMW*>(lParam));
    case LVM_SETITEMTEXTW:
        return OnSetItemText(IntParam(wParam), reinterpret_cast<const LVITEMW*>(lParam));
    case LVM_GETITEMTEXTW:
        return OnGetItemText(IntParam(wParam), reinterpret_cast<LVITEMW*>(lParam));
    case LVM_DELETEITEM:
        return OnDeleteItem(IntParam(wParam));
    case LVM_DELETEALLITEMS:
        return OnDeleteAllItems();
    case LVM_GETNEXTITEM:
        return OnGetNextItem(IntParam(wParam), LOWORD(static_cast<DWORD_PTR>(lParam)));
    case LVM_SETITEMSTATE:
        return OnSetItemState(IntParam(wParam), reinterpret_cast<const LVITEMW*>(lParam));
    case LVM_GETITEMSTATE: {
        const int row = IntParam(wParam);
        return ValidRow(row) ? static_cast<LRESULT>(rows_[static_cast<std::size_t>(row)]->state &
                                                    static_cast<UINT>(lParam))
                             : 0;
    }
    case LVM_GETSELECTEDCOUNT:
        return std::count_if(rows_.begin(), rows_.end(),
                             [](const auto& row) { return (row->state & LVIS_SELECTED) != 0; });
    case LVM_ENSUREVISIBLE:
        return OnEnsureVisible(IntParam(wParam), LOWORD(static_cast<DWORD_PTR>(lParam)) != 0);
    case LVM_SCROLL: {
        const int height = RowHeight();
        // The distance comes in pixels but the list scrolls by whole rows, dropping the remainder:
        // at a height of 20, a distance of 50 moves two rows and 15 moves none. A negative
        // distance scrolls up.
        SetTop(top_ + static_cast<int>(lParam) / std::max(height, 1));
        return TRUE;
    }
    case LVM_REDRAWITEMS:
        return OnRedrawItems(IntParam(wParam), static_cast<int>(lParam));
    case LVM_UPDATE:
        return OnRedrawItems(IntParam(wParam), IntParam(wParam));
    case LVM_SETIMAGELIST:
        return OnSetImageList(IntParam(wParam), reinterpret_cast<HIMAGELIST>(lParam));
    case LVM_GETIMAGELIST:
        return OnGetImageList(IntParam(wParam));
    case LVM_SETEXTENDEDLISTVIEWSTYLE:
        return OnSetExtendedStyle(static_cast<DWORD>(wParam), static_cast<DWORD>(lParam));
    case LVM_GETEXTENDEDLISTVIEWSTYLE:
        return exStyle_;
    case LVM_GETITEMRECT:
        return OnGetItemRect(IntParam(wParam), reinterpret_cast<RECT*>(lParam));
    case LVM_HITTEST:
        return OnHitTest(reinterpret_cast<LVHITTESTINFO*>(lParam));
    case LVM_GETTOPINDEX:
        return top_;
    case LVM_GETCOUNTPERPAGE:
        return PageRows();
    case LVM_GETROWTEXTSW: {
        auto* request = reinterpret_cast<LVROWTEXTSW*>(lParam);
        if (!request)
            return 0;
        // Texts are laid out row by row, with the subitems in the order requested: for 2 subitems,
        // the text of row r and request k is at 2 * r + k. A subitem that a row does not have
        // still takes its place as an empty text, so this arithmetic holds.
        request->texts.clear();
        request->texts.reserve(rows_.size() * request->subItems.size());
        for (const auto& row : rows_) {
            for (const int subItem : request->subItems)
                request->texts.push_back(TextOf(*row, subItem));
        }
        return RowCount();
    }
    default:
        return DefWindowProcW(window_, message, wParam, lParam);
    }
}

// Columns.

LRESULT ListView::OnInsertColumn(int index, const LVCOLUMNW* info) {
    if (!info || index < 0)
        return -1;
    // An index past the end appends; the result tells where the column really went.
    const std::size_t at = std::min(static_cast<std::size_t>(index), columns_.size());
    Column column;
    if ((info->mask & LVCF_TEXT) && info->pszText)
        column.text = info->pszText;
    column.width = (info->mask & LVCF_WIDTH) ? std::max(info->cx, 0) : kDefaultColumnWidth;
    // Other format bits are dropped. Neither of these two means left aligned.
    if (info->mask & LVCF_FMT)
        column.format = info->fmt & (LVCFMT_RIGHT | LVCFMT_CENTER);
    // Without LVCF_SUBITEM the column shows the subitem numbered like its position. The number
    // then stays with the column, so a later insertion to its left moves the column without
    // changing which text it shows.
    column.subItem =
        (info->mask & LVCF_SUBITEM) ? std::max(info->iSubItem, 0) : static_cast<int>(at);
    columns_.insert(columns_.begin() + static_cast<std::ptrdiff_t>(at), std::move(column));
    headerHeight_ = 0;
    InvalidateAll();
    return static_cast<LRESULT>(at);
}

LRESULT ListView::OnSetColumn(int index, const LVCOLUMNW* info) {
    if (!info || index < 0 || index >= static_cast<int>(columns_.size()))
        return FALSE;
    Column& column = columns_[static_cast<std::size_t>(index)];
    // Fields not named in mask keep their values. LVCF_TEXT with a null pszText clears the
    // heading.
    if (info->mask & LVCF_TEXT)
        column.text = info->pszText ? WideStr(info->pszText) : WideStr();
    if (info->mask & LVCF_WIDTH)
        column.width = std::max(info->cx, 0);
    if (info->mask & LVCF_FMT)
        column.format = info->fmt & (LVCFMT_RIGHT | LVCFMT_CENTER);
    if (info->mask & LVCF_SUBITEM)
        column.subItem = std::max(info->iSubItem, 0);
    InvalidateAll();
    return TRUE;
}

LRESULT ListView::OnGetColumn(int index, LVCOLUMNW* info) const {
    if (!info || index < 0 || index >= static_cast<int>(columns_.size()))
        return FALSE;
    const Column& column = columns_[static_cast<std::size_t>(index)];
    if (info->mask & LVCF_TEXT)
        CopyOut(info->pszText, info->cchTextMax, column.text);
    if (info->mask & LVCF_WIDTH)
        info->cx = column.width;
    if (info->mask & LVCF_FMT)
        info->fmt = column.format;
    if (info->mask & LVCF_SUBITEM)
        info->iSubItem = column.subItem;
    return TRUE;
}

LRESULT ListView::OnDeleteColumn(int index) {
    if (index < 0 || index >= static_cast<int>(columns_.size()))
        return FALSE;
    // The rows keep all their texts. Columns refer to subitems by number and not by position, so
    // the remaining columns go on showing what they showed.
    columns_.erase(columns_.begin() + index);
    InvalidateAll();
    return TRUE;
}

LRESULT ListView::OnSetColumnWidth(int index, int width) {
    if (index < 0 || index >= static_cast<int>(columns_.size()))
        return FALSE;
    // The two special widths are replaced by a measured one; any other negative width ends up as 0
    // below.
    if (width == LVSCW_AUTOSIZE || width == LVSCW_AUTOSIZE_USEHEADER)
        width = AutoWidth(index, width == LVSCW_AUTOSIZE_USEHEADER);
    columns_[static_cast<std::size_t>(index)].width = std::max(width, 0);
    InvalidateAll();
    return TRUE;
}

// Measures the column's text in every row, so the cost grows with the row count. With useHeader
// the heading counts too, and the last column also fills what is left of the content width. The
// index must be valid, which OnSetColumnWidth has checked.
int ListView::AutoWidth(int index, bool useHeader) {
    const Column& column = columns_[static_cast<std::size_t>(index)];
    const int padding = window::Scaled(4);
    support::MeasuringDC dc(Font());
    int width = 0;
    for (const auto& row : rows_)
        width = std::max(width, TextWidth(TextOf(*row, column.subItem), dc.Get()));
    width += 2 * padding;
    // The first column also has to hold the small icon and the gap beside it.
    if (index == 0 && smallImages_)
        width += IconWidth() + window::Scaled(2);
    if (!useHeader)
        return width;
    width = std::max(width, TextWidth(column.text, dc.Get()) + 2 * padding);
    // With columns of 80 and 60 before it and a content width of 240, a last column whose text
    // needs 50 becomes 100 wide.
    if (index + 1 == static_cast<int>(columns_.size())) {
        int left = 0;
        for (int i = 0; i < index; ++i)
            left += columns_[static_cast<std::size_t>(i)].width;
        width = std::max(width, ContentWidth() - left);
    }
    return width;
}

// Rows.

int ListView::IndexOf(std::uint64_t id, int hint) const {
    // The hint is where the row was last seen, so as long as nothing moved the lookup costs one
    // compare. Otherwise every row is searched, and -1 means that the row is gone.
    if (ValidRow(hint) && rows_[static_cast<std::size_t>(hint)]->id == id)
        return hint;
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i]->id == id)
            return static_cast<int>(i);
    return -1;
}

// A row holds texts only up to the highest subitem set so far, so a higher one reads as empty. The
// result is a reference: it must not be used after SetText on that row or after the row is
// deleted.
const WideStr& ListView::TextOf(const Row& row, int subItem) const {
    static const WideStr empty;
    if (subItem < 0 || static_cast<std::size_t>(subItem) >= row.texts.size())
        return empty;
    return row.texts[static_cast<std::size_t>(subItem)];
}

// subItem must not be negative, which the callers see to. Setting subitem 3 of a row with one text
// grows it to four, with empty texts in between.
void ListView::SetText(Row& row, int subItem, LPCWSTR text) {
    if (static_cast<std::size_t>(subItem) >= row.texts.size())
        row.texts.resize(static_cast<std::size_t>(subItem) + 1);
    row.texts[static_cast<std::size_t>(subItem)] = text ? WideStr(text) : WideStr();
}

LRESULT ListView::OnInsertItem(const LVITEMW* item) {
    // A row is created through its subitem 0; the other texts are set afterwards with LVM_SETITEMW
    // or LVM_SETITEMTEXTW.
    if (!item || item->iItem < 0 || item->iSubItem != 0)
        return -1;
    const int at = std::min(item->iItem, RowCount());
    auto row = std::make_unique<Row>();
    // Each new row gets a fresh id, which is what lets IndexOf tell a deleted row from another one
    // that took its place.
    row->id = nextId_++;
    if (item->mask & LVIF_TEXT)
        SetText(*row, 0, item->pszText);
    if (item->mask & LVIF_IMAGE)
        row->image = item->iImage;
    if (item->mask & LVIF_PARAM)
        row->data = item->lParam;
    if (item->mask & LVIF_INDENT)
        row->indent = std::clamp(item->iIndent, 0, 64);
    // Read before the move below leaves `row` null. The id is needed again after LVN_INSERTITEM,
    // during which the parent may move or delete the new row.
    const std::uint64_t id = row->id;
    const LPARAM data = row->data;
    rows_.insert(rows_.begin() + at, std::move(row));
    InvalidateAll();
    NotifyListView(LVN_INSERTITEM, at, 0, 0, 0, data);
    // A state given with the new row goes through the same rules as any other state change,
    // so that single selection and the one focused row hold. A new row has no state to keep,
    // so the state is taken whole, whatever stateMask says.
    if ((item->mask & LVIF_STATE) && item->state) {
        const int index = IndexOf(id, at);
        if (index >= 0)
            ChangeState(index, item->state, item->state, false);
    }
    return at;
}

LRESULT ListView::OnSetItem(const LVITEMW* item) {
    if (!item || !ValidRow(item->iItem) || !ValidSubItem(item->iSubItem, columns_.size()))
        return FALSE;
    // The data belongs to the row, not to one of its subitems: such a change is refused whole.
    if (item->iSubItem != 0 && (item->mask & LVIF_PARAM))
        return FALSE;
    Row& row = *rows_[static_cast<std::size_t>(item->iItem)];
    // The reference `row` may dangle once LVN_ITEMCHANGED has been sent, since the parent can
    // delete the row in its handler. After that point the id alone is used.
    const std::uint64_t id = row.id;
    UINT changed = 0;
    if (item->mask & LVIF_TEXT) {
        // A copy, because SetText overwrites the string TextOf refers to. Setting the same text
        // again then neither repaints nor notifies.
        const WideStr before = TextOf(row, item->iSubItem);
        SetText(row, item->iSubItem, item->pszText);
        if (before != TextOf(row, item->iSubItem))
            changed |= LVIF_TEXT;
    }
    // Image, indent and state belong to the row as a whole, so for any other subitem they are
    // ignored.
    if (item->iSubItem == 0) {
        if ((item->mask & LVIF_IMAGE) && row.image != item->iImage) {
            row.image = item->iImage;
            changed |= LVIF_IMAGE;
        }
        if ((item->mask & LVIF_PARAM) && row.data != item->lParam) {
            row.data = item->lParam;
            changed |= LVIF_PARAM;
        }
        if (item->mask & LVIF_INDENT)
            row.indent = std::clamp(item->iIndent, 0, 64);
    }
    if (changed) {
        InvalidateRow(item->iItem);
        // One notification covers text, image and data together. Old and new state are passed as
        // equal, since a state change is reported separately through ChangeState.
        NotifyListView(LVN_ITEMCHANGED, item->iItem, row.state, row.state, changed, row.data);
    }
    if (item->iSubItem == 0 && (item->mask & LVIF_STATE)) {
        const int index = IndexOf(id, item->iItem);
        if (index >= 0)
            ChangeState(index, item->state, item->stateMask, false);
    }
    return TRUE;
}

LRESULT ListView::OnGetItem(LVITEMW* item) const {
    if (!item || !ValidRow(item->iItem) || item->iSubItem < 0)
        return FALSE;
    const Row& row = *rows_[static_cast<std::size_t>(item->iItem)];
    if (item->mask & LVIF_TEXT)
        CopyOut(item->pszText, item->cchTextMax, TextOf(row, item->iSubItem));
    // Just subitem 0 has an image. Data, state and indent are the row's own, whichever subitem is
    // asked for.
    if (item->mask & LVIF_IMAGE)
        item->iImage = item->iSubItem == 0 ? row.image : I_IMAGENONE;
    if (item->mask & LVIF_PARAM)
        item->lParam = row.data;
    if (item->mask & LVIF_STATE)
        item->state = row.state & item->stateMask;
    if (item->mask & LVIF_INDENT)
        item->iIndent = row.indent;
    return TRUE;
}

LRESULT ListView::OnSetItemText(int index, const LVITEMW* item) {
    if (!item || !ValidRow(index) || !ValidSubItem(item->iSubItem, columns_.size()))
        return FALSE;
    Row& row = *rows_[static_cast<std::size_t>(index)];
    const WideStr before = TextOf(row, item->iSubItem);
    SetText(row, item->iSubItem, item->pszText);
    if (before != TextOf(row, item->iSubItem)) {
        InvalidateRow(index);
        NotifyListView(LVN_ITEMCHANGED, index, row.state, row.state, LVIF_TEXT, row.data);
    }
    return TRUE;
}

LRESULT ListView::OnGetItemText(int index, LVITEMW* item) const {
    if (!item)
        return 0;
    if (!ValidRow(index) || item->iSubItem < 0) {
        CopyOut(item->pszText, item->cchTextMax, WideStr());
        return 0;
    }
    return CopyOut(item->pszText, item->cchTextMax,
                   TextOf(*rows_[static_cast<std::size_t>(index)], item->iSubItem));
}

LRESULT ListView::OnDeleteItem(int index) {
    if (!ValidRow(index))
        return FALSE;
    const std::uint64_t id = rows_[static_cast<std::size_t>(index)]->id;
    // The parent sees the row still in place while it frees what the row's data points to.
    NotifyListView(LVN_DELETEITEM, index, 0, 0, 0, rows_[static_cast<std::size_t>(index)]->data);
    // The handler may have moved the row or deleted it itself. If it is gone, nothing is left to
    // erase and the deletion counts as done.
    const int now = IndexOf(id, index);
    if (now < 0)
        return TRUE;
    rows_.erase(rows_.begin() + now);
    if (lastTapId_ == id)
        lastTapId_ = 0;
    SetTop(top_);
    InvalidateAll();
    return TRUE;
}

LRESULT ListView::OnDeleteAllItems() {
    DeleteRows(true);
    SetTop(0);
    InvalidateAll();
    return TRUE;
}

void ListView::DeleteRows(bool notify) {
    if (rows_.empty())
        return;
    // The ids are noted before the first notification, because the parent may change the rows
    // during any of them. This list decides both which rows are announced and which are erased.
    std::vector<std::uint64_t> ids;
    ids.reserve(rows_.size());
    for (const auto& row : rows_)
        ids.push_back(row->id);
    // A parent that answers LVN_DELETEALLITEMS with TRUE does not want one notification a row.
    const bool perRow = notify && NotifyListView(LVN_DELETEALLITEMS, -1, 0, 0, 0, 0) == 0;
    if (perRow) {
        // Nothing is erased until every row has been announced, so position i is normally still
        // right as the hint and each lookup is cheap.
        for (std::size_t i = 0; i < ids.size(); ++i) {
            const int index = IndexOf(ids[i], static_cast<int>(i));
            if (index >= 0)
                NotifyListView(LVN_DELETEITEM, index, 0, 0, 0,
                               rows_[static_cast<std::size_t>(index)]->data);
        }
    }
    // Rows the parent inserted meanwhile stay; only the rows that were announced go.
    const std::unordered_set<std::uint64_t> announced(ids.begin(), ids.end());
    std::erase_if(rows_, [&announced](const auto& row) { return announced.count(row->id) != 0; });
    lastTapId_ = 0;
}

LRESULT ListView::OnGetNextItem(int start, UINT flags) const {
    // A row matches when it has all the wanted states at once. With none of them in flags every
    // row matches, and the call simply steps to the neighbour.
    const UINT wanted = flags & (LVNI_FOCUSED | LVNI_SELECTED | LVNI_CUT | LVNI_DROPHILITED);
    const int count = RowCount();
    const bool above = (flags & LVNI_ABOVE) != 0;
    const int step = above ? -1 : 1;
    // The start row itself is left out: from row 4 the search begins at 5, or at 3 with
    // LVNI_ABOVE. A negative start begins with the first row, or with the last when searching
    // upwards.
    int row = start < 0 ? (above ? count - 1 : 0) : start + step;
    for (; row >= 0 && row < count; row += step)
        if ((rows_[static_cast<std::size_t>(row)]->state & wanted) == wanted)
            return row;
    return -1;
}

// Selection.

LRESULT ListView::OnSetItemState(int index, const LVITEMW* item) {
    if (!item)
        return FALSE;
    if (index == -1) {
        // Every row at once. Only one row can have the focus, or the selection under single
        // selection, so those bits can only be taken away from all rows, never given to them.
        const UINT oneRowOnly = LVIS_FOCUSED | (SingleSelection() ? LVIS_SELECTED : 0u);
        // Under single selection, state and stateMask both LVIS_SELECTED leave a mask of 0, so
        // nothing changes. State 0 with the same stateMask keeps the bit in the mask and clears it
        // from each row.
        const UINT mask = item->stateMask & ~(item->state & oneRowOnly);
        std::vector<std::uint64_t> ids;
        for (const auto& row : rows_)
            ids.push_back(row->id);
        // Each ApplyState may notify the parent, so the walk goes by the noted ids and reads each
        // row's state afresh.
        for (std::size_t i = 0; i < ids.size(); ++i) {
            const int row = IndexOf(ids[i], static_cast<int>(i));
            if (row >= 0)
                ApplyState(ids[i],
                           (rows_[static_cast<std::size_t>(row)]->state & ~mask) |
                               (item->state & mask),
                           row);
        }
        return TRUE;
    }
    if (!ValidRow(index))
        return FALSE;
    ChangeState(index, item->state, item->stateMask, false);
    return TRUE;
}

// Gives the bits in mask their values from state and leaves the rest. The focus, and the selection
// when exclusive or under single selection, is taken from the other rows first: moving from row 2
// to row 5 reports row 2 losing it and then row 5 gaining it, each in its own LVN_ITEMCHANGED.
void ListView::ChangeState(int index, UINT state, UINT mask, bool exclusive) {
    if (!ValidRow(index))
        return;
    const std::uint64_t target = rows_[static_cast<std::size_t>(index)]->id;
    const UINT wanted = (rows_[static_cast<std::size_t>(index)]->state & ~mask) | (state & mask);
    // The bits other rows must give up. A bit that is being cleared here does not count, so taking
    // the selection from one row leaves the others alone.
    UINT taken = 0;
    if ((mask & LVIS_FOCUSED) && (wanted & LVIS_FOCUSED))
        taken |= LVIS_FOCUSED;
    if ((mask & LVIS_SELECTED) && (wanted & LVIS_SELECTED) && (exclusive || SingleSelection()))
        taken |= LVIS_SELECTED;
    if (taken) {
        // Collected first, because the parent may change rows_ while ApplyState notifies it, which
        // would break a loop running over rows_ directly.
        std::vector<std::uint64_t> others;
        for (const auto& row : rows_)
            if (row->id != target && (row->state & taken))
                others.push_back(row->id);
        for (std::uint64_t id : others) {
            const int row = IndexOf(id);
            if (row >= 0)
                ApplyState(id, rows_[static_cast<std::size_t>(row)]->state & ~taken);
        }
    }
    // The new state is worked out again from the row as it is now, since a handler may have
    // changed bits outside mask in the meantime.
    const int now = IndexOf(target, index);
    if (now >= 0)
        ApplyState(target, (rows_[static_cast<std::size_t>(now)]->state & ~mask) | (state & mask),
                   now);
}

void ListView::ApplyState(std::uint64_t id, UINT state, int hint) {
    const int index = IndexOf(id, hint);
    if (index < 0)
        return;
    Row& row = *rows_[static_cast<std::size_t>(index)];
    // Selecting a row that is already selected ends here, without a repaint or a notification.
    if (row.state == state)
        return;
    const UINT old = row.state;
    // Stored before the notification, so a parent that reads the row back in its handler finds the
    // new state. `row` is not touched after the call, as the handler may delete it.
    row.state = state;
    InvalidateRow(index);
    NotifyListView(LVN_ITEMCHANGED, index, state, old, LVIF_STATE, row.data);
}

void ListView::MoveTo(int index) {
    if (!ValidRow(index))
        return;
    const std::uint64_t id = rows_[static_cast<std::size_t>(index)]->id;
    // Passed as exclusive, so even in a list that allows several selected rows, a key or a tap
    // leaves just this one selected.
    ChangeState(index, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED, true);
    // The parent may have moved or deleted the row on hearing of the selection; if it is gone,
    // there is nothing to scroll to.
    const int now = IndexOf(id, index);
    if (now >= 0)
        OnEnsureVisible(now, false);
}

int ListView::FocusedRow() const {
    const auto has = [this](UINT state) {
        for (std::size_t i = 0; i < rows_.size(); ++i)
            if (rows_[i]->state & state)
                return static_cast<int>(i);
        return -1;
    };
    // The focused row comes first, then the first selected one. With neither the result is -1,
    // which OnKeyDown and OnChar take as having no place to start from.
    const int focused = has(LVIS_FOCUSED);
    return focused >= 0 ? focused : has(LVIS_SELECTED);
}

LRESULT ListView::OnEnsureVisible(int index, bool partialOk) {
    if (!ValidRow(index))
        return FALSE;
    // At least one row, so that the sums below hold in a window too low to show a whole one.
    const int page = std::max(PageRows(), 1);
    int top = top_;
    if (index < top) {
        top = index;
    } else if (index >= top + page) {
        // The row right under the page is the one the bottom edge can cut off, and partialOk
        // accepts it as visible. With the top at 0 and a page of 5, row 5 then stays where it is,
        // while row 7 moves the top to 3.
        const bool partlyShown = index == top + page && PageRows() > 0;
        if (!(partialOk && partlyShown))
            top = index - page + 1;
    }
    SetTop(top);
    return TRUE;
}

LRESULT ListView::OnRedrawItems(int first, int last) {
    if (first > last)
        return FALSE;
    // The range is cut down to the rows on screen. top_ + PageRows() is the row just below the
    // page, included because part of it may show.
    first = std::max(first, top_);
    last = std::min(last, std::min(RowCount() - 1, top_ + PageRows()));
    for (int row = first; row <= last; ++row)
        InvalidateRow(row);
    return TRUE;
}

LRESULT ListView::OnSetImageList(int which, HIMAGELIST list) {
    HIMAGELIST* slot = which == LVSIL_SMALL    ? &smallImages_
                       : which == LVSIL_NORMAL ? &normalImages_
                       : which == LVSIL_STATE  ? &stateImages_
                                               : nullptr;
    if (!slot)
        return 0;
    // The previous list goes back to the caller, and nothing here destroys it.
    HIMAGELIST previous = *slot;
    *slot = list;
    if (which == LVSIL_SMALL) {
        // A height worked out with the old icons no longer holds, so it is dropped, but an
        // owner-drawn list keeps its own.
        if (!OwnerDraw())
            rowHeight_ = 0;
        InvalidateAll();
    }
    return reinterpret_cast<LRESULT>(previous);
}

LRESULT ListView::OnGetImageList(int which) const {
    switch (which) {
    case LVSIL_SMALL:
        return reinterpret_cast<LRESULT>(smallImages_);
    case LVSIL_NORMAL:
        return reinterpret_cast<LRESULT>(normalImages_);
    case LVSIL_STATE:
        return reinterpret_cast<LRESULT>(stateImages_);
    default:
        return 0;
    }
}

LRESULT ListView::OnSetExtendedStyle(DWORD mask, DWORD styles) {
    const DWORD previous = exStyle_;
    // A mask of 0 stands for every bit, so the styles then replace the old ones whole. Otherwise
    // bits outside mask are kept: mask 0x20 with styles 0 clears that one bit.
    if (mask == 0)
        mask = 0xFFFFFFFFu;
    exStyle_ = (exStyle_ & ~mask) | (styles & mask);
    InvalidateAll();
    return previous;
}

LRESULT ListView::OnGetItemRect(int index, RECT* rect) {
    if (!rect || !ValidRow(index))
        return FALSE;
    // On entry rect->left carries the code of the part wanted, so it has to be read before the
    // rectangle is written over it.
    switch (rect->left) {
    case LVIR_BOUNDS:
        *rect = RowRect(index);
        return TRUE;
    case LVIR_ICON:
        *rect = IconRect(index);
        return TRUE;
    case LVIR_LABEL:
        *rect = LabelRect(index);
        return TRUE;
    case LVIR_SELECTBOUNDS: {
        *rect = FullRowSelect() ? RowRect(index) : LabelRect(index);
        // Without full row selection the label's rectangle is stretched to the left to take in the
        // icon.
        rect->left = FullRowSelect() ? rect->left : IconRect(index).left;
        return TRUE;
    }
    default:
        return FALSE;
    }
}

LRESULT ListView::OnHitTest(LVHITTESTINFO* info) {
    if (!info)
        return -1;
    const Hit hit = HitTest(info->pt.x, info->pt.y);
    info->flags = hit.flags;
    info->iSubItem = 0;
    // A row is reported when the point is on the item itself. Elsewhere iItem is -1, and flags
    // still tells what was hit.
    info->iItem = (hit.part == Hit::Part::Row && (hit.flags & LVHT_ONITEM)) ? hit.row : -1;
    return info->iItem;
}

LRESULT ListView::OnSetFont(WPARAM wParam, LPARAM lParam) {
    font_ = reinterpret_cast<HFONT>(wParam);
    // Heights worked out from the old font are dropped to 0, except the row height of an
    // owner-drawn list.
    if (!OwnerDraw())
        rowHeight_ = 0;
    headerHeight_ = 0;
    DefWindowProcW(window_, WM_SETFONT, wParam, lParam);
    return 0;
}

LRESULT ListView::OnSize() {
    SetTop(top_);
    InvalidateAll();
    return 0;
}

// Keys and the stylus.

LRESULT ListView::OnKeyDown(WPARAM key) {
    NMLVKEYDOWN keyDown{};
    keyDown.wVKey = static_cast<WORD>(key);
    Notify(LVN_KEYDOWN, keyDown.hdr);
    if (key == VK_RETURN) {
        NMHDR header{};
        Notify(NM_RETURN, header);
        return 0;
    }
    // Read after LVN_KEYDOWN has been sent, since the parent may change the rows while handling
    // it.
    const int count = RowCount();
    if (count == 0)
        return 0;
    const int current = FocusedRow();
    // One row short of a page, so a page of 6 steps by 5, and by 1 at the least.
    const int step = std::max(PageRows() - 1, 1);
    int target = -1;
    switch (key) {
    case VK_UP:
        // Without a current row, Up, Down and both page keys begin at row 0.
        target = current < 0 ? 0 : current - 1;
        break;
    case VK_DOWN:
        target = current < 0 ? 0 : current + 1;
        break;
    case VK_HOME:
        target = 0;
        break;
    case VK_END:
        target = count - 1;
        break;
    case VK_PRIOR:
        target = current < 0 ? 0 : current - step;
        break;
    case VK_NEXT:
        target = current < 0 ? 0 : current + step;
        break;
    default:
        return 0;
    }
    MoveTo(std::clamp(target, 0, count - 1));
    return 0;
}

// A typed character moves to the next row, after the current one and wrapping around, whose
// first text begins with it.
LRESULT ListView::OnChar(WCHAR character) {
    const int count = RowCount();
    if (character < 0x20 || count == 0)
        return 0;
    const WCHAR wanted = WideToLower(character);
    const int current = FocusedRow();
    for (int i = 1; i <= count; ++i) {
        // In 5 rows with row 3 current, the order is 4, 0, 1, 2, 3, so the current row is tried
        // last. Without a current row the -1 makes the first one tried row 0.
        const int row = (std::max(current, -1) + i) % count;
        const WideStr& text = TextOf(*rows_[static_cast<std::size_t>(row)], 0);
        if (!text.empty() && WideToLower(text.front()) == wanted) {
            MoveTo(row);
            return 0;
        }
    }
    return 0;
}

LRESULT ListView::OnStylusDown(int x, int y) {
    if (GetFocus() != window_)
        SetFocus(window_);
    // Worked out after SetFocus, because the parent hears NM_SETFOCUS during that call and may
    // change the rows.
    const Hit hit = HitTest(x, y);
    const POINT point{x, y};
    switch (hit.part) {
    case Hit::Part::ScrollBar: {
        const int page = std::max(PageRows(), 1);
        switch (Bar().HitTest(point)) {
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
        default:
            // A press on the thumb moves nothing yet. The start values are kept for the whole
            // drag, and OnStylusMove measures from them and not from the last move, so rounding
            // errors do not add up.
            draggingThumb_ = true;
            dragStartY_ = y;
            dragStartTop_ = top_;
            SetCapture(window_);
            break;
        }
        return 0;
    }
    case Hit::Part::Header:
        if (hit.column >= 0)
            NotifyListView(LVN_COLUMNCLICK, -1, 0, 0, 0, 0, point);
        return 0;
    case Hit::Part::Nowhere: {
        // A tap beside every row takes the selection away, the focus stays.
        for (int row = 0; row < RowCount(); ++row)
            if (rows_[static_cast<std::size_t>(row)]->state & LVIS_SELECTED)
                ChangeState(row, 0, LVIS_SELECTED, false);
        // A tap beside the rows breaks the pair, so the next tap on a row counts as a first one.
        lastTapId_ = 0;
        NotifyActivate(NM_CLICK, -1, point);
        return 0;
    }
    case Hit::Part::Row:
        break;
    }
    // Each notification below may lead the parent to move or delete the row, so its place is
    // looked up again by id for each. NM_CLICK carries -1 if selecting the row made it go.
    const std::uint64_t id = rows_[static_cast<std::size_t>(hit.row)]->id;
    MoveTo(hit.row);
    NotifyActivate(NM_CLICK, IndexOf(id, hit.row), point);
    const DWORD now = GetTickCount();
    // Two taps pair up when they hit the same row, judged by id, within kDoubleTapTime. The
    // difference is unsigned, so it stays right when the tick count wraps round to 0.
    const bool doubleTap = lastTapId_ == id && now - lastTapTime_ <= kDoubleTapTime;
    // Forgotten after a double tap, so a third quick tap starts a new pair instead of making a
    // second double tap.
    lastTapId_ = doubleTap ? 0 : id;
    lastTapTime_ = now;
    if (doubleTap && IndexOf(id, hit.row) >= 0)
        NotifyActivate(NM_DBLCLK, IndexOf(id, hit.row), point);
    return 0;
}

// The thumb travels the track less its own length while the top row travels the rows less a
// page, and the thumb's length is the page's share of the track: so each pixel of travel is
// count / track rows.
LRESULT ListView::OnStylusMove(int y) {
    const int track = TrackLength();
    if (!draggingThumb_ || track <= 0)
        return 0;
    const int moved = y - dragStartY_;
    // Rounds to the nearest row the same way in both directions. With 100 rows on a track of 200
    // pixels, 3 pixels down give (300 + 100) / 200 = 2 rows, and 3 up give (-300 - 100) / 200 =
    // -2.
    const int rows = (moved * RowCount() + (moved < 0 ? -track / 2 : track / 2)) / track;
    SetTop(dragStartTop_ + rows);
    return 0;
}

LRESULT ListView::OnStylusUp() {
    if (!draggingThumb_)
        return 0;
    draggingThumb_ = false;
    // Released only if this window still holds the capture, as another window may have taken it
    // since the drag began.
    if (GetCapture() == window_)
        ReleaseCapture();
    return 0;
}

LRESULT ListView::OnFocusChange(UINT code) {
    // The selection looks different with and without the focus.
    for (int row = 0; row < RowCount(); ++row)
        if (rows_[static_cast<std::size_t>(row)]->state & (LVIS_SELECTED | LVIS_FOCUSED))
            InvalidateRow(row);
    NMHDR header{};
    Notify(code, header);
    return 0;
}

// Notifications.

LRESULT ListView::Notify(UINT code, NMHDR& header) const {
    // The message is sent, not posted, so the parent's handler has finished when this returns, and
    // the result is its answer. Without a parent the answer is 0, which DeleteRows takes as
    // wanting a notification for each row.
    HWND parent = GetParent(window_);
    if (!parent)
        return 0;
    const int id = GetDlgCtrlID(window_);
    // The parent gets the header's address and casts it to the larger structure that belongs to
    // the code, so header must be the first member of that structure. It lives only until the call
    // returns.
    header.hwndFrom = window_;
    header.idFrom = static_cast<UINT_PTR>(id);
    header.code = code;
    return SendMessageW(parent, WM_NOTIFY, static_cast<WPARAM>(id),
                        reinterpret_cast<LPARAM>(&header));
}

LRESULT ListView::NotifyListView(UINT code, int row, UINT newState, UINT oldState, UINT changed,
                                 LPARAM data, POINT point) const {
    NMLISTVIEW info{};
    info.iItem = row;
    info.uNewState = newState;
    info.uOldState = oldState;
    info.uChanged = changed;
    info.ptAction = point;
    info.lParam = data;
    return Notify(code, info.hdr);
}

void ListView::NotifyActivate(UINT code, int row, POINT point) const {
    NMITEMACTIVATE info{};
    info.iItem = row;
    info.ptAction = point;
    // row is -1 for a tap beside the rows or on a row deleted meanwhile; state and data are then
    // left at 0.
    if (ValidRow(row)) {
        info.uNewState = rows_[static_cast<std::size_t>(row)]->state;
        info.uOldState = info.uNewState;
        info.lParam = rows_[static_cast<std::size_t>(row)]->data;
    }
    Notify(code, info.hdr);
}

} // namespace list_view

void RegisterListViewClass() {
    support::RegisterControlClass<list_view::ListView>(WC_LISTVIEWW);
}

} // namespace controls
