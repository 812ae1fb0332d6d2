// The tree view control: its window class, window procedure and message handlers.
#include "platform/controls/tree_view.h"

#include "platform/controls/control_class.h"
#include "platform/controls/tree_view_control.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace controls::treeview {
namespace {

// Answers the tree view's messages: it edits the item tree, moves the selection, expands and
// scrolls, and reports to the parent through WM_NOTIFY. Handle passes each message to a handler,
// which turns the caller's handle into an index with items.Find before touching an item.
// Notifications are sent synchronously and the parent may change the tree meanwhile, so code that
// goes on afterwards keeps handles and looks indices up again. Changes mark rows or metrics stale,
// and UpdateLayout must run before row numbers or scrollTop are used. caret, dropTarget, topItem
// and pendingReveal are shared by selection, deletion, expansion and scrolling.
constexpr UINT kDoubleTaps = 0x0008; // CS_DBLCLKS: the class receives WM_LBUTTONDBLCLK
// The state bits a caller may set on an item. TVIS_SELECTED is left out because selection is held
// in caret, and StateOf adds the bit when it is asked for.
constexpr UINT kStateBits = TVIS_CUT | TVIS_DROPHILITED | TVIS_BOLD | TVIS_EXPANDED |
                            TVIS_OVERLAYMASK | TVIS_STATEIMAGEMASK;
// LPSTR_TEXTCALLBACKW: callback texts are not supported and read as empty.
const LPWSTR kTextCallback = reinterpret_cast<LPWSTR>(static_cast<INT_PTR>(-1));

// The callback marker is a pointer value of -1, not readable memory, so it has to be caught before
// a string is built from it.
WideStr TextOf(LPCWSTR text) {
    if (!text || text == kTextCallback)
        return {};
    return WideStr(text);
}

// The coordinates are read as signed values: during a captured drag the stylus can be left of or
// above the window, which gives negative numbers.
POINT PointOf(LPARAM lParam) {
    return POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
}

} // namespace

// The control keeps one memory DC for its lifetime with its font selected. The font that was there
// first is remembered so that the destructor can put it back.
TreeView::TreeView(HWND window) : hwnd(window) {
    dc = CreateCompatibleDC(nullptr);
    if (dc)
        originalFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
}

TreeView::~TreeView() {
    if (!dc)
        return;
    // A bitmap can't be deleted while it is selected, so the original one goes back first. The
    // font is only deselected, since the control does not own it.
    if (back) {
        SelectObject(dc, originalBitmap);
        DeleteObject(back);
    }
    SelectObject(dc, originalFont);
    DeleteDC(dc);
}

LRESULT TreeView::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        return 0;
    case TVM_INSERTITEMW:
        return OnInsertItem(reinterpret_cast<const TVINSERTSTRUCTW*>(lParam));
    case TVM_DELETEITEM:
        return OnDeleteItem(reinterpret_cast<HTREEITEM>(lParam));
    case TVM_EXPAND:
        return OnExpand(static_cast<UINT>(wParam), reinterpret_cast<HTREEITEM>(lParam));
    case TVM_GETITEMRECT:
        return OnGetItemRect(wParam != 0, reinterpret_cast<RECT*>(lParam));
    case TVM_GETCOUNT:
        return static_cast<LRESULT>(items.Count());
    case TVM_GETINDENT:
        // Metrics are measured lazily, so a query must bring them up to date before it reads them.
        UpdateMetrics();
        return metrics.indent;
    case TVM_GETIMAGELIST:
        return reinterpret_cast<LRESULT>(wParam == TVSIL_STATE    ? stateImages
                                         : wParam == TVSIL_NORMAL ? images
                                                                  : nullptr);
    case TVM_SETIMAGELIST:
        return OnSetImageList(wParam, reinterpret_cast<HIMAGELIST>(lParam));
    case TVM_GETNEXTITEM:
        return OnGetNextItem(static_cast<UINT>(wParam), reinterpret_cast<HTREEITEM>(lParam));
    case TVM_SELECTITEM:
        return OnSelectItem(static_cast<UINT>(wParam), reinterpret_cast<HTREEITEM>(lParam));
    case TVM_GETVISIBLECOUNT:
        UpdateMetrics();
        return FullRows();
    case TVM_HITTEST:
        return OnHitTest(reinterpret_cast<TVHITTESTINFO*>(lParam));
    case TVM_ENSUREVISIBLE:
        return OnEnsureVisible(reinterpret_cast<HTREEITEM>(lParam));
    case TVM_GETITEMHEIGHT:
        UpdateMetrics();
        return metrics.itemHeight;
    case TVM_GETITEMW:
        return OnGetItem(reinterpret_cast<TVITEMW*>(lParam));
    case TVM_SETITEMW:
        return OnSetItem(reinterpret_cast<const TVITEMW*>(lParam));
    case TVM_GETSUBTREEW:
        return OnGetSubtree(reinterpret_cast<TVSUBTREEW*>(lParam));
    case WM_SETREDRAW:
        return OnSetRedraw(wParam, lParam);
    case WM_SETFONT:
        return OnSetFont(reinterpret_cast<HFONT>(wParam), LOWORD(lParam) != 0);
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(font);
    case WM_PAINT:
        return OnPaint();
    case WM_ERASEBKGND:
        return 1; // every pixel is drawn by WM_PAINT
    case WM_SIZE:
        InvalidateAll();
        return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        focused = message == WM_SETFOCUS;
        // The caret item is redrawn on a focus change. InvalidateItem accepts kNoItem, so no check
        // is needed when nothing is selected.
        InvalidateItem(caret);
        return 0;
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_KEYDOWN:
        return OnKeyDown(static_cast<UINT>(wParam));
    case WM_LBUTTONDOWN:
        return OnStylusDown(PointOf(lParam), false);
    case WM_LBUTTONDBLCLK:
        return OnStylusDown(PointOf(lParam), true);
    case WM_MOUSEMOVE:
        return OnStylusMove(PointOf(lParam));
    case WM_LBUTTONUP:
        return OnStylusUp();
    case WM_VSCROLL:
        // The position is the signed high word of wParam, so it can't exceed 32767; OnVScroll uses
        // it for the thumb codes alone.
        return OnVScroll(LOWORD(wParam),
                         static_cast<short>(HIWORD(static_cast<DWORD_PTR>(wParam))));
    case WM_DESTROY:
        OnDestroy();
        return 0;
    default:
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

