// IconCache: the default pictures, lookups of menu paths, and the icon pass over a menu.
#include "talvo/menu/icon_cache.h"

#include "platform/controls/tree_view.h"
#include "platform/gdi/icon.h"
#include "platform/gdi/image_list.h"
#include "platform/gdi/resource_images.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/resources.h"
#include "platform/shell/file_info.h"
#include "platform/window/window.h"
#include "talvo/base/display_scale.h"
#include "talvo/batch/batch_file.h"
#include "talvo/menu/menu_tree.h"
#include "talvo/res/resource_ids.h"
#include "talvo/util/util.h"

#include <algorithm>
#include <deque>
#include <optional>
#include <vector>

namespace {

constexpr int kInitialPictures = 16;
constexpr int kPictureGrowth = 4;

// Where each default picture comes from, in index order: an icon resource, or 0 for the
// shell's picture of a closed folder.
constexpr UINT kDefaultSources[kDefaultIconCount] = {
    IDI_DOCUMENT,  0,         IDI_PARENT_FOLDER, IDI_PROGRAM_SMALL,
    IDI_SEPARATOR, IDI_POWER, IDI_KEY,           IDI_LIGHT_BULB,
    IDI_COPY,      IDI_PASTE, IDI_BATCH,
};

constexpr const WCHAR* kCallerClass = u"TalvoTreeThreadCall";
constexpr UINT kRunWorkMessage = WM_USER + 1;

LRESULT CallerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != kRunWorkMessage)
        return DefWindowProcW(window, message, wParam, lParam);
    (*reinterpret_cast<const std::function<void()>*>(lParam))();
    return 1;
}

HICON FolderIcon() {
    SHFILEINFO info{};
    if (!SHGetFileInfo(u"\\", 0, &info, sizeof info, SHGFI_ICON | SHGFI_SMALLICON))
        return nullptr;
    return info.hIcon;
}

HICON DefaultIcon(UINT source) {
    if (source == 0)
        return FolderIcon();
    // The resource's version for the display's density, so that a scaled screen gets the
    // finer picture instead of a blown-up small one.
    return static_cast<HICON>(LoadImageW(ProgramInstance(), MAKEINTRESOURCEW(source), IMAGE_ICON,
                                         px(16), px(16), LR_DEFAULTCOLOR));
}

} // namespace

int BuiltinIconOf(WCHAR code) {
    // Each command shows its own picture; shift mode prepares a selection for the clipboard and
    // shares the paste picture.
    switch (code) {
    case 1:
        return kIconPower;
    case 2:
        return kIconKey;
    case 3:
        return kIconGeneric;
    case 4:
        return kIconLightBulb;
    case 5:
        return kIconCopy;
    case 6:
        return kIconPaste;
    case 7:
        return kIconPaste;
    default:
        return kIconGeneric;
    }
}

IconCache::IconCache() = default;

IconCache::~IconCache() {
    DetachFromTree();
    if (images_)
        ImageList_Destroy(images_);
}

HIMAGELIST IconCache::ImageList() {
    std::lock_guard guard(lock_);
    EnsureListLocked();
    return images_;
}

int IconCache::Count() {
    std::lock_guard guard(lock_);
    EnsureListLocked();
    return ImageList_GetImageCount(images_);
}

BOOL IconCache::Draw(int index, HDC dc, int x, int y, UINT style) {
    std::lock_guard guard(lock_);
    EnsureListLocked();
    return ImageList_Draw(images_, index, dc, x, y, style);
}

namespace {

// The small icon the shell gives a file, which the caller destroys; null for none.
HICON ShellIconOf(const WCHAR* path) {
    SHFILEINFO info{};
    if (!SHGetFileInfo(path, 0, &info, sizeof info, SHGFI_ICON | SHGFI_SMALLICON))
        return nullptr;
    return info.hIcon;
}

// A picture that needs no file: none for no path, a built-in command's, the batch picture.
std::optional<int> FixedPictureOf(const WCHAR* path) {
    if (!path || !path[0])
        return kIconGeneric;
    if (path[0] == u'|')
        return BuiltinIconOf(path[1]);
    if (IsBatchPath(path))
        return kIconBatch;
    return std::nullopt;
}

} // namespace

IconCache::Pass::~Pass() {
    for (auto& [path, icon] : icons_)
        if (icon)
            DestroyIcon(icon);
}

