// The list view's geometry (rows, columns, header, scroll bar, hit-testing) and its painting,
// in the plain look of the device: a grey header, highlighted rows and the controls' scroll bar.
#include "platform/controls/list_view_control.h"

#include "platform/controls/control_support.h"
#include "platform/window/window_manager.h"

#include <algorithm>

namespace controls::list_view {

using window::Scaled;

namespace {

// Edges are half-open, as RECTs are: a row whose band ends at y 40 does not intersect an area that
// starts at 40.
bool Intersects(const RECT& a, const RECT& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

int TextHeightOf(HFONT font) {
    return support::MeasuringDC(font).LineHeight();
}

void Fill(HDC dc, const RECT& rect, int colour) {
    FillRect(dc, &rect, GetSysColorBrush(colour));
}

// LVCFMT_LEFT is zero and has no bit to test, so left is what remains when neither other alignment
// is set.
UINT AlignmentOf(int format) {
    if (format & LVCFMT_CENTER)
        return DT_CENTER;
    if (format & LVCFMT_RIGHT)
        return DT_RIGHT;
    return DT_LEFT;
}

// DT_VCENTER takes effect only together with DT_SINGLELINE, and DT_NOPREFIX keeps an ampersand in
// a text from turning into an underline.
constexpr UINT kTextFormat = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS;

} // namespace

// Geometry.

DWORD ListView::Style() const {
    return static_cast<DWORD>(GetWindowLongW(window_, GWL_STYLE));
}

// The view type is a value within LVS_TYPEMASK, not a flag: LVS_LIST contains the bit of
// LVS_REPORT, so the masked value has to be compared whole.
bool ListView::HasHeader() const {
    return !(Style() & LVS_NOCOLUMNHEADER) && (Style() & LVS_TYPEMASK) == LVS_REPORT &&
           !columns_.empty();
}

HFONT ListView::Font() const {
    return font_ ? font_ : reinterpret_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

// The client origin is always 0,0, so the geometry below reads right and bottom as width and
// height.
RECT ListView::Client() const {
    RECT client{};
    GetClientRect(window_, &client);
    return client;
}

// Zero without an image list, which makes the icon and indent terms drop out of the layout sums.
int ListView::IconWidth() const {
    int cx = 0, cy = 0;
    return smallImages_ && ImageList_GetIconSize(smallImages_, &cx, &cy) ? cx : 0;
}

int ListView::IconHeight() const {
    int cx = 0, cy = 0;
    return smallImages_ && ImageList_GetIconSize(smallImages_, &cx, &cy) ? cy : 0;
}

// Measured on first use and cached in rowHeight_; a value of 0 there makes the next call measure
// again. The natural height is the taller of text and icon plus a small gap.
int ListView::RowHeight() {
    if (rowHeight_ > 0)
        return rowHeight_;
    const int natural = std::max(TextHeightOf(Font()), IconHeight()) + Scaled(2);
    rowHeight_ = natural;
    if (!OwnerDraw())
        return rowHeight_;
    // Owner-drawn rows all have the height the parent gives once (a font change keeps it); a
    // parent that does not answer leaves the natural height. That height is in place
    // meanwhile, so that a parent asking the list something while it measures gets an answer.
    const int id = GetDlgCtrlID(window_);
    MEASUREITEMSTRUCT measure{
        ODT_LISTVIEW, static_cast<UINT>(id), 0, 0, static_cast<UINT>(natural), 0};
    if (HWND parent = GetParent(window_))
        SendMessageW(parent, WM_MEASUREITEM, static_cast<WPARAM>(id),
                     reinterpret_cast<LPARAM>(&measure));
    // The cap is applied while the value is still unsigned, so a huge answer becomes 4096 rather
    // than a negative int. An answer of 0 keeps the natural height.
    if (measure.itemHeight > 0)
        rowHeight_ = static_cast<int>(std::min<UINT>(measure.itemHeight, 4096));
    return rowHeight_;
}

// Also the y at which the rows begin: it is 0 without a header, so callers can add it without
// asking whether there is one.
int ListView::HeaderHeight() {
    if (!HasHeader())
        return 0;
    if (headerHeight_ <= 0)
        headerHeight_ = std::max(TextHeightOf(Font()) + Scaled(4), Scaled(16));
    return headerHeight_;
}

// With a client height of 200, a header of 20 and rows of 18 this gives 180 / 18 = 10. A client
// lower than its header gives 0, not a negative count.
int ListView::PageRows() {
    const RECT client = Client();
    return std::max(static_cast<int>(client.bottom) - HeaderHeight(), 0) / std::max(RowHeight(), 1);
}

// With 25 rows and 10 to a page the last top row is 15. A page counts as at least one row, so in a
// view too low for a whole row each row can still be scrolled to the top.
int ListView::MaxTop() {
    return std::max(RowCount() - std::max(PageRows(), 1), 0);
}

// Depends on heights alone. ContentWidth calls this, so using any width here would make the two
// call each other without end.
bool ListView::ScrollBarShown() {
    return RowCount() > PageRows();
}

int ListView::ContentWidth() {
    const RECT client = Client();
    const int bar = ScrollBarShown() ? GetSystemMetrics(SM_CXVSCROLL) : 0;
    return std::max(static_cast<int>(client.right) - bar, 0);
}

std::vector<Column> ListView::ShownColumns() {
    if (!columns_.empty())
        return columns_;
    Column only;
    only.width = ContentWidth();
    return {only};
}

// The sum of the columns is not limited to the view: it may reach under the scroll bar or stop
// short of it, so callers clip or widen it as they need.
int ListView::RowsWidth() {
    if (columns_.empty())
        return ContentWidth();
    int width = 0;
    for (const Column& column : columns_)
        width += column.width;
    return width;
}

// Any index is accepted; rows above top_ get bands above the first visible one. With a header of
// 20, rows of 18 and top_ 5, row 7 spans 20 + 2 * 18 = 56 to 74.
RECT ListView::RowRect(int row) {
    const int height = RowHeight();
    const int top = HeaderHeight() + (row - top_) * height;
    return RECT{0, top, RowsWidth(), top + height};
}

// With widths 50 and 30, column 1 spans 50 to 80. A column past the last gives an empty cell at
// 80, the right end of the row.
RECT ListView::CellRect(int row, int column) {
    RECT cell = RowRect(row);
    const std::vector<Column> columns = ShownColumns();
    int left = 0;
    for (int i = 0; i < column && i < static_cast<int>(columns.size()); ++i)
        left += columns[static_cast<std::size_t>(i)].width;
    cell.left = left;
    cell.right = column < static_cast<int>(columns.size())
                     ? left + columns[static_cast<std::size_t>(column)].width
                     : left;
    return cell;
}

// Each indent step is one icon width. The icon is centred in the row's height, and an index
// without a row is treated as not indented.
RECT ListView::IconRect(int row) {
    const RECT cell = CellRect(row, 0);
    const int indent = ValidRow(row) ? rows_[static_cast<std::size_t>(row)]->indent : 0;
    const int left = cell.left + Scaled(2) + indent * IconWidth();
    const int top = cell.top + (cell.bottom - cell.top - IconHeight()) / 2;
    return RECT{left, top, left + IconWidth(), top + IconHeight()};
}

// With an image list the label starts after the icon's place even when the row has no image, so
// labels of equal indent line up. The left edge stops at the cell's right edge, so a narrow column
// gives an empty label instead of an inverted one.
RECT ListView::LabelRect(int row) {
    const RECT cell = CellRect(row, 0);
    const RECT icon = IconRect(row);
    const int left = smallImages_ ? icon.right + Scaled(2) : cell.left;
    return RECT{std::min(left, static_cast<int>(cell.right)), cell.top, cell.right, cell.bottom};
}

// Built afresh from the current rows and top_ at each call, so there is no stored bar geometry to
// update after a change.
support::VerticalScrollBar ListView::Bar() {
    return support::VerticalScrollBar(Client(), RowCount(), PageRows(), top_);
}

// The button size must follow the same rule as in the VerticalScrollBar constructor, or the thumb
// drifts from the stylus in a drag. A height of 200 with buttons of 13 leaves 174.
int ListView::TrackLength() {
    const RECT client = Client();
    const int button =
        std::min(GetSystemMetrics(SM_CXVSCROLL), static_cast<int>(client.bottom) / 2);
    return std::max(static_cast<int>(client.bottom) - 2 * button, 0);
}

// The order of the tests matters. The scroll bar comes before the columns because wide columns run
// on beneath it, and the column is found before the header test because header and row hits both
// report it.
Hit ListView::HitTest(int x, int y) {
    Hit hit;
    const RECT client = Client();
    if (x < 0 || y < 0 || x >= client.right || y >= client.bottom)
        return hit;
    if (ScrollBarShown() && x >= ContentWidth()) {
        hit.part = Hit::Part::ScrollBar;
        return hit;
    }
    const std::vector<Column> columns = ShownColumns();
    int left = 0;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        // The right edge belongs to the next column, so a column of width 0 cannot be hit. A point
        // beyond the last column leaves -1.
        if (x >= left && x < left + columns[i].width) {
            hit.column = static_cast<int>(i);
            break;
        }
        left += columns[i].width;
    }
    if (y < HeaderHeight()) {
        hit.part = Hit::Part::Header;
        return hit;
    }
    // The inverse of RowRect: with top_ 5, a header of 20 and rows of 18, y 60 gives 5 + 40 / 18 =
    // 7. The header test above ensures that the difference is not negative.
    const int row = top_ + (y - HeaderHeight()) / std::max(RowHeight(), 1);
    if (row >= RowCount())
        return hit;
    // Every point of a row's band counts for a tap; the flags say what lies under it.
    hit.part = Hit::Part::Row;
    hit.row = row;
    if (hit.column < 0) {
        hit.flags = LVHT_NOWHERE;
    } else if (hit.column > 0) {
        hit.flags = LVHT_ONITEMLABEL;
    } else {
        const RECT icon = IconRect(row);
        hit.flags =
            (smallImages_ && x >= icon.left && x < icon.right) ? LVHT_ONITEMICON : LVHT_ONITEMLABEL;
    }
    return hit;
}

// MaxTop is at least 0, which keeps the clamp's bounds in order. The whole list is invalidated
// because the thumb moves along with the rows.
void ListView::SetTop(int top) {
    top = std::clamp(top, 0, MaxTop());
    if (top == top_)
        return;
    top_ = top;
    InvalidateAll();
}

void ListView::InvalidateRow(int row) {
    if (!redraw_)
        return;
    RECT rect = RowRect(row);
    rect.left = 0;
    // Widened to the content width so that the strip to the right of the last column is repainted
    // as well.
    rect.right = std::max(static_cast<int>(rect.right), ContentWidth());
    if (Intersects(rect, Client()))
        InvalidateRect(window_, &rect, FALSE);
}

void ListView::InvalidateAll() {
    if (!redraw_)
        return;
    // No erase is requested, since OnPaint fills the background itself.
    InvalidateRect(window_, nullptr, FALSE);
}

// Without a dc it calls itself once with a measuring DC. Empty text and a failed measurement both
// give 0.
int ListView::TextWidth(const WideStr& text, HDC dc) {
    if (text.empty())
        return 0;
    if (!dc) {
        support::MeasuringDC measuring(Font());
        return measuring.Get() ? TextWidth(text, measuring.Get()) : 0;
    }
    SIZE size{};
    if (!GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size))
        return 0;
    return size.cx;
}

// Painting.

void ListView::OnPaint() {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window_, &paint);
    if (!dc)
        return;
    const RECT client = Client();
    // BeginPaint clips to the update region, so filling the whole client area changes only the
    // pixels that need it.
    Fill(dc, client, COLOR_WINDOW);
    // Selected before any row is drawn, because PaintRow measures its label with this dc.
    HGDIOBJ oldFont = SelectObject(dc, Font());
    SetBkMode(dc, TRANSPARENT);
    if (HasHeader())
        PaintHeader(dc);
    const bool focused = GetFocus() == window_;
    // Each row is looked up again after every owner-draw call, as the parent may change the rows.
    for (int row = top_; row < RowCount(); ++row) {
        const RECT rect = RowRect(row);
        // Tests the row's top, so a last row that fits only in part is still drawn.
        if (rect.top >= client.bottom)
            break;
        if (rect.bottom <= paint.rcPaint.top || rect.top >= paint.rcPaint.bottom)
            continue;
        if (OwnerDraw())
            OwnerDrawRow(dc, row, focused);
        else
            PaintRow(dc, row, focused);
    }
    // Drawn after the header and rows, so that it covers whatever they draw beneath it when the
    // columns are wider than the content.
    if (ScrollBarShown())
        Bar().Paint(dc, IsWindowEnabled(window_) != FALSE);
    SelectObject(dc, oldFont);
    EndPaint(window_, &paint);
}