// Returns the new item's handle, or null when the record is null, the parent or the item to follow
// is unknown, or the insertion fails. A null parent and TVI_ROOT both mean the top level. The
// optional fields are copied as the mask says, and the rest keep their defaults.
LRESULT TreeView::OnInsertItem(const TVINSERTSTRUCTW* insert) {
    if (!insert)
        return 0;
    ItemIndex parent = kTopLevel;
    if (insert->hParent && insert->hParent != TVI_ROOT) {
        parent = items.Find(insert->hParent);
        if (parent == kNoItem)
            return 0;
    }
    Place place = Place::Last;
    ItemIndex after = kNoItem;
    const HTREEITEM where = insert->hInsertAfter;
    if (where == TVI_FIRST) {
        place = Place::First;
    } else if (where == TVI_SORT) {
        place = Place::Sorted;
    } else if (where && where != TVI_LAST && where != TVI_ROOT) {
        // TVI_ROOT as the place, like null, puts the item last.
        after = items.Find(where);
        if (after == kNoItem)
            return 0;
        // A sibling of another parent cannot be followed; the item goes last, as with TVI_LAST.
        place = items[after].parent == parent ? Place::After : Place::Last;
    }
    const TVITEMW& record = insert->item;
    const ItemIndex index = items.Insert(
        parent, place, after, (record.mask & TVIF_TEXT) ? TextOf(record.pszText) : WideStr());
    if (index == kNoItem)
        return 0;
    Item& item = items[index];
    if (record.mask & TVIF_IMAGE)
        item.image = record.iImage;
    if (record.mask & TVIF_SELECTEDIMAGE)
        item.selectedImage = record.iSelectedImage;
    if (record.mask & TVIF_PARAM)
        item.param = record.lParam;
    // Any nonzero count is stored as 1, negative values included, so the claim says whether there
    // are children and not how many.
    if (record.mask & TVIF_CHILDREN)
        item.childrenClaim = record.cChildren != 0 ? 1 : 0;
    if (record.mask & TVIF_STATE)
        items.SetState(index, record.state, record.stateMask & kStateBits);
    // Stale rows mean that the insertion altered the list of shown rows, so everything below may
    // have moved. Otherwise the new item is out of sight and at most the parent's button differs.
    if (items.RowsStale())
        InvalidateAll();
    else if (parent != kTopLevel)
        InvalidateItem(parent); // its button may have appeared
    return reinterpret_cast<LRESULT>(items.HandleOf(index));
}

// Deletes one subtree, or the whole tree for null and TVI_ROOT. An unknown handle returns FALSE
// and changes nothing.
LRESULT TreeView::OnDeleteItem(HTREEITEM handle) {
    if (handle && handle != TVI_ROOT) {
        const ItemIndex index = items.Find(handle);
        if (index == kNoItem)
            return FALSE;
        DeleteSubtree(index);
        return TRUE;
    }
    // Everything goes: the selection is dropped once instead of passing along the top level.
    if (caret != kNoItem) {
        const ItemIndex old = caret;
        // Cleared before the parent hears of it, so a parent that asks for the selection inside
        // the notification gets none. DeleteSubtree then finds no caret to move from item to item.
        caret = kNoItem;
        Notify(TVN_SELCHANGEDW, TVC_UNKNOWN, old, kNoItem);
    }
    // The first child is read afresh on each pass, because the parent can add or remove items
    // while it handles the deletions.
    while (items[kTopLevel].firstChild != kNoItem)
        DeleteSubtree(items[kTopLevel].firstChild);
    topItem = nullptr;
    scrollTop = 0;
    InvalidateAll();
    return TRUE;
}

