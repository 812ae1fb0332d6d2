// The tree view's geometry (metrics, rows, scrolling, hit-testing) and its painting.
#include "platform/controls/tree_view_control.h"

#include "platform/gdi/surface_dc.h"
#include "platform/window/window_manager.h"

#include <algorithm>

namespace controls::treeview {
namespace {

// Labels are measured and drawn up to this many units, however long the text.
constexpr int kMaxDrawnText = 260;

// COLORREF keeps red in its lowest byte, so the colour is taken apart and rebuilt through
// gdi::Rgb, the form that Canvas stores in the back buffer.
std::uint32_t Pixel(int colourIndex) {
    const COLORREF colour = GetSysColor(colourIndex);
    return gdi::Rgb(GetRValue(colour), GetGValue(colour), GetBValue(colour));
}

// All three components are equal, so this grey needs no conversion through Pixel whichever way
// round the bytes are.
constexpr std::uint32_t kLineColour = 0x808080;

// The state image number sits in bits 12 to 15 of the state, so 0x2000 gives 2. Zero means the
// item has no state image, which is why callers test for more than 0.
int StateImageOf(const Item& item) {
    return static_cast<int>((item.state & TVIS_STATEIMAGEMASK) >> 12);
}

// Drawing straight into the back buffer, clipped to a rectangle.
class Canvas {
public:
    // Intersecting with the buffer's bounds keeps every later write inside the pixels, even for a
    // clip that reaches past them. A null buffer is accepted here and reported by Ready.
    Canvas(gdi::PixelBuffer* pixels, const RECT& clip) : pixels_(pixels) {
        if (pixels_)
            clip_ = gdi::IntRect{clip.left, clip.top, clip.right, clip.bottom}.Intersect(
                pixels_->Bounds());
    }
    // right and bottom are exclusive. Lines, frames and buttons are all built from this call, so
    // its intersection with the clip is what confines them.
    void Fill(int left, int top, int right, int bottom, std::uint32_t colour) {
        const gdi::IntRect area = gdi::IntRect{left, top, right, bottom}.Intersect(clip_);
        if (area.Empty())
            return;
        // One row by hand, the others copied from it: copying runs much faster than storing.
        std::uint32_t* first = pixels_->Row(area.top) + area.left;
        std::fill_n(first, area.Width(), colour);
        for (int y = area.top + 1; y < area.bottom; ++y)
            std::copy_n(first, area.Width(), pixels_->Row(y) + area.left);
    }
    // Dotted lines of dots `unit` pixels square keep one checkerboard phase, phaseY being the
    // scrolled-away height, so that the dots of neighbouring rows line up.
    void DottedH(int x0, int x1, int y, int phaseY, int unit, std::uint32_t colour) {
        // A cell is unit pixels square and is painted when its column and row numbers add up to an
        // even number. With unit 2 and cellY 0, x 0 and 1 are painted, 2 and 3 are skipped, and 4
        // and 5 are painted again.
        const int cellY = (y + phaseY) / unit;
        for (int x = x0; x < x1; ++x) {
            if (((x / unit + cellY) & 1) == 0)
                Fill(x, y, x + 1, y + unit, colour);
        }
    }
    // Adding phaseY turns a client position into a position in the whole tree. A dot at y 20 with
    // nothing scrolled away moves to y 2 after one 18-pixel row has gone; 2 + 18 is still 20, so
    // the pattern moves with the rows.
    void DottedV(int x, int y0, int y1, int phaseY, int unit, std::uint32_t colour) {
        const int cellX = x / unit;
        for (int y = y0; y < y1; ++y) {
            if ((((y + phaseY) / unit + cellX) & 1) == 0)
                Fill(x, y, x + unit, y + 1, colour);
        }
    }
    // The frame lies wholly inside the rectangle. The strips overlap at the corners, which doesn't
    // show because they share one colour.
    void Frame(int left, int top, int right, int bottom, int width, std::uint32_t colour) {
        Fill(left, top, right, top + width, colour);
        Fill(left, bottom - width, right, bottom, colour);
        Fill(left, top, left + width, bottom, colour);
        Fill(right - width, top, right, bottom, colour);
    }
    // Blends the area halfway to white, the dimmed look of cut items.
    void Dim(int left, int top, int right, int bottom) {
        const gdi::IntRect area = gdi::IntRect{left, top, right, bottom}.Intersect(clip_);
        for (int y = area.top; y < area.bottom; ++y) {
            std::uint32_t* row = pixels_->Row(y);
            // The shift halves all channels at once, the mask removes the bit that each channel
            // drops into its neighbour, and 0x80 is half of white. A channel of 0x00 becomes 0x80
            // and 0xFF becomes 0x7F + 0x80 = 0xFF.
            for (int x = area.left; x < area.right; ++x)
                row[x] = ((row[x] >> 1) & 0x7F7F7F) + 0x808080;
        }
    }
    bool Ready() const { return pixels_ != nullptr; }

private:
    gdi::PixelBuffer* pixels_;
    gdi::IntRect clip_;
};

} // namespace

// Recomputes the sizes only while metricsStale is set, so a change of font or image list has to
// set it. Row arithmetic elsewhere divides by itemHeight, so this must have run before any of it.
void TreeView::UpdateMetrics() {
    if (!metricsStale)
        return;
    TEXTMETRICW text{};
    metrics.textHeight =
        dc && GetTextMetricsW(dc, &text) && text.tmHeight > 0 ? text.tmHeight : window::Scaled(13);
    // The sizes are cleared first so that a removed image list no longer adds to the row height or
    // the indent.
    metrics.iconWidth = metrics.iconHeight = 0;
    metrics.stateWidth = metrics.stateHeight = 0;
    if (images)
        ImageList_GetIconSize(images, &metrics.iconWidth, &metrics.iconHeight);
    if (stateImages)
        ImageList_GetIconSize(stateImages, &metrics.stateWidth, &metrics.stateHeight);
    // The tallest part decides. If Scaled returns its argument unchanged, 13-pixel text and
    // 16-pixel icons give max(16, 18, 2, 1) = 18. The final 1 keeps the height usable as a
    // divisor.
    metrics.itemHeight =
        std::max({metrics.textHeight + window::Scaled(3), metrics.iconHeight + window::Scaled(2),
                  metrics.stateHeight + window::Scaled(2), 1});
    metrics.indent = std::max(window::Scaled(17), metrics.iconWidth + window::Scaled(1));
    // The size is always odd, 9 when Scaled(4) is 4, so the button has a true middle pixel for its
    // sign.
    metrics.buttonSize = 2 * window::Scaled(4) + 1;
    metrics.labelPadding = window::Scaled(2);
    metrics.iconGap = window::Scaled(1);
    metrics.scrollBarWidth = GetSystemMetrics(SM_CXVSCROLL);
    metricsStale = false;
}

RECT TreeView::Client() const {
    RECT client{};
    GetClientRect(hwnd, &client);
    return client;
}

// Counts only rows that fit completely: a 100-pixel client with 18-pixel rows gives 5. A very low
// window gives 0, so callers that need a page size raise it to 1.
int TreeView::FullRows() {
    const RECT client = Client();
    return std::max(0, static_cast<int>(client.bottom) / metrics.itemHeight);
}

// The largest first row that still fills the window: 20 rows with 5 fitting give 15. When all rows
// fit the result is 0.
int TreeView::MaxScroll() {
    const int rows = static_cast<int>(items.Rows().size());
    return std::max(0, rows - std::max(1, FullRows()));
}

// Settles the scroll position after any change. The first row is remembered as a handle, not a
// number, so items inserted or removed above it don't shift what the user sees. A pending reveal
// is applied on top of that, and the result is clamped last.
void TreeView::UpdateLayout() {
    // Metrics come first because FullRows divides by the item height. Rows comes before any item's
    // row is read because rebuilding stale rows is what brings those numbers up to date.
    UpdateMetrics();
    const auto& rows = items.Rows();
    const int oldTop = scrollTop;
    int top = scrollTop;
    // If the remembered item was deleted, Find gives kNoItem and the old row number stays as the
    // starting point.
    ItemIndex first = items.Find(topItem);
    if (first != kNoItem) {
        // A first row that is no longer shown gives way to its nearest shown ancestor.
        while (first != kTopLevel && items[first].row < 0)
            first = items[first].parent;
        if (first != kTopLevel)
            top = items[first].row;
    }
    const ItemIndex reveal = items.Find(pendingReveal);
    // The request is used up here even if the item has no row, so it can't scroll the view at some
    // later time.
    pendingReveal = nullptr;
    if (reveal != kNoItem && items[reveal].row >= 0) {
        // Scrolls the least distance that shows the whole row. With top 0 and 5 full rows, row 12
        // gives 12 - 5 + 1 = 8, so rows 8 to 12 are visible.
        const int row = items[reveal].row;
        const int full = std::max(1, FullRows());
        if (row < top)
            top = row;
        else if (row >= top + full)
            top = row - full + 1;
    }
    scrollTop = std::clamp(top, 0, MaxScroll());
    topItem = rows.empty() ? nullptr : items.HandleOf(rows[static_cast<std::size_t>(scrollTop)]);
    if (scrollTop != oldTop)
        InvalidateAll();
}

// The width is measured once and kept in the item. Whatever changes the text or the font must set
// labelWidth back to -1, or the old width stays in use for painting and hit-testing. Empty text is
// stored as 0.
int TreeView::LabelWidth(ItemIndex index) {
    Item& item = items[index];
    if (item.labelWidth >= 0)
        return item.labelWidth;
    SIZE size{0, 0};
    const int length = static_cast<int>(std::min<std::size_t>(item.text.size(), kMaxDrawnText));
    if (dc && length > 0)
        GetTextExtentPoint32W(dc, item.text.c_str(), length, &size);
    item.labelWidth = std::max(0, static_cast<int>(size.cx));
    return item.labelWidth;
}

// Lays out one row from left to right in client pixels; HitTest and PaintRow both use it, so
// clicks match what is drawn. The item must have a current row. An absent part gets zero width,
// which lets HitTest compare the edges in order without asking whether each part exists.
RowParts TreeView::PartsOf(ItemIndex index) {
    const Item& item = items[index];
    const auto style = static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE));
    const bool rootColumn = (style & TVS_LINESATROOT) && (style & (TVS_HASLINES | TVS_HASBUTTONS));
    const int columns = item.depth + (rootColumn ? 1 : 0);
    RowParts parts;
    parts.top = (item.row - scrollTop) * metrics.itemHeight;
    parts.bottom = parts.top + metrics.itemHeight;
    parts.hasColumn = columns > 0;
    // Without a column at the root the top level keeps a small margin from the edge.
    const int origin = rootColumn ? 0 : window::Scaled(2);
    // With a root column and an indent of 17, an item at depth 1 has 2 columns: its own starts at
    // 17 and its contents at 34. With no columns this value is negative, and hasColumn tells
    // callers not to use it as a column.
    parts.columnLeft = origin + (columns - 1) * metrics.indent;
    int x = origin + columns * metrics.indent;
    parts.stateLeft = parts.stateRight = x;
    if (stateImages && StateImageOf(item) > 0) {
        parts.stateRight = x + metrics.stateWidth;
        x = parts.stateRight;
    }
    parts.iconLeft = parts.iconRight = x;
    // Space for the icon is kept on every row once there is an image list, even if the item's
    // image can't be drawn, so labels of one depth line up. A state image takes room only on items
    // that have one.
    if (images) {
        parts.iconRight = x + metrics.iconWidth + metrics.iconGap;
        x = parts.iconRight;
    }
    parts.labelLeft = x;
    parts.labelRight = x + LabelWidth(index) + 2 * metrics.labelPadding;
    return parts;
}

