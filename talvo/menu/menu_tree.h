// MenuTree: the editor object behind the main dialog's tree view. It ties the tree's nodes to
// the two soft-key menus, loads and writes their files, and carries the operations of the menu
// subsystem.
#pragma once

#include "talvo/base/menu_index.h"
#include "talvo/menu/icon_cache.h"
#include "talvo/menu/menu_item.h"
#include "talvo/menu/menu_nodes.h"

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
    // The nodes read directly into parent go after insertAfter (TVI_LAST: at the end).
    HTREEITEM ReadMenuLevel(MenuFileInput& file, HTREEITEM parent, bool& damaged,
                            HTREEITEM insertAfter = TVI_LAST);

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
    // file could not hold are left out, and one notice tells how many. A save that fails is
    // told of and the menu read back, as for the editor's commands below.
    void ImportShortcuts();
    // Adds folder's subfolders (folder ends with "\") as pop-ups and its shortcuts, programs and
    // batch files as commands after parent's children, recursively, committing nothing. Returns
    // how many entries it left out: those whose path would pass 259 characters or holds the "%"
    // that ends a path in the menu file, whose record would not fit the menu file, whose pop-up
    // would nest deeper than kMenuDepthLimit, and folders that lead back to one they lie in.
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

    // The editor's commands. Each acts on the tree's selection and does nothing without one;
    // each change is committed before it returns. When a commit cannot write a file, the user
    // is told and that menu is read back from its file (see ReloadMenu), so that the tree never
    // shows a change the file does not hold.
    //
    // Insert Shortcut and Insert Popup: the Setting dialog, then the new entry at the selection.
    void InsertShortcut();
    void InsertPopup();
    void InsertSeparator();
    // A built-in command entry: path "|" and the unit code, captioned after the command.
    void InsertBuiltin(int code);
    // The SMS number dialog, then an entry that opens a new message to the number.
    void InsertNewSms();
    // The Start menu's Contacts shortcut, into a pop-up or a root, when the shortcut exists.
    void InsertContacts();
    // Deletes the selection with its subtree, asking first unless it is a separator; roots
    // are never deleted.
    void DeleteItem();
    // Empties the selection's menu, after asking: a new root without entries, last in the tree.
    void DeleteAll();
    // The Setting dialog on the selected entry.
    void EditItem();
    // Marks the selection (not a root) for the next Paste, shown dimmed.
    void CutItem();
    // Moves the marked entry below the selected command, or to the end of the selected pop-up.
    void PasteItem();
    // Whether the marked entry may go to node: not onto itself, nor into its own subtree.
    bool CanPaste(HTREEITEM node) const;
    // Exchange the selection with its previous or next sibling; roots stay.
    void MoveUp();
    void MoveDown();
    // Exchanges two adjacent siblings, first above second, by re-creating the one without
    // children where it can, and selects first or second in its new form.
    void SwapSiblings(HTREEITEM first, HTREEITEM second, bool keepFirstSelected);
    // Re-creates node with its subtree under newParent after insertAfter (a sibling, TVI_FIRST
    // or TVI_LAST) and deletes the old nodes; the items move along. The new nodes start
    // collapsed; the cut mark stays with the entry it names. Returns the new node, or none
    // (and nothing moved) for a root or when the node cannot be placed there.
    HTREEITEM MoveSubtree(HTREEITEM node, HTREEITEM newParent, HTREEITEM insertAfter);
    // The arrow keys: expands the selection, or collapses it, or its parent when it has no
    // children.
    void ExpandOrCollapse(bool expand);
    // Greys or enables the entries of the Edit menu (or of the File menu) for the selection,
    // just before the menu opens.
    void UpdateEditMenu(HMENU menu);
    // Replaces menu index in the tree with what its file holds, in the same place among the
    // roots, and selects the entry at selectionPlace (see PlaceOf) as far as the menu read
    // reaches. Only a file read whole replaces the tree; false, and the tree kept, otherwise.
    bool ReloadMenu(int index, const std::vector<int>& selectionPlace = {});
    // Where node lies: its menu's index, then the row of each node on the way down from the
    // root. Empty for no node.
    std::vector<int> PlaceOf(HTREEITEM node) const;

    // The full path of menu index's file into path (kPathSize units); false, with path empty,
    // when it would not fit.
    static bool MenuFilePath(MenuIndex index, WCHAR* path);
    // The Start menu's Contacts shortcut into path (kPathSize units); false when there is none.
    static bool ContactsShortcut(WCHAR* path);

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
    // A root, or an entry whose item is a pop-up: what takes new entries as its children.
    bool IsPopupOrRoot(HTREEITEM node) const;
    void ReportUnsavedEntry(HTREEITEM node);
    // Rebuilds and saves menu index as CommitMenu does, and tells the user nothing.
    bool BuildAndSave(int index, HTREEITEM* unsaved);
    // Rebuilds and saves two menus as one change: when either file cannot be written, or an
    // entry of either menu cannot be stored (unsaved names it), neither file changes. A menu
    // without a root is left out.
    bool BuildAndSaveTogether(int first, int second, HTREEITEM* unsaved);
    // CommitMenu for the editor's commands: an entry too long to store is pointed out and
    // stays in the tree to be shortened; a file that cannot be written is told of, and its
    // menu read back, selecting the entry at selectionPlace. True when the file was written or
    // there was nothing to write.
    bool CommitEdit(int index, const std::vector<int>& selectionPlace);
    // Tells of a failed save as CommitEdit does, and reads a file that could not be written
    // back into the tree.
    void ReportFailedSave(int index, HTREEITEM unsaved, const std::vector<int>& selectionPlace);
    // The node at a place PlaceOf gave, or the deepest one on its way that still exists.
    HTREEITEM NodeAtPlace(const std::vector<int>& place) const;
    // Insert Shortcut and Insert Popup: the Setting dialog opened for kind, and on OK its entry
    // at the selection.
    void InsertFromSettingDialog(MenuItemKind kind);
    // PlaceItem with the image chosen by kind, then the expansion of target and CommitEdit of
    // its menu; false when nothing was inserted or the commit failed.
    bool InsertAndCommit(HTREEITEM target, const WCHAR* caption, const WCHAR* path,
                         const WCHAR* parameter, MenuItemKind kind);
    // Moves the cut mark to node, or drops it for none.
    void MarkCut(HTREEITEM node);
    // Drops the cut mark when it names node or a node below it, which are about to go.
    void DropCutMarkWithin(HTREEITEM node);
    // Deletes node with its subtree, and the cut mark with it when it lies there.
    void DeleteSubtree(HTREEITEM node);
    // Whether ancestor is node or lies above it.
    bool IsWithin(HTREEITEM node, HTREEITEM ancestor) const;
    // The node of top's subtree that carries item, or none.
    HTREEITEM FindItemBelow(HTREEITEM top, const MenuItem* item) const;
};
