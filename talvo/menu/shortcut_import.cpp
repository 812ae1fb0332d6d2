// The "Import Shortcut" command: a folder tree of the device copied under a pop-up, each
// subfolder as a pop-up and each shortcut, program or batch file as a command that opens it.
#include "talvo/menu/menu_tree.h"

#include "platform/shell/shell.h"
#include "platform/storage/storage.h"
#include "platform/text/wide.h"
#include "platform/window/dialog.h"
#include "platform/window/window.h"
#include "talvo/base/file_browser_request.h"
#include "talvo/menu/directory_listing.h"
#include "talvo/menu/menu_file.h"
#include "talvo/res/resource_ids.h"
#include "talvo/util/util.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace {

constexpr const WCHAR* kImportPatterns[] = {u"lnk", u"exe", u"btr"};
constexpr int kImportPatternCount = 3;

// 0 for a node of the top level (a root), 1 for a root's child, and so on.
int DepthOf(const MenuNodes& nodes, HTREEITEM node) {
    int depth = 0;
    for (HTREEITEM walk = nodes.Parent(node); walk; walk = nodes.Parent(walk))
        ++depth;
    return depth;
}

// Whether an entry of these texts and no parameter fits one record of the menu file and reads
// back as it was: a path that holds the parameter mark would come back cut there.
bool FitsRecord(const WCHAR* caption, const WCHAR* path) {
    return WideLength(caption) + WideLength(path) <=
               static_cast<std::size_t>(kMenuRecordTextLimit) &&
           PathFitsMenuFile(path);
}

// One import's walk. Every entry it adds is one the menu file can hold and read back, so that
// the commit at the end saves the whole tree; what does not fit is counted instead.
class FolderImport {
public:
    explicit FolderImport(MenuTree& tree) : tree_(tree) {}

    void Run(const WCHAR* folder, HTREEITEM parent) {
        std::optional<storage::FileIdentity> identity = storage::IdentityOf(folder);
        if (identity)
            open_.push_back(*identity);
        ImportLevel(folder, parent, DepthOf(*tree_.nodes, parent));
    }

    int Skipped() const { return skipped_; }

private:
    void ImportLevel(const WCHAR* folder, HTREEITEM parent, int parentDepth) {
        DirectoryListing listing(folder, kImportPatterns, kImportPatternCount, false);
        for (int i = 0; i < listing.folders.Count(); ++i)
            ImportSubfolder(folder, listing.folders.At(i), parent, parentDepth);
        for (int i = 0; i < listing.files.Count(); ++i)
            ImportFile(folder, listing.files.At(i), parent);
    }

    void ImportSubfolder(const WCHAR* folder, const WCHAR* name, HTREEITEM parent,
                         int parentDepth) {
        WCHAR subfolder[kPathSize];
        if (WideFormat(subfolder, kPathSize, u"%s%s\\", folder, name) < 0 ||
            parentDepth + 1 > kMenuDepthLimit || !FitsRecord(name, u"")) {
            ++skipped_;
            return;
        }
        // The platform lists no symbolic link, but the host can still mount a folder inside
        // itself; one already open on the way down would repeat that way for ever.
        std::optional<storage::FileIdentity> identity = storage::IdentityOf(subfolder);
        if (identity && std::find(open_.begin(), open_.end(), *identity) != open_.end()) {
            ++skipped_;
            return;
        }
        auto* item = new MenuItem(name, u"", u"", MenuItemKind::Popup);
        HTREEITEM node = tree_.nodes->InsertNode(parent, TVI_LAST, name, kImageFolder, item);
        if (!node) {
            ++skipped_;
            return;
        }
        if (identity)
            open_.push_back(*identity);
        ImportLevel(subfolder, node, parentDepth + 1);
        if (identity)
            open_.pop_back();
    }

    void ImportFile(const WCHAR* folder, const WCHAR* name, HTREEITEM parent) {
        WCHAR path[kPathSize];
        WCHAR caption[kPathSize];
        if (WideFormat(path, kPathSize, u"%s%s", folder, name) < 0 || !FileTitle(name, caption) ||
            !FitsRecord(caption, path)) {
            ++skipped_;
            return;
        }
        auto* item = new MenuItem(caption, path, u"", MenuItemKind::Command);
        if (!tree_.nodes->InsertNode(parent, TVI_LAST, caption, tree_.PictureOfPath(path), item))
            ++skipped_;
    }

    MenuTree& tree_;
    // The folders from the chosen one down to the one being listed.
    std::vector<storage::FileIdentity> open_;
    int skipped_ = 0;
};

} // namespace

int MenuTree::ImportFolder(const WCHAR* folder, HTREEITEM parent) {
    FolderImport import(*this);
    import.Run(folder, parent);
    return import.Skipped();
}

void MenuTree::ImportShortcuts() {
    HTREEITEM selection = nodes->Selection();
    const MenuItem* selected = ItemOfNode(selection);
    if (!selected || selected->kind != MenuItemKind::Popup)
        return;

    WCHAR startMenu[MAX_PATH] = {0};
    SHGetSpecialFolderPath(nullptr, startMenu, CSIDL_STARTMENU, FALSE);
    WCHAR folder[kPathSize] = {0};
    FileBrowserRequest request;
    request.openMode = 1;
    request.mustExist = 1;
    request.selectFolder = 1;
    request.path = folder;
    request.initialFolder = startMenu;
    request.filters = u"*.*\0";
    if (!BrowseForFile(&request, owner))
        return;
    const std::size_t length = WideLength(folder);
    if (length == 0)
        return;
    if (folder[length - 1] != u'\\' && WideAppend(folder, kPathSize, u"\\") != length + 1)
        return;

    const int index = MenuOfNode(selection);
    const std::vector<int> place = PlaceOf(selection);
    HCURSOR previous = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    nodes->SetRedraw(false);
    const int skipped = ImportFolder(folder, selection);
    HTREEITEM unsaved = nullptr;
    const bool saved = BuildAndSave(index, &unsaved);
    nodes->SetRedraw(true);
    SetCursor(previous);
    // A save that fails ends as every editor command's does, with its notice and the menu read
    // back from its file; what the import left out no longer matters then.
    if (!saved) {
        ReportFailedSave(index, unsaved, place);
        return;
    }

    if (skipped == 0)
        return;
    WCHAR format[kResStringSize];
    WCHAR caption[kResStringSize];
    WCHAR text[kResStringSize + 16];
    LoadResString(format, IDS_NOT_IMPORTED);
    LoadResString(caption, IDS_WARNING);
    WideFormat(text, sizeof(text) / sizeof(text[0]), format, skipped);
    MessageBoxW(owner, text, caption, MB_ICONINFORMATION);
}