int IconCache::AppendShellIcon(HICON icon) {
    if (!icon)
        return kIconGeneric;
    int index;
    {
        std::lock_guard guard(lock_);
        EnsureListLocked();
        index = ImageList_AddIcon(images_, icon);
    }
    return index < 0 ? kIconGeneric : index;
}

int IconCache::LookUp(const WCHAR* path) {
    if (const std::optional<int> fixed = FixedPictureOf(path))
        return *fixed;
    // The shell is asked outside the lock: it reads files, and the other thread need not wait
    // for that.
    HICON icon = ShellIconOf(path);
    const int index = AppendShellIcon(icon);
    if (icon)
        DestroyIcon(icon);
    return index;
}

int IconCache::LookUp(const WCHAR* path, Pass& pass) {
    if (const std::optional<int> fixed = FixedPictureOf(path))
        return *fixed;
    WideStr key(path);
    for (WCHAR& unit : key)
        unit = WideToLower(unit);
    auto [entry, added] = pass.icons_.try_emplace(std::move(key), nullptr);
    if (added)
        entry->second = ShellIconOf(path);
    return AppendShellIcon(entry->second);
}

void IconCache::Reset() {
    std::lock_guard guard(lock_);
    if (!images_) {
        EnsureListLocked();
        return;
    }
    ImageList_Remove(images_, -1);
    AddDefaultPicturesLocked();
}

void IconCache::EnsureListLocked() {
    if (images_)
        return;
    images_ = ImageList_Create(GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON),
                               ILC_MASK | ILC_COLOR32, kInitialPictures, kPictureGrowth);
    if (images_)
        AddDefaultPicturesLocked();
}

void IconCache::AddDefaultPicturesLocked() {
    const int width = GetSystemMetrics(SM_CXSMICON);
    const int height = GetSystemMetrics(SM_CYSMICON);
    const bool redraw = DisplayScale() != 1.0;
    for (UINT source : kDefaultSources) {
        HICON icon = DefaultIcon(source);
        // The shell's folder picture already has the small-icon size.
        if (icon && source != 0 && redraw)
            ResizeIcon(icon, width, height);
        AppendLocked(icon);
        if (icon)
            DestroyIcon(icon);
    }
}

int IconCache::AppendLocked(HICON icon) {
    if (icon) {
        const int index = ImageList_AddIcon(images_, icon);
        if (index >= 0)
            return index;
    }
    // A picture that cannot be loaded leaves an empty one in its place: the fixed indices of
    // the pictures after it are what nodes and menu entries refer to.
    int width = 0;
    int height = 0;
    ImageList_GetIconSize(images_, &width, &height);
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP mask = CreateBitmap(width, height, 1, 1, nullptr);
    HBITMAP image = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ previous = SelectObject(dc, mask);
    PatBlt(dc, 0, 0, width, height, WHITENESS);
    SelectObject(dc, image);
    PatBlt(dc, 0, 0, width, height, BLACKNESS);
    SelectObject(dc, previous);
    const int index = ImageList_Add(images_, image, mask);
    DeleteObject(image);
    DeleteObject(mask);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return index;
}

bool IconCache::ResizeIcon(HICON& icon, int width, int height) {
    if (!icon || width <= 0 || height <= 0)
        return false;
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP mask = CreateBitmap(width, height, 1, 1, nullptr);
    HBITMAP image = CreateCompatibleBitmap(screen, width, height);
    HICON resized = nullptr;
    if (dc && mask && image) {
        HGDIOBJ previous = SelectObject(dc, mask);
        const bool drawn = DrawIconEx(dc, 0, 0, icon, width, height, 0, nullptr, DI_MASK) &&
                           SelectObject(dc, image) &&
                           DrawIconEx(dc, 0, 0, icon, width, height, 0, nullptr, DI_IMAGE);
        SelectObject(dc, previous);
        if (drawn) {
            ICONINFO info{TRUE, 0, 0, mask, image};
            resized = CreateIconIndirect(&info);
        }
    }
    if (image)
        DeleteObject(image);
    if (mask)
        DeleteObject(mask);
    if (dc)
        DeleteDC(dc);
    if (screen)
        ReleaseDC(nullptr, screen);
    if (!resized)
        return false;
    DestroyIcon(icon);
    icon = resized;
    return true;
}

