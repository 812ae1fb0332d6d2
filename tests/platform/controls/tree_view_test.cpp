// The tree view: insertion, deletion notices, items, navigation, hit-testing, expansion, keys,
// the stylus, scrolling, deferred redrawing and how it looks.
#include "platform/controls/tree_view.h"

#include "platform/gdi/picture.h"
#include "platform/gdi/surface_dc.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/process.h"
#include "platform/kernel/scheduler.h"
#include "platform/window/window_manager.h"
#include "tests/support/message_recorder.h"
#include "tests/support/shots.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

// A copy of the notification fields the tests check, kept after the handler has returned and the
// tree's own structure is gone. After a deletion oldItem is a dead handle: it can be compared with
// another handle, but its text must come from textDuringNotice.
struct Notice {
    UINT code = 0;
    UINT action = 0;
    HTREEITEM oldItem = nullptr;
    LPARAM oldParam = 0;
    HTREEITEM newItem = nullptr;
    std::string textDuringNotice; // the old item's text, read back while the notice is handled
};

// SetUp builds a parent whose messages are recorded and a tree inside it. A test drives the tree
// by messages or stylus, calls Pump() where input or painting is queued, then compares Outline(),
// State() and Notices() with what it expects. The helpers work on the member tree, so a test that
// makes another tree must store it there.
class TreeViewTest : public ::testing::Test {
protected:
    // Passed as the menu argument of CreateWindowExW, which for a child window is its identifier.
    // DescribeToParent expects it in each notice, so a tree that a test creates itself has to use
    // the same number.
    static constexpr int kTreeId = 1007;
    // TVS_LINESATROOT gives top-level items a button column of their own. Tests that tap or probe
    // at indent / 2 for a top-level button depend on it.
    static constexpr DWORD kStyles = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP |
                                     TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT;

    void SetUp() override {
        kernel::SetClockMode(kernel::ClockMode::Virtual);
        // Comes before the windows are made, because MakeParent and MakeTree take their sizes from
        // the current screen and scale.
        SetScreenDpi(96);
        controls::RegisterControlClasses();
        heard.Only({WM_NOTIFY, WM_CONTEXTMENU});
        // The description is made while the message is being handled, which is what lets a dying
        // item's text still be read.
        heard.Describe([this](testing_support::RecordedMessage& message) {
            DescribeToParent(message);
            return true;
        });
        // The test's hook runs first, then the answer is looked up by notification code. 0, the
        // default, lets the tree go on; with vetoes[TVN_ITEMEXPANDINGW] = TRUE the tree is told
        // not to expand.
        heard.Answer(WM_NOTIFY, [this](HWND, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
            const auto* notice = reinterpret_cast<const NMTREEVIEWW*>(lParam);
            // Calling an empty std::function throws, and most tests set no hook.
            if (onNotice)
                onNotice(*notice);
            auto veto = vetoes.find(notice->hdr.code);
            return veto != vetoes.end() ? veto->second : 0;
        });
        heard.Answer(WM_CONTEXTMENU, [](HWND, WPARAM, LPARAM) { return LRESULT{0}; });
        // Paints the ground in the window colour, which the pixel tests rely on, and returns 1 to
        // say that the erasing is done.
        heard.Answer(WM_ERASEBKGND, [](HWND window, WPARAM wParam, LPARAM) {
            RECT client;
            GetClientRect(window, &client);
            FillRect(reinterpret_cast<HDC>(wParam), &client, GetSysColorBrush(COLOR_WINDOW));
            return LRESULT{1};
        });
        // The parent has to exist first, since MakeTree passes it to CreateWindowExW.
        parent = MakeParent();
        tree = MakeTree(window::Scaled(200), window::Scaled(200));
    }

    // Destroying the parent takes the tree with it, and that comes before the image list is freed,
    // so no living tree is left holding a dead list. Some tests destroy windows themselves, hence
    // the checks.
    void TearDown() override {
        if (IsWindow(parent))
            DestroyWindow(parent);
        if (images)
            ImageList_Destroy(images);
        // One test ends at 192 dpi; this puts the screen back for whatever runs next in the
        // process.
        SetScreenDpi(96);
    }

    // The screen grows with the density: 96 gives 240 by 320 and 192 gives 480 by 640. Multiplying
    // before dividing keeps the integer arithmetic exact for such values.
    static void SetScreenDpi(int dpi) { window::SetScreen(240 * dpi / 96, 320 * dpi / 96, dpi); }

    // The width and height are taken as they are, while the position is scaled here, so callers
    // scale the size themselves.
    HWND MakeTree(int width, int height) {
        return CreateWindowExW(0, WC_TREEVIEWW, u"", kStyles, window::Scaled(4), window::Scaled(4),
                               width, height, parent, reinterpret_cast<HMENU>(kTreeId), nullptr,
                               nullptr);
    }

    // The parent, as large as the screen, on a white ground.
    HWND MakeParent() {
        // Created through the recorder, so that what the tree sends to its parent reaches the
        // handlers set in SetUp.
        return heard.Create(u"parent", WS_VISIBLE,
                            RECT{0, 0, window::ScreenWidth(), window::ScreenHeight()});
    }

    // What the parent hears: each notice, with the old item's text read back while it is
    // handled, and where each context menu was asked for.
    void DescribeToParent(testing_support::RecordedMessage& message) {
        if (message.message == WM_CONTEXTMENU) {
            // The position is packed as two signed 16-bit halves, and these macros keep the sign.
            // The detail is a POINT here and a Notice below, so ContextMenus() and Notices() must
            // each ask for the matching type.
            message.detail = POINT{GET_X_LPARAM(message.lParam), GET_Y_LPARAM(message.lParam)};
            return;
        }
        const auto* notice = reinterpret_cast<const NMTREEVIEWW*>(message.lParam);
        // The values are matched to the fields of Notice by position, so reordering that struct
        // means reordering this list. The text starts out empty and is filled in for deletions
        // alone.
        Notice record{notice->hdr.code,       notice->action,        notice->itemOld.hItem,
                      notice->itemOld.lParam, notice->itemNew.hItem, {}};
        // Sends a message back to the tree from inside its own notice. The member tree must still
        // name the window that is deleting its items, even while that window is being destroyed.
        if (notice->hdr.code == TVN_DELETEITEMW)
            record.textDuringNotice = Text(notice->itemOld.hItem);
        message.detail = record;
        // The identifier travels twice, in the notification header and in wParam, and both must be
        // the tree's.
        EXPECT_EQ(notice->hdr.idFrom, static_cast<UINT_PTR>(kTreeId));
        EXPECT_EQ(message.wParam, static_cast<WPARAM>(kTreeId));
    }

    // Builds a new vector on each call, so Notices().front() is a temporary: use it within the
    // same expression and do not keep a reference to it.
    std::vector<Notice> Notices() const {
        std::vector<Notice> notices;
        for (const testing_support::RecordedMessage& message : heard.Messages({WM_NOTIFY}))
            notices.push_back(message.Detail<Notice>());
        return notices;
    }
    // Called after a test's preparations, so that what is recorded next comes from the step under
    // test. Context menus are not cleared with the notices, so their count runs through the whole
    // test.
    void ClearNotices() { heard.Clear(WM_NOTIFY); }
    // The points are in screen coordinates, so tests compare them with OnScreen() results and not
    // with item rectangles.
    std::vector<POINT> ContextMenus() const {
        std::vector<POINT> points;
        for (const testing_support::RecordedMessage& message : heard.Messages({WM_CONTEXTMENU}))
            points.push_back(message.Detail<POINT>());
        return points;
    }

    // Handles what is waiting for any window of this thread and returns when the queue is empty;
    // it does not wait for more. Queued input and pending WM_PAINT messages take effect here.
    static void Pump() {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }

