// MenuTree: the editor's commands on the selection: inserting, deleting, editing, cut and
// paste, moving entries, and which entries of the Edit menu are available.
#include "talvo/menu/menu_tree.h"

#include "platform/menus/menus.h"
#include "platform/storage/storage.h"
#include "platform/text/wide.h"
#include "platform/window/dialog.h"
#include "talvo/menu/editor_commands.h"
#include "talvo/menu/execute_item.h"
#include "talvo/menu/item_setting_dialog.h"
#include "talvo/menu/menu_file.h"
#include "talvo/menu/sms_number_dialog.h"
#include "talvo/res/resource_ids.h"
#include "talvo/util/util.h"

#include <utility>

namespace {

// The caption string of a built-in command; 0 for a code without one.
UINT CaptionOfBuiltin(int code) {
    switch (static_cast<BuiltinCommand>(code)) {
    case BuiltinCommand::ShutDown:
        return IDS_SHUT_DOWN;
    case BuiltinCommand::Restart:
        return IDS_RESTART;
    case BuiltinCommand::NewSms:
        return IDS_NEW_SMS;
    case BuiltinCommand::Backlight:
        return IDS_SWITCH_BACKLIGHT;
    case BuiltinCommand::Copy:
        return IDS_COPY;
    case BuiltinCommand::Paste:
        return IDS_PASTE;
    case BuiltinCommand::Shift:
        return IDS_SHIFT;
    }
    return 0;
}

// A question with the caption "Confirm", the warning icon and Yes and No; true for Yes.
bool Confirm(HWND owner, UINT textId) {
    WCHAR caption[kResStringSize];
    WCHAR text[kResStringSize];
    LoadResString(caption, IDS_CONFIRM);
    LoadResString(text, textId);
    return MessageBoxW(owner, text, caption, MB_ICONWARNING | MB_YESNO) == IDYES;
}

void Enable(HMENU menu, UINT command, bool enabled) {
    EnableMenuItem(menu, command, MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
}

// The entries of the Edit menu that act on the selection, greyed while there is none.
constexpr UINT kSelectionCommands[] = {
    kCommandInsertShortcut,
    kCommandInsertPopup,
    kCommandEdit,
    kCommandDelete,
    kCommandCut,
    kCommandPaste,
    kCommandUp,
    kCommandDown,
    kCommandInsertShutDown,
    kCommandInsertRestart,
    kCommandInsertNewSms,
    kCommandInsertBacklight,
    kCommandInsertContacts,
    kCommandInsertCopy,
    kCommandInsertPaste,
    kCommandInsertShift,
};

} // namespace

bool MenuTree::IsPopupOrRoot(HTREEITEM node) const {
    if (IsRoot(node))
        return true;
    const MenuItem* item = ItemOfNode(node);
    return item && item->kind == MenuItemKind::Popup;
}

bool MenuTree::IsWithin(HTREEITEM node, HTREEITEM ancestor) const {
    for (HTREEITEM walk = node; walk; walk = nodes->Parent(walk))
        if (walk == ancestor)
            return true;
    return false;
}

std::vector<int> MenuTree::PlaceOf(HTREEITEM node) const {
    std::vector<int> place;
    HTREEITEM walk = node;
    for (; walk && !IsRoot(walk); walk = nodes->Parent(walk)) {
        int row = 0;
        for (HTREEITEM before = nodes->PreviousSibling(walk); before;
             before = nodes->PreviousSibling(before))
            ++row;
        place.push_back(row);
    }
    if (!walk)
        return {};
    place.push_back(MenuOfNode(walk));
    return {place.rbegin(), place.rend()};
}

HTREEITEM MenuTree::NodeAtPlace(const std::vector<int>& place) const {
    if (place.empty() || (place[0] != 0 && place[0] != 1))
        return nullptr;
    HTREEITEM node = roots[place[0]];
    for (std::size_t depth = 1; node && depth < place.size(); ++depth) {
        HTREEITEM child = nodes->FirstChild(node);
        for (int row = 0; child && row < place[depth]; ++row)
            child = nodes->NextSibling(child);
        if (!child)
            break;
        node = child;
    }
    return node;
}

bool MenuTree::CommitEdit(int index, const std::vector<int>& selectionPlace) {
    if ((index != 0 && index != 1) || !roots[index])
        return true;
    HTREEITEM unsaved = nullptr;
    if (BuildAndSave(index, &unsaved))
        return true;
    ReportFailedSave(index, unsaved, selectionPlace);
    return false;
}

void MenuTree::ReportFailedSave(int index, HTREEITEM unsaved,
                                const std::vector<int>& selectionPlace) {
    // An entry too long to store stays in the tree, pointed out, for the user to shorten; the
    // next commit then saves it with everything else.
    if (unsaved) {
        ReportUnsavedEntry(unsaved);
        return;
    }
    ReloadMenu(index, selectionPlace);
    ShowInfoBox(owner, IDS_MENU_NOT_SAVED, IDS_WARNING);
}

bool MenuTree::ReloadMenu(int index, const std::vector<int>& selectionPlace) {
    if (index != 0 && index != 1)
        return false;
    WCHAR path[kPathSize];
    if (!MenuFilePath(static_cast<MenuIndex>(index), path))
        return false;
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;

    // The menu read goes where the old root is, just before it, and then replaces it.
    HTREEITEM old = roots[index];
    HTREEITEM after = TVI_LAST;
    if (old) {
        HTREEITEM previous = nodes->PreviousSibling(old);
        after = previous ? previous : TVI_FIRST;
    }
    nodes->SetRedraw(false);
    MenuFileInput input(file);
    bool damaged = false;
    HTREEITEM root = ReadMenuLevel(input, nullptr, damaged, after);
    CloseHandle(file);
    if (!root || damaged) {
        // A file that cannot be read whole holds less than the tree: the tree stays.
        if (root)
            nodes->DeleteNode(root);
        nodes->SetRedraw(true);
        return false;
    }
    if (old)
        DeleteSubtree(old);
    roots[index] = root;
    nodes->Expand(root, true);
    nodes->SetRedraw(true);
    BuildMenu(static_cast<MenuIndex>(index));
    RefreshIcons(static_cast<MenuIndex>(index));
    if (!selectionPlace.empty() && selectionPlace[0] == index)
        nodes->Select(NodeAtPlace(selectionPlace));
    return true;
}

bool MenuTree::InsertAndCommit(HTREEITEM target, const WCHAR* caption, const WCHAR* path,
                               const WCHAR* parameter, MenuItemKind kind) {
    const std::vector<int> place = PlaceOf(target);
    if (!PlaceItem(target, caption, path, parameter, kind, -1))
        return false;
    nodes->Expand(target, true);
    return CommitEdit(MenuOfNode(target), place);
}

void MenuTree::MarkCut(HTREEITEM node) {
    if (cutItem)
        nodes->SetState(cutItem, 0, TVIS_CUT);
    cutItem = node;
    if (cutItem)
        nodes->SetState(cutItem, TVIS_CUT, TVIS_CUT);
}

void MenuTree::DropCutMarkWithin(HTREEITEM node) {
    if (cutItem && IsWithin(cutItem, node))
        MarkCut(nullptr);
}

void MenuTree::DeleteSubtree(HTREEITEM node) {
    if (!node)
        return;
    DropCutMarkWithin(node);
    nodes->DeleteNode(node);
}

void MenuTree::InsertShortcut() {
    InsertFromSettingDialog(MenuItemKind::Command);
}

void MenuTree::InsertPopup() {
    InsertFromSettingDialog(MenuItemKind::Popup);
}

void MenuTree::InsertFromSettingDialog(MenuItemKind kind) {
    HTREEITEM selection = nodes->Selection();
    if (!selection)
        return;
    ItemSettingDialog dialog(u"", u"", u"", kind, false);
    if (dialog.Show(owner) != 1)
        return;
    InsertAndCommit(selection, dialog.caption, dialog.path, dialog.parameter, dialog.kind);
}

void MenuTree::InsertSeparator() {
    if (HTREEITEM selection = nodes->Selection())
        InsertAndCommit(selection, kSeparatorText, u"", u"", MenuItemKind::Separator);
}

void MenuTree::InsertBuiltin(int code) {
    HTREEITEM selection = nodes->Selection();
    if (!selection)
        return;
    WCHAR caption[kResStringSize] = {0};
    if (const UINT id = CaptionOfBuiltin(code))
        LoadResString(caption, id);
    const WCHAR path[] = {kBuiltinMark, static_cast<WCHAR>(code), 0};
    InsertAndCommit(selection, caption, path, u"", MenuItemKind::Command);
}

void MenuTree::InsertNewSms() {
    HTREEITEM selection = nodes->Selection();
    if (!selection)
        return;
    SmsNumberDialog dialog;
    if (dialog.Show(owner) != 1)
        return;
    WCHAR parameter[520];
    if (WideFormat(parameter, 520, u"-service \"SMS\" -to \"%s\"", dialog.number) < 0)
        return;
    WCHAR caption[kResStringSize];
    LoadResString(caption, IDS_NEW_SMS);
    InsertAndCommit(selection, caption, u"\\windows\\tmail.exe", parameter, MenuItemKind::Command);
}

void MenuTree::InsertContacts() {
    HTREEITEM selection = nodes->Selection();
    WCHAR contacts[kPathSize];
    if (!IsPopupOrRoot(selection) || !ContactsShortcut(contacts))
        return;
    WCHAR caption[kResStringSize];
    LoadResString(caption, IDS_CONTACTS);
    InsertAndCommit(selection, caption, contacts, u"", MenuItemKind::Command);
}

void MenuTree::DeleteItem() {
    HTREEITEM selection = nodes->Selection();
    if (!selection || IsRoot(selection))
        return;
    const MenuItem* item = ItemOfNode(selection);
    if (!(item && item->kind == MenuItemKind::Separator) &&
        !Confirm(owner, IDS_DELETE_ITEM_QUESTION))
        return;
    const int index = MenuOfNode(selection);
    const std::vector<int> place = PlaceOf(selection);
    DeleteSubtree(selection);
    CommitEdit(index, place);
}

void MenuTree::DeleteAll() {
    HTREEITEM selection = nodes->Selection();
    if (!selection)
        return;
    const int index = MenuOfNode(selection);
    if (!Confirm(owner, IDS_DELETE_ALL_QUESTION))
        return;
    const std::vector<int> place = PlaceOf(selection);
    DeleteSubtree(roots[index]);
    roots[index] = CreateDefaultMenu(false, static_cast<MenuIndex>(index));
    nodes->Expand(roots[index], true);
    CommitEdit(index, place);
}

void MenuTree::EditItem() {
    HTREEITEM selection = nodes->Selection();
    MenuItem* item = ItemOfNode(selection);
    if (!item)
        return;
    const bool root = IsRoot(selection);
    ItemSettingDialog dialog(item->caption.Text(), item->path.Text(), item->parameter.Text(),
                             item->kind, root);
    if (dialog.Show(owner) != 1)
        return;
    const std::vector<int> place = PlaceOf(selection);
    item->SetCaption(dialog.caption);
    item->SetPath(dialog.path);
    item->SetParameter(dialog.parameter);
    nodes->SetText(selection, item->caption.Text());
    int image = kImageApplication;
    if (!root) {
        if (item->kind == MenuItemKind::Separator)
            image = kImageSeparator;
        else if (item->kind == MenuItemKind::Popup)
            image = kImageFolder;
        else
            image = PictureOfPath(item->path.Text());
    }
    nodes->SetImage(selection, image);
    CommitEdit(MenuOfNode(selection), place);
}

void MenuTree::CutItem() {
    HTREEITEM selection = nodes->Selection();
    if (!selection || IsRoot(selection))
        return;
    MarkCut(selection);
}

bool MenuTree::CanPaste(HTREEITEM node) const {
    if (!cutItem || !node || node == cutItem)
        return false;
    return !IsWithin(node, cutItem);
}

void MenuTree::PasteItem() {
    HTREEITEM selection = nodes->Selection();
    if (!CanPaste(selection))
        return;
    const int to = MenuOfNode(selection);
    const int from = MenuOfNode(cutItem);
    const std::vector<int> place = PlaceOf(selection);
    HTREEITEM cut = cutItem;
    HTREEITEM originParent = nodes->Parent(cut);
    HTREEITEM originPrevious = nodes->PreviousSibling(cut);

    // The pasted entry carries no mark.
    MarkCut(nullptr);
    nodes->SetRedraw(false);
    HTREEITEM moved = IsPopupOrRoot(selection)
                          ? MoveSubtree(cut, selection, TVI_LAST)
                          : MoveSubtree(cut, nodes->Parent(selection), selection);
    nodes->SetRedraw(true);
    if (!moved) {
        MarkCut(cut);
        return;
    }
    if (to == from) {
        CommitEdit(to, place);
        return;
    }

    // Between menus the entry leaves one file and enters the other in one change, so that it is
    // never in both files nor in neither. The destination's file is replaced first: a crash
    // between the two replacements leaves a copy rather than losing the entry.
    HTREEITEM unsaved = nullptr;
    if (BuildAndSaveTogether(to, from, &unsaved))
        return;
    // Neither file changed: the entry goes back to its old place, marked again.
    const MenuItem* unsavedItem =
        unsaved && IsWithin(unsaved, moved) ? ItemOfNode(unsaved) : nullptr;
    HTREEITEM back = MoveSubtree(moved, originParent, originPrevious ? originPrevious : TVI_FIRST);
    if (back) {
        MarkCut(back);
        // An entry of the moved subtree that was too long is now a node of the moved-back one.
        if (unsavedItem)
            unsaved = FindItemBelow(back, unsavedItem);
    }
    BuildMenu(static_cast<MenuIndex>(from));
    BuildMenu(static_cast<MenuIndex>(to));
    if (unsaved) {
        ReportUnsavedEntry(unsaved);
        return;
    }
    // As after any failed save, both menus are read back, so that the tree shows what the files
    // hold; the entry read back in the mark's place keeps the mark.
    const std::vector<int> cutPlace = PlaceOf(cutItem);
    const MenuItem* cutEntry = ItemOfNode(cutItem);
    const WideStr cutCaption = cutEntry ? WideStr(cutEntry->caption.Text()) : WideStr();
    const WideStr cutPath = cutEntry ? WideStr(cutEntry->path.Text()) : WideStr();
    ReloadMenu(from, place);
    ReloadMenu(to, place);
    if (!cutItem && !cutPlace.empty()) {
        HTREEITEM again = NodeAtPlace(cutPlace);
        const MenuItem* item = ItemOfNode(again);
        if (item && PlaceOf(again) == cutPlace && WideView(item->caption.Text()) == cutCaption &&
            WideView(item->path.Text()) == cutPath)
            MarkCut(again);
    }
    ShowInfoBox(owner, IDS_MENU_NOT_SAVED, IDS_WARNING);
}

HTREEITEM MenuTree::FindItemBelow(HTREEITEM top, const MenuItem* item) const {
    std::vector<HTREEITEM> pending{top};
    while (!pending.empty()) {
        HTREEITEM node = pending.back();
        pending.pop_back();
        if (ItemOfNode(node) == item)
            return node;
        for (HTREEITEM child = nodes->FirstChild(node); child; child = nodes->NextSibling(child))
            pending.push_back(child);
    }
    return nullptr;
}

HTREEITEM MenuTree::MoveSubtree(HTREEITEM node, HTREEITEM newParent, HTREEITEM insertAfter) {
    // A root stays where it is: roots names it.
    if (!node || IsRoot(node))
        return nullptr;
    // One node's copy: the item is handed over once the new node exists, so that a refused
    // insertion leaves it where it was.
    auto copy = [&](HTREEITEM from, HTREEITEM parent, HTREEITEM after) -> HTREEITEM {
        WCHAR text[kPathSize];
        nodes->TextOf(from, text, kPathSize);
        HTREEITEM made = nodes->InsertNode(parent, after, text, nodes->ImageOf(from), nullptr);
        if (!made)
            return nullptr;
        nodes->SetItemOf(made, nodes->ItemOf(from));
        nodes->SetItemOf(from, nullptr);
        if (from == cutItem) {
            cutItem = made;
            nodes->SetState(made, TVIS_CUT, TVIS_CUT);
        }
        return made;
    };

    HTREEITEM top = copy(node, newParent, insertAfter);
    if (!top)
        return nullptr;
    // Level by level without recursion, so that any depth of nesting is safe.
    bool whole = true;
    std::vector<std::pair<HTREEITEM, HTREEITEM>> pending{{node, top}};
    while (!pending.empty()) {
        const auto [from, to] = pending.back();
        pending.pop_back();
        for (HTREEITEM child = nodes->FirstChild(from); child; child = nodes->NextSibling(child)) {
            if (HTREEITEM made = copy(child, to, TVI_LAST))
                pending.emplace_back(child, made);
            else
                whole = false;
        }
    }
    // Old nodes whose copy was refused still carry their items and are kept with them.
    if (whole)
        nodes->DeleteNode(node);
    return top;
}

void MenuTree::SwapSiblings(HTREEITEM first, HTREEITEM second, bool keepFirstSelected) {
    if (!first || !second)
        return;
    const std::vector<int> place = PlaceOf(nodes->Selection());
    nodes->SetRedraw(false);
    HTREEITEM parent = nodes->Parent(first);
    // The node without children is the one re-created where it can be.
    if (nodes->FirstChild(first)) {
        HTREEITEM before = nodes->PreviousSibling(first);
        if (HTREEITEM moved = MoveSubtree(second, parent, before ? before : TVI_FIRST))
            second = moved;
    } else if (HTREEITEM moved = MoveSubtree(first, parent, second)) {
        first = moved;
    }
    nodes->Select(keepFirstSelected ? first : second);
    nodes->SetRedraw(true);
    CommitEdit(MenuOfNode(second), place);
}

void MenuTree::MoveUp() {
    HTREEITEM selection = nodes->Selection();
    if (!selection || IsRoot(selection))
        return;
    if (HTREEITEM previous = nodes->PreviousSibling(selection))
        SwapSiblings(previous, selection, false);
}

void MenuTree::MoveDown() {
    HTREEITEM selection = nodes->Selection();
    if (!selection || IsRoot(selection))
        return;
    if (HTREEITEM next = nodes->NextSibling(selection))
        SwapSiblings(selection, next, true);
}

void MenuTree::ExpandOrCollapse(bool expand) {
    HTREEITEM node = nodes->Selection();
    if (!expand && node && !nodes->FirstChild(node))
        node = nodes->Parent(node);
    if (node)
        nodes->Expand(node, expand);
}

void MenuTree::UpdateEditMenu(HMENU menu) {
    HTREEITEM selection = nodes->Selection();
    for (UINT command : kSelectionCommands)
        Enable(menu, command, selection != nullptr);
    if (selection) {
        const MenuItem* item = ItemOfNode(selection);
        const bool root = IsRoot(selection);
        Enable(menu, kCommandEdit, !(item && item->kind == MenuItemKind::Separator));
        Enable(menu, kCommandDelete, !root);
        Enable(menu, kCommandCut, !root);
        Enable(menu, kCommandUp, !root && nodes->PreviousSibling(selection));
        Enable(menu, kCommandDown, !root && nodes->NextSibling(selection));
        Enable(menu, kCommandPaste, CanPaste(selection));
    }
    for (UINT command : {kCommandInsertSeparator, kCommandDeleteAll, kCommandBatchEditor})
        Enable(menu, command, true);
    Enable(menu, kCommandImportShortcut, IsPopupOrRoot(selection));
}
