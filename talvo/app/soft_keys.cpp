// The soft-key take-over: registry values with backups, and the shortcuts the shell starts.
#include "talvo/app/soft_keys.h"

#include "platform/registry/registry.h"
#include "platform/shell/shell.h"
#include "platform/shell/shortcut.h"
#include "platform/storage/storage.h"
#include "platform/text/wide.h"
#include "talvo/menu/menu_item.h"
#include "talvo/menu/menu_tree.h"
#include "talvo/util/util.h"

#include <algorithm>

namespace {

constexpr const WCHAR* kRightKeyPath = u"\\Software\\Microsoft\\home\\keys\\113";
constexpr const WCHAR* kLeftKeyPath = u"\\SOFTWARE\\Microsoft\\Shell\\Rai\\:MSStart";
constexpr const WCHAR* kShortcutName = u"Osmik.lnk";

// Values are read into 520 bytes: 259 units and the terminator. A longer value, or one that
// is not there, counts as absent.
constexpr DWORD kValueBytes = 520;

bool ReadText(HKEY key, const WCHAR* name, WCHAR (&value)[kValueBytes / 2]) {
    DWORD size = kValueBytes;
    DWORD type = 0;
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(value), &size) !=
        ERROR_SUCCESS) {
        value[0] = 0;
        return false;
    }
    // The data need not end in a terminator; the text ends where the data does.
    value[std::min<DWORD>(size / 2, kValueBytes / 2 - 1)] = 0;
    return true;
}

bool HasValue(HKEY key, const WCHAR* name) {
    WCHAR ignored[kValueBytes / 2];
    return ReadText(key, name, ignored);
}

void WriteText(HKEY key, const WCHAR* name, const WCHAR* text) {
    const DWORD bytes = static_cast<DWORD>((WideLength(text) + 1) * sizeof(WCHAR));
    RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), bytes);
}

// Keeps a foreign value in backupName before it is replaced by replacement, unless a backup
// already exists or the value is the one about to be written.
void BackUp(HKEY key, const WCHAR* name, const WCHAR* backupName, const WCHAR* replacement) {
    WCHAR current[kValueBytes / 2];
    if (!ReadText(key, name, current) || WideCompare(current, replacement) == 0)
        return;
    if (!HasValue(key, backupName))
        WriteText(key, backupName, current);
}

// Writes the backup back into name and deletes it; without a backup, deletes name.
void Restore(HKEY key, const WCHAR* name, const WCHAR* backupName) {
    WCHAR saved[kValueBytes / 2];
    if (ReadText(key, backupName, saved)) {
        WriteText(key, name, saved);
        RegDeleteValueW(key, backupName);
        return;
    }
    RegDeleteValueW(key, name);
}

HKEY OpenOrCreate(HKEY root, const WCHAR* path) {
    HKEY key = nullptr;
    DWORD disposition = 0;
    if (RegCreateKeyExW(root, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                        &key, &disposition) != ERROR_SUCCESS)
        return nullptr;
    return key;
}

// The right root's item, read through the tree the UI thread owns.
const MenuItem* RightRootItem(const MenuTree* tree) {
    if (!tree)
        return nullptr;
    return tree->ItemOfNode(tree->roots[static_cast<int>(MenuIndex::Right)]);
}

} // namespace

void SetSoftKeyValues(HKEY key, const MenuItem* rootItem, const WCHAR* shortcut) {
    // Without a right root the label is empty; the take-over itself still points at the program.
    const WCHAR* caption = rootItem ? rootItem->caption.Text() : u"";
    BackUp(key, nullptr, u"DefaultBak", caption);
    BackUp(key, u"Open", u"OpenBak", shortcut);
    WriteText(key, u"Open", shortcut);
    WriteText(key, nullptr, caption);
}

void RestoreSoftKeyValues(HKEY key) {
    Restore(key, nullptr, u"DefaultBak");
    Restore(key, u"Open", u"OpenBak");
}

void RegisterSoftKeys(LONG selection, const MenuTree* tree) {
    WCHAR program[kPathSize];
    GetProgramPath(program, false);
    WCHAR command[kPathSize + 16];
    WideFormat(command, sizeof(command) / sizeof(command[0]), u"\"%s\" -showmenu", program);

    if (selection == kSoftKeyRight || selection == kSoftKeyBoth) {
        WCHAR shortcut[kPathSize];
        GetProgramPath(shortcut, true);
        WideAppend(shortcut, kPathSize, kShortcutName);
        // Written over the old file, never deleted first: the shortcut replaces it atomically,
        // and one that is already right is not written at all.
        SHCreateShortcut(shortcut, command);
        HKEY key = OpenOrCreate(HKEY_CURRENT_USER, kRightKeyPath);
        if (!key)
            return;
        SetSoftKeyValues(key, RightRootItem(tree), shortcut);
        RegCloseKey(key);
    }
    if (selection == kSoftKeyLeft || selection == kSoftKeyBoth) {
        HKEY key = OpenOrCreate(HKEY_LOCAL_MACHINE, kLeftKeyPath);
        if (!key)
            return;
        WideAppend(command, sizeof(command) / sizeof(command[0]), u"l");
        BackUp(key, u"1", u"DefaultBak", command);
        WriteText(key, u"1", command);
        RegCloseKey(key);
    }
}

void UnregisterSoftKeys(LONG selection) {
    if (selection == kSoftKeyLeft || selection == kSoftKeyBoth) {
        HKEY key = OpenOrCreate(HKEY_LOCAL_MACHINE, kLeftKeyPath);
        if (!key)
            return;
        WCHAR saved[kValueBytes / 2];
        if (ReadText(key, u"DefaultBak", saved)) {
            WriteText(key, u"1", saved);
            RegDeleteValueW(key, u"DefaultBak");
        } else {
            WriteText(key, u"1", kPlatformStartCommand);
        }
        RegCloseKey(key);
    }
    if (selection == kSoftKeyRight || selection == kSoftKeyBoth) {
        HKEY key = OpenOrCreate(HKEY_CURRENT_USER, kRightKeyPath);
        if (!key)
            return;
        RestoreSoftKeyValues(key);
        RegCloseKey(key);
    }
}
