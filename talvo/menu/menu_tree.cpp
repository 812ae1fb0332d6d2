// MenuTree: the two roots, the start-up load, the menu files and the default menus.
#include "talvo/menu/menu_tree.h"

#include "platform/shell/shell.h"
#include "platform/storage/storage.h"
#include "platform/text/wide.h"
#include "platform/window/dialog.h"
#include "talvo/menu/menu_file.h"
#include "talvo/menu/tree_view_menu_nodes.h"
#include "talvo/res/resource_ids.h"
#include "talvo/util/util.h"

#include <optional>

namespace {

constexpr const WCHAR* kMenuFileNames[2] = {u"default.menu", u"left.menu"};

int Slot(MenuIndex index) {
    return static_cast<int>(index);
}

// The image a node read from a file starts with, until the icon pass has run.
int LoadedImage(bool topLevel, MenuItemKind kind) {
    if (topLevel)
        return kImageApplication;
    if (kind == MenuItemKind::Popup)
        return kImageFolder;
    if (kind == MenuItemKind::Separator)
        return kImageSeparator;
    return kImageGeneric;
}

// A damaged file is kept beside itself before the next commit replaces it with what could be
// read, so that its later records are not lost with it.
void KeepDamagedFile(const WCHAR* path) {
    WCHAR aside[kPathSize];
    if (WideFormat(aside, kPathSize, u"%s.damaged", path) < 0)
        return;
    CopyFileW(path, aside, FALSE);
}

} // namespace

MenuTree::MenuTree(HWND ownerWindow, HWND treeWindow)
    : MenuTree(ownerWindow, std::make_unique<TreeViewMenuNodes>(treeWindow)) {}

MenuTree::MenuTree(HWND ownerWindow, std::unique_ptr<MenuNodes> menuNodes)
    : tree(menuNodes->Window()), owner(ownerWindow), nodes(std::move(menuNodes)) {
    if (tree)
        icons.AttachToTree(tree);
}

MenuTree::~MenuTree() {
    for (MenuIndex index : {MenuIndex::Left, MenuIndex::Right}) {
        if (HTREEITEM root = roots[Slot(index)])
            nodes->DeleteNode(root);
        roots[Slot(index)] = nullptr;
    }
}

MenuItem* MenuTree::ItemOfNode(HTREEITEM node) const {
    return node ? nodes->ItemOf(node) : nullptr;
}

int MenuTree::MenuOfNode(HTREEITEM node) const {
    if (!node)
        return -1;
    for (HTREEITEM walk = node; walk; walk = nodes->Parent(walk)) {
        if (walk == roots[Slot(MenuIndex::Left)])
            return Slot(MenuIndex::Left);
        if (walk == roots[Slot(MenuIndex::Right)])
            return Slot(MenuIndex::Right);
    }
    return Slot(MenuIndex::Left);
}

bool MenuTree::CommitMenu(int index) {
    HTREEITEM unsaved = nullptr;
    if (BuildAndSave(index, &unsaved))
        return true;
    if (unsaved)
        ReportUnsavedEntry(unsaved);
    return false;
}

bool MenuTree::BuildAndSave(int index, HTREEITEM* unsaved) {
    if (index != 0 && index != 1)
        return false;
    if (!roots[index])
        return false;
    // The file is made from the tree as the build will leave it, and reaches the disk while the
    // menus are built.
    WCHAR path[kPathSize];
    MenuFilePath(static_cast<MenuIndex>(index), path);
    std::vector<BYTE> file;
    const bool made = path[0] && WriteMenuSubtree(file, roots[index], unsaved);
    std::optional<storage::FileReplacement> replacement;
    if (made) {
        AppendMenuWord(file, 0);
        replacement.emplace(path, file.data(), file.size());
    }
    BuildMenu(static_cast<MenuIndex>(index));
    return made && replacement->Finish();
}

