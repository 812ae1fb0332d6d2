// The hardware hotkeys bound to the soft-key menus, the special keys taken from the shell and
// given back, and the main window's single WM_HOTKEY handler.
#pragma once

#include "app/base/hotkey_ids.h"
#include "platform/types.h"

DWORD RegisterHotkey(int index);
BOOL UnregisterHotkey(int index);
void RegisterHotkeys();
void UnregisterHotkeys();
void HandleHotkey(int identifier, UINT modifiers, UINT virtualKey);

// True for the keys the shell holds as hotkeys of its "Tray" window; shellId receives the
// shell's identifier for the key.
bool IsSpecialKey(UINT virtualKey, int* shellId);