// Outside the client the flags can combine, so a point past the top left corner returns TVHT_ABOVE
// with TVHT_TOLEFT. hit is set only when the point lies in an item's row, including the empty
// space right of the label.
UINT TreeView::HitTest(POINT point, ItemIndex* hit) {
    *hit = kNoItem;
    const RECT client = Client();
    UINT outside = 0;
    if (point.x < 0)
        outside |= TVHT_TOLEFT;
    if (point.x >= client.right)
        outside |= TVHT_TORIGHT;
    if (point.y < 0)
        outside |= TVHT_ABOVE;
    if (point.y >= client.bottom)
        outside |= TVHT_BELOW;
    if (outside)
        return outside;
    if (ScrollBarShown() && point.x >= ScrollBar().Bounds().left)
        return TVHT_NOWHERE;
    const auto& rows = items.Rows();
    // Negative y has already returned, so the conversion to unsigned can't wrap. With scrollTop 8
    // and 18-pixel rows, y 40 is row 8 + 2 = 10.
    const std::size_t row = static_cast<std::size_t>(scrollTop + point.y / metrics.itemHeight);
    if (row >= rows.size())
        return TVHT_NOWHERE;
    const ItemIndex index = rows[row];
    *hit = index;
    const RowParts parts = PartsOf(index);
    const auto style = static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE));
    // The whole indent column at full row height counts as the button, a larger target than the
    // drawn box.
    if (parts.hasColumn && point.x >= parts.columnLeft &&
        point.x < parts.columnLeft + metrics.indent)
        return (style & TVS_HASBUTTONS) && items.HasChildren(index) ? TVHT_ONITEMBUTTON
                                                                    : TVHT_ONITEMINDENT;
    if (point.x < parts.stateLeft)
        return TVHT_ONITEMINDENT;
    if (point.x < parts.stateRight)
        return TVHT_ONITEMSTATEICON;
    if (point.x < parts.iconRight)
        return TVHT_ONITEMICON;
    if (point.x < parts.labelRight)
        return TVHT_ONITEMLABEL;
    return TVHT_ONITEMRIGHT;
}

