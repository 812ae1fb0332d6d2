// MenuTree: the editor object behind the main dialog's tree view. It ties the tree's nodes to
// the two soft-key menus, loads and writes their files, and carries the operations of the menu
// subsystem.
#pragma once

#include "app/base/menu_index.h"
#include "menu/icon_cache.h"
#include "menu/menu_item.h"
#include "menu/menu_nodes.h"

#include <memory>
#include <vector>

class MenuFileInput;

// Images of tree nodes: indices into the icon cache's image list.
constexpr int kImageGeneric = 0;
constexpr int kImageFolder = 1;
constexpr int kImageApplication = 3;
constexpr int kImageSeparator = 4;

// The text of a separator node inserted by the editor, and the caption of its item.
inline constexpr const WCHAR* kSeparatorText = u"[--]";

class MenuTree {
public:
    // The editor's tree: owner is the main dialog, and the nodes live in its tree-view control.
    MenuTree(HWND owner, HWND tree);
    // Nodes kept elsewhere, such as in memory where there is no window.
    MenuTree(HWND owner, std::unique_ptr<MenuNodes> nodes);
    // Deletes the left root, then the right one, each with every item below it.
    virtual ~MenuTree();
    MenuTree(const MenuTree&) = delete;
    MenuTree& operator=(const MenuTree&) = delete;

    // The item a node carries; null for no node.
    MenuItem* ItemOfNode(HTREEITEM node) const;
    // 0 when node lies under the right root, 1 under the left root or under no root, -1 for no
    // node (which every caller takes as a request to do nothing).
    int MenuOfNode(HTREEITEM node) const;

    // Rebuilds the pop-up menus of menu index and rewrites its file. Does nothing for -1 or a
    // menu without a root. False when the file was not written; see SaveMenu.
    bool CommitMenu(int index);

    // The start-up load: both files, first the one of menu first. True when a root exists.
    bool LoadMenus(MenuIndex first);
    // The root of the menu read from path, or of the default menu when the file is missing
    // (which is then written). May return none: an empty file, or one whose first record is
    // missing or damaged, yields no root.
    HTREEITEM LoadMenuFile(const WCHAR* path, MenuIndex index);
    // Reads records up to the zero word that closes the level of parent (null: the top level)
    // and the levels nested in it. Returns the first node inserted at the top level, or none.
    // A damaged record, a short read, nesting deeper than kMenuDepthLimit or a second top-level
    // record stop the reading there; what was read stays and damaged is set.
    HTREEITEM ReadMenuLevel(MenuFileInput& file, HTREEITEM parent, bool& damaged);

    // Writes the file of menu index from its root. False for an index other than 0 or 1, a
    // menu without a root, or when WriteMenuFile fails; unsaved then names the entry that
    // stopped it, if one did.
    bool SaveMenu(int index, HTREEITEM* unsaved = nullptr);
    // Replaces the file at path, atomically, with rootNode's subtree and the final zero word.
    // False for an empty path or when the file cannot be written, and, with the old file left
    // as it was, when an entry cannot be stored: its texts are over kMenuRecordTextLimit units
    // together, or it is a pop-up nested deeper than kMenuDepthLimit. unsaved receives that entry.
    bool WriteMenuFile(const WCHAR* path, HTREEITEM rootNode, HTREEITEM* unsaved = nullptr);
    // Appends node's record and, for a pop-up, its children and their closing zero word.
    bool WriteMenuSubtree(std::vector<BYTE>& file, HTREEITEM node, HTREEITEM* unsaved);

    // A new root for menu index at the end of the top level, with the default entries when
    // withDefaults is set. Builds and saves nothing.
    HTREEITEM CreateDefaultMenu(bool withDefaults, MenuIndex index);

    // Creates an item and its node relative to target: as target's last child when target is a
    // root, the top level (null) or a pop-up, else directly above target. image is an icon
    // index, or negative to choose by kind. Expands target and commits its menu, unless target
    // is the top level. Returns the new node.
    HTREEITEM InsertItem(HTREEITEM target, const WCHAR* caption, const WCHAR* path,
                         const WCHAR* parameter, MenuItemKind kind, int image);

    // The "Import Shortcut" command: when the selection is a pop-up (a root included), asks for
    // a folder, imports it under the selection and commits that menu once. Entries the menu
    // file could not hold are left out, and one notice tells how many.
    void ImportShortcuts();
    // Adds folder's subfolders (folder ends with "\") as pop-ups and its shortcuts, programs and
    // batch files as commands after parent's children, recursively, committing nothing. Returns
    // how many entries it left out: those whose path would pass 259 characters, whose record
    // would not fit the menu file, whose pop-up would nest deeper than kMenuDepthLimit, and
    // folders that lead back to one they lie in.
    int ImportFolder(const WCHAR* folder, HTREEITEM parent);

    // The pop-up builder's and the icon cache's operations.
    void BuildMenu(MenuIndex index);
    // Destroys the submenus of node's whole subtree, children first; their items become commands.
    void ReleaseMenus(HTREEITEM node);
    // The platform menu that tracking menu index shows: the root's submenu, or none when the
    // menu has no root or its root has no children.
    HMENU MenuToTrack(MenuIndex index) const;
    // Tracks menu index modally above its soft key, owned by ownerWindow, and returns the chosen
    // item: null when the menu closed without a choice or had nothing to show. The caller
    // carries the item out; the hotkeys around the tracking are the caller's too.
    MenuItem* TrackMenu(MenuIndex index, HWND ownerWindow);
    void RefreshIcons(MenuIndex index);
    // Carries out a chosen item (see execute_item.h); null does nothing.
    void ExecuteItem(MenuItem* item);
    // Runs built-in command code; 0 and codes above 7 do nothing.
    void RunBuiltinCommand(WCHAR code);
    // Registers or unregisters the two arrow hotkeys of shift mode for the owner. Shift mode is
    // on only while both are registered: when one cannot be, neither stays and the mode is off.
    void SetShiftMode(bool on);

    // The icon cache's picture for a path.
    int PictureOfPath(const WCHAR* path);

    // The full path of menu index's file into path (kPathSize units); false, with path empty,
    // when it would not fit.
    static bool MenuFilePath(MenuIndex index, WCHAR* path);

    HTREEITEM cutItem = nullptr;
    HTREEITEM roots[2] = {nullptr, nullptr};
    HWND tree;
    HWND owner;
    // The pictures of the nodes; the tree control's normal image list.
    IconCache icons;
    std::unique_ptr<MenuNodes> nodes;

private:
    // InsertItem without the expansion and the commit.
    HTREEITEM PlaceItem(HTREEITEM target, const WCHAR* caption, const WCHAR* path,
                        const WCHAR* parameter, MenuItemKind kind, int image);
    bool IsRoot(HTREEITEM node) const { return node && (node == roots[0] || node == roots[1]); }
    void ReportUnsavedEntry(HTREEITEM node);
};