    // Sets all the fields at once, so an argument left out is stored as 0. Returns null when the
    // tree refuses the insertion, for instance under a deleted item.
    HTREEITEM Insert(HTREEITEM under, HTREEITEM after, const WCHAR* text, LPARAM param = 0,
                     int image = 0, UINT state = 0) {
        TVINSERTSTRUCTW insert{};
        insert.hParent = under;
        insert.hInsertAfter = after;
        insert.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_STATE;
        // The same structure serves for reading text back, so its pointer is not const; an
        // insertion just reads through it.
        insert.item.pszText = const_cast<LPWSTR>(text);
        insert.item.lParam = param;
        // One index serves both pictures, so an item looks the same whether selected or not.
        insert.item.iImage = insert.item.iSelectedImage = image;
        insert.item.state = state;
        // The bits serve as their own mask: passing TVIS_CUT sets that bit, and 0 touches no state
        // at all.
        insert.item.stateMask = state;
        return TreeView_InsertItem(tree, &insert);
    }

    std::string Text(HTREEITEM item) const {
        WCHAR buffer[128] = {0};
        TVITEMW record{};
        record.mask = TVIF_TEXT;
        record.hItem = item;
        record.pszText = buffer;
        record.cchTextMax = 128;
        if (!TreeView_GetItem(tree, &record))
            return "<none>";
        return WideToUtf8(buffer);
    }

    // The result of the request is not checked: a dead handle leaves the zeroed record alone and
    // reads as no state. Use it on living items.
    UINT State(HTREEITEM item) const {
        TVITEMW record{};
        record.mask = TVIF_STATE;
        record.hItem = item;
        record.stateMask = 0xFFFF;
        TreeView_GetItem(tree, &record);
        return record.state;
    }

    // The whole tree in display order: "A(B,C),D".
    std::string Outline(HTREEITEM first = nullptr) const {
        std::string out;
        // Follows the child and sibling links rather than the visible rows, so children of
        // collapsed items are listed too.
        for (HTREEITEM item = first ? first : TreeView_GetRoot(tree); item;
             item = TreeView_GetNextSibling(tree, item)) {
            if (!out.empty())
                out += ",";
            out += Text(item);
            // Recurse only with a real child. A null argument means the root, so Outline(nullptr)
            // here would start the whole tree again without end. For P holding y, z and x this
            // adds "(y,z,x)" after "P".
            if (HTREEITEM child = TreeView_GetChild(tree, item))
                out += "(" + Outline(child) + ")";
        }
        return out;
    }

    // Keeps the order in which the notices came and passes over other kinds, such as a selection
    // change sent during the same deletion.
    std::vector<std::string> DeletedTexts() const {
        std::vector<std::string> texts;
        for (const Notice& notice : Notices()) {
            if (notice.code == TVN_DELETEITEMW)
                texts.push_back(notice.textDuringNotice);
        }
        return texts;
    }

    // A list of 16-pixel squares (at 96 dpi) in the given colours, each with a transparent ring.
    void UseImages(const std::vector<std::uint32_t>& colours) {
        // The ring is an eighth of the size on each side: at 16 pixels the colour fills 2 to 13,
        // leaving 2 pixels of mask colour around it. Call this once per list, because it
        // overwrites images without freeing the list held before.
        const int size = window::Scaled(16);
        images = ImageList_Create(size, size, ILC_MASK | ILC_COLOR32, 4, 4);
        for (std::uint32_t colour : colours) {
            gdi::PixelBuffer pixels(size, size, 0xFF00FF);
            for (int y = size / 8; y < size - size / 8; ++y) {
                for (int x = size / 8; x < size - size / 8; ++x)
                    pixels.Set(x, y, colour);
            }
            HBITMAP bitmap = gdi::CreateBitmapFromPixels(std::move(pixels));
            // Magenta has equal red and blue, so it is the same number in the buffer's red-first
            // order and in a COLORREF, where red comes last. The list copies the bitmap, which is
            // why ours can be deleted straight away.
            ImageList_AddMasked(images, bitmap, RGB(0xFF, 0x00, 0xFF));
            DeleteObject(bitmap);
        }
        // The tree gets to use the list but does not own it; TearDown frees it.
        TreeView_SetImageList(tree, images, TVSIL_NORMAL);
    }

    // TRUE asks for the label alone, where FALSE would give the whole row. The rectangle is in
    // client coordinates and goes stale when rows move, so take it again after expanding or
    // scrolling. An item under a collapsed parent has none, and the expectation fails.
    RECT LabelRect(HTREEITEM item) const {
        RECT rect{};
        EXPECT_TRUE(TreeView_GetItemRect(tree, item, &rect, TRUE));
        return rect;
    }

    POINT OnScreen(POINT client) const {
        ClientToScreen(tree, &client);
        return client;
    }

    // Takes client coordinates. The input is handled by Pump() before the pause, so the effects
    // are complete when this returns.
    void Tap(POINT client) {
        const POINT at = OnScreen(client);
        window::StylusDown(at.x, at.y);
        window::StylusUp(at.x, at.y);
        Pump();
        Sleep(1000); // the next tap is not a double tap
    }

    // Lets pending painting finish first; otherwise the picture would show the windows before the
    // latest changes.
    gdi::PixelBuffer Screen() {
        Pump();
        gdi::PixelBuffer screen(window::ScreenWidth(), window::ScreenHeight());
        window::ComposeScreen(screen);
        return screen;
    }

    // Declared first, so it is set up before the recorder below and torn down after it.
    kernel::AttachedProcess self{u"\\Windows\\treeviewtest.exe"};
    HWND parent = nullptr;
    HWND tree = nullptr;
    HIMAGELIST images = nullptr;
    testing_support::MessageRecorder heard;
    // Answers to WM_NOTIFY by notification code. A code that is absent is answered with 0.
    std::map<UINT, LRESULT> vetoes;
    // Runs inside the notice. Items left in the tree are announced again when TearDown destroys
    // it, after the test's locals are gone, so a hook that captures locals by reference must be
    // reset or have no more notices to act on.
    std::function<void(const NMTREEVIEWW&)> onNotice;
};

// Insertion: each case inserts items and shows the tree that results.
struct InsertStep {
    // Also the key by which later steps of the case find this item, so it must be unique within
    // the case.
    const char* text;
    const char* parent; // "" for TVI_ROOT, "null" for a null parent, else an item's text
    const char* after;  // "first", "last", "sort", "null", or an item's text
};
struct InsertCase {
    const char* name;
    std::vector<InsertStep> steps;
    const char* outline;
};

TEST_F(TreeViewTest, InsertPlacesItemsWhereAsked) {
    // Some orders step by step: under P, x goes in, y goes first to give y,x, and z after y gives
    // y,z,x. In the sorted case a comparison by character code would put B (0x42) before a (0x61),
    // so "a,B,c" shows that case is ignored. In the case of another parent's sibling, x lies under
    // P, so n goes to the end of Q.
    const std::vector<InsertCase> cases = {
        {"last keeps the order",
         {{"A", "", "last"}, {"B", "", "last"}, {"C", "", "last"}},
         "A,B,C"},
        {"first goes in front", {{"A", "", "last"}, {"B", "", "first"}}, "B,A"},
        {"after a sibling", {{"A", "", "last"}, {"C", "", "last"}, {"B", "", "A"}}, "A,B,C"},
        {"after the last sibling", {{"A", "", "last"}, {"B", "", "A"}, {"C", "", "B"}}, "A,B,C"},
        {"null parent and null place are the top level's end",
         {{"A", "null", "null"}, {"B", "null", "null"}},
         "A,B"},
        {"children",
         {{"P", "", "last"}, {"x", "P", "last"}, {"y", "P", "first"}, {"z", "P", "y"}},
         "P(y,z,x)"},
        {"sorted ignores case", {{"a", "", "last"}, {"c", "", "last"}, {"B", "", "sort"}}, "a,B,c"},
        {"a sibling of another parent puts the item last",
         {{"P", "", "last"},
          {"x", "P", "last"},
          {"Q", "", "last"},
          {"y", "Q", "last"},
          {"n", "Q", "x"}},
         "P(x),Q(y,n)"},
        {"TVI_ROOT as the place puts the item last",
         {{"A", "", "last"},
          {"B", "", "root"},
          {"P", "", "first"},
          {"x", "P", "last"},
          {"y", "P", "root"}},
         "P(x,y),A,B"},
    };
    for (const InsertCase& test : cases) {
        SCOPED_TRACE(test.name);
        // Each case starts from an empty tree, and the map below starts empty too, so no handle is
        // carried over.
        TreeView_DeleteAllItems(tree);
        std::map<std::string, HTREEITEM> byText;
        for (const InsertStep& step : test.steps) {
            const std::string under = step.parent, after = step.after;
            // The map yields null for a text not inserted yet, and null counts as the top level. A
            // misspelt parent would therefore not fail here but in the outline.
            HTREEITEM parentItem = under.empty()     ? TVI_ROOT
                                   : under == "null" ? nullptr
                                                     : byText[under];
            // "first", "last", "sort", "root" and "null" are taken as places before any item is
            // looked up, so no item used as a place may bear one of these names.
            HTREEITEM afterItem = after == "first"  ? TVI_FIRST
                                  : after == "last" ? TVI_LAST
                                  : after == "sort" ? TVI_SORT
                                  : after == "root" ? TVI_ROOT
                                  : after == "null" ? nullptr
                                                    : byText[after];
            // The converted text lives only until this statement ends. The outline is read later,
            // so it also shows that the tree keeps its own copy.
            HTREEITEM item = Insert(parentItem, afterItem, Utf8ToWide(step.text).c_str());
            ASSERT_NE(item, nullptr);
            // Handles travel as menu item data, where 0 to 3 and 0x800 to 0x803 mean other things.
            const auto value = reinterpret_cast<UINT_PTR>(item);
            EXPECT_FALSE(value <= 3 || (value >= 0x800 && value <= 0x803));
            byText[step.text] = item;
        }
        EXPECT_EQ(Outline(), test.outline);
        EXPECT_EQ(TreeView_GetCount(tree), test.steps.size());
    }
}