// A client narrower than two bar widths goes without the bar, so that the items keep at least half
// of it.
bool TreeView::ScrollBarShown() {
    const RECT client = Client();
    return static_cast<int>(items.Rows().size()) > FullRows() &&
           client.right >= 2 * metrics.scrollBarWidth;
}

support::VerticalScrollBar TreeView::ScrollBar() {
    return support::VerticalScrollBar(Client(), static_cast<int>(items.Rows().size()),
                                      std::max(1, FullRows()), scrollTop);
}

int TreeView::ItemAreaRight() {
    return ScrollBarShown() ? static_cast<int>(ScrollBar().Bounds().left)
                            : static_cast<int>(Client().right);
}

// Keeps one bitmap of the client's size selected into dc, so GDI calls and direct pixel writes
// reach the same image. On failure back stays null and the next paint tries again.
bool TreeView::EnsureBackBuffer(int width, int height) {
    if (!dc)
        return false;
    if (back && backWidth == width && backHeight == height)
        return true;
    if (back) {
        // GDI doesn't delete a bitmap that is selected into a device context, so the original one
        // goes back in first.
        SelectObject(dc, originalBitmap);
        DeleteObject(back);
        back = nullptr;
    }
    back = CreateCompatibleBitmap(dc, width, height);
    if (!back)
        return false;
    originalBitmap = SelectObject(dc, back);
    backWidth = width;
    backHeight = height;
    // Text is drawn without its own background, or it would cover the highlight filled beneath it.
    SetBkMode(dc, TRANSPARENT);
    return true;
}

