// The icon cache: its default pictures at both screen densities, lookups of menu paths, and the
// icon pass over a menu, alone and while the user-interface thread draws and edits.
#include "talvo/menu/icon_cache.h"

#include "platform/controls/controls.h"
#include "platform/controls/tree_view.h"
#include "platform/gdi/icon.h"
#include "platform/gdi/image_list.h"
#include "platform/gdi/resource_images.h"
#include "platform/gdi/surface_dc.h"
#include "platform/kernel/resources.h"
#include "platform/shell/file_info.h"
#include "talvo/menu/menu_tree.h"
#include "talvo/menu/tree_view_menu_nodes.h"
#include "talvo/res/resource_ids.h"
#include "tests/talvo/menu/main_dialog_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace menu_test;

// Pixels of a picture drawn on white.
std::vector<std::uint32_t> Pixels(int width, int height, const std::function<void(HDC)>& draw) {
    // The ground is plain white, so a transparent pixel comes out as 0xFFFFFF and two pictures can
    // be compared word by word, mask included.
    gdi::PixelBuffer buffer(width, height, 0xFFFFFF);
    HDC dc = gdi::CreateSurfaceDC(&buffer, POINT{0, 0}, buffer.Bounds());
    draw(dc);
    DeleteDC(dc);
    // Copies width * height values out in one run, rows from top to bottom, before the buffer goes
    // out of scope. The pixel at (x, y) is element y * width + x.
    return {buffer.Data(), buffer.Data() + static_cast<std::size_t>(width) * height};
}

// Draws a cached picture at the image list's own size, so nothing is scaled and the result can be
// held against IconPixels of an icon of that size.
std::vector<std::uint32_t> PictureOf(IconCache& cache, int index) {
    int width = 0;
    int height = 0;
    ImageList_GetIconSize(cache.ImageList(), &width, &height);
    return Pixels(width, height, [&](HDC dc) { cache.Draw(index, dc, 0, 0, ILD_TRANSPARENT); });
}

// The reference for PictureOf: the same white ground and size, but drawn straight from an icon
// handle. DI_NORMAL applies both mask and image, as ILD_TRANSPARENT does for the list.
std::vector<std::uint32_t> IconPixels(HICON icon, int width, int height) {
    return Pixels(width, height, [&](HDC dc) {
        DrawIconEx(dc, 0, 0, icon, width, height, 0, nullptr, DI_NORMAL);
    });
}

// Gives each test a program, a second program used for edits, and a shortcut to the first. The
// tests that need a tree call MakeTree themselves; the others use an IconCache alone.
class IconCacheTest : public MainDialogFixture {
protected:
    // The base class sets up before the files are written into its folder. The number in the
    // shortcut's text is the length of its target: \Windows\app.exe has 16 characters.
    void SetUp() override {
        MainDialogFixture::SetUp();
        folder.WriteFile("fs/Windows/app.exe", "");
        folder.WriteFile("fs/Windows/edited.exe", "");
        folder.WriteFile("fs/Windows/Start Menu/App.lnk", "16#\\Windows\\app.exe");
    }
    // The tree goes before the window it was built on, and the base class goes last. A test that
    // has already destroyed its window must set treeWindow to null, or it would be destroyed
    // twice.
    void TearDown() override {
        tree.reset();
        if (treeWindow)
            DestroyWindow(treeWindow);
        MainDialogFixture::TearDown();
    }