void IconCache::AttachToTree(HWND tree) {
    DetachFromTree();
    if (!tree)
        return;
    tree_ = tree;
    treeThread_ = GetWindowThreadProcessId(tree, nullptr);
    TreeView_SetImageList(tree, ImageList(), TVSIL_NORMAL);

    WNDCLASSW callerClass{};
    callerClass.lpfnWndProc = &CallerProc;
    callerClass.hInstance = ProgramInstance();
    callerClass.lpszClassName = kCallerClass;
    RegisterClassW(&callerClass); // fails harmlessly once the class exists
    caller_ = CreateWindowExW(0, kCallerClass, u"", WS_CHILD, 0, 0, 0, 0, tree, nullptr,
                              ProgramInstance(), nullptr);
}

void IconCache::DetachFromTree() {
    if (caller_ && IsWindow(caller_))
        DestroyWindow(caller_);
    caller_ = nullptr;
    if (tree_ && IsWindow(tree_) && TreeView_GetImageList(tree_, TVSIL_NORMAL) == images_)
        TreeView_SetImageList(tree_, nullptr, TVSIL_NORMAL);
    tree_ = nullptr;
    treeThread_ = 0;
}

void IconCache::CallOnTreeThread(const std::function<void()>& work) {
    if (!caller_ || GetCurrentThreadId() == treeThread_) {
        work();
        return;
    }
    // A tree that is gone has nothing left to work on, so a failed send leaves the work undone.
    SendMessageW(caller_, kRunWorkMessage, 0, reinterpret_cast<LPARAM>(&work));
}

int MenuTree::PictureOfPath(const WCHAR* path) {
    return icons.LookUp(path);
}

namespace {

// A command whose picture the icon pass looks up: the node, the item it carried and the path
// it had when the pass read it.
struct PendingPicture {
    HTREEITEM node;
    const MenuItem* item;
    WideStr path;
    int image = kIconGeneric;
};

// Pictures are handed to the tree in batches: each hand-over waits for the tree's thread, so
// they grow from a small first one, which the outer levels get soon, to a few hundred, so that
// a long menu is not handed over a picture at a time.
constexpr std::size_t kFirstPictureBatch = 16;
constexpr std::size_t kLargestPictureBatch = 256;

} // namespace

void MenuTree::RefreshIcons(MenuIndex index) {
    // The walk reads the items, which only the tree's thread changes and frees, so it runs
    // there; the slow part, asking the shell for each file's icon, runs on the calling thread.
    // The queue grows with the menu, so a menu of any size is walked to its end.
    std::vector<PendingPicture> pending;
    icons.CallOnTreeThread([&] {
        HTREEITEM root = roots[static_cast<int>(index)];
        if (!root)
            return;
        std::deque<HTREEITEM> queue{root};
        while (!queue.empty()) {
            HTREEITEM node = queue.front();
            queue.pop_front();
            const MenuItem* item = ItemOfNode(node);
            if (item && item->kind == MenuItemKind::Command && !IsRoot(node))
                pending.push_back(PendingPicture{node, item, WideStr(item->path.Text())});
            for (HTREEITEM child = nodes->FirstChild(node); child;
                 child = nodes->NextSibling(child))
                queue.push_back(child);
        }
    });

    std::size_t applied = 0;
    auto applyUpTo = [&](std::size_t end) {
        icons.CallOnTreeThread([&] {
            for (; applied < end; ++applied) {
                const PendingPicture& picture = pending[applied];
                // A node deleted meanwhile, or given another item or path by an edit, keeps the
                // picture the edit gave it.
                const MenuItem* item = ItemOfNode(picture.node);
                if (item != picture.item || item->kind != MenuItemKind::Command ||
                    WideCompare(item->path.Text(), picture.path.c_str()) != 0)
                    continue;
                nodes->SetImage(picture.node, picture.image);
            }
        });
        applied = end;
    };
    // A menu names the same few programs many times over; within the pass each is read once.
    IconCache::Pass pass;
    std::size_t batch = kFirstPictureBatch;
    for (std::size_t i = 0; i < pending.size(); ++i) {
        pending[i].image = icons.LookUp(pending[i].path.c_str(), pass);
        if (i + 1 - applied >= batch) {
            applyUpTo(i + 1);
            batch = std::min(batch * 2, kLargestPictureBatch);
        }
    }
    applyUpTo(pending.size());
}