TEST_F(TreeViewTest, InsertRefusesItemsThatDoNotExist) {
    HTREEITEM gone = Insert(TVI_ROOT, TVI_LAST, u"gone");
    // Leaves gone as a stale handle whose slot is free for the next item.
    TreeView_DeleteItem(tree, gone);
    HTREEITEM kept = Insert(TVI_ROOT, TVI_LAST, u"kept");
    EXPECT_NE(kept, gone); // a reused slot gets a new handle
    EXPECT_EQ(Insert(gone, TVI_LAST, u"under a deleted item"), nullptr);
    EXPECT_EQ(Insert(TVI_ROOT, gone, u"after a deleted item"), nullptr);
    // The value lies in the range that real handles keep clear of, so it can never match an item.
    EXPECT_EQ(Insert(reinterpret_cast<HTREEITEM>(0x802), TVI_LAST, u"small value"), nullptr);
    // A null structure must be refused with 0, not read.
    EXPECT_EQ(SendMessageW(tree, TVM_INSERTITEMW, 0, 0), 0);
    // The refused insertions must leave nothing behind.
    EXPECT_EQ(Outline(), "kept");
}

TEST_F(TreeViewTest, ItemsStayWholeAsTheTreeGrowsAndReusesTheirSlots) {
    // Enough items to fill several of the store's blocks, each under the one before, so that
    // the links run across the blocks' edges.
    constexpr int kCount = 300;
    std::vector<HTREEITEM> items;
    HTREEITEM under = TVI_ROOT;
    for (int i = 0; i < kCount; ++i) {
        const std::u16string text =
            u"item " + std::u16string(1, static_cast<char16_t>(u'A' + i % 26));
        // Each new item becomes the parent of the next, giving a chain 300 levels deep. The data
        // starts at 1, so the 0 of a zeroed record can never pass for a stored value.
        under = Insert(under, TVI_LAST, text.c_str(), i + 1);
        ASSERT_NE(under, nullptr);
        items.push_back(under);
    }
    EXPECT_EQ(TreeView_GetCount(tree), static_cast<UINT>(kCount));
    for (int i = 0; i < kCount; ++i) {
        TVITEMW record{};
        record.mask = TVIF_PARAM;
        record.hItem = items[static_cast<std::size_t>(i)];
        ASSERT_TRUE(TreeView_GetItem(tree, &record)) << i;
        EXPECT_EQ(record.lParam, i + 1);
        EXPECT_EQ(Text(items[static_cast<std::size_t>(i)]), "item " + std::string(1, 'A' + i % 26));
        // A top-level item reports null as its parent, not TVI_ROOT; each later item reports the
        // one inserted just before it.
        EXPECT_EQ(TreeView_GetParent(tree, items[static_cast<std::size_t>(i)]),
                  i == 0 ? nullptr : items[static_cast<std::size_t>(i - 1)]);
    }

    // Deleting the chain frees every slot; the new items take them again, under new handles.
    ClearNotices();
    EXPECT_TRUE(TreeView_DeleteItem(tree, items.front()));
    // One notice per item, although only the top of the chain was named in the call.
    EXPECT_EQ(DeletedTexts().size(), static_cast<std::size_t>(kCount));
    for (int i = 0; i < kCount; ++i) {
        HTREEITEM again = Insert(TVI_ROOT, TVI_LAST, u"again", i);
        ASSERT_NE(again, nullptr);
        EXPECT_NE(again, items[static_cast<std::size_t>(i)]);
    }
    EXPECT_EQ(TreeView_GetCount(tree), static_cast<UINT>(kCount));
    // The old handle must stay dead even though new items now fill the slots; it must not show one
    // of their texts.
    EXPECT_EQ(Text(items.back()), "<none>");
}

TEST_F(TreeViewTest, DeletingASubtreeNotifiesEveryItemChildrenFirstWithItsData) {
    // The tree is A(B(C,D),E),F with the data numbered in order of insertion. Deleting A goes
    // depth first: C and D, then their parent B, then E, and A last.
    HTREEITEM a = Insert(TVI_ROOT, TVI_LAST, u"A", 1);
    HTREEITEM b = Insert(a, TVI_LAST, u"B", 2);
    HTREEITEM c = Insert(b, TVI_LAST, u"C", 3);
    Insert(b, TVI_LAST, u"D", 4);
    Insert(a, TVI_LAST, u"E", 5);
    Insert(TVI_ROOT, TVI_LAST, u"F", 6);
    ClearNotices();

    EXPECT_TRUE(TreeView_DeleteItem(tree, a));
    // Each item can still be read while its notice is handled, so the parent can free its data.
    EXPECT_EQ(DeletedTexts(), (std::vector<std::string>{"C", "D", "B", "E", "A"}));
    std::vector<LPARAM> params;
    for (const Notice& notice : Notices())
        params.push_back(notice.oldParam);
    // The data must come in the same order as the texts: 3 and 4 for the leaves, 2 for B, 5 for E,
    // 1 for A.
    EXPECT_EQ(params, (std::vector<LPARAM>{3, 4, 2, 5, 1}));
    EXPECT_EQ(Notices().front().oldItem, c);
    EXPECT_EQ(Notices().back().oldItem, a);
    EXPECT_EQ(Outline(), "F");
    EXPECT_EQ(TreeView_GetCount(tree), 1u);
    EXPECT_EQ(Text(b), "<none>");
    // B went with its ancestor, so deleting it again fails and sends nothing that could free its
    // data twice.
    EXPECT_FALSE(TreeView_DeleteItem(tree, b));

    // TVI_ROOT deletes everything, and so does destroying the control.
    Insert(TVI_ROOT, TVI_LAST, u"G", 7);
    ClearNotices();
    EXPECT_TRUE(TreeView_DeleteAllItems(tree));
    EXPECT_EQ(DeletedTexts(), (std::vector<std::string>{"F", "G"}));
    EXPECT_EQ(TreeView_GetCount(tree), 0u);

    HTREEITEM h = Insert(TVI_ROOT, TVI_LAST, u"H", 8);
    Insert(h, TVI_LAST, u"I", 9);
    ClearNotices();
    // The items are announced while the window is going away, and their texts can still be read
    // then. TearDown looks at the parent alone, so the dead tree handle does no harm.
    DestroyWindow(tree);
    EXPECT_EQ(DeletedTexts(), (std::vector<std::string>{"I", "H"}));
}