// The last pixel line is the header's shadow, so the texts end above it. Separators lie on each
// column's last pixel: widths 50 and 30 put them at x 49 and 79.
void ListView::PaintHeader(HDC dc) {
    const int height = HeaderHeight();
    const int width = ContentWidth();
    Fill(dc, {0, 0, width, height}, COLOR_BTNFACE);
    Fill(dc, {0, height - 1, width, height}, COLOR_BTNSHADOW);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    int left = 0;
    for (const Column& column : columns_) {
        const int right = left + column.width;
        RECT text{left + Scaled(4), 0, right - Scaled(4), height - 1};
        DrawTextW(dc, column.text.c_str(), static_cast<int>(column.text.size()), &text,
                  kTextFormat | AlignmentOf(column.format));
        Fill(dc, {right - 1, Scaled(2), right, height - Scaled(2)}, COLOR_BTNSHADOW);
        left = right;
    }
}

int ListView::ShownImage(int index) {
    Row& row = *rows_[static_cast<std::size_t>(index)];
    if (row.image != I_IMAGECALLBACK)
        return row.image;
    // The id is kept because the parent may insert or delete rows while it answers; from the
    // notification on, row may refer to a deleted row and must not be used.
    const std::uint64_t id = row.id;
    NMLVDISPINFOW info{};
    info.item.mask = LVIF_IMAGE;
    info.item.iItem = index;
    info.item.iImage = I_IMAGECALLBACK;
    info.item.lParam = row.data;
    Notify(LVN_GETDISPINFOW, info.hdr);
    const int now = IndexOf(id, index);
    // LVIF_DI_SETITEM in the answer asks the list to keep the image, so later paints do not ask
    // for it again.
    if (now >= 0 && (info.item.mask & LVIF_DI_SETITEM))
        rows_[static_cast<std::size_t>(now)]->image = info.item.iImage;
    // If the parent leaves the field alone this is still I_IMAGECALLBACK, which is negative, so
    // PaintRow draws no icon.
    return info.item.iImage;
}