// Removes root and everything below it, one childless item at a time, and announces each through
// NotifyDeleted while its handle and param can still be read. For a root with children A and B the
// order is A, B, root. The selection and the drop target leave the subtree before the first item
// goes.
void TreeView::DeleteSubtree(ItemIndex root) {
    // Both are taken before anything is removed: afterwards root no longer exists, and they are
    // needed to choose what to repaint.
    const bool wasShown = items.IsShown(root);
    const HTREEITEM parentHandle = items.HandleOf(items[root].parent);
    if (caret != kNoItem && items.IsWithin(caret, root)) {
        // The selection moves to the next sibling, else the previous one, else the parent.
        const Item& gone = items[root];
        ItemIndex next = gone.next != kNoItem ? gone.next : gone.previous;
        if (next == kNoItem && gone.parent != kTopLevel)
            next = gone.parent;
        const ItemIndex old = caret;
        caret = next;
        if (!destroying) {
            // The new selection is scrolled into view at a later layout rather than here, in the
            // middle of the deletion.
            pendingReveal = items.HandleOf(next);
            Notify(TVN_SELCHANGEDW, TVC_UNKNOWN, old, next);
        }
    }
    if (dropTarget != kNoItem && items.IsWithin(dropTarget, root))
        dropTarget = kNoItem;

    // Children before their parents. Every notification may change the tree, so each step
    // starts again from handles rather than from indices kept across it.
    const HTREEITEM rootHandle = items.HandleOf(root);
    ItemIndex current = root;
    for (;;) {
        const ItemIndex leaf = items.FirstLeaf(current);
        const HTREEITEM leafHandle = items.HandleOf(leaf);
        const HTREEITEM upHandle = items.HandleOf(items[leaf].parent);
        NotifyDeleted(leaf);
        // The parent may have deleted this very item during the notification, in which case there
        // is nothing left to remove.
        const ItemIndex still = items.Find(leafHandle);
        if (still != kNoItem) {
            if (items[still].firstChild != kNoItem) {
                current = still; // children were added while it was being deleted
                continue;
            }
            items.RemoveLeaf(still);
        }
        if (leafHandle == rootHandle)
            break;
        const ItemIndex up = items.Find(upHandle);
        // Goes on from the leaf's parent, or from root if that parent has vanished too. When
        // neither is left the subtree is gone and the loop ends.
        current = up != kNoItem ? up : items.Find(rootHandle);
        if (current == kNoItem)
            break;
    }
    if (destroying)
        return;
    const ItemIndex parent = items.Find(parentHandle);
    // Removing a shown item moves the rows below it. Removing a hidden one can only change its
    // parent's button, and that matters only if the parent itself is shown.
    if (wasShown)
        InvalidateAll();
    else if (parent != kNoItem && items.IsShown(parent))
        InvalidateItem(parent);
}

// Copies the fields named in the mask into the caller's record. Text needs a buffer with a
// positive cchTextMax, and is skipped without failing the request otherwise.
LRESULT TreeView::OnGetItem(TVITEMW* request) {
    if (!request)
        return FALSE;
    const ItemIndex index = items.Find(request->hItem);
    if (index == kNoItem)
        return FALSE;
    const Item& item = items[index];
    if ((request->mask & TVIF_TEXT) && request->pszText && request->cchTextMax > 0)
        WideCopy(request->pszText, static_cast<std::size_t>(request->cchTextMax), item.text);
    if (request->mask & TVIF_IMAGE)
        request->iImage = item.image;
    if (request->mask & TVIF_SELECTEDIMAGE)
        request->iSelectedImage = item.selectedImage;
    if (request->mask & TVIF_PARAM)
        request->lParam = item.param;
    // The state is filled in for every request: masked by stateMask when TVIF_STATE asks
    // for it, whole otherwise.
    const UINT state = StateOf(index);
    request->state = (request->mask & TVIF_STATE) ? state & request->stateMask : state;
    if (request->mask & TVIF_CHILDREN)
        request->cChildren = items.HasChildren(index) ? 1 : 0;
    return TRUE;
}

LRESULT TreeView::OnSetItem(const TVITEMW* request) {
    if (!request)
        return FALSE;
    const ItemIndex index = items.Find(request->hItem);
    if (index == kNoItem)
        return FALSE;
    Item& item = items[index];
    if (request->mask & TVIF_TEXT) {
        item.text = TextOf(request->pszText);
        // -1 marks the cached width as unmeasured. Without it the new text would keep the hit area
        // and label rectangle of the old one.
        item.labelWidth = -1;
    }
    if (request->mask & TVIF_IMAGE)
        item.image = request->iImage;
    if (request->mask & TVIF_SELECTEDIMAGE)
        item.selectedImage = request->iSelectedImage;
    if (request->mask & TVIF_PARAM)
        item.param = request->lParam;
    if (request->mask & TVIF_CHILDREN)
        item.childrenClaim = request->cChildren != 0 ? 1 : 0;
    if (request->mask & TVIF_STATE)
        items.SetState(index, request->state, request->stateMask & kStateBits);
    // A state change can expand or collapse the item here without any notification; the rows are
    // then stale and the whole view needs a repaint.
    if (items.RowsStale())
        InvalidateAll();
    else
        InvalidateItem(index);
    return TRUE;
}