TEST_F(TreeViewTest, DeletingTheSelectionMovesItToASiblingOrTheParent) {
    HTREEITEM a = Insert(TVI_ROOT, TVI_LAST, u"A");
    HTREEITEM b = Insert(a, TVI_LAST, u"B");
    HTREEITEM c = Insert(a, TVI_LAST, u"C");
    TreeView_Expand(tree, a, TVE_EXPAND);
    TreeView_SelectItem(tree, b);
    // Cleared after B is selected, so the first notice recorded belongs to the deletion.
    ClearNotices();
    TreeView_DeleteItem(tree, b);
    EXPECT_EQ(TreeView_GetSelection(tree), c);
    // Stops the test here if nothing came, since front() on an empty vector is undefined.
    ASSERT_FALSE(Notices().empty());
    // The change of selection is announced before the deletion notice, with C already named as the
    // new item.
    EXPECT_EQ(Notices().front().code, TVN_SELCHANGEDW);
    EXPECT_EQ(Notices().front().newItem, c);
    TreeView_DeleteItem(tree, c);
    // C was the last child, so there is no sibling left and the selection goes up to A.
    EXPECT_EQ(TreeView_GetSelection(tree), a);
    TreeView_DeleteAllItems(tree);
    EXPECT_EQ(TreeView_GetSelection(tree), nullptr);
}

TEST_F(TreeViewTest, GetItemCutsTheTextToTheBuffer) {
    HTREEITEM item = Insert(TVI_ROOT, TVI_LAST, u"Abcdef");
    struct Case {
        int capacity;
        std::u16string expected;
    };
    // The capacity counts the terminator: 1 leaves room for the terminator alone, 4 for "Abc", and
    // 7 is the exact fit for six letters.
    for (const Case& test :
         {Case{1, u""}, Case{4, u"Abc"}, Case{7, u"Abcdef"}, Case{64, u"Abcdef"}}) {
        SCOPED_TRACE(test.capacity);
        WCHAR buffer[80];
        // The filler shows a missing terminator as well as a write too far. The buffer has 80
        // places, so index 64, the largest capacity, can still be checked.
        std::fill(std::begin(buffer), std::end(buffer), u'#');
        TVITEMW record{};
        record.mask = TVIF_TEXT;
        record.hItem = item;
        record.pszText = buffer;
        record.cchTextMax = test.capacity;
        EXPECT_TRUE(TreeView_GetItem(tree, &record));
        EXPECT_EQ(std::u16string(buffer), test.expected);
        EXPECT_EQ(buffer[test.capacity], u'#'); // nothing written past the buffer
    }
    // No buffer, or none of it: nothing is written and nothing breaks.
    WCHAR untouched[4] = {u'x', 0, 0, 0};
    TVITEMW record{};
    record.mask = TVIF_TEXT;
    record.hItem = item;
    record.pszText = untouched;
    // With no room at all not even a terminator may be written, so the x must survive.
    record.cchTextMax = 0;
    EXPECT_TRUE(TreeView_GetItem(tree, &record));
    EXPECT_EQ(untouched[0], u'x');
    record.pszText = nullptr;
    record.cchTextMax = 10;
    EXPECT_TRUE(TreeView_GetItem(tree, &record));

    // An over-long text is kept whole and read back cut.
    const std::u16string longText(100000, u'w');
    TVITEMW set{};
    set.mask = TVIF_TEXT;
    set.hItem = item;
    set.pszText = const_cast<LPWSTR>(longText.c_str());
    EXPECT_TRUE(TreeView_SetItem(tree, &set));
    // What Text() can hold: 128 places less the terminator.
    EXPECT_EQ(Text(item), std::string(127, 'w'));
    Screen(); // painting it neither hangs nor breaks
}

TEST_F(TreeViewTest, SetAndGetItemFields) {
    HTREEITEM item = Insert(TVI_ROOT, TVI_LAST, u"old", 11, 2);
    HTREEITEM child = Insert(item, TVI_LAST, u"child");

    TVITEMW set{};
    set.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM | TVIF_STATE;
    set.hItem = item;
    set.pszText = const_cast<LPWSTR>(u"new");
    set.iImage = 5;
    set.iSelectedImage = 6;
    set.lParam = 42;
    set.state = TVIS_CUT | TVIS_SELECTED; // the selection cannot be set this way
    set.stateMask = TVIS_CUT | TVIS_SELECTED;
    EXPECT_TRUE(TreeView_SetItem(tree, &set));

    TVITEMW get{};
    // Leaves TVIF_TEXT out because this record has no buffer; the text is read through Text()
    // instead.
    get.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM | TVIF_STATE | TVIF_CHILDREN;
    get.hItem = item;
    get.stateMask = TVIS_CUT | TVIS_SELECTED | TVIS_EXPANDED;
    EXPECT_TRUE(TreeView_GetItem(tree, &get));
    EXPECT_EQ(Text(item), "new");
    EXPECT_EQ(get.iImage, 5);
    EXPECT_EQ(get.iSelectedImage, 6);
    EXPECT_EQ(get.lParam, 42);
    // TVIS_SELECTED was asked for but not taken, and the item was never expanded, so TVIS_CUT
    // stands alone.
    EXPECT_EQ(get.state, TVIS_CUT);
    EXPECT_EQ(get.cChildren, 1);

    // Only the bits of the state mask change, and only those are reported.
    set.mask = TVIF_STATE;
    set.state = 0;
    // A zero state under this mask clears the cut bit and touches nothing else.
    set.stateMask = TVIS_CUT;
    TreeView_SetItem(tree, &set);
    TreeView_SelectItem(tree, item);
    EXPECT_EQ(State(item) & (TVIS_CUT | TVIS_SELECTED), TVIS_SELECTED);
    // The item is selected by now, yet with this mask the answer must be 0, because the selected
    // bit was not asked about.
    get.stateMask = TVIS_CUT;
    TreeView_GetItem(tree, &get);
    EXPECT_EQ(get.state, 0u);

    get.hItem = child;
    get.mask = TVIF_CHILDREN;
    TreeView_GetItem(tree, &get);
    EXPECT_EQ(get.cChildren, 0);

    TreeView_DeleteItem(tree, child);
    // From here on both records name a deleted item, so reading and writing must both fail.
    get.hItem = set.hItem = child;
    EXPECT_FALSE(TreeView_GetItem(tree, &get));
    EXPECT_FALSE(TreeView_SetItem(tree, &set));
    EXPECT_FALSE(TreeView_GetItem(tree, nullptr));
}

TEST_F(TreeViewTest, GetItemFillsInTheStateWhenOnlyTheTextIsAsked) {
    HTREEITEM item = Insert(TVI_ROOT, TVI_LAST, u"folder", 0, 0, TVIS_CUT);
    Insert(item, TVI_LAST, u"child");
    TreeView_Expand(tree, item, TVE_EXPAND);
    TreeView_SelectItem(tree, item);
    // The three bits get there in three ways: by insertion, by expanding and by selecting.
    const UINT whole = TVIS_CUT | TVIS_EXPANDED | TVIS_SELECTED;
    const struct {
        UINT mask;
        UINT stateMask;
        UINT state;
    } cases[] = {
        {TVIF_TEXT, 0, whole},
        {TVIF_TEXT, TVIS_CUT, whole}, // the mask qualifies a TVIF_STATE request only
        {TVIF_TEXT | TVIF_STATE, TVIS_CUT, TVIS_CUT},
    };
    for (const auto& test : cases) {
        WCHAR buffer[16];
        TVITEMW record{};
        record.mask = test.mask;
        record.hItem = item;
        record.pszText = buffer;
        record.cchTextMax = 16;
        record.stateMask = test.stateMask;
        EXPECT_TRUE(TreeView_GetItem(tree, &record));
        // Compares the low 16 bits alone, leaving out whatever the record carries above them.
        EXPECT_EQ(record.state & 0xFFFF, test.state)
            << "mask " << test.mask << " state mask " << test.stateMask;
    }
}

