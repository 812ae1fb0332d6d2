// Loading and saving the options record.
#include "talvo/base/settings.h"

#include "platform/kernel/process.h"
#include "platform/registry/registry.h"
#include "platform/shell/shell.h"
#include "platform/shell/shortcut.h"
#include "platform/text/wide.h"
#include "talvo/res/resource_ids.h"
#include "talvo/util/util.h"

namespace {

constexpr const WCHAR* kSettingsKey = u"\\software\\Osmik";
constexpr DWORD kFirstRunDelay = 500;
constexpr DWORD kMissingDelay = 1000;
constexpr LONG kDefaultRows = 10;
// A skin path: 259 characters and the terminator.
constexpr DWORD kSkinPathBytes = 520;

kernel::ProcessLocal<Settings*> currentSettings;

// Reads a 32-bit value into value; false when it is missing or holds more than 4 bytes.
bool ReadDword(HKEY key, const WCHAR* name, DWORD& value) {
    DWORD data = 0;
    DWORD size = sizeof data;
    if (RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&data), &size) !=
        ERROR_SUCCESS)
        return false;
    value = data;
    return true;
}

DWORD ReadDwordOr(HKEY key, const WCHAR* name, DWORD fallback) {
    DWORD value = fallback;
    return ReadDword(key, name, value) ? value : fallback;
}

void ReadSkinPath(HKEY key, const WCHAR* name, WideString& field) {
    WCHAR buffer[kSkinPathBytes / sizeof(WCHAR)] = {0};
    DWORD size = kSkinPathBytes;
    if (RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size) !=
        ERROR_SUCCESS)
        buffer[0] = 0;
    // Data without its own terminator still ends inside the buffer.
    buffer[kSkinPathBytes / sizeof(WCHAR) - 1] = 0;
    field = buffer;
}

void WriteDword(HKEY key, const WCHAR* name, DWORD value) {
    RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

void WriteString(HKEY key, const WCHAR* name, const WideString& value) {
    const DWORD bytes = static_cast<DWORD>((value.Length() + 1) * sizeof(WCHAR));
    RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.Text()), bytes);
}

// The Start-menu shortcut a first run leaves, named after the program's title.
void CreateStartMenuShortcut() {
    WCHAR program[kPathSize];
    GetProgramPath(program, false);
    WCHAR target[kPathSize + 2];
    WideFormat(target, kPathSize + 2, u"\"%s\"", program);

    WCHAR folder[MAX_PATH] = {0};
    SHGetSpecialFolderPath(nullptr, folder, CSIDL_STARTMENU, FALSE);
    WCHAR name[kResStringSize];
    LoadResString(name, IDS_APP_NAME);
    WCHAR shortcut[kPathSize];
    WideFormat(shortcut, kPathSize, u"%s\\%s.lnk", folder, name);
    SHCreateShortcut(shortcut, target);
}

} // namespace

Settings::Settings(HWND ownerWindow)
    : Enabled(0), Enabled2(0), MultiRowsEnabled(0), Key(0), Key2(0), Delay(kFirstRunDelay),
      RowsNum(kDefaultRows), AutoRegister(1), OwnerDrawEnabled(GetOSMajorVersion() > 4 ? 1 : 0),
      OwnerDrawEnabled2(OwnerDrawEnabled), UsingLeftKey(0), owner(ownerWindow) {
    SkinName = u"";
    SkinName2 = u"";
}

int Settings::LoadSettings() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_READ, &key) != ERROR_SUCCESS) {
        CreateStartMenuShortcut();
        return 0;
    }
    const DWORD ownerDrawDefault = GetOSMajorVersion() > 4 ? 1 : 0;
    Enabled = ReadDwordOr(key, u"Enabled", 0);
    Enabled2 = ReadDwordOr(key, u"Enabled2", 0);
    OwnerDrawEnabled = ReadDwordOr(key, u"OwnerDrawEnabled", ownerDrawDefault);
    OwnerDrawEnabled2 = ReadDwordOr(key, u"OwnerDrawEnabled2", ownerDrawDefault);
    Key = ReadDwordOr(key, u"Key", 0);
    Key2 = ReadDwordOr(key, u"Key2", 0);

    DWORD delay = 0;
    if (!ReadDword(key, u"Delay", delay))
        Delay = kMissingDelay;
    else
        Delay = (delay >= 50 && delay <= 5000) ? delay : 0;

    AutoRegister = ReadDwordOr(key, u"AutoRegister", 1);
    MultiRowsEnabled = ReadDwordOr(key, u"MultiRowsEnabled", 0);
    UsingLeftKey = static_cast<LONG>(ReadDwordOr(key, u"UsingLeftKey", 0));

    DWORD rows = 0;
    if (ReadDword(key, u"RowsNum", rows) && static_cast<LONG>(rows) >= 2 &&
        static_cast<LONG>(rows) <= 20)
        RowsNum = static_cast<LONG>(rows);
    else
        RowsNum = kDefaultRows;

    ReadSkinPath(key, u"SkinName", SkinName);
    ReadSkinPath(key, u"SkinName2", SkinName2);
    RegCloseKey(key);
    return 1;
}

int Settings::SaveSettings() const {
    HKEY key = nullptr;
    DWORD disposition = 0;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_ALL_ACCESS, nullptr, &key, &disposition) != ERROR_SUCCESS)
        return 0;
    WriteDword(key, u"UsingLeftKey", static_cast<DWORD>(UsingLeftKey));
    WriteDword(key, u"Enabled", Enabled);
    WriteDword(key, u"Enabled2", Enabled2);
    WriteDword(key, u"OwnerDrawEnabled", OwnerDrawEnabled);
    WriteDword(key, u"OwnerDrawEnabled2", OwnerDrawEnabled2);
    WriteDword(key, u"Key", Key);
    WriteDword(key, u"Key2", Key2);
    WriteDword(key, u"Delay", Delay);
    WriteDword(key, u"RowsNum", static_cast<DWORD>(RowsNum));
    WriteDword(key, u"AutoRegister", AutoRegister);
    WriteDword(key, u"MultiRowsEnabled", MultiRowsEnabled);
    WriteString(key, u"SkinName", SkinName);
    WriteString(key, u"SkinName2", SkinName2);
    RegCloseKey(key);
    return 1;
}

Settings* CurrentSettings() {
    return currentSettings.Get();
}
void SetCurrentSettings(Settings* settings) {
    currentSettings = settings;
}