// Composes the clipped area in the back buffer and copies it to the target in one step, so
// half-drawn rows never reach the screen. Without a buffer the area is only cleared to the window
// colour.
void TreeView::Paint(HDC target, const RECT& area) {
    const RECT client = Client();
    RECT clip{std::max(area.left, client.left), std::max(area.top, client.top),
              std::min(area.right, client.right), std::min(area.bottom, client.bottom)};
    if (clip.right <= clip.left || clip.bottom <= clip.top)
        return;
    if (!EnsureBackBuffer(client.right, client.bottom)) {
        FillRect(target, &clip, GetSysColorBrush(COLOR_WINDOW));
        return;
    }
    Canvas canvas(gdi::BitmapPixels(back), clip);
    if (!canvas.Ready())
        return;
    canvas.Fill(clip.left, clip.top, clip.right, clip.bottom, Pixel(COLOR_WINDOW));
    const auto& rows = items.Rows();
    if (!rows.empty()) {
        // Only rows that touch the clip are painted. For a clip from 36 to 90 and 18-pixel rows,
        // these are 2 to 4 past scrollTop; the -1 is there because bottom is exclusive and pixel
        // 90 would already belong to row 5.
        const int first = scrollTop + static_cast<int>(clip.top) / metrics.itemHeight;
        const int last =
            std::min(static_cast<int>(rows.size()) - 1,
                     scrollTop + static_cast<int>(clip.bottom - 1) / metrics.itemHeight);
        const int areaRight = ItemAreaRight();
        for (int row = first; row <= last; ++row)
            PaintRow(rows[static_cast<std::size_t>(row)], clip, areaRight);
    }
    // Only labels are cut off at the item area's edge, so the bar is painted after the rows to lie
    // over lines and icons that run beneath it.
    if (ScrollBarShown())
        ScrollBar().Paint(dc, IsWindowEnabled(hwnd));
    BitBlt(target, clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top, dc,
           clip.left, clip.top, SRCCOPY);
}