    // The editor's tree: a tree-view control in the dialog, holding the menus.
    void MakeTree() {
        // For a child window the menu parameter carries the control's id, hence the cast of 1007.
        // The control covers the whole screen at whatever size the test has set.
        treeWindow =
            CreateWindowExW(0, WC_TREEVIEWW, u"",
                            WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT,
                            0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
                            dialog, reinterpret_cast<HMENU>(1007), nullptr, nullptr);
        // On failure this returns from the helper, so no MenuTree is built on a null window.
        ASSERT_NE(treeWindow, nullptr);
        tree = std::make_unique<MenuTree>(dialog, treeWindow);
    }
    // TVI_LAST appends after the existing siblings, so the order of the calls is the order of the
    // nodes, which the tests on picture numbers depend on. A null parent makes a root.
    HTREEITEM Insert(HTREEITEM parent, const WCHAR* caption, const WCHAR* path, MenuItemKind kind,
                     int picture) {
        auto* item = new MenuItem(caption, path, u"", kind);
        return tree->nodes->InsertNode(parent, TVI_LAST, caption, picture, item);
    }
    // A right menu of commands on the outer level and in pop-ups, with a separator in each
    // level, every command at image 0 as a menu file leaves it.
    HTREEITEM MakeMenu(int outer, int popups, int perPopup) {
        // Makes 1 + outer + 1 + popups * (perPopup + 2) nodes. MakeMenu(20, 30, 80) gives 2482 of
        // them, of which 20 + 30 * 80 = 2420 are commands.
        HTREEITEM root = Insert(nullptr, u"Talvo", u"", MenuItemKind::Popup, kImageApplication);
        // RefreshIcons(MenuIndex::Right) starts from this slot; without it the pass would find no
        // menu.
        tree->roots[0] = root;
        for (int i = 0; i < outer; ++i)
            Insert(root, u"Outer", u"\\Windows\\app.exe", MenuItemKind::Command, kImageGeneric);
        Insert(root, u"[--]", u"", MenuItemKind::Separator, kImageSeparator);
        for (int p = 0; p < popups; ++p) {
            HTREEITEM popup = Insert(root, u"Folder", u"", MenuItemKind::Popup, kImageFolder);
            // Even entries name the program and odd ones the shortcut, so two paths recur
            // throughout the menu while each command is still due a picture of its own.
            for (int i = 0; i < perPopup; ++i)
                Insert(popup, u"Inner",
                       i % 2 ? u"\\Windows\\Start Menu\\App.lnk" : u"\\Windows\\app.exe",
                       MenuItemKind::Command, kImageGeneric);
            Insert(popup, u"[--]", u"", MenuItemKind::Separator, kImageSeparator);
        }
        return root;
    }
    // Every node of the subtree in breadth-first order.
    std::vector<HTREEITEM> BreadthFirst(HTREEITEM root) const {
        // The vector is its own queue: children are appended behind the node being read, and the
        // size is read again on each turn. A root with A, a pop-up holding B, and C gives root, A,
        // pop-up, C, B. An index is used because push_back may move the elements.
        std::vector<HTREEITEM> order{root};
        for (std::size_t i = 0; i < order.size(); ++i)
            for (HTREEITEM child = tree->nodes->FirstChild(order[i]); child;
                 child = tree->nodes->NextSibling(child))
                order.push_back(child);
        return order;
    }

    HWND treeWindow = nullptr;
    std::unique_ptr<MenuTree> tree;
};

TEST_F(IconCacheTest, DefaultPicturesSitAtTheirIndicesAtEveryDensity) {
    // The position in the table is the index in the cache. The 0 at index 1 marks the one picture
    // that is taken from the shell, as the icon of the root folder, and not from the program's
    // resources.
    const UINT resources[kDefaultIconCount] = {
        IDI_DOCUMENT,  0,         IDI_PARENT_FOLDER, IDI_PROGRAM_SMALL,
        IDI_SEPARATOR, IDI_POWER, IDI_KEY,           IDI_LIGHT_BULB,
        IDI_COPY,      IDI_PASTE, IDI_BATCH,
    };
    for (int dpi : {96, 192}) {
        SCOPED_TRACE(dpi);
        // The screen is set before the cache is built, because the cache takes its picture size
        // from the current metrics. At 192 dpi this is 480 x 640 with small icons of 16 * 192 / 96
        // = 32 pixels.
        Screen(240 * dpi / 96, 320 * dpi / 96, dpi);
        const int size = GetSystemMetrics(SM_CXSMICON);
        ASSERT_EQ(size, 16 * dpi / 96);
        IconCache cache;
        ASSERT_EQ(cache.Count(), kDefaultIconCount);
        int width = 0;
        int height = 0;
        ImageList_GetIconSize(cache.ImageList(), &width, &height);
        EXPECT_EQ(width, size);
        EXPECT_EQ(height, GetSystemMetrics(SM_CYSMICON));
        for (int index = 0; index < kDefaultIconCount; ++index) {
            SCOPED_TRACE(index);
            HICON expected = nullptr;
            if (resources[index] == 0) {
                SHFILEINFO info{};
                ASSERT_TRUE(
                    SHGetFileInfo(u"\\", 0, &info, sizeof info, SHGFI_ICON | SHGFI_SMALLICON));
                expected = info.hIcon;
            } else {
                // Loaded at the exact size in use, so that the comparison below involves no
                // stretching.
                expected = static_cast<HICON>(LoadImageW(ProgramInstance(),
                                                         MAKEINTRESOURCEW(resources[index]),
                                                         IMAGE_ICON, size, size, 0));
            }
            ASSERT_NE(expected, nullptr);
            EXPECT_EQ(PictureOf(cache, index), IconPixels(expected, size, size));
            // Both ways of getting the icon hand over a handle that the caller has to destroy.
            DestroyIcon(expected);
        }
        // Resetting a cache to which nothing was added must leave the defaults in place once,
        // neither dropped nor doubled.
        cache.Reset();
        EXPECT_EQ(cache.Count(), kDefaultIconCount);
    }
}