// Lists a subtree with parents before children, where an entry's size counts itself and all its
// descendants, so a reader skips a subtree by adding size to its position. For A with children B
// and D, and C under B, the entries are A, B, C, D with sizes 4, 2, 1, 1. The list is cleared
// first, so an unknown handle leaves it empty.
LRESULT TreeView::OnGetSubtree(TVSUBTREEW* subtree) {
    if (!subtree)
        return FALSE;
    subtree->items.clear();
    const ItemIndex top = items.Find(subtree->hItem);
    if (top == kNoItem)
        return FALSE;
    // A top-level item's subtree is most often most of the tree (a whole menu): room for every
    // item is made at once rather than by growing.
    if (items[top].parent == kTopLevel)
        subtree->items.reserve(items.Count());
    // Pre-order without recursion: each entry's size is known once its last descendant is in.
    std::vector<std::size_t> open;
    ItemIndex index = top;
    for (;;) {
        const Item& item = items[index];
        subtree->items.push_back(TVSUBTREEITEMW{
            items.HandleOf(index), item.parent == kTopLevel ? nullptr : items.HandleOf(item.parent),
            item.param, item.image, 1});
        // State and text are filled in on request only, which spares a string copy per item for
        // callers that need just the structure.
        if (subtree->withTexts) {
            subtree->items.back().state = StateOf(index);
            subtree->items.back().text = item.text;
        }
        if (item.firstChild != kNoItem) {
            open.push_back(subtree->items.size() - 1);
            index = item.firstChild;
            continue;
        }
        // Up to the nearest ancestor with a next sibling, closing each level passed.
        while (index != top && items[index].next == kNoItem) {
            index = items[index].parent;
            const std::size_t closed = open.back();
            open.pop_back();
            // With B at position 1 and three entries in the list, B closes with size 3 - 1 = 2.
            subtree->items[closed].size = static_cast<UINT>(subtree->items.size() - closed);
        }
        if (index == top)
            break;
        index = items[index].next;
    }
    return TRUE;
}

// Maps a relation to an item and returns its handle. The first group concerns the view as a whole
// and needs no handle; the rest start from the given item and return 0 if it is unknown.
LRESULT TreeView::OnGetNextItem(UINT relation, HTREEITEM handle) {
    ItemIndex result = kNoItem;
    switch (relation) {
    case TVGN_ROOT:
        result = items[kTopLevel].firstChild;
        break;
    case TVGN_CARET:
        result = caret;
        break;
    case TVGN_DROPHILITE:
        result = dropTarget;
        break;
    case TVGN_FIRSTVISIBLE: {
        // scrollTop is a valid index into the rows only after the layout has caught up with recent
        // changes.
        UpdateLayout();
        const auto& rows = items.Rows();
        if (!rows.empty())
            result = rows[static_cast<std::size_t>(scrollTop)];
        break;
    }
    case TVGN_LASTVISIBLE:
        result = items.LastShown();
        break;
    case TVGN_CHILD:
        if (!handle || handle == TVI_ROOT) {
            result = items[kTopLevel].firstChild;
            break;
        }
        [[fallthrough]];
    default: {
        const ItemIndex index = items.Find(handle);
        if (index == kNoItem)
            return 0;
        const Item& item = items[index];
        switch (relation) {
        case TVGN_CHILD:
            result = item.firstChild;
            break;
        case TVGN_NEXT:
            result = item.next;
            break;
        case TVGN_PREVIOUS:
            result = item.previous;
            break;
        case TVGN_PARENT:
            result = item.parent;
            break;
        case TVGN_NEXTVISIBLE:
            // A neighbour is looked up only for an item that is itself shown; one below a
            // collapsed parent has no place among the rows.
            result = items.IsShown(index) ? items.NextShown(index) : kNoItem;
            break;
        case TVGN_PREVIOUSVISIBLE:
            result = items.IsShown(index) ? items.PreviousShown(index) : kNoItem;
            break;
        default:
            return 0;
        }
    }
    }
    return reinterpret_cast<LRESULT>(items.HandleOf(result));
}

LRESULT TreeView::OnSelectItem(UINT relation, HTREEITEM handle) {
    const ItemIndex index = items.Find(handle);
    // A null handle is allowed and clears the selection or the drop target; a handle that finds
    // nothing is an error.
    if (handle && index == kNoItem)
        return FALSE;
    switch (relation) {
    case TVGN_CARET:
        return SelectCaret(index, TVC_UNKNOWN, true) ? TRUE : FALSE;
    case TVGN_FIRSTVISIBLE: {
        if (index == kNoItem)
            return FALSE;
        RevealItem(index);
        // Revealing can expand ancestors and so notify the parent, which may delete the item; the
        // old index can't be relied on.
        const ItemIndex shown = items.Find(handle);
        if (shown == kNoItem)
            return FALSE;
        UpdateLayout();
        // ScrollTo limits the position, so an item near the end need not reach the top: with a
        // MaxScroll of 12, row 15 leaves row 12 as the first one.
        ScrollTo(items[shown].row);
        return TRUE;
    }
    case TVGN_DROPHILITE: {
        const ItemIndex old = dropTarget;
        dropTarget = index;
        InvalidateItem(old);
        InvalidateItem(index);
        return TRUE;
    }
    default:
        return FALSE;
    }
}

