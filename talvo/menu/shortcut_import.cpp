// The "Import Shortcut" command: a folder tree of the device copied under a pop-up, each
// subfolder as a pop-up and each shortcut, program or batch file as a command that opens it.
#include "talvo/menu/menu_tree.h"

#include "platform/shell/locate.h"
#include "platform/shell/shell.h"
#include "platform/shell/shortcut.h"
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
#include <map>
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
        // Each folder is listed once with its files' bytes, so that a shortcut is opened and
        // read once, by its name in the listed folder, rather than its path being looked up
        // again from the root for its picture.
        const FolderContents contents = ReadFolderContents(
            folder, kImportPatterns, kImportPatternCount, shell::kShortcutFileLimit);
        for (const WideStr& name : contents.folders)
            ImportSubfolder(folder, name.c_str(), parent, parentDepth);
        for (const FolderContents::File& file : contents.files)
            ImportFile(folder, file, parent);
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

    void ImportFile(const WCHAR* folder, const FolderContents::File& file, HTREEITEM parent) {
        const WCHAR* name = file.name.c_str();
        WCHAR path[kPathSize];
        WCHAR caption[kPathSize];
        if (WideFormat(path, kPathSize, u"%s%s", folder, name) < 0 || !FileTitle(name, caption) ||
            !FitsRecord(caption, path)) {
            ++skipped_;
            return;
        }
        auto* item = new MenuItem(caption, path, u"", MenuItemKind::Command);
        if (!tree_.nodes->InsertNode(parent, TVI_LAST, caption, PictureOf(path, file), item))
            ++skipped_;
    }

    // The picture the tree gives path. A shortcut whose bytes the listing read and which runs a
    // program file gets that program's picture, as the shell gives it; the program is looked up
    // once for every shortcut of the import that names it. Everything else (a program or batch
    // file, a shortcut that did not read or runs something else) is asked of the shell by its
    // path, which gives the same pictures the slow way and the errors' pictures.
    int PictureOf(const WCHAR* path, const FolderContents::File& file) {
        if (path[0] != u'\\' || !file.bytes ||
            !WideEqualNoCase(shell::FileExtensionOf(file.name), u"lnk"))
            return tree_.PictureOfPath(path);
        const std::optional<WideStr> commandLine = shell::ParseShortcut(*file.bytes);
        WideStr program;
        WideStr arguments;
        if (!commandLine || !shell::SplitCommandLine(*commandLine, program, arguments))
            return tree_.PictureOfPath(path);
        auto [known, added] = programs_.try_emplace(program);
        if (added) {
            DWORD attributes = 0;
            std::optional<WideStr> target = shell::LocateFile(program, u"", attributes);
            if (target && !(attributes & FILE_ATTRIBUTE_DIRECTORY) && shell::IsProgramFile(*target))
                known->second = std::move(*target);
        }
        if (!known->second)
            return tree_.PictureOfPath(path);
        return tree_.icons.LookUp(known->second->c_str(), pictures_);
    }

    MenuTree& tree_;
    // The folders from the chosen one down to the one being listed.
    std::vector<storage::FileIdentity> open_;
    // The program file each program text of a shortcut names, when it is one; and the
    // pictures looked up in this import.
    std::map<WideStr, std::optional<WideStr>> programs_;
    IconCache::Pass pictures_;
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