TEST_F(IconCacheTest, LookUpGivesFixedPicturesWithoutTheShell) {
    IconCache cache;
    // After the bar, the code is a character's value and not a digit: "|\x04" is the light bulb
    // while "|4" is generic. Codes 6 and 7 share the paste picture. A batch path is known by its
    // extension in either case, and the file need not exist.
    const struct {
        const WCHAR* path;
        int picture;
    } cases[] = {
        {nullptr, kIconGeneric},
        {u"", kIconGeneric},
        {u"|", kIconGeneric},
        {u"|\x01", kIconPower},
        {u"|\x02", kIconKey},
        {u"|\x03", kIconGeneric},
        {u"|\x04", kIconLightBulb},
        {u"|\x05", kIconCopy},
        {u"|\x06", kIconPaste},
        {u"|\x07", kIconPaste},
        {u"|\x08", kIconGeneric},
        {u"|4", kIconGeneric},
        {u"\\x\\Y.BTR", kIconBatch},
        {u"a.btr", kIconBatch},
        // Neither a batch path nor a file that exists.
        {u".btr", kIconGeneric},
        {u"\\Windows\\missing.exe", kIconGeneric},
    };
    for (const auto& c : cases) {
        // The null path is a case of its own and must not reach the conversion.
        SCOPED_TRACE(c.path ? WideToUtf8(c.path) : "null");
        EXPECT_EQ(cache.LookUp(c.path), c.picture);
    }
    // The fixed pictures are handed out by index, so none of these lookups may have added an
    // image, not even the one for the missing file.
    EXPECT_EQ(cache.Count(), kDefaultIconCount);
}

TEST_F(IconCacheTest, EachLookUpOfAFileAppendsItsOwnPicture) {
    IconCache cache;
    HIMAGELIST list = cache.ImageList();
    const WCHAR* shortcut = u"\\Windows\\Start Menu\\App.lnk";
    // The defaults take 0 to 10, so the first file gets 11. The same path asked again gets 12, not
    // 11, because a plain lookup shares nothing with an earlier one.
    EXPECT_EQ(cache.LookUp(shortcut), 11);
    EXPECT_EQ(cache.LookUp(shortcut), 12);
    EXPECT_EQ(cache.LookUp(u"\\Windows\\app.exe"), 13);
    EXPECT_EQ(cache.Count(), 14);

    SHFILEINFO info{};
    ASSERT_TRUE(SHGetFileInfo(shortcut, 0, &info, sizeof info, SHGFI_ICON | SHGFI_SMALLICON));
    const int size = GetSystemMetrics(SM_CXSMICON);
    // Checks the second copy, which shows that the repeated lookup appended the real picture and
    // not an empty place.
    EXPECT_EQ(PictureOf(cache, 12), IconPixels(info.hIcon, size, size));
    DestroyIcon(info.hIcon);

    cache.Reset();
    // The list handle has to outlive a reset, since a tree view that was given the list goes on
    // using that handle. Only the added pictures go, and numbering starts again at 11.
    EXPECT_EQ(cache.ImageList(), list);
    EXPECT_EQ(cache.Count(), kDefaultIconCount);
    EXPECT_EQ(cache.LookUp(shortcut), 11);
}

