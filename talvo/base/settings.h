// Settings: the options record mirrored in the registry key "\software\Osmik".
#pragma once

#include "platform/types.h"
#include "talvo/base/menu_index.h"
#include "talvo/util/wide_string.h"

class Settings {
public:
    // Every field takes its first-run default; owner is the window the hotkeys belong to.
    explicit Settings(HWND owner);
    virtual ~Settings() = default;

    // Reads the key; returns 1 when it was opened, 0 on a first run (which also creates the
    // Start-menu shortcut to the program).
    int LoadSettings();
    // Writes every field, creating the key when needed; 1 when the key could be opened.
    int SaveSettings() const;

    // Per-menu pairs addressed by MenuIndex.
    DWORD& EnabledOf(MenuIndex menu) { return menu == MenuIndex::Right ? Enabled : Enabled2; }
    DWORD& KeyOf(MenuIndex menu) { return menu == MenuIndex::Right ? Key : Key2; }
    DWORD& OwnerDrawEnabledOf(MenuIndex menu) {
        return menu == MenuIndex::Right ? OwnerDrawEnabled : OwnerDrawEnabled2;
    }
    WideString& SkinNameOf(MenuIndex menu) {
        return menu == MenuIndex::Right ? SkinName : SkinName2;
    }

    DWORD Enabled;
    DWORD Enabled2;
    DWORD MultiRowsEnabled;
    DWORD Key;
    DWORD Key2;
    DWORD Delay;
    LONG RowsNum;
    DWORD AutoRegister;
    DWORD OwnerDrawEnabled;
    DWORD OwnerDrawEnabled2;
    LONG UsingLeftKey;
    WideString SkinName;
    WideString SkinName2;
    HWND owner;
};

// The process-wide record, set while the main window exists.
Settings* CurrentSettings();
void SetCurrentSettings(Settings* settings);