void ListView::PaintRow(HDC dc, int index, bool focused) {
    // Asked for before a reference to the row is taken, since the reference would not survive its
    // deletion by the parent.
    const int image = smallImages_ ? ShownImage(index) : I_IMAGENONE;
    // The parent's answer may have changed the rows.
    if (!ValidRow(index))
        return;
    const Row& row = *rows_[static_cast<std::size_t>(index)];
    const bool selected = (row.state & LVIS_SELECTED) && (focused || (Style() & LVS_SHOWSELALWAYS));
    // Without the focus a kept selection is shown in grey, so that the focused control stands out.
    const int fill = focused ? COLOR_HIGHLIGHT : COLOR_BTNFACE;
    const COLORREF selectedText = GetSysColor(focused ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);
    const COLORREF plainText =
        GetSysColor((row.state & LVIS_CUT) ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT);
    const int contentWidth = ContentWidth();
    RECT rowRect = RowRect(index);
    rowRect.right = std::min(static_cast<int>(rowRect.right), contentWidth);
    if (selected && FullRowSelect())
        Fill(dc, rowRect, fill);

    const std::vector<Column> columns = ShownColumns();
    const int padding = Scaled(2);
    for (std::size_t c = 0; c < columns.size(); ++c) {
        RECT cell = CellRect(index, static_cast<int>(c));
        // Cells run from left to right, so once one starts beyond the content the rest do too.
        if (cell.left >= contentWidth)
            break;
        cell.right = std::min(static_cast<int>(cell.right), contentWidth);
        // Texts are looked up by the column's subitem, which need not equal its position.
        const WideStr& text = TextOf(row, columns[c].subItem);
        RECT textRect{cell.left + padding * 2, cell.top, cell.right - padding * 2, cell.bottom};
        if (c == 0) {
            if (smallImages_ && image >= 0) {
                const RECT icon = IconRect(index);
                ImageList_Draw(smallImages_, image, dc, icon.left, icon.top, ILD_TRANSPARENT);
            }
            RECT label = LabelRect(index);
            // LabelRect works from the unclipped cell, so the scroll bar's limit has to be applied
            // again here.
            label.right = std::min(label.right, cell.right);
            textRect.left = label.left + padding;
            if (selected && !FullRowSelect()) {
                // The mark hugs the text: a label at 20 with 40 pixels of text and a padding of 2
                // is marked from 20 to 64, or to the label's edge if that comes first.
                RECT mark{
                    label.left, label.top,
                    std::min(static_cast<int>(label.right),
                             static_cast<int>(label.left) + TextWidth(text, dc) + 2 * padding),
                    label.bottom};
                Fill(dc, mark, fill);
            }
        }
        // The text colour follows the fill behind it: without full-row selection only the first
        // column is highlighted, so the others keep the plain colour.
        SetTextColor(dc, selected && (FullRowSelect() || c == 0) ? selectedText : plainText);
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &textRect,
                  kTextFormat | AlignmentOf(columns[c].format));
    }
}

