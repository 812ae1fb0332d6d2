// Benchmarks of the tree view holding 10,000 items: inserting them, deleting them all, walking
// them with TVM_GETNEXTITEM, painting a full view, and moving the selection through them.
#include "bench/control_host.h"

#include <benchmark/benchmark.h>

#include "platform/controls/tree_view.h"
#include "platform/gdi/surface_dc.h"
#include "platform/kernel/process.h"
#include "platform/kernel/scheduler.h"
#include "platform/window/window_manager.h"

#include <string>

namespace {

// 100 top-level items with 9 children each, each child with 10 children: 10,000 items.
constexpr int kTopLevel = 100;
constexpr int kChildren = 9;
constexpr int kGrandchildren = 10;
// Each top-level item brings itself, 9 folders and 90 leaves: 1 + 9 * (1 + 10) = 100 items, so 100
// * 100 = 10,000. The benchmark names spell this number out, so a change to the three counts above
// must keep it.
constexpr int kItems = kTopLevel * (1 + kChildren * (1 + kGrandchildren));

// One device window with a tree view in it, as the editor has it.
class Device {
public:
    Device() {
        parent_ = bench::MakeControlHost(u"TreeViewBenchParent");
        tree_ = CreateWindowExW(
            0, WC_TREEVIEWW, u"",
            WS_CHILD | WS_VISIBLE | WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT, 2,
            2, 236, 300, parent_, reinterpret_cast<HMENU>(1007), nullptr, nullptr);
        images_ = ImageList_Create(16, 16, ILC_MASK | ILC_COLOR32, 4, 4);
        // The order here fixes the image indexes that InsertAll passes: 0 for the top level, 1 for
        // the folders inside it, 2 for the leaves.
        for (std::uint32_t colour : {0x3060C0u, 0xE0A020u, 0x20A040u}) {
            // The magenta ground is the colour that ImageList_AddMasked turns transparent below,
            // which leaves a 12 by 12 square with a clear border of 2 pixels. Magenta has equal
            // red and blue, so it reads the same in either byte order.
            gdi::PixelBuffer pixels(16, 16, 0xFF00FF);
            for (int y = 2; y < 14; ++y) {
                for (int x = 2; x < 14; ++x)
                    pixels.Set(x, y, colour);
            }
            HBITMAP bitmap = gdi::CreateBitmapFromPixels(std::move(pixels));
            ImageList_AddMasked(images_, bitmap, RGB(0xFF, 0x00, 0xFF));
            // The image list keeps its own copy of the pixels, so the bitmap can go at once.
            DeleteObject(bitmap);
        }
        // The tree draws from this list without owning it, so the list has to last as long as the
        // tree uses it.
        TreeView_SetImageList(tree_, images_, TVSIL_NORMAL);
        SetFocus(tree_);
    }
    HWND Tree() const { return tree_; }

private:
    // Declared first so that the process is attached before the constructor's body creates any
    // window.
    kernel::AttachedProcess self_{u"\\Windows\\treeviewbench.exe"};
    HWND parent_ = nullptr;
    HWND tree_ = nullptr;
    HIMAGELIST images_ = nullptr;
};

// Built at the first call and then shared by every benchmark here, so each one must leave the tree
// empty for the next.
Device& TheDevice() {
    static Device device;
    return device;
}

HTREEITEM Insert(HWND tree, HTREEITEM parent, const WCHAR* text, int image, UINT state) {
    TVINSERTSTRUCTW insert{};
    insert.hParent = parent;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM | TVIF_STATE;
    insert.item.pszText = const_cast<LPWSTR>(text);
    insert.item.iImage = insert.item.iSelectedImage = image;
    // The mask equals the state, so a state of 0 changes no state bits.
    insert.item.state = insert.item.stateMask = state;
    return TreeView_InsertItem(tree, &insert);
}

// Inserts the nested items, every folder open when expanded is set.
void InsertAll(HWND tree, bool expanded) {
    // The expanded bit goes in with the item, before it has children, so no separate expand call
    // is needed.
    const UINT state = expanded ? TVIS_EXPANDED : 0;
    for (int i = 0; i < kTopLevel; ++i) {
        HTREEITEM top = Insert(tree, TVI_ROOT, u"Menu folder", 0, state);
        for (int j = 0; j < kChildren; ++j) {
            HTREEITEM folder = Insert(tree, top, u"Games and tools", 1, state);
            for (int k = 0; k < kGrandchildren; ++k)
                Insert(tree, folder, u"Solitaire shortcut", 2, 0);
        }
    }
}

// Marks the whole view dirty without asking for an erase, then paints before returning, so the
// cost falls inside the caller's timing.
void Paint(HWND tree) {
    InvalidateRect(tree, nullptr, FALSE);
    UpdateWindow(tree);
}

void BM_InsertNested10000(benchmark::State& state) {
    HWND tree = TheDevice().Tree();
    for (auto _ : state) {
        InsertAll(tree, false);
        // Emptying the tree is kept out of the figure, and the next round again starts from no
        // items.
        state.PauseTiming();
        TreeView_DeleteAllItems(tree);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_InsertNested10000)->Unit(benchmark::kMillisecond);

void BM_DeleteAll10000(benchmark::State& state) {
    HWND tree = TheDevice().Tree();
    for (auto _ : state) {
        state.PauseTiming();
        InsertAll(tree, true);
        state.ResumeTiming();
        TreeView_DeleteAllItems(tree);
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_DeleteAll10000)->Unit(benchmark::kMillisecond);

// Pre-order, as the menu builder and the file writer walk the tree.
void BM_Walk10000(benchmark::State& state) {
    HWND tree = TheDevice().Tree();
    InsertAll(tree, false);
    for (auto _ : state) {
        int count = 0;
        HTREEITEM item = TreeView_GetRoot(tree);
        while (item) {
            ++count;
            if (HTREEITEM child = TreeView_GetChild(tree, item)) {
                item = child;
                continue;
            }
            HTREEITEM next = nullptr;
            // Climbs until an item has a next sibling: after the last leaf of a folder this yields
            // the folder's next sibling. After the very last item it climbs past the top level,
            // item and next are both null, and the walk ends.
            while (item && !(next = TreeView_GetNextSibling(tree, item)))
                item = TreeView_GetParent(tree, item);
            item = next;
        }
        benchmark::DoNotOptimize(count);
        // Guards the figure: a walk that lost a branch would look faster than it is.
        if (count != kItems)
            state.SkipWithError("the walk missed items");
    }
    state.SetItemsProcessed(state.iterations() * kItems);
    TreeView_DeleteAllItems(tree);
}
BENCHMARK(BM_Walk10000)->Unit(benchmark::kMillisecond);

// A full view of 16 rows in the middle of 10,000 open items, selection included.
void BM_PaintFullView10000(benchmark::State& state) {
    HWND tree = TheDevice().Tree();
    InsertAll(tree, true);
    HTREEITEM middle = TreeView_GetChild(tree, TreeView_GetChild(tree, TreeView_GetRoot(tree)));
    // Each step climbs two levels to the top-level item, moves to its next sibling and goes down
    // to that one's first leaf. After 50 steps the leaf lies under top-level item 50, counted from
    // 0, at row 50 * 100 + 2 = 5002.
    for (int i = 0; i < kTopLevel / 2; ++i)
        middle = TreeView_GetNextSibling(tree,
                                         TreeView_GetParent(tree, TreeView_GetParent(tree, middle)))
                     ? TreeView_GetChild(
                           tree, TreeView_GetChild(
                                     tree, TreeView_GetNextSibling(
                                               tree, TreeView_GetParent(
                                                         tree, TreeView_GetParent(tree, middle)))))
                     : middle;
    TreeView_SelectItem(tree, middle);
    // The first paint after the insertions and the new selection stays untimed, so the loop
    // repaints a settled view.
    Paint(tree);
    for (auto _ : state)
        Paint(tree);
    TreeView_DeleteAllItems(tree);
}
BENCHMARK(BM_PaintFullView10000)->Unit(benchmark::kMicrosecond);

// One press of the down key and the repaint it causes, among 10,000 open items.
void BM_KeyDownAndPaint10000(benchmark::State& state) {
    HWND tree = TheDevice().Tree();
    InsertAll(tree, true);
    TreeView_SelectItem(tree, TreeView_GetRoot(tree));
    Paint(tree);
    int moves = 0;
    for (auto _ : state) {
        // From row 0, 4,999 presses of Down reach row 4999 and press 5,000 is Home, back to row 0.
        // The selection so never reaches the last row, where Down would have nowhere to go.
        SendMessageW(tree, WM_KEYDOWN, ++moves % 5000 == 0 ? VK_HOME : VK_DOWN, 0);
        // Paints just what the key press invalidated, unlike Paint, which would redraw the full
        // view.
        UpdateWindow(tree);
    }
    TreeView_DeleteAllItems(tree);
}
BENCHMARK(BM_KeyDownAndPaint10000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