TEST_F(IconCacheTest, ResizeIconRedrawsImageAndMaskOrLeavesTheIcon) {
    HICON icon = static_cast<HICON>(
        LoadImageW(ProgramInstance(), MAKEINTRESOURCEW(IDI_POWER), IMAGE_ICON, 16, 16, 0));
    ASSERT_NE(icon, nullptr);
    HICON original = icon;
    const auto small = IconPixels(icon, 16, 16);
    // The handle is passed by reference and replaced on success, so from here on the test holds
    // only the new icon.
    ASSERT_TRUE(IconCache::ResizeIcon(icon, 32, 32));
    EXPECT_NE(icon, original);
    ICONINFO info{};
    // GetIconInfo makes new bitmaps for its caller, so both are deleted below, though only the
    // colour one is measured.
    ASSERT_TRUE(GetIconInfo(icon, &info));
    BITMAP bitmap{};
    GetObjectW(info.hbmColor, sizeof bitmap, &bitmap);
    EXPECT_EQ(bitmap.bmWidth, 32);
    EXPECT_EQ(bitmap.bmHeight, 32);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    // Each pixel of the small picture became a 2 x 2 block, transparent ones included.
    const auto large = IconPixels(icon, 32, 32);
    // Compares the top left pixel of each block. Small pixel (3, 5) is element 5 * 16 + 3 = 83 and
    // must equal large pixel (6, 10), element 10 * 32 + 6 = 326.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(large[static_cast<std::size_t>(2 * y * 32 + 2 * x)],
                      small[static_cast<std::size_t>(y * 16 + x)])
                << x << "," << y;

    // A zero width and a null icon are refused. The handle is unchanged after a refusal, so it is
    // still the caller's to destroy.
    HICON kept = icon;
    EXPECT_FALSE(IconCache::ResizeIcon(icon, 0, 32));
    EXPECT_EQ(icon, kept);
    HICON none = nullptr;
    EXPECT_FALSE(IconCache::ResizeIcon(none, 16, 16));
    DestroyIcon(icon);
}

// A program without the pictures among its resources still gets the eleven fixed indices.
int countWithoutResources = -1;
// Neither result can be -1, so a process that did not run shows up as a failed comparison.
int batchWithoutResources = -1;
// Runs as the entry point of a process of its own, so that the cache is built under a program
// other than the test's. The results go back through the two globals.
int CacheWithoutResources(HINSTANCE, LPCWSTR) {
    IconCache cache;
    countWithoutResources = cache.Count();
    batchWithoutResources = cache.LookUp(u"x.btr");
    return 0;
}

TEST_F(IconCacheTest, MissingResourcesLeaveEmptyPicturesInTheirPlaces) {
    // Static, because the process is started with the address of this image and runs it when the
    // messages are pumped.
    static const kernel::ProgramImage bare{"bare-icons", &CacheWithoutResources, nullptr};
    kernel::StartProcess(&bare, u"\\Windows\\bare.exe", u"");
    Pump();
    // The count and the batch index hold even when no picture could be loaded, so code that uses
    // the fixed indices needs no special case.
    EXPECT_EQ(countWithoutResources, kDefaultIconCount);
    EXPECT_EQ(batchWithoutResources, kIconBatch);
}

// A pass reads each path once, however it is spelled, and keeps what it read while the file
// changes; the next pass reads the file afresh.
TEST_F(IconCacheTest, APassReadsAPathOnceAndEachLookUpStillAppendsItsOwnPicture) {
    // The cache outlives both passes: what a pass has read belongs to the pass, while the pictures
    // stay in the cache.
    IconCache cache;
    std::vector<std::uint32_t> shortcut;
    {
        IconCache::Pass pass;
        EXPECT_EQ(cache.LookUp(u"\\Windows\\Start Menu\\App.lnk", pass), 11);
        shortcut = PictureOf(cache, 11);
        // With the file gone, the next lookup can succeed only from what the pass remembers. Its
        // different case shows that paths are compared without regard to case.
        std::filesystem::remove(folder.Path() / "fs/Windows/Start Menu/App.lnk");
        EXPECT_EQ(cache.LookUp(u"\\WINDOWS\\start menu\\app.LNK", pass), 12);
        EXPECT_EQ(PictureOf(cache, 12), shortcut);
        // Fixed pictures and missing files add nothing during a pass either, so the count below is
        // 11 + 2 = 13.
        EXPECT_EQ(cache.LookUp(u"|\x01", pass), kIconPower);
        EXPECT_EQ(cache.LookUp(u"\\Windows\\missing.exe", pass), kIconGeneric);
        EXPECT_EQ(cache.LookUp(u"\\Windows\\missing.exe", pass), kIconGeneric);
    }
    EXPECT_EQ(cache.Count(), 13);
    IconCache::Pass next;
    EXPECT_EQ(cache.LookUp(u"\\Windows\\Start Menu\\App.lnk", next), kIconGeneric)
        << "the next pass finds the shortcut gone";
    // The failed lookup before this took no index, so the program gets 13, the next free one.
    EXPECT_EQ(cache.LookUp(u"\\Windows\\app.exe", next), 13);
    EXPECT_EQ(cache.Count(), 14);
}

