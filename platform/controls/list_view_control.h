// The list view's inner model: rows, columns, selection state, scrolling and the geometry that
// painting and hit-testing share. Only the list view's own files include this.
#pragma once

#include "platform/controls/list_view.h"
#include "platform/controls/scroll_bar.h"
#include "platform/text/wide.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace controls::list_view {

struct Row {
    // Rows are found again by this number after a notification, since the parent may insert
    // or delete rows while it handles one.
    std::uint64_t id = 0;
    std::vector<WideStr> texts; // by subitem
    int image = I_IMAGENONE;
    LPARAM data = 0;
    UINT state = 0;
    int indent = 0;
};

struct Column {
    WideStr text;
    int width = 0;
    int format = LVCFMT_LEFT;
    int subItem = 0;
};

// What a point of the client area lies on.
struct Hit {
    enum class Part { Nowhere, Header, Row, ScrollBar } part = Part::Nowhere;
    int row = -1;    // Part::Row
    int column = -1; // Part::Row and Part::Header: the column index, -1 beyond the last
    UINT flags = LVHT_NOWHERE;
};

class ListView {
public:
    explicit ListView(HWND window) : window_(window) {}

    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);

private:
    // Messages (list_view.cpp).
    LRESULT OnInsertColumn(int index, const LVCOLUMNW* column);
    LRESULT OnSetColumn(int index, const LVCOLUMNW* column);
    LRESULT OnGetColumn(int index, LVCOLUMNW* column) const;
    LRESULT OnDeleteColumn(int index);
    LRESULT OnSetColumnWidth(int index, int width);
    LRESULT OnInsertItem(const LVITEMW* item);
    LRESULT OnSetItem(const LVITEMW* item);
    LRESULT OnGetItem(LVITEMW* item) const;
    LRESULT OnSetItemText(int row, const LVITEMW* item);
    LRESULT OnGetItemText(int row, LVITEMW* item) const;
    LRESULT OnDeleteItem(int row);
    LRESULT OnDeleteAllItems();
    LRESULT OnGetNextItem(int start, UINT flags) const;
    LRESULT OnSetItemState(int row, const LVITEMW* item);
    LRESULT OnEnsureVisible(int row, bool partialOk);
    LRESULT OnRedrawItems(int first, int last);
    LRESULT OnSetImageList(int which, HIMAGELIST list);
    LRESULT OnGetImageList(int which) const;
    LRESULT OnSetExtendedStyle(DWORD mask, DWORD styles);
    LRESULT OnGetItemRect(int row, RECT* rect);
    LRESULT OnHitTest(LVHITTESTINFO* info);
    LRESULT OnSetFont(WPARAM wParam, LPARAM lParam);
    LRESULT OnKeyDown(WPARAM key);
    LRESULT OnChar(WCHAR character);
    LRESULT OnStylusDown(int x, int y);
    LRESULT OnStylusMove(int y);
    LRESULT OnStylusUp();
    LRESULT OnFocusChange(UINT code);
    LRESULT OnSize();

    // Selection (list_view.cpp).
    // Sets a row's state bits under mask; a row that gains the focus takes it from every other
    // row, and a row that gains the selection takes it from every other row when the view has
    // single selection or exclusive is set. LVN_ITEMCHANGED goes out for each row that changed,
    // the other rows first.
    void ChangeState(int row, UINT state, UINT mask, bool exclusive);
    void ApplyState(std::uint64_t id, UINT state, int hint = -1);
    // Selects and focuses one row alone and scrolls it into view, as keys and taps do.
    void MoveTo(int row);
    int FocusedRow() const;
    void DeleteRows(bool notify);

    // Notifications to the parent.
    LRESULT Notify(UINT code, NMHDR& header) const;
    LRESULT NotifyListView(UINT code, int row, UINT newState, UINT oldState, UINT changed,
                           LPARAM data, POINT point = {0, 0}) const;
    void NotifyActivate(UINT code, int row, POINT point) const;

    // Rows and columns.
    // The row's index, looked for first at hint, where it usually still is.
    int IndexOf(std::uint64_t id, int hint = -1) const;
    bool ValidRow(int row) const { return row >= 0 && row < RowCount(); }
    int RowCount() const { return static_cast<int>(rows_.size()); }
    const WideStr& TextOf(const Row& row, int subItem) const;
    void SetText(Row& row, int subItem, LPCWSTR text);
    int AutoWidth(int column, bool useHeader);

    // Geometry and painting (list_view_paint.cpp).
    DWORD Style() const;
    bool SingleSelection() const { return (Style() & LVS_SINGLESEL) != 0; }
    bool OwnerDraw() const { return (Style() & LVS_OWNERDRAWFIXED) != 0; }
    bool FullRowSelect() const { return (exStyle_ & LVS_EX_FULLROWSELECT) != 0; }
    bool HasHeader() const;
    HFONT Font() const;
    RECT Client() const;
    int RowHeight();
    int HeaderHeight();
    int IconWidth() const;
    int IconHeight() const;
    // Rows that fit wholly between the header and the bottom edge.
    int PageRows();
    int MaxTop();
    bool ScrollBarShown();
    // The width the rows and the header may use: the client width without the scroll bar.
    int ContentWidth();
    // The columns as drawn: the real ones, or one column of the content width showing the
    // first text when there are none.
    std::vector<Column> ShownColumns();
    int RowsWidth();
    RECT RowRect(int row);
    RECT CellRect(int row, int column);
    RECT IconRect(int row);
    RECT LabelRect(int row);
    support::VerticalScrollBar Bar();
    // The pixels between the scroll bar's arrows, which stand for all the rows.
    int TrackLength();
    Hit HitTest(int x, int y);
    void SetTop(int top);
    void InvalidateRow(int row);
    void InvalidateAll();
    // Measured in dc, which has the list's font selected, or in a DC of its own.
    int TextWidth(const WideStr& text, HDC dc = nullptr);

    void OnPaint();
    void PaintHeader(HDC dc);
    void PaintRow(HDC dc, int row, bool focused);
    void OwnerDrawRow(HDC dc, int row, bool focused);
    // The row's image, asked of the parent when the row holds I_IMAGECALLBACK.
    int ShownImage(int row);

    HWND window_;
    std::vector<std::unique_ptr<Row>> rows_;
    std::vector<Column> columns_;
    std::uint64_t nextId_ = 1;
    HIMAGELIST smallImages_ = nullptr;
    HIMAGELIST normalImages_ = nullptr;
    HIMAGELIST stateImages_ = nullptr;
    DWORD exStyle_ = 0;
    HFONT font_ = nullptr;
    // WM_SETREDRAW: while off, changes invalidate nothing, since the window system repaints
    // the whole list once redrawing is on again.
    bool redraw_ = true;
    int top_ = 0;
    int rowHeight_ = 0; // 0 until measured
    int headerHeight_ = 0;
    // The last tap on a row, for double taps.
    std::uint64_t lastTapId_ = 0;
    DWORD lastTapTime_ = 0;
    // Dragging the scroll bar's thumb: where the drag began.
    bool draggingThumb_ = false;
    int dragStartY_ = 0;
    int dragStartTop_ = 0;
};

// Device milliseconds within which a second tap on the same row is a double tap.
constexpr DWORD kDoubleTapTime = 500;

} // namespace controls::list_view