// The index must be valid, which OnPaint's loop checks just before the call. Everything needed
// from the row is copied into draw before the message goes out, as the parent may delete the row
// while drawing.
void ListView::OwnerDrawRow(HDC dc, int index, bool focused) {
    const Row& row = *rows_[static_cast<std::size_t>(index)];
    DRAWITEMSTRUCT draw{};
    draw.CtlType = ODT_LISTVIEW;
    draw.CtlID = static_cast<UINT>(GetDlgCtrlID(window_));
    draw.itemID = static_cast<UINT>(index);
    draw.itemAction = ODA_DRAWENTIRE;
    if ((row.state & LVIS_SELECTED) && (focused || (Style() & LVS_SHOWSELALWAYS)))
        draw.itemState |= ODS_SELECTED;
    if ((row.state & LVIS_FOCUSED) && focused)
        draw.itemState |= ODS_FOCUS;
    draw.hwndItem = window_;
    draw.hDC = dc;
    draw.rcItem = RowRect(index);
    draw.itemData = static_cast<ULONG_PTR>(row.data);
    if (HWND parent = GetParent(window_))
        SendMessageW(parent, WM_DRAWITEM, static_cast<WPARAM>(draw.CtlID),
                     reinterpret_cast<LPARAM>(&draw));
}

} // namespace controls::list_view
