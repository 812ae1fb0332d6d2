// The tree view control's state, shared by its message handlers and its layout and painting.
#pragma once

#include "platform/controls/scroll_bar.h"
#include "platform/controls/tree_view_items.h"

namespace controls::treeview {

// Sizes in pixels at the device's dpi, from the font and the image lists.
struct Metrics {
    int itemHeight = 18;
    int textHeight = 13;
    int indent = 17;
    int iconWidth = 0; // normal image list; 0 without one
    int iconHeight = 0;
    int stateWidth = 0; // state image list; 0 without one
    int stateHeight = 0;
    int buttonSize = 9;
    int labelPadding = 2;
    int iconGap = 3;
    int scrollBarWidth = 13;
};

// Where the parts of one row lie, in client coordinates.
struct RowParts {
    int top = 0;
    int bottom = 0;
    bool hasColumn = false; // the item has a column of its own for lines and its button
    int columnLeft = 0;
    int stateLeft = 0; // state image; empty without one
    int stateRight = 0;
    int iconLeft = 0; // normal image; empty without an image list
    int iconRight = 0;
    int labelLeft = 0;
    int labelRight = 0;
};

class TreeView {
public:
    explicit TreeView(HWND window);
    ~TreeView();
    TreeView(const TreeView&) = delete;
    TreeView& operator=(const TreeView&) = delete;

    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);

    // Messages (tree_view.cpp).
    LRESULT OnInsertItem(const TVINSERTSTRUCTW* insert);
    LRESULT OnDeleteItem(HTREEITEM handle);
    LRESULT OnGetItem(TVITEMW* request);
    LRESULT OnSetItem(const TVITEMW* request);
    LRESULT OnGetNextItem(UINT relation, HTREEITEM handle);
    LRESULT OnGetSubtree(TVSUBTREEW* subtree);
    LRESULT OnSelectItem(UINT relation, HTREEITEM handle);
    LRESULT OnExpand(UINT action, HTREEITEM handle);
    LRESULT OnGetItemRect(BOOL textOnly, RECT* rect);
    LRESULT OnHitTest(TVHITTESTINFO* info);
    LRESULT OnSetImageList(WPARAM which, HIMAGELIST list);
    LRESULT OnEnsureVisible(HTREEITEM handle);
    LRESULT OnSetRedraw(WPARAM wParam, LPARAM lParam);
    LRESULT OnSetFont(HFONT newFont, BOOL repaint);
    LRESULT OnPaint();
    LRESULT OnKeyDown(UINT key);
    LRESULT OnStylusDown(POINT point, bool doubleTap);
    LRESULT OnStylusMove(POINT point);
    LRESULT OnStylusUp();
    LRESULT OnVScroll(UINT code, int position);
    void OnDestroy();

    // Operations the handlers share.
    void DeleteSubtree(ItemIndex root);
    bool SelectCaret(ItemIndex index, UINT cause, bool ensureVisible);
    bool Expand(ItemIndex index, UINT action);
    void RevealItem(ItemIndex index);
    // The item's state as the program reads it: the kept bits with the selection and the drop
    // target added.
    UINT StateOf(ItemIndex index) const;
    LRESULT Notify(UINT code, UINT action, ItemIndex oldItem, ItemIndex newItem);
    void NotifyDeleted(ItemIndex index);
    void FillNotifyItem(TVITEMW& record, ItemIndex index) const;
    void InvalidateAll();
    void InvalidateItem(ItemIndex index);
    void ScrollTo(int row);

    // Layout and painting (tree_view_layout.cpp).
    void UpdateMetrics();
    void UpdateLayout();
    RECT Client() const;
    int FullRows();
    int MaxScroll();
    RowParts PartsOf(ItemIndex index);
    int LabelWidth(ItemIndex index);
    UINT HitTest(POINT point, ItemIndex* hit);
    // The vertical scroll bar along the right edge, shown while the rows do not all fit.
    bool ScrollBarShown();
    support::VerticalScrollBar ScrollBar();
    int ItemAreaRight();
    void Paint(HDC target, const RECT& area);
    void PaintRow(ItemIndex index, const RECT& clip, int areaRight);
    void PaintLines(ItemIndex index, const RowParts& parts);
    void PaintButton(ItemIndex index, const RowParts& parts);
    bool EnsureBackBuffer(int width, int height);

    HWND hwnd;
    ItemStore items;
    ItemIndex caret = kNoItem;
    ItemIndex dropTarget = kNoItem;
    // The first shown row, kept as an item so that changes above it do not move the view.
    HTREEITEM topItem = nullptr;
    int scrollTop = 0;
    // Made visible at the next layout, so that a run of selections lays the rows out once.
    HTREEITEM pendingReveal = nullptr;
    HIMAGELIST images = nullptr;
    HIMAGELIST stateImages = nullptr;
    HFONT font = nullptr;
    Metrics metrics;
    bool metricsStale = true;
    bool redraw = true;
    bool focused = false;
    bool wholeInvalid = false;
    bool destroying = false;
    // Dragging the scroll bar's thumb: where the stylus took it, and the first row then.
    bool draggingThumb = false;
    int thumbGrabY = 0;
    int thumbGrabRow = 0;

    // A memory DC with the font selected, for measuring and for drawing into the back buffer.
    HDC dc = nullptr;
    HGDIOBJ originalFont = nullptr;
    HBITMAP back = nullptr;
    HGDIOBJ originalBitmap = nullptr;
    int backWidth = 0;
    int backHeight = 0;
};

} // namespace controls::treeview
