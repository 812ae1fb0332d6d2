// The hardware hotkeys bound to the soft-key menus, the special keys taken from the shell and
// given back, and the main window's single WM_HOTKEY handler.
#pragma once

#include "platform/types.h"

// Hotkey identifiers of the main window besides 0 (right menu) and 1 (left menu).
constexpr int kCloseMenuHotkey = 100; // VK_F9 key-up while a menu is tracked
constexpr int kShiftLeftHotkey = 1001;
constexpr int kShiftRightHotkey = 1002;

DWORD RegisterHotkey(int index);
BOOL UnregisterHotkey(int index);
void RegisterHotkeys();
void UnregisterHotkeys();
void HandleHotkey(int identifier, UINT modifiers, UINT virtualKey);

// True for the keys the shell holds as hotkeys of its "Tray" window; shellId receives the
// shell's identifier for the key.
bool IsSpecialKey(UINT virtualKey, int* shellId);