TEST_F(TreeViewTest, CollapsingAnItemThatIsCollapsedAlreadyReturnsFalse) {
    HTREEITEM never = Insert(TVI_ROOT, TVI_LAST, u"never opened");
    Insert(never, TVI_LAST, u"child");
    HTREEITEM closed = Insert(TVI_ROOT, TVI_LAST, u"opened and closed");
    Insert(closed, TVI_LAST, u"child");
    TreeView_Expand(tree, closed, TVE_EXPAND);
    TreeView_Expand(tree, closed, TVE_COLLAPSE);
    // Opening and closing the second folder sent notices of their own; they must not count against
    // the refused collapses.
    ClearNotices();
    for (HTREEITEM item : {never, closed})
        EXPECT_FALSE(TreeView_Expand(tree, item, TVE_COLLAPSE)) << Text(item);
    EXPECT_TRUE(Notices().empty());
}

TEST_F(TreeViewTest, TheDeletionNoticeOffersTheHandleAndTheParamOnly) {
    // A is given an image and a state on purpose: the notice must not offer them although the item
    // has them.
    HTREEITEM a = Insert(TVI_ROOT, TVI_LAST, u"A", 1, 2, TVIS_CUT);
    Insert(a, TVI_LAST, u"B", 3);
    Insert(TVI_ROOT, TVI_LAST, u"C", 4);
    std::vector<UINT> masks;
    // The hook captures a local by reference. The tree is emptied before the test ends, so
    // TearDown has no deletion left to report to it.
    onNotice = [&masks](const NMTREEVIEWW& notice) {
        if (notice.hdr.code == TVN_DELETEITEMW)
            masks.push_back(notice.itemOld.mask);
    };
    TreeView_DeleteItem(tree, a);
    TreeView_DeleteAllItems(tree);
    // One mask each for B, A and C. The parentheses matter: braces would make a vector of two
    // elements, 3 and the mask.
    EXPECT_EQ(masks, std::vector<UINT>(3, TVIF_HANDLE | TVIF_PARAM));
    EXPECT_EQ(Notices().front().oldParam, 3); // what the mask offers is there
}

TEST_F(TreeViewTest, GetNextItemWalksTheTree) {
    HTREEITEM a = Insert(TVI_ROOT, TVI_LAST, u"A");
    HTREEITEM b = Insert(a, TVI_LAST, u"B");
    HTREEITEM c = Insert(b, TVI_LAST, u"C");
    HTREEITEM d = Insert(a, TVI_LAST, u"D");
    HTREEITEM e = Insert(TVI_ROOT, TVI_LAST, u"E");
    TreeView_Expand(tree, a, TVE_EXPAND); // B stays collapsed, so C is not shown
    TreeView_SelectItem(tree, d);
    struct Case {
        const char* name;
        UINT relation;
        HTREEITEM from;
        HTREEITEM expected;
    };
    // The rows shown are A, B, D and E. From D there is no next sibling, so the search climbs to A
    // and takes its sibling E. Going back from E, A is open, so the answer is D, its last shown
    // descendant, and not A itself.
    const std::vector<Case> cases = {
        {"root", TVGN_ROOT, nullptr, a},
        {"child of the top level", TVGN_CHILD, nullptr, a},
        {"child", TVGN_CHILD, a, b},
        {"no child", TVGN_CHILD, d, nullptr},
        {"next", TVGN_NEXT, b, d},
        {"no next", TVGN_NEXT, e, nullptr},
        {"previous", TVGN_PREVIOUS, d, b},
        {"no previous", TVGN_PREVIOUS, a, nullptr},
        {"parent", TVGN_PARENT, c, b},
        {"top level has no parent", TVGN_PARENT, a, nullptr},
        {"caret", TVGN_CARET, nullptr, d},
        {"first visible", TVGN_FIRSTVISIBLE, nullptr, a},
        {"next visible goes down", TVGN_NEXTVISIBLE, a, b},
        {"next visible skips collapsed children", TVGN_NEXTVISIBLE, b, d},
        {"next visible climbs", TVGN_NEXTVISIBLE, d, e},
        {"next visible ends", TVGN_NEXTVISIBLE, e, nullptr},
        {"a hidden item has no next visible", TVGN_NEXTVISIBLE, c, nullptr},
        {"previous visible", TVGN_PREVIOUSVISIBLE, e, d},
        {"previous visible to the parent", TVGN_PREVIOUSVISIBLE, b, a},
        {"last visible", TVGN_LASTVISIBLE, nullptr, e},
        {"unknown item", TVGN_NEXT, reinterpret_cast<HTREEITEM>(0x12345), nullptr},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(TreeView_GetNextItem(tree, test.from, test.relation), test.expected);
    }
}

TEST_F(TreeViewTest, HitTestTellsIconLabelIndentButtonAndNowhereApart) {
    // Without an image list there would be no icon area to hit.
    UseImages({0xC00000});
    HTREEITEM top = Insert(TVI_ROOT, TVI_LAST, u"Top");
    HTREEITEM folder = Insert(top, TVI_LAST, u"Folder");
    Insert(folder, TVI_LAST, u"Inner");
    TreeView_Expand(tree, top, TVE_EXPAND);
    const RECT label = LabelRect(folder);
    const int middle = (label.top + label.bottom) / 2;
    // Each level has a column one indent wide. Folder is one level down, so its button is centred
    // at indent + indent / 2, while 0 to indent belongs to its ancestor's column.
    const int indent = static_cast<int>(SendMessageW(tree, TVM_GETINDENT, 0, 0));
    RECT client;
    GetClientRect(tree, &client);
    struct Case {
        const char* name;
        POINT point;
        UINT flags;
        HTREEITEM item;
    };
    const std::vector<Case> cases = {
        {"label", {(label.left + label.right) / 2, middle}, TVHT_ONITEMLABEL, folder},
        {"icon", {label.left - window::Scaled(8), middle}, TVHT_ONITEMICON, folder},
        {"button of an item with children",
         {indent + indent / 2, middle},
         TVHT_ONITEMBUTTON,
         folder},
        {"indent of an ancestor's column", {indent / 2, middle}, TVHT_ONITEMINDENT, folder},
        {"right of the label", {label.right + 3, middle}, TVHT_ONITEMRIGHT, folder},
        {"below the last item", {label.left, client.bottom - 2}, TVHT_NOWHERE, nullptr},
        {"left of the control", {-3, middle}, TVHT_TOLEFT, nullptr},
        {"above and right of the control",
         {client.right + 1, -1},
         TVHT_ABOVE | TVHT_TORIGHT,
         nullptr},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        TVHITTESTINFO info{test.point, 0, nullptr};
        EXPECT_EQ(TreeView_HitTest(tree, &info), test.item);
        EXPECT_EQ(info.flags, test.flags);
        EXPECT_EQ(info.hItem, test.item);
        // The test the context menu makes: on the item only with one of the three bits.
        const bool onItem = test.flags == TVHT_ONITEMLABEL || test.flags == TVHT_ONITEMICON;
        // 0x46 joins the icon (0x02), label (0x04) and state icon (0x40) bits. Button, indent and
        // right of the label lie outside it, so those points count as not on the item.
        EXPECT_EQ((info.flags & 0x46) != 0, onItem);
    }
}

TEST_F(TreeViewTest, WithoutLinesAtTheRootTopLevelItemsHaveNoButton) {
    DestroyWindow(tree);
    // Stored in the member because Insert, LabelRect and the others use it, and given the same
    // identifier for the check in DescribeToParent.
    tree =
        CreateWindowExW(0, WC_TREEVIEWW, u"", WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES,
                        0, 0, 200, 200, parent, reinterpret_cast<HMENU>(kTreeId), nullptr, nullptr);
    HTREEITEM top = Insert(TVI_ROOT, TVI_LAST, u"Top");
    HTREEITEM folder = Insert(top, TVI_LAST, u"Folder");
    Insert(folder, TVI_LAST, u"Inner");
    TreeView_Expand(tree, top, TVE_EXPAND);
    const int indent = static_cast<int>(SendMessageW(tree, TVM_GETINDENT, 0, 0));
    const RECT topLabel = LabelRect(top);
    const RECT folderLabel = LabelRect(folder);
    EXPECT_LT(topLabel.left, indent); // no column of its own
    EXPECT_EQ(folderLabel.left, topLabel.left + indent);
    // Folder's label starts one indent to the right of Top's, so half an indent past Top's left
    // edge is the middle of Folder's button column.
    TVHITTESTINFO info{
        {topLabel.left + indent / 2, (folderLabel.top + folderLabel.bottom) / 2}, 0, nullptr};
    TreeView_HitTest(tree, &info);
    EXPECT_EQ(info.flags, TVHT_ONITEMBUTTON);
    EXPECT_EQ(info.hItem, folder);
}

