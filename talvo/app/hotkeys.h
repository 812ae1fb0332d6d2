// The hardware hotkeys bound to the soft-key menus, the special keys taken from the shell and
// given back, and the main window's single WM_HOTKEY handler.
#pragma once

#include "platform/types.h"
#include "talvo/app/show_menu.h"
#include "talvo/base/hotkey_ids.h"

// Each registers or unregisters the hotkeys of the main dialog given.
DWORD RegisterHotkey(HWND dialog, int index);
BOOL UnregisterHotkey(HWND dialog, int index);
void RegisterHotkeys(HWND dialog);
void UnregisterHotkeys(HWND dialog);

// The hotkeys of one main dialog, as a shown menu lets them go and takes them back.
class DialogHotkeys final : public HotkeySwitch {
public:
    void Attach(HWND dialog) { dialog_ = dialog; }
    void Release() override { UnregisterHotkeys(dialog_); }
    void TakeBack() override { RegisterHotkeys(dialog_); }

private:
    HWND dialog_ = nullptr;
};

// A WM_HOTKEY of the main dialog; treeView is its tree, which the Back key walks up.
void HandleHotkey(const MenuContext& context, HWND treeView, int identifier, UINT modifiers,
                  UINT virtualKey);

// True for the keys the shell holds as hotkeys of its "Tray" window; shellId receives the
// shell's identifier for the key.
bool IsSpecialKey(UINT virtualKey, int* shellId);