TEST_F(IconCacheTest, TheIconPassWalksEveryNodeOfALargeMenuOuterLevelsFirst) {
    MakeTree();
    // The control must draw from the cache's own list, since a node's image number is an index
    // into that list.
    EXPECT_EQ(TreeView_GetImageList(treeWindow, TVSIL_NORMAL), tree->icons.ImageList());
    // More nodes than a fixed queue of 2000 would hold.
    HTREEITEM root = MakeMenu(20, 30, 80);
    tree->RefreshIcons(MenuIndex::Right);

    const std::vector<HTREEITEM> order = BreadthFirst(root);
    // Guards the test itself: with a smaller menu the walk would prove nothing about long queues.
    ASSERT_GT(order.size(), 2000u);
    std::vector<int> commandPictures;
    for (HTREEITEM node : order) {
        const MenuItem* item = tree->ItemOfNode(node);
        const int shown = tree->nodes->ImageOf(node);
        // The root is a pop-up too, so it has to be told apart first; otherwise it would be
        // expected to show a folder.
        if (node == root)
            EXPECT_EQ(shown, kImageApplication);
        else if (item->kind == MenuItemKind::Separator)
            EXPECT_EQ(shown, kImageSeparator);
        else if (item->kind == MenuItemKind::Popup)
            EXPECT_EQ(shown, kImageFolder);
        else
            commandPictures.push_back(shown);
    }
    ASSERT_EQ(commandPictures.size(), 20u + 30 * 80);
    // One new picture per command, given out in breadth-first order.
    for (std::size_t i = 0; i < commandPictures.size(); ++i)
        ASSERT_EQ(commandPictures[i], kDefaultIconCount + static_cast<int>(i)) << i;
    EXPECT_EQ(tree->icons.Count(), kDefaultIconCount + static_cast<int>(commandPictures.size()));

    // The left menu has no root: nothing to do.
    tree->RefreshIcons(MenuIndex::Left);
    EXPECT_EQ(tree->icons.Count(), kDefaultIconCount + static_cast<int>(commandPictures.size()));
}

TEST_F(IconCacheTest, ThePassOnAWorkerThreadAndTheUserInterfaceNeverShareAPicture) {
    MakeTree();
    HTREEITEM root = MakeMenu(10, 8, 40);
    // Gathered before the worker starts, while nothing else touches the tree. The list is in the
    // order in which the pass goes through the commands.
    std::vector<HTREEITEM> commands;
    for (HTREEITEM node : BreadthFirst(root))
        if (node != root && tree->ItemOfNode(node)->kind == MenuItemKind::Command)
            commands.push_back(node);

    // A lambda that captures nothing converts to a thread procedure, so the tree reaches it
    // through a static.
    static MenuTree* passTree;
    passTree = tree.get();
    HANDLE worker = CreateThread(
        nullptr, 0,
        [](LPVOID) -> DWORD {
            passTree->RefreshIcons(MenuIndex::Right);
            return 0;
        },
        nullptr, 0, nullptr);
    ASSERT_NE(worker, nullptr);

    // Meanwhile the user edits entries, which gives them pictures of their own, deletes some,
    // and the tree and a menu's pictures are drawn.
    std::vector<int> lookedUp;
    std::set<HTREEITEM> edited;
    std::set<HTREEITEM> deleted;
    gdi::PixelBuffer canvas(32, 32);
    HDC dc = gdi::CreateSurfaceDC(&canvas, POINT{0, 0}, canvas.Bounds());
    // The edits run from the end of the list while the pass runs from its start, so some entries
    // are changed before the pass reaches them.
    std::size_t next = commands.size() - 1;
    // A timeout of 0 only polls. Blocking here would stop this thread from handling messages, and
    // a message sent by the worker to the tree's window waits until this thread takes it.
    while (WaitForSingleObject(worker, 0) != WAIT_OBJECT_0) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        // The count is read again on each turn because the worker may be appending pictures during
        // the loop.
        for (int i = 0; i < tree->icons.Count(); i += 7)
            tree->icons.Draw(i, dc, 0, 0, ILD_TRANSPARENT);
        InvalidateRect(treeWindow, nullptr, TRUE);
        UpdateWindow(treeWindow);
        // Only the later half is edited or deleted, so the earlier half keeps the pictures that
        // the pass gives it.
        if (next > commands.size() / 2) {
            HTREEITEM node = commands[next--];
            // Tests the index after it was lowered: entry 329 leaves 328 and is edited, entry 328
            // leaves 327 and is deleted.
            if (next % 3 == 0) {
                tree->nodes->DeleteNode(node);
                // Only the handle's value is kept, to skip the entry later; the node itself is
                // gone.
                deleted.insert(node);
            } else {
                tree->ItemOfNode(node)->SetPath(u"\\Windows\\edited.exe");
                const int picture = tree->PictureOfPath(u"\\Windows\\edited.exe");
                tree->nodes->SetImage(node, picture);
                lookedUp.push_back(picture);
                edited.insert(node);
            }
        }
    }
    DeleteDC(dc);
    CloseHandle(worker);
    Pump();

    // Every picture was handed out once: the pass's, and the editor's own.
    std::set<int> seen(lookedUp.begin(), lookedUp.end());
    // A set drops duplicates, so equal sizes mean that the editor was not given the same index
    // twice.
    EXPECT_EQ(seen.size(), lookedUp.size());
    for (HTREEITEM node : commands) {
        if (deleted.count(node))
            continue;
        const int shown = tree->nodes->ImageOf(node);
        EXPECT_GE(shown, kDefaultIconCount);
        EXPECT_LT(shown, tree->icons.Count());
        if (edited.count(node)) {
            // An entry edited during the pass shows a picture of its new path: the editor's, or
            // the pass's own when the pass read the entry after the edit.
            continue;
        }
        // The set starts with the editor's pictures, so a clash is found both between two entries
        // of the pass and between the pass and the editor.
        EXPECT_TRUE(seen.insert(shown).second) << "picture " << shown << " given twice";
    }
}