bool MenuTree::BuildAndSaveTogether(int first, int second, HTREEITEM* unsaved) {
    // Both files are made from the tree as the builds will leave it and written out in full;
    // only when both are on the disk do they replace the old files, the first one first.
    storage::FileReplacementSet files;
    bool made = true;
    for (int index : {first, second}) {
        if ((index != 0 && index != 1) || !roots[index])
            continue;
        WCHAR path[kPathSize];
        MenuFilePath(static_cast<MenuIndex>(index), path);
        std::vector<BYTE> file;
        made = path[0] && WriteMenuSubtree(file, roots[index], unsaved);
        if (!made)
            break;
        AppendMenuWord(file, 0);
        made = files.Add(path, file.data(), file.size());
    }
    for (int index : {first, second})
        if ((index == 0 || index == 1) && roots[index])
            BuildMenu(static_cast<MenuIndex>(index));
    return made && files.Commit();
}

void MenuTree::ReportUnsavedEntry(HTREEITEM node) {
    // The file keeps its last good contents; selecting the entry shows which one stops the
    // save until it is shortened or moved, and the notice says why.
    nodes->Select(node);
    WCHAR format[kResStringSize];
    WCHAR caption[kResStringSize];
    WCHAR text[kResStringSize + 128];
    LoadResString(format, IDS_ENTRY_TOO_LONG);
    LoadResString(caption, IDS_WARNING);
    const MenuItem* item = ItemOfNode(node);
    WCHAR title[64] = {0};
    if (item)
        CopyWhole(title, 64, item->caption.Text());
    WideFormat(text, sizeof(text) / sizeof(text[0]), format, title);
    MessageBoxW(owner, text, caption, MB_ICONINFORMATION);
}

bool MenuTree::MenuFilePath(MenuIndex index, WCHAR* path) {
    WCHAR folder[kPathSize];
    GetProgramPath(folder, true);
    if (WideFormat(path, kPathSize, u"%s%s", folder, kMenuFileNames[Slot(index)]) < 0) {
        path[0] = 0;
        return false;
    }
    return true;
}

bool MenuTree::LoadMenus(MenuIndex first) {
    for (HTREEITEM& root : roots) {
        if (root)
            nodes->DeleteNode(root);
        root = nullptr;
    }
    cutItem = nullptr;

    nodes->SetRedraw(false);
    const MenuIndex second = first == MenuIndex::Right ? MenuIndex::Left : MenuIndex::Right;
    for (MenuIndex index : {first, second}) {
        WCHAR path[kPathSize];
        MenuFilePath(index, path);
        roots[Slot(index)] = LoadMenuFile(path, index);
    }
    for (HTREEITEM root : roots)
        nodes->Expand(root, true);
    nodes->SetRedraw(true);
    nodes->Select(nodes->FirstTopLevel());

    for (MenuIndex index : {MenuIndex::Right, MenuIndex::Left})
        if (roots[Slot(index)])
            BuildMenu(index);
    return roots[0] || roots[1];
}

HTREEITEM MenuTree::LoadMenuFile(const WCHAR* path, MenuIndex index) {
    HCURSOR previous = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    HTREEITEM root = nullptr;
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        root = CreateDefaultMenu(true, index);
        // Only a missing file is replaced: one that exists but cannot be read now still holds
        // the user's menu.
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
            WriteMenuFile(path, root);
    } else {
        MenuFileInput input(file);
        bool damaged = false;
        root = ReadMenuLevel(input, nullptr, damaged);
        CloseHandle(file);
        if (damaged)
            KeepDamagedFile(path);
    }
    SetCursor(previous);
    return root;
}