// Moves the selection and returns whether it is now as wanted. The parent can veto by answering
// TVN_SELCHANGINGW with nonzero, and then nothing changes. Choosing the current caret again sends
// no notification but still scrolls to it if asked.
bool TreeView::SelectCaret(ItemIndex index, UINT cause, bool ensureVisible) {
    if (index == caret) {
        if (ensureVisible && index != kNoItem)
            RevealItem(index);
        return true;
    }
    const HTREEITEM wanted = items.HandleOf(index);
    if (Notify(TVN_SELCHANGINGW, cause, caret, index) != 0)
        return false;
    // The parent may have changed the tree while it was asked.
    index = items.Find(wanted);
    if (wanted && index == kNoItem)
        return false;
    const ItemIndex old = caret;
    // Set before TVN_SELCHANGEDW goes out, so FillNotifyItem marks the new item as selected in
    // that notice and no longer the old one.
    caret = index;
    InvalidateItem(old);
    InvalidateItem(index);
    if (ensureVisible && index != kNoItem)
        RevealItem(index);
    Notify(TVN_SELCHANGEDW, cause, old, index);
    return true;
}

// Expands every collapsed ancestor and then asks the layout to scroll the item into view. It can
// notify the parent through Expand, so callers must look up any index they want to use afterwards.
void TreeView::RevealItem(ItemIndex index) {
    // Filled from the inside out: for an item in B, itself in A, it holds B, A. Handles are stored
    // because each expansion can change the tree.
    std::vector<HTREEITEM> collapsed;
    for (ItemIndex up = items[index].parent; up != kTopLevel; up = items[up].parent) {
        if (!items.IsExpanded(up))
            collapsed.push_back(items.HandleOf(up));
    }
    const HTREEITEM handle = items.HandleOf(index);
    // From the outermost down, so that each expansion is of a shown item.
    for (auto it = collapsed.rbegin(); it != collapsed.rend(); ++it) {
        const ItemIndex up = items.Find(*it);
        if (up != kNoItem)
            Expand(up, TVE_EXPAND);
    }
    pendingReveal = handle;
    // With redrawing off the scrolling waits for the next layout, so that a run of changes
    // lays the rows out once.
    if (redraw)
        UpdateLayout();
}

LRESULT TreeView::OnExpand(UINT action, HTREEITEM handle) {
    const ItemIndex index = items.Find(handle);
    if (index == kNoItem)
        return FALSE;
    return Expand(index, action) ? TRUE : FALSE;
}

// Expands, collapses or toggles an item, and with TVE_COLLAPSERESET also deletes its children.
// Returns false when the item has no children, when there is nothing to do, when the parent
// refuses, or when the item disappears on the way.
bool TreeView::Expand(ItemIndex index, UINT action) {
    // TVE_TOGGLE is the collapse and expand bits together, so the mask keeps the action and drops
    // flags such as TVE_COLLAPSERESET.
    const UINT code = action & TVE_TOGGLE;
    if (code == 0 || !items.HasChildren(index))
        return false;
    const bool expanded = items.IsExpanded(index);
    const bool expand = code == TVE_EXPAND || (code == TVE_TOGGLE && !expanded);
    const bool reset = !expand && (action & TVE_COLLAPSERESET);
    // Collapsing an item that is collapsed already does nothing, and says so.
    if (!expand && !expanded && !reset)
        return false;
    const HTREEITEM handle = items.HandleOf(index);
    // The parent is told only of a real change. Expanding an open item sends nothing and returns
    // true, and a reset of a collapsed item goes straight to deleting its children.
    if (expand != expanded) {
        if (Notify(TVN_ITEMEXPANDINGW, expand ? TVE_EXPAND : TVE_COLLAPSE, kNoItem, index) != 0)
            return false;
        index = items.Find(handle);
        if (index == kNoItem)
            return false;
        items.SetState(index, expand ? TVIS_EXPANDED : 0, TVIS_EXPANDED);
        if (!expand) {
            const ItemIndex top = items.Find(topItem);
            // If the first row on screen is about to vanish inside the item, the item itself takes
            // its place as the scroll anchor.
            if (top != kNoItem && top != index && items.IsWithin(top, index))
                topItem = handle;
            // The selection should not stay on a hidden item, so it moves to the one being
            // collapsed. The parent may refuse, and OnKeyDown therefore copes with a caret that
            // has no row.
            if (caret != kNoItem && caret != index && items.IsWithin(caret, index))
                SelectCaret(index, TVC_UNKNOWN, false);
        }
    }
    // Looked up again because moving the selection notifies the parent.
    index = items.Find(handle);
    if (index == kNoItem)
        return false;
    if (reset) {
        while (index != kNoItem && items[index].firstChild != kNoItem) {
            DeleteSubtree(items[index].firstChild);
            // Each deletion notifies the parent, so the item is found anew; the loop ends if it
            // was deleted as well.
            index = items.Find(handle);
        }
    }
    if (index != kNoItem && items.IsShown(index))
        InvalidateAll();
    if (expand != expanded && index != kNoItem)
        Notify(TVN_ITEMEXPANDEDW, expand ? TVE_EXPAND : TVE_COLLAPSE, kNoItem, index);
    return true;
}