TEST_F(IconCacheTest, TheEditorsTreeShowsThePictures) {
    for (int dpi : {96, 192}) {
        Screen(240 * dpi / 96, 320 * dpi / 96, dpi);
        // Each density gets a new window and a new tree, and so a new cache with pictures of the
        // right size.
        MakeTree();
        HTREEITEM root = Insert(nullptr, u"Talvo", u"", MenuItemKind::Popup, kImageApplication);
        tree->roots[0] = root;
        Insert(root, u"App", u"\\Windows\\Start Menu\\App.lnk", MenuItemKind::Command,
               kImageGeneric);
        Insert(root, u"Shut Down", u"|\x01", MenuItemKind::Command, kImageGeneric);
        Insert(root, u"Restart", u"|\x02", MenuItemKind::Command, kImageGeneric);
        Insert(root, u"Switch Backlight", u"|\x04", MenuItemKind::Command, kImageGeneric);
        Insert(root, u"Copy", u"|\x05", MenuItemKind::Command, kImageGeneric);
        Insert(root, u"Paste", u"|\x06", MenuItemKind::Command, kImageGeneric);
        Insert(root, u"Shift", u"|\x07", MenuItemKind::Command, kImageGeneric);
        Insert(root, u"Sync", u"\\Program Files\\Talvo\\toolkit\\Sync.btr", MenuItemKind::Command,
               kImageGeneric);
        Insert(root, u"[--]", u"", MenuItemKind::Separator, kImageSeparator);
        HTREEITEM games = Insert(root, u"Games", u"", MenuItemKind::Popup, kImageFolder);
        Insert(games, u"Solitaire", u"\\Windows\\app.exe", MenuItemKind::Command, kImageGeneric);
        // Both levels are opened so that the kept image shows the pictures of the inner entry as
        // well.
        tree->nodes->Expand(root, true);
        tree->nodes->Expand(games, true);
        tree->RefreshIcons(MenuIndex::Right);
        Pump();
        // The shortcut is the first child and the first file to be read, so it gets index 11 on
        // both screens.
        EXPECT_EQ(tree->nodes->ImageOf(tree->nodes->FirstChild(root)), kDefaultIconCount);
        KeepShot("icon_tree_" + std::to_string(dpi) + ".png");
        tree.reset();
        DestroyWindow(treeWindow);
        // Keeps TearDown from destroying the window a second time.
        treeWindow = nullptr;
    }
}

} // namespace