HTREEITEM MenuTree::ReadMenuLevel(MenuFileInput& file, HTREEITEM parent, bool& damaged,
                                  HTREEITEM insertAfter) {
    // The open levels, innermost last; the reading is iterative so that no file can exhaust
    // the stack, however deep it nests.
    std::vector<HTREEITEM> levels{parent};
    HTREEITEM firstTop = nullptr;
    bool anyWord = false;
    BYTE record[kMenuRecordMaxSize];
    for (;;) {
        DWORD size = 0;
        if (!file.ReadWord(size)) {
            // An empty file is no menu, but no damage either.
            damaged = anyWord;
            break;
        }
        anyWord = true;
        if (size == 0) {
            levels.pop_back();
            if (levels.empty())
                break;
            continue;
        }
        const bool topLevel = levels.size() == 1 && parent == nullptr;
        if ((topLevel && firstTop) || size < kMenuRecordMinSize || size > kMenuRecordMaxSize ||
            !file.Read(record, size - 4)) {
            damaged = true;
            break;
        }
        std::unique_ptr<MenuItem> item = DecodeMenuRecord(record, size - 4);
        if (!item) {
            damaged = true;
            break;
        }
        const MenuItemKind kind = item->kind;
        // levels holds the top level, so its size less one is the depth of the new node.
        if (kind == MenuItemKind::Popup && static_cast<int>(levels.size()) - 1 > kMenuDepthLimit) {
            damaged = true;
            break;
        }
        MenuItem* loaded = item.release();
        const bool firstLevel = levels.size() == 1;
        HTREEITEM node =
            nodes->InsertNode(levels.back(), firstLevel ? insertAfter : TVI_LAST,
                              loaded->caption.Text(), LoadedImage(topLevel, kind), loaded);
        if (!node) {
            damaged = true;
            break;
        }
        // The next node of the first level follows this one.
        if (firstLevel && insertAfter != TVI_LAST)
            insertAfter = node;
        if (topLevel)
            firstTop = node;
        if (kind == MenuItemKind::Popup)
            levels.push_back(node);
    }
    return firstTop;
}

bool MenuTree::SaveMenu(int index, HTREEITEM* unsaved) {
    if (index != 0 && index != 1)
        return false;
    if (!roots[index])
        return false;
    WCHAR path[kPathSize];
    MenuFilePath(static_cast<MenuIndex>(index), path);
    return WriteMenuFile(path, roots[index], unsaved);
}

bool MenuTree::WriteMenuFile(const WCHAR* path, HTREEITEM rootNode, HTREEITEM* unsaved) {
    if (!path || !*path)
        return false;
    std::vector<BYTE> file;
    if (!WriteMenuSubtree(file, rootNode, unsaved))
        return false;
    AppendMenuWord(file, 0);
    return storage::WriteFileAtomically(path, file.data(), file.size());
}

bool MenuTree::WriteMenuSubtree(std::vector<BYTE>& file, HTREEITEM node, HTREEITEM* unsaved) {
    BYTE record[kMenuRecordMaxSize];
    // Appends one node's record with the kind given; false, naming the node, when it does not
    // fit.
    auto put = [&](HTREEITEM at, const MenuItem& item, MenuItemKind kind) {
        const DWORD size = EncodeMenuRecord(item, kind, record, kMenuRecordMaxSize);
        if (size == 0) {
            if (unsaved)
                *unsaved = at;
            return false;
        }
        file.insert(file.end(), record, record + size);
        return true;
    };

    std::vector<TVSUBTREEITEMW> subtree;
    nodes->Subtree(node, subtree);
    if (subtree.empty())
        return true;
    // Room for records of a usual size (a caption and a program path), so that a large menu's
    // file is not copied over and over as it grows.
    constexpr std::size_t kUsualRecordSize = 160;
    file.reserve(file.size() + subtree.size() * kUsualRecordSize);
    const auto itemAt = [&](std::size_t at) {
        return reinterpret_cast<const MenuItem*>(subtree[at].lParam);
    };
    // Each node is written with the kind the building of its menu gives it, so that a file
    // written before that build holds what one written after it would: the submenus are
    // released first, which makes a pop-up that holds one a command, and then every node with
    // children becomes a pop-up. Where the menu has been built since its last change, that is
    // the kind the node has.
    const auto builtKind = [&](std::size_t at) {
        const MenuItem& built = *itemAt(at);
        if (subtree[at].size > 1)
            return MenuItemKind::Popup;
        if (built.kind == MenuItemKind::Popup && built.submenu)
            return MenuItemKind::Command;
        return built.kind;
    };
    const MenuItem* item = itemAt(0);
    if (!item)
        return true;
    const MenuItemKind rootKind = builtKind(0);
    if (!put(node, *item, rootKind))
        return false;
    if (rootKind != MenuItemKind::Popup)
        return true;
    // The next child to write at each open level and the end of that level's subtree, innermost
    // last; a level whose next child is its end is closed.
    struct Open {
        std::size_t next;
        std::size_t end;
    };
    std::vector<Open> pending{{1, subtree[0].size}};
    while (!pending.empty()) {
        const std::size_t child = pending.back().next;
        if (child >= pending.back().end) {
            AppendMenuWord(file, 0);
            pending.pop_back();
            continue;
        }
        pending.back().next = child + subtree[child].size;
        const MenuItem* childItem = itemAt(child);
        if (!childItem)
            continue;
        const MenuItemKind kind = builtKind(child);
        const bool popup = kind == MenuItemKind::Popup;
        if (popup && static_cast<int>(pending.size()) > kMenuDepthLimit) {
            if (unsaved)
                *unsaved = subtree[child].hItem;
            return false;
        }
        if (!put(subtree[child].hItem, *childItem, kind))
            return false;
        if (popup)
            pending.push_back(Open{child + 1, child + subtree[child].size});
    }
    return true;
}

