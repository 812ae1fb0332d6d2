// Carrying out a chosen entry: built-in commands, batch files, and everything the shell opens.
#pragma once

#include "platform/types.h"

class MenuItem;

enum class BuiltinCommand : int { ShutDown = 1, Restart = 2, NewSms = 3, Backlight = 4, Copy = 5, Paste = 6, Shift = 7 };

void ExecuteItem(MenuItem* item);
void ToggleBacklight();
// The window with the keyboard focus in the foreground window's thread, or none.
HWND GetFocusedControl();
// Registers or unregisters the two arrow hotkeys of shift mode for the main dialog.
void SetShiftMode(bool on);
bool IsShiftModeOn();
// The backlight's state before the last switch-off; D0 at start.
DWORD& SavedBacklightState();
// Obtains the "SpecialGetFocusMsg" message number; called when the program starts.
void RegisterSpecialGetFocusMessage();