LRESULT TreeView::OnGetItemRect(BOOL textOnly, RECT* rect) {
    if (!rect)
        return FALSE;
    HTREEITEM handle = nullptr;
    // The rectangle is input as well as output: its first bytes carry the item handle on entry. It
    // is copied out before the result overwrites it, and memcpy avoids reading a RECT through a
    // pointer of another type.
    std::memcpy(&handle, rect, sizeof handle);
    const ItemIndex index = items.Find(handle);
    if (index == kNoItem)
        return FALSE;
    UpdateLayout();
    // A negative row marks an item that is not among the shown rows, so it has no rectangle.
    if (items[index].row < 0)
        return FALSE;
    const RowParts parts = PartsOf(index);
    if (textOnly) {
        *rect = RECT{parts.labelLeft, parts.top, parts.labelRight, parts.bottom};
    } else {
        *rect = RECT{0, parts.top, ItemAreaRight(), parts.bottom};
    }
    return TRUE;
}

LRESULT TreeView::OnHitTest(TVHITTESTINFO* info) {
    if (!info)
        return 0;
    UpdateLayout();
    ItemIndex hit = kNoItem;
    info->flags = HitTest(info->pt, &hit);
    info->hItem = items.HandleOf(hit);
    return reinterpret_cast<LRESULT>(info->hItem);
}

LRESULT TreeView::OnSetImageList(WPARAM which, HIMAGELIST list) {
    HIMAGELIST* slot = which == TVSIL_NORMAL  ? &images
                       : which == TVSIL_STATE ? &stateImages
                                              : nullptr;
    if (!slot)
        return 0;
    // The previous list goes back to the caller; the control destroys neither it nor the new one.
    HIMAGELIST old = *slot;
    *slot = list;
    metricsStale = true;
    InvalidateAll();
    return reinterpret_cast<LRESULT>(old);
}

LRESULT TreeView::OnEnsureVisible(HTREEITEM handle) {
    const ItemIndex index = items.Find(handle);
    if (index == kNoItem)
        return FALSE;
    RevealItem(index);
    return TRUE;
}

LRESULT TreeView::OnSetRedraw(WPARAM wParam, LPARAM lParam) {
    redraw = wParam != 0;
    // The window system keeps paint away while redrawing is off and repaints everything once
    // when it is switched back on.
    return DefWindowProcW(hwnd, WM_SETREDRAW, wParam, lParam);
}

// A null font selects the default GUI font, though WM_GETFONT then still returns null. The font
// remains the caller's and must outlive its use here.
LRESULT TreeView::OnSetFont(HFONT newFont, BOOL repaint) {
    font = newFont;
    if (dc)
        SelectObject(dc, font ? static_cast<HGDIOBJ>(font) : GetStockObject(DEFAULT_GUI_FONT));
    // All cached widths were measured with the old font. The loop covers every slot, so it needs
    // no walk through the tree.
    for (ItemIndex index = 0; index < items.SlotCount(); ++index)
        items[index].labelWidth = -1;
    metricsStale = true;
    if (repaint)
        InvalidateAll();
    return 0;
}

LRESULT TreeView::OnPaint() {
    // Laying out first lets a scroll that the layout makes join this paint.
    UpdateLayout();
    PAINTSTRUCT paint;
    HDC target = BeginPaint(hwnd, &paint);
    if (target)
        Paint(target, paint.rcPaint);
    EndPaint(hwnd, &paint);
    return 0;
}

// Turns a key into a target item and selects it at the end, so the parent's veto applies to keys
// too. Left and right first close or open the current item; pressed again they move to its parent
// or first child. Keys not handled here go to the default procedure.
LRESULT TreeView::OnKeyDown(UINT key) {
    UpdateLayout();
    const auto& rows = items.Rows();
    if (rows.empty())
        return 0;
    const int last = static_cast<int>(rows.size()) - 1;
    // One row less than fits, so that a row stays in view as context: with 10 full rows a page is
    // 9, and page down from row 4 goes to row 13 or the last row.
    const int page = std::max(1, FullRows() - 1);
    // A caret hidden below a collapsed item counts as none, so up and down start from the first
    // row.
    const ItemIndex current = caret != kNoItem && items[caret].row >= 0 ? caret : kNoItem;
    const int row = current != kNoItem ? items[current].row : -1;
    ItemIndex target = kNoItem;
    switch (key) {
    case VK_UP:
        target = current == kNoItem ? rows.front() : items.PreviousShown(current);
        break;
    case VK_DOWN:
        target = current == kNoItem ? rows.front() : items.NextShown(current);
        break;
    case VK_HOME:
        target = rows.front();
        break;
    case VK_END:
        target = rows.back();
        break;
    case VK_PRIOR:
        target = rows[static_cast<std::size_t>(std::max(0, row - page))];
        break;
    case VK_NEXT:
        target = rows[static_cast<std::size_t>(std::min(last, std::max(row, 0) + page))];
        break;
    case VK_LEFT:
        if (current == kNoItem)
            break;
        if (items.HasChildren(current) && items.IsExpanded(current))
            Expand(current, TVE_COLLAPSE);
        else if (items[current].parent != kTopLevel)
            target = items[current].parent;
        break;
    case VK_RIGHT:
        if (current == kNoItem || !items.HasChildren(current))
            break;
        if (!items.IsExpanded(current)) {
            const HTREEITEM handle = items.HandleOf(current);
            Expand(current, TVE_EXPAND);
            // The parent may have deleted the item, or closed the whole tree, while it was told.
            if (const ItemIndex expanded = items.Find(handle); expanded != kNoItem)
                RevealItem(expanded);
        } else if (items[current].firstChild != kNoItem) {
            target = items[current].firstChild;
        }
        break;
    default:
        return DefWindowProcW(hwnd, WM_KEYDOWN, key, 0);
    }
    if (target != kNoItem)
        SelectCaret(target, TVC_BYKEYBOARD, true);
    return 0;
}