HTREEITEM MenuTree::CreateDefaultMenu(bool withDefaults, MenuIndex index) {
    WCHAR label[kResStringSize];
    LoadResString(label, index == MenuIndex::Right ? IDS_APP_NAME : IDS_LEFT_MENU);
    HTREEITEM root = PlaceItem(nullptr, label, u"", u"", MenuItemKind::Popup, kImageApplication);
    if (!withDefaults || !root)
        return root;

    // Choosing the editor entry starts the program without arguments, which opens the editor.
    WCHAR caption[kResStringSize];
    LoadResString(caption, IDS_EDITOR_ENTRY);
    WCHAR program[kPathSize];
    GetProgramPath(program, false);
    PlaceItem(root, caption, program, u"", MenuItemKind::Command, kImageApplication);
    if (index == MenuIndex::Left)
        return root;

    WCHAR contacts[kPathSize];
    if (ContactsShortcut(contacts)) {
        LoadResString(caption, IDS_CONTACTS);
        PlaceItem(root, caption, contacts, u"", MenuItemKind::Command, PictureOfPath(contacts));
    }
    return root;
}

bool MenuTree::ContactsShortcut(WCHAR* path) {
    WCHAR folder[MAX_PATH] = {0};
    SHGetSpecialFolderPath(nullptr, folder, CSIDL_STARTMENU, FALSE);
    return WideFormat(path, kPathSize, u"%s\\Contacts.lnk", folder) >= 0 && PathExists(path, false);
}

HTREEITEM MenuTree::PlaceItem(HTREEITEM target, const WCHAR* caption, const WCHAR* path,
                              const WCHAR* parameter, MenuItemKind kind, int image) {
    auto item = std::make_unique<MenuItem>(caption, path, parameter, kind);

    HTREEITEM parent = target;
    HTREEITEM insertAfter = TVI_LAST;
    const MenuItem* targetItem = ItemOfNode(target);
    const bool intoTarget = !target || target == TVI_ROOT || IsRoot(target) ||
                            (targetItem && targetItem->kind == MenuItemKind::Popup);
    if (!intoTarget) {
        parent = nodes->Parent(target);
        HTREEITEM previous = nodes->PreviousSibling(target);
        insertAfter = previous ? previous : TVI_FIRST;
    }

    const WCHAR* text = item->caption.Text();
    int nodeImage = image;
    if (kind == MenuItemKind::Separator) {
        text = kSeparatorText;
        nodeImage = kImageSeparator;
    } else if (kind == MenuItemKind::Popup) {
        nodeImage = image < 0 ? kImageFolder : image;
    } else if (image < 0) {
        nodeImage = PictureOfPath(item->path.Text());
    }
    return nodes->InsertNode(parent, insertAfter, text, nodeImage, item.release());
}

HTREEITEM MenuTree::InsertItem(HTREEITEM target, const WCHAR* caption, const WCHAR* path,
                               const WCHAR* parameter, MenuItemKind kind, int image) {
    HTREEITEM node = PlaceItem(target, caption, path, parameter, kind, image);
    if (node && target && target != TVI_ROOT) {
        nodes->Expand(target, true);
        CommitMenu(MenuOfNode(target));
    }
    return node;
}