TEST_F(TreeViewTest, ExpandCollapseAndToggleChangeTheStateWithNotices) {
    HTREEITEM a = Insert(TVI_ROOT, TVI_LAST, u"A");
    HTREEITEM b = Insert(a, TVI_LAST, u"B");
    HTREEITEM leaf = Insert(TVI_ROOT, TVI_LAST, u"leaf");
    ClearNotices();

    EXPECT_TRUE(TreeView_Expand(tree, a, TVE_EXPAND));
    EXPECT_TRUE(State(a) & TVIS_EXPANDED);
    // Exactly two notices in a fixed order: the question first, then the report that it was done.
    ASSERT_EQ(Notices().size(), 2u);
    EXPECT_EQ(Notices()[0].code, TVN_ITEMEXPANDINGW);
    EXPECT_EQ(Notices()[1].code, TVN_ITEMEXPANDEDW);
    EXPECT_EQ(Notices()[1].action, TVE_EXPAND);
    EXPECT_EQ(Notices()[1].newItem, a);

    // Collapsing hides the selected child, and the selection moves up to the collapsed item.
    TreeView_SelectItem(tree, b);
    EXPECT_TRUE(TreeView_Expand(tree, a, TVE_TOGGLE));
    EXPECT_FALSE(State(a) & TVIS_EXPANDED);
    EXPECT_EQ(TreeView_GetSelection(tree), a);
    EXPECT_TRUE(TreeView_Expand(tree, a, TVE_TOGGLE));
    EXPECT_TRUE(State(a) & TVIS_EXPANDED);
    EXPECT_TRUE(TreeView_Expand(tree, a, TVE_COLLAPSE));
    EXPECT_FALSE(State(a) & TVIS_EXPANDED);

    // An item without children cannot be expanded.
    EXPECT_FALSE(TreeView_Expand(tree, leaf, TVE_EXPAND));
    EXPECT_FALSE(State(leaf) & TVIS_EXPANDED);

    // The parent may refuse.
    vetoes[TVN_ITEMEXPANDINGW] = TRUE;
    EXPECT_FALSE(TreeView_Expand(tree, a, TVE_EXPAND));
    EXPECT_FALSE(State(a) & TVIS_EXPANDED);
    // The refusal would otherwise also stop the expansion that the next step needs.
    vetoes.clear();

    // Collapse-reset also deletes the children, with their notices.
    TreeView_Expand(tree, a, TVE_EXPAND);
    ClearNotices();
    EXPECT_TRUE(TreeView_Expand(tree, a, TVE_COLLAPSE | TVE_COLLAPSERESET));
    EXPECT_EQ(DeletedTexts(), std::vector<std::string>{"B"});
    EXPECT_EQ(Outline(), "A,leaf");
}

TEST_F(TreeViewTest, KeysMoveTheSelectionAndExpandAndCollapse) {
    HTREEITEM a = Insert(TVI_ROOT, TVI_LAST, u"A");
    Insert(a, TVI_LAST, u"B");
    Insert(a, TVI_LAST, u"C");
    Insert(TVI_ROOT, TVI_LAST, u"D");
    struct Step {
        BYTE key;
        const char* selected;
        bool expanded; // A's state afterwards
    };
    // Down with no selection picks the first item. Right opens a closed folder and, once it is
    // open, steps to its first child; Left goes from a child to its parent and then closes it.
    // Down on the last row stays there. With A closed, Down goes from A straight to D.
    const std::vector<Step> steps = {
        {VK_DOWN, "A", false}, {VK_RIGHT, "A", true}, {VK_RIGHT, "B", true}, {VK_DOWN, "C", true},
        {VK_DOWN, "D", true},  {VK_DOWN, "D", true},  {VK_UP, "C", true},    {VK_LEFT, "A", true},
        {VK_LEFT, "A", false}, {VK_DOWN, "D", false}, {VK_HOME, "A", false}, {VK_END, "D", false},
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        ClearNotices();
        // Sent straight to the tree, so the test needs neither the focus nor the message queue.
        SendMessageW(tree, WM_KEYDOWN, steps[i].key, 0);
        EXPECT_EQ(Text(TreeView_GetSelection(tree)), steps[i].selected);
        EXPECT_EQ((State(a) & TVIS_EXPANDED) != 0, steps[i].expanded);
        for (const Notice& notice : Notices()) {
            if (notice.code == TVN_SELCHANGEDW) {
                // Steps that merely open or close A need not change the selection, so this checks
                // the cause wherever a change is reported and does not demand one.
                EXPECT_EQ(notice.action, TVC_BYKEYBOARD);
            }
        }
    }
}

// A parent may close the tree from inside any notice, as a dialog that accepts the chosen folder
// does; the tree's work after the notice must then be harmless.
TEST_F(TreeViewTest, AParentMayDestroyTheTreeInsideANotice) {
    struct Case {
        const char* name;
        UINT code;
        BYTE key; // sent to the tree with the selection on A, which holds B and is collapsed
    };
    const Case cases[] = {
        {"selection changing", TVN_SELCHANGINGW, VK_DOWN},
        {"selection changed", TVN_SELCHANGEDW, VK_DOWN},
        {"expanding", TVN_ITEMEXPANDINGW, VK_RIGHT},
        {"expanded", TVN_ITEMEXPANDEDW, VK_RIGHT},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Each round destroys its tree, so every round after the first needs a new one; the first
        // uses the tree from SetUp.
        if (!IsWindow(tree))
            tree = MakeTree(window::Scaled(200), window::Scaled(200));
        HTREEITEM a = Insert(TVI_ROOT, TVI_LAST, u"A");
        Insert(a, TVI_LAST, u"B");
        Insert(TVI_ROOT, TVI_LAST, u"C");
        TreeView_SelectItem(tree, a);
        ClearNotices();
        const HWND doomed = tree;
        onNotice = [&test, doomed](const NMTREEVIEWW& notice) {
            // Destroying the tree sends further notices through this same hook. The two checks
            // keep them from destroying it a second time.
            if (notice.hdr.code == test.code && IsWindow(doomed))
                DestroyWindow(doomed);
        };
        SendMessageW(tree, WM_KEYDOWN, test.key, 0);
        // The hook refers to this round's test case, so it must go before the round ends.
        onNotice = nullptr;
        EXPECT_FALSE(IsWindow(doomed));
        // The items went with the window, each announced once.
        EXPECT_EQ(DeletedTexts(), (std::vector<std::string>{"B", "A", "C"}));
    }
}

// The tree's own procedure, as returned by SetWindowLongW. It is a global because a window
// procedure is a plain function that can capture nothing, so one tree at a time can be subclassed
// this way.
WNDPROC treeProc = nullptr;
// Swallows Left and Right when pressed and hands everything else, their release included, to the
// tree.
LRESULT TakeArrowsAside(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_KEYDOWN && (wParam == VK_LEFT || wParam == VK_RIGHT))
        return 1;
    return CallWindowProcW(treeProc, window, message, wParam, lParam);
}

TEST_F(TreeViewTest, ASubclassTakesKeysBeforeTheTree) {
    HTREEITEM a = Insert(TVI_ROOT, TVI_LAST, u"A");
    Insert(a, TVI_LAST, u"B");
    Insert(TVI_ROOT, TVI_LAST, u"C");
    TreeView_SelectItem(tree, a);
    treeProc = reinterpret_cast<WNDPROC>(
        SetWindowLongW(tree, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&TakeArrowsAside)));
    // keybd_event sends keys to whichever window has the focus, so the parent must be in front and
    // the tree focused. Sending WM_KEYDOWN directly would not need this.
    SetForegroundWindow(parent);
    SetFocus(tree);
    for (BYTE key : {VK_RIGHT, VK_DOWN}) {
        keybd_event(key, 0, 0, 0);
        keybd_event(key, 0, KEYEVENTF_KEYUP, 0);
    }
    Pump();
    // Had Right got through, A would be open and Down would have chosen B. With A still closed,
    // Down goes to C.
    EXPECT_FALSE(State(a) & TVIS_EXPANDED);
    EXPECT_EQ(Text(TreeView_GetSelection(tree)), "C");
}