// Handles taps in order of place: the scroll bar first, then the item. A tap on the button toggles
// without selecting, a tap on the item selects, and a double tap on the item also toggles.
LRESULT TreeView::OnStylusDown(POINT point, bool doubleTap) {
    if (GetFocus() != hwnd)
        SetFocus(hwnd);
    UpdateLayout();
    if (ScrollBarShown()) {
        const support::VerticalScrollBar bar = ScrollBar();
        if (point.x >= bar.Bounds().left) {
            const WORD code = bar.HitTest(point);
            if (code != SB_THUMBPOSITION)
                return OnVScroll(code, 0);
            draggingThumb = true;
            thumbGrabY = point.y;
            thumbGrabRow = scrollTop;
            // Capture keeps the moves and the release coming when the stylus leaves the window, so
            // the drag can end properly.
            SetCapture(hwnd);
            return 0;
        }
    }
    ItemIndex hit = kNoItem;
    const UINT flags = HitTest(point, &hit);
    if (hit == kNoItem)
        return 0;
    // Kept because selecting notifies the parent, after which the index from the hit test may be
    // stale.
    const HTREEITEM handle = items.HandleOf(hit);
    const bool onButton = (flags & TVHT_ONITEMBUTTON) != 0;
    if (flags & TVHT_ONITEM)
        SelectCaret(hit, TVC_BYMOUSE, true);
    if (onButton || (doubleTap && (flags & TVHT_ONITEM))) {
        const ItemIndex index = items.Find(handle);
        if (index != kNoItem && Expand(index, TVE_TOGGLE) && items.IsExpanded(index)) {
            // Show as many of the new children as fit, without losing the item itself.
            if (items[index].lastChild != kNoItem) {
                pendingReveal = items.HandleOf(items[index].lastChild);
                UpdateLayout();
            }
            RevealItem(index);
        }
    }
    return 0;
}

LRESULT TreeView::OnStylusMove(POINT point) {
    if (!draggingThumb)
        return 0;
    UpdateLayout();
    // The thumb follows the stylus: the track's height stands for all the rows.
    const int track = static_cast<int>(Client().bottom) - 2 * metrics.scrollBarWidth;
    if (track <= 0)
        return 0;
    const int rows = static_cast<int>(items.Rows().size());
    // Measured from where the drag began, so rounding errors don't add up over many moves.
    // Multiplying first keeps small moves: 20 pixels on a 200 pixel track with 50 rows give 5
    // rows, where 20 / 200 alone would be 0.
    ScrollTo(thumbGrabRow + (point.y - thumbGrabY) * rows / track);
    return 0;
}

LRESULT TreeView::OnStylusUp() {
    if (draggingThumb) {
        draggingThumb = false;
        ReleaseCapture();
    }
    return 0;
}

// Serves both WM_VSCROLL and taps on the drawn bar. Targets may lie out of range, since ScrollTo
// limits them.
LRESULT TreeView::OnVScroll(UINT code, int position) {
    UpdateLayout();
    // At least one row, so that paging still moves in a window too low for a full row.
    const int page = std::max(1, FullRows());
    switch (code) {
    case SB_LINEUP:
        ScrollTo(scrollTop - 1);
        break;
    case SB_LINEDOWN:
        ScrollTo(scrollTop + 1);
        break;
    case SB_PAGEUP:
        ScrollTo(scrollTop - page);
        break;
    case SB_PAGEDOWN:
        ScrollTo(scrollTop + page);
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        ScrollTo(position);
        break;
    case SB_TOP:
        ScrollTo(0);
        break;
    case SB_BOTTOM:
        ScrollTo(MaxScroll());
        break;
    default:
        break;
    }
    return 0;
}

void TreeView::OnDestroy() {
    // The parent still exists and learns of every item that goes, so it can free their data.
    destroying = true;
    // Cleared before the items go, so DeleteSubtree has no selection to pass along; destroying
    // also holds back invalidation while the deletion notices still go out.
    caret = kNoItem;
    dropTarget = kNoItem;
    while (items[kTopLevel].firstChild != kNoItem)
        DeleteSubtree(items[kTopLevel].firstChild);
}

