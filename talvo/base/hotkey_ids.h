// The identifiers of the hotkeys the main dialog registers, shared by the menus that register
// them and the handler that answers them.
#pragma once

// 0 and 1 are the hardware hotkeys of the right and the left soft-key menu.
constexpr int kRightMenuHotkey = 0;
constexpr int kLeftMenuHotkey = 1;
// VK_F9 key-up while a menu is tracked: closes the menu.
constexpr int kCloseMenuHotkey = 100;
// The arrow keys while shift mode is on.
constexpr int kShiftLeftHotkey = 1001;
constexpr int kShiftRightHotkey = 1002;