TEST_F(TreeViewTest, TheStylusSelectsItemsAndOpensFolders) {
    UseImages({0x00A000});
    HTREEITEM a = Insert(TVI_ROOT, TVI_LAST, u"Alpha");
    HTREEITEM b = Insert(a, TVI_LAST, u"Beta");
    HTREEITEM c = Insert(TVI_ROOT, TVI_LAST, u"Gamma");
    const int indent = static_cast<int>(SendMessageW(tree, TVM_GETINDENT, 0, 0));

    // Taken while Alpha is closed. Opening it pushes Gamma down a row, so this rectangle must not
    // be used after that.
    const RECT label = LabelRect(c);
    ClearNotices();
    Tap({label.left + 2, (label.top + label.bottom) / 2});
    EXPECT_EQ(TreeView_GetSelection(tree), c);
    EXPECT_EQ(GetFocus(), tree);
    ASSERT_FALSE(Notices().empty());
    EXPECT_EQ(Notices().back().code, TVN_SELCHANGEDW);
    EXPECT_EQ(Notices().back().action, TVC_BYMOUSE);

    // The button opens a folder without selecting it.
    const RECT alpha = LabelRect(a);
    // The middle of the first column, where a top-level item has its button.
    Tap({indent / 2, (alpha.top + alpha.bottom) / 2});
    EXPECT_TRUE(State(a) & TVIS_EXPANDED);
    EXPECT_EQ(TreeView_GetSelection(tree), c);

    // Beside the label nothing changes.
    Tap({LabelRect(b).right + 10, (LabelRect(b).top + LabelRect(b).bottom) / 2});
    EXPECT_EQ(TreeView_GetSelection(tree), c);

    // A double tap on a folder's label toggles it.
    const POINT onAlpha = OnScreen({alpha.left + 2, (alpha.top + alpha.bottom) / 2});
    // Tap() pauses after each touch, which would make these two separate taps, so the stylus is
    // driven directly. Alpha is the first row, so its earlier rectangle still holds.
    for (int i = 0; i < 2; ++i) {
        window::StylusDown(onAlpha.x, onAlpha.y);
        window::StylusUp(onAlpha.x, onAlpha.y);
    }
    Pump();
    EXPECT_EQ(TreeView_GetSelection(tree), a);
    // It was open from the tap on the button, so toggling closes it.
    EXPECT_FALSE(State(a) & TVIS_EXPANDED);
}

TEST_F(TreeViewTest, TapAndHoldSelectsTheItemAndReachesTheParentAsContextMenu) {
    HTREEITEM a = Insert(TVI_ROOT, TVI_LAST, u"Alpha");
    HTREEITEM b = Insert(TVI_ROOT, TVI_LAST, u"Beta");
    TreeView_SelectItem(tree, a);
    const RECT label = LabelRect(b);
    const POINT onB = OnScreen({label.left + 2, (label.top + label.bottom) / 2});
    window::StylusTapAndHold(onB.x, onB.y);
    Pump();
    EXPECT_EQ(TreeView_GetSelection(tree), b);
    ASSERT_EQ(ContextMenus().size(), 1u);
    EXPECT_EQ(ContextMenus()[0].x, onB.x);
    EXPECT_EQ(ContextMenus()[0].y, onB.y);

    // Beside the items the gesture still arrives, and the selection stays.
    Sleep(1000);
    // Beta is the last item, so a point well below its label lies beside all the rows.
    const POINT beside = OnScreen({label.right + 20, label.bottom + 40});
    window::StylusTapAndHold(beside.x, beside.y);
    Pump();
    EXPECT_EQ(TreeView_GetSelection(tree), b);
    // The total for both gestures, as nothing was cleared between them.
    EXPECT_EQ(ContextMenus().size(), 2u);
}

TEST_F(TreeViewTest, ScrollingKeepsTheSelectionInView) {
    std::vector<HTREEITEM> rows;
    // With the folder added there are 51 top-level rows, far more than the tree's height can show.
    for (int i = 0; i < 50; ++i)
        rows.push_back(Insert(TVI_ROOT, TVI_LAST, Utf8ToWide("item " + std::to_string(i)).c_str()));
    HTREEITEM folder = Insert(TVI_ROOT, TVI_LAST, u"folder");
    HTREEITEM deep = Insert(Insert(folder, TVI_LAST, u"inner"), TVI_LAST, u"deep");
    RECT client;
    GetClientRect(tree, &client);
    // Fails for an item under a closed parent, which has no rectangle, and for a row cut off at
    // the top or bottom edge.
    auto inView = [&](HTREEITEM item) {
        RECT rect{};
        return TreeView_GetItemRect(tree, item, &rect, FALSE) && rect.top >= 0 &&
               rect.bottom <= client.bottom;
    };

    TreeView_SelectItem(tree, rows[0]);
    SendMessageW(tree, WM_KEYDOWN, VK_END, 0);
    // End goes to the last row shown. The folder is closed, so that is the folder itself and not
    // an item inside it.
    EXPECT_EQ(TreeView_GetSelection(tree), folder);
    EXPECT_TRUE(inView(folder));
    EXPECT_NE(TreeView_GetFirstVisible(tree), rows[0]);
    SendMessageW(tree, WM_KEYDOWN, VK_HOME, 0);
    EXPECT_EQ(TreeView_GetFirstVisible(tree), rows[0]);

    // Making a hidden item visible opens its ancestors and scrolls to it.
    EXPECT_TRUE(TreeView_EnsureVisible(tree, deep));
    EXPECT_TRUE(State(folder) & TVIS_EXPANDED);
    EXPECT_TRUE(inView(deep));

    // Items inserted above the view do not move it.
    TreeView_SelectSetFirstVisible(tree, rows[20]);
    EXPECT_EQ(TreeView_GetFirstVisible(tree), rows[20]);
    // This moves each existing row down by one, so the view has to hold on to its first item and
    // not to a row number.
    Insert(TVI_ROOT, TVI_FIRST, u"new first");
    EXPECT_EQ(TreeView_GetFirstVisible(tree), rows[20]);

    // The scroll bar's down arrow scrolls by one row.
    const POINT downArrow{client.right - 3, client.bottom - 3};
    Tap(downArrow);
    EXPECT_EQ(TreeView_GetFirstVisible(tree), rows[21]);
}

TEST_F(TreeViewTest, RedrawOffHoldsPaintingUntilOneRepaint) {
    testing_support::MessageRecorder paints;
    paints.Only({WM_PAINT});
    paints.Subclass(tree);
    // The first painting of the new window must be over before counting starts, or it would be
    // counted too.
    Pump();
    paints.Clear();
    SendMessageW(tree, WM_SETREDRAW, FALSE, 0);
    HTREEITEM folder = Insert(TVI_ROOT, TVI_LAST, u"folder");
    HTREEITEM last = nullptr;
    for (int i = 0; i < 100; ++i)
        last = Insert(folder, TVI_LAST, u"entry");
    TreeView_Expand(tree, folder, TVE_EXPAND);
    TreeView_SelectItem(tree, last);
    // Gives a paint message the chance to arrive. Without this the zero below would prove nothing.
    Pump();
    EXPECT_EQ(paints.Messages().size(), 0u);
    SendMessageW(tree, WM_SETREDRAW, TRUE, 0);
    Pump();
    EXPECT_EQ(paints.Messages().size(), 1u);
    // The selection made while redrawing was off is scrolled into view.
    RECT rect{};
    RECT client;
    GetClientRect(tree, &client);
    EXPECT_TRUE(TreeView_GetItemRect(tree, last, &rect, FALSE));
    EXPECT_GE(rect.top, 0);
    EXPECT_LE(rect.bottom, client.bottom);
}

// The darkest pixel of an area, by the sum of its channels.
std::uint32_t Darkest(const gdi::PixelBuffer& screen, const RECT& area) {
    // Starts from white, so an empty area gives white.
    std::uint32_t darkest = 0xFFFFFF;
    // Adds the three channels: 0xD00000 counts 208 and 0x808080 counts 384, so the pure red is the
    // darker of the two.
    auto sum = [](std::uint32_t p) { return (p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF); };
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            if (sum(screen.At(x, y)) < sum(darkest))
                darkest = screen.At(x, y);
        }
    }
    return darkest;
}