// Makes row the first one shown, as far as the range 0 to MaxScroll allows. The layout runs first
// because that limit depends on the current rows.
void TreeView::ScrollTo(int row) {
    UpdateLayout();
    const int top = std::clamp(row, 0, MaxScroll());
    if (top == scrollTop)
        return;
    scrollTop = top;
    const auto& rows = items.Rows();
    // The top row is remembered by handle as well as by number, since a number comes to mean
    // another item once rows are added or removed above it.
    topItem = rows.empty() ? nullptr : items.HandleOf(rows[static_cast<std::size_t>(top)]);
    InvalidateAll();
}

// Describes an item for a notification, without its text. A missing or deleted item leaves the
// record zeroed, so callers can pass kNoItem for the side that doesn't apply.
void TreeView::FillNotifyItem(TVITEMW& record, ItemIndex index) const {
    record = TVITEMW{};
    if (index == kNoItem || index == kTopLevel || index >= items.SlotCount() || !items[index].live)
        return;
    const Item& item = items[index];
    record.mask = TVIF_HANDLE | TVIF_STATE | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    record.hItem = items.HandleOf(index);
    // Selection is worked out from caret at the moment of sending: during TVN_SELCHANGINGW the old
    // item is still the selected one.
    record.state = item.state | (index == caret ? TVIS_SELECTED : 0);
    record.stateMask = 0xFFFF;
    record.iImage = item.image;
    record.iSelectedImage = item.selectedImage;
    record.lParam = item.param;
}

UINT TreeView::StateOf(ItemIndex index) const {
    UINT state = items[index].state;
    if (index == caret)
        state |= TVIS_SELECTED;
    if (index == dropTarget)
        state |= TVIS_DROPHILITED;
    return state;
}

// TVN_DELETEITEMW carries the item's handle and lParam only, which is all that a parent needs
// to free what the item's data points to.
void TreeView::NotifyDeleted(ItemIndex index) {
    HWND parent = GetParent(hwnd);
    if (!parent)
        return;
    NMTREEVIEWW notice{};
    notice.hdr.hwndFrom = hwnd;
    notice.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(hwnd));
    notice.hdr.code = TVN_DELETEITEMW;
    notice.itemOld.mask = TVIF_HANDLE | TVIF_PARAM;
    notice.itemOld.hItem = items.HandleOf(index);
    notice.itemOld.lParam = items[index].param;
    SendMessageW(parent, WM_NOTIFY, notice.hdr.idFrom, reinterpret_cast<LPARAM>(&notice));
}

// Sends the notice and returns the parent's answer, which is a veto if nonzero for the two
// "changing" and "expanding" codes. Without a parent the answer is 0, so the action goes ahead.
// The record lives on the stack, so the parent may use it only during the call.
LRESULT TreeView::Notify(UINT code, UINT action, ItemIndex oldItem, ItemIndex newItem) {
    HWND parent = GetParent(hwnd);
    if (!parent)
        return 0;
    NMTREEVIEWW notice{};
    notice.hdr.hwndFrom = hwnd;
    notice.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(hwnd));
    notice.hdr.code = code;
    notice.action = action;
    FillNotifyItem(notice.itemOld, oldItem);
    FillNotifyItem(notice.itemNew, newItem);
    return SendMessageW(parent, WM_NOTIFY, notice.hdr.idFrom, reinterpret_cast<LPARAM>(&notice));
}

namespace {

// Equal edges count as covered: an area of 0 to 100 across and 0 to 80 down covers a row from 20
// to 40 of the full width.
bool Covers(const RECT& outer, const RECT& inner) {
    return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right &&
           outer.bottom >= inner.bottom;
}

} // namespace

void TreeView::InvalidateAll() {
    if (!redraw || destroying)
        return;
    // Runs of changes (ten thousand inserts) ask the window system once the area is invalid.
    RECT pending;
    if (GetUpdateRect(hwnd, &pending, FALSE) && Covers(pending, Client()))
        return;
    InvalidateRect(hwnd, nullptr, FALSE);
}

// Repaints one item's row across the full client width. It tolerates kNoItem and deleted items, so
// callers pass caret or dropTarget unchecked.
void TreeView::InvalidateItem(ItemIndex index) {
    if (!redraw || destroying || index == kNoItem || index >= items.SlotCount() ||
        !items[index].live)
        return;
    // With stale rows or metrics the item's row number and height can't be relied on, so
    // everything is repainted.
    if (items.RowsStale() || metricsStale) {
        InvalidateAll();
        return;
    }
    const int row = items[index].row;
    // The row just past the full ones is included because it may be partly visible: with scrollTop
    // 5 and 8 full rows, rows 5 to 13 qualify. Hidden items have a negative row and drop out here.
    if (row < scrollTop || row > scrollTop + FullRows())
        return;
    const RECT client = Client();
    // Row 7 with scrollTop 5 and a height of 20 starts at 40 and ends at 60.
    const int top = (row - scrollTop) * metrics.itemHeight;
    const RECT area{0, top, client.right, top + metrics.itemHeight};
    RECT pending;
    if (GetUpdateRect(hwnd, &pending, FALSE) && Covers(pending, area))
        return;
    InvalidateRect(hwnd, &area, FALSE);
}

} // namespace controls::treeview

namespace controls {

void RegisterTreeViewClass() {
    support::RegisterControlClass<treeview::TreeView>(WC_TREEVIEWW, treeview::kDoubleTaps);
}

} // namespace controls