void TreeView::PaintRow(ItemIndex index, const RECT& clip, int areaRight) {
    const RowParts parts = PartsOf(index);
    const Item& item = items[index];
    const auto style = static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE));
    if (style & TVS_HASLINES)
        PaintLines(index, parts);
    if ((style & TVS_HASBUTTONS) && parts.hasColumn && items.HasChildren(index))
        PaintButton(index, parts);

    const bool cut = (item.state & TVIS_CUT) != 0;
    if (stateImages && StateImageOf(item) > 0) {
        ImageList_Draw(stateImages, StateImageOf(item), dc, parts.stateLeft,
                       parts.top + (metrics.itemHeight - metrics.stateHeight) / 2, ILD_TRANSPARENT);
    }
    // An image number outside the list draws nothing, which also covers negative values.
    const int image = index == caret ? item.selectedImage : item.image;
    if (images && image >= 0 && image < ImageList_GetImageCount(images)) {
        const int iconTop = parts.top + (metrics.itemHeight - metrics.iconHeight) / 2;
        ImageList_Draw(images, image, dc, parts.iconLeft, iconTop, ILD_TRANSPARENT);
        if (cut) {
            // Dimming blends pixels already in the buffer, so it has to follow the drawing of the
            // icon.
            Canvas(gdi::BitmapPixels(back), clip)
                .Dim(parts.iconLeft, iconTop, parts.iconLeft + metrics.iconWidth,
                     iconTop + metrics.iconHeight);
        }
    }

    // The drop target is highlighted whether or not the tree has the focus. An unfocused caret
    // item shows only with TVS_SHOWSELALWAYS, in the button colour and with its ordinary text
    // colour.
    const bool showSelection = focused || (style & TVS_SHOWSELALWAYS);
    const bool highlighted = (index == caret && showSelection) || index == dropTarget;
    RECT label{parts.labelLeft, parts.top, std::min(parts.labelRight, areaRight), parts.bottom};
    COLORREF textColour = GetSysColor(cut ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT);
    if (highlighted && label.right > label.left) {
        const bool strong = focused || index == dropTarget;
        Canvas(gdi::BitmapPixels(back), clip)
            .Fill(label.left, label.top, label.right, label.bottom,
                  Pixel(strong ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
        if (strong)
            textColour = GetSysColor(COLOR_HIGHLIGHTTEXT);
    }
    const int length = static_cast<int>(std::min<std::size_t>(item.text.size(), kMaxDrawnText));
    if (length > 0 && label.right > label.left) {
        SetTextColor(dc, textColour);
        ExtTextOutW(dc, parts.labelLeft + metrics.labelPadding,
                    parts.top + (metrics.itemHeight - metrics.textHeight) / 2, ETO_CLIPPED, &label,
                    item.text.c_str(), static_cast<UINT>(length), nullptr);
    }
}

void TreeView::PaintLines(ItemIndex index, const RowParts& parts) {
    const Item& item = items[index];
    RECT clip{0, parts.top, backWidth, parts.bottom};
    Canvas canvas(gdi::BitmapPixels(back), clip);
    const int phase = scrollTop * metrics.itemHeight;
    const int unit = std::max(1, window::Scaled(1));
    const int half = metrics.indent / 2;
    const int middle = parts.top + metrics.itemHeight / 2;
    if (parts.hasColumn) {
        const int x = parts.columnLeft + half;
        canvas.DottedH(x, parts.columnLeft + metrics.indent, middle, phase, unit, kLineColour);
        // The upper half is left out only for the very first top-level item, which has nothing
        // above to join. The lower half needs a next sibling, so a last child ends in a corner.
        if (item.previous != kNoItem || item.parent != kTopLevel)
            canvas.DottedV(x, parts.top, middle, phase, unit, kLineColour);
        if (item.next != kNoItem)
            canvas.DottedV(x, middle, parts.bottom, phase, unit, kLineColour);
    }
    // Ancestors that have later siblings carry their line through this row.
    const int columnOfDepthZero = parts.columnLeft - item.depth * metrics.indent;
    // Works outwards until the hidden top-level slot. With columnLeft 34, depth 2 and indent 17,
    // depth zero is at 0 and the parent's line belongs to the column at 17. Without a root column
    // depth zero falls left of the edge and is skipped.
    for (ItemIndex up = item.parent; up != kTopLevel; up = items[up].parent) {
        const int columnLeft = columnOfDepthZero + items[up].depth * metrics.indent;
        if (columnLeft >= 0 && items[up].next != kNoItem)
            canvas.DottedV(columnLeft + half, parts.top, parts.bottom, phase, unit, kLineColour);
    }
}

void TreeView::PaintButton(ItemIndex index, const RowParts& parts) {
    RECT clip{0, parts.top, backWidth, parts.bottom};
    Canvas canvas(gdi::BitmapPixels(back), clip);
    const int size = metrics.buttonSize;
    const int left = parts.columnLeft + metrics.indent / 2 - size / 2;
    const int top = parts.top + metrics.itemHeight / 2 - size / 2;
    // The box is filled first to blot out the dotted lines that PaintLines drew through its place.
    canvas.Fill(left, top, left + size, top + size, Pixel(COLOR_WINDOW));
    const int thickness = std::max(1, window::Scaled(1));
    canvas.Frame(left, top, left + size, top + size, thickness, kLineColour);
    const int margin = window::Scaled(2);
    const int middle = top + size / 2;
    const int centre = left + size / 2;
    const std::uint32_t sign = Pixel(COLOR_WINDOWTEXT);
    canvas.Fill(left + margin, middle - thickness / 2, left + size - margin,
                middle - thickness / 2 + thickness, sign);
    // The horizontal bar alone is the minus of an expanded item; the vertical one makes it a plus.
    if (!items.IsExpanded(index)) {
        canvas.Fill(centre - thickness / 2, top + margin, centre - thickness / 2 + thickness,
                    top + size - margin, sign);
    }
}

} // namespace controls::treeview