RECT OnScreenRect(HWND window, RECT rect) {
    // ClientToScreen moves one point at a time. The right and bottom edges stay exclusive, so the
    // last pixel inside is one less.
    POINT corners[2] = {{rect.left, rect.top}, {rect.right, rect.bottom}};
    ClientToScreen(window, &corners[0]);
    ClientToScreen(window, &corners[1]);
    return RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

TEST_F(TreeViewTest, CutItemsAreDrawnDimmed) {
    UseImages({0xD00000});
    HTREEITEM plain = Insert(TVI_ROOT, TVI_LAST, u"Plain", 0, 0);
    // Has the same text and icon as the first item, so any difference in the picture comes from
    // the cut state.
    HTREEITEM cut = Insert(TVI_ROOT, TVI_LAST, u"Plain", 0, 0, TVIS_CUT);
    const gdi::PixelBuffer screen = Screen();
    const RECT plainLabel = OnScreenRect(tree, LabelRect(plain));
    const RECT cutLabel = OnScreenRect(tree, LabelRect(cut));
    // Icons stand to the left of the label. Nine scaled pixels back falls within the coloured
    // square and clear of its transparent ring.
    const int iconX = plainLabel.left - window::Scaled(9);
    const std::uint32_t plainIcon = screen.At(iconX, (plainLabel.top + plainLabel.bottom) / 2);
    const std::uint32_t cutIcon = screen.At(iconX, (cutLabel.top + cutLabel.bottom) / 2);
    EXPECT_EQ(plainIcon, 0xD00000u);
    // Red goes from 208 towards 255, halfway being 231.5, drawn as 232 or 0xE8. Green and blue go
    // from 0 to 127.5, drawn as 0x80.
    EXPECT_EQ(cutIcon >> 16, 0xE8u); // halfway to white
    EXPECT_EQ(cutIcon & 0xFFFF, 0x8080u);
    // The plain label's text is black; the cut one's is grey.
    EXPECT_LT(Darkest(screen, plainLabel) & 0xFF, 0x30u);
    const std::uint32_t cutText = Darkest(screen, cutLabel);
    // The bounds keep grey text apart from black below and from the white ground above, without
    // fixing an exact shade.
    EXPECT_GE(cutText & 0xFF, 0x60u);
    EXPECT_LT(cutText & 0xFF, 0xE0u);
}

// Looks at a populated tree at both screen densities: white ground, dotted lines, a minus
// button on the open folder, icons, the selection highlighted and the scroll bar. With
// TALVO_TEST_SHOTS set to a folder, the pictures are written there to be looked at.
TEST_F(TreeViewTest, APopulatedTreeLooksRight) {
    for (int dpi : {96, 192}) {
        SCOPED_TRACE(dpi);
        // SetUp made its windows at 96 dpi, and the second round finds those of the first, so
        // everything is rebuilt for the density at hand. The window goes before the list it uses.
        DestroyWindow(parent);
        if (images)
            ImageList_Destroy(images);
        // Cleared at once, so that TearDown cannot free the same list again if the round stops
        // early.
        images = nullptr;
        SetScreenDpi(dpi);
        parent = MakeParent();
        // Eight rows high, so that the scroll bar shows.
        tree = MakeTree(window::ScreenWidth() - window::Scaled(8), window::Scaled(150));
        // The items name these colours by index, so the folders, which use image 1, must show
        // 0xE0A020 further down.
        UseImages({0x3060C0, 0xE0A020, 0x20A040, 0x808080});
        SetFocus(tree);
        HTREEITEM right = Insert(TVI_ROOT, TVI_LAST, u"Talvo", 0, 0);
        HTREEITEM games = Insert(right, TVI_LAST, u"Games", 0, 1);
        Insert(games, TVI_LAST, u"Solitaire", 0, 2);
        Insert(games, TVI_LAST, u"Чернила", 0, 2);
        HTREEITEM calendar = Insert(right, TVI_LAST, u"Calendar", 0, 2);
        Insert(right, TVI_LAST, u"[--]", 0, 3);
        HTREEITEM tools = Insert(right, TVI_LAST, u"Tools", 0, 1, TVIS_CUT);
        Insert(tools, TVI_LAST, u"Notes", 0, 2);
        HTREEITEM left = Insert(TVI_ROOT, TVI_LAST, u"Left Menu", 0, 0);
        Insert(left, TVI_LAST, u"Talvo Editor", 0, 0);
        // With these three open and Tools left closed, nine rows are shown, one more than fits.
        TreeView_Expand(tree, right, TVE_EXPAND);
        TreeView_Expand(tree, games, TVE_EXPAND);
        TreeView_Expand(tree, left, TVE_EXPAND);
        TreeView_SelectItem(tree, calendar);
        const gdi::PixelBuffer screen = Screen();

        // The screen size is part of the name, so the two densities do not overwrite each other:
        // 240x320 and 480x640.
        ASSERT_TRUE(testing_support::WriteShot(
            screen, "tree_view_" + std::to_string(window::ScreenWidth()) + "x" +
                        std::to_string(window::ScreenHeight()) + ".png"));

        RECT client;
        GetClientRect(tree, &client);
        const RECT onScreen = OnScreenRect(tree, client);
        // A point in the first row beyond the end of its short label, where nothing but the ground
        // may be drawn.
        EXPECT_EQ(screen.At(onScreen.left + window::Scaled(150), onScreen.top + 2), 0xFFFFFFu);
        // The scroll bar: its edge beside the rows, and its track below the thumb.
        const int barLeft = onScreen.right - GetSystemMetrics(SM_CXVSCROLL);
        EXPECT_EQ(screen.At(barLeft, (onScreen.top + onScreen.bottom) / 2), 0x000000u);
        EXPECT_EQ(
            screen.At(onScreen.right - window::Scaled(3), onScreen.bottom - window::Scaled(18)),
            0xD6D3CEu);
        // The selected label is highlighted with white text.
        const RECT selected = OnScreenRect(tree, LabelRect(calendar));
        EXPECT_EQ(screen.At(selected.left + 1, selected.top + 1), 0x00009Cu);
        // The rectangle's right and bottom edges are exclusive, so one less is the last pixel that
        // must still be highlighted.
        EXPECT_EQ(screen.At(selected.right - 1, selected.bottom - 1), 0x00009Cu);
        // The open folder's button: a grey frame around a minus and no plus.
        const int indent = static_cast<int>(SendMessageW(tree, TVM_GETINDENT, 0, 0));
        const RECT gamesLabel = OnScreenRect(tree, LabelRect(games));
        // Games is one level down, so its button sits in the middle of the second column.
        const int centreX = onScreen.left + indent + indent / 2;
        const int centreY = (gamesLabel.top + gamesLabel.bottom) / 2;
        const int half = window::Scaled(4);
        EXPECT_EQ(screen.At(centreX - half, centreY), 0x808080u);
        EXPECT_EQ(screen.At(centreX, centreY), 0x000000u);
        // Two scaled pixels below the top of the frame, on its vertical axis: a plus would have
        // its upright stroke here, a minus leaves it white.
        EXPECT_EQ(screen.At(centreX, centreY - half + window::Scaled(2)), 0xFFFFFFu);
        // The icon of the folder, and the dotted line from the top item down to the left root.
        EXPECT_EQ(screen.At(gamesLabel.left - window::Scaled(9), centreY), 0xE0A020u);
        // The first column beside Games, where the line joining the two top-level items passes.
        const int lineX = onScreen.left + indent / 2;
        int grey = 0;
        for (int y = gamesLabel.top; y < gamesLabel.bottom; ++y)
            grey += screen.At(lineX, y) == 0x808080u ? 1 : 0;
        // A dotted line colours about every other pixel, so half the row's height is expected. One
        // less is allowed for where the pattern starts: a row of 18 pixels needs at least 8.
        EXPECT_GE(grey, (gamesLabel.bottom - gamesLabel.top) / 2 - 1);
    }
}

} // namespace
