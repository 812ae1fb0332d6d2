// Carrying out a chosen entry: built-in commands, batch files, and everything the shell opens.
#pragma once

#include "platform/types.h"

class MenuItem;

enum class BuiltinCommand : int {
    ShutDown = 1,
    Restart = 2,
    NewSms = 3,
    Backlight = 4,
    Copy = 5,
    Paste = 6,
    Shift = 7
};

// A built-in command's path: "|" and one unit whose value is the command's code.
constexpr WCHAR kBuiltinMark = u'|';

// Carries the item out: the built-in command of a path "|" + code (codes outside the table do
// nothing), the batch interpreter for a batch path (without the parameter), or else the shell
// with the path and the parameter. Reports nothing. Null does nothing.
void ExecuteItem(MenuItem* item);
// Runs built-in command code; 0 and codes above 7 do nothing.
void RunBuiltinCommand(WCHAR code);
// Switches the backlight "BKL1:" off (D3), remembering its state, or back to the remembered
// state when it is off. Does nothing when the power manager cannot tell its state.
void ToggleBacklight();
// The window with the keyboard focus in the foreground window's thread, or none.
HWND GetFocusedControl();
// Registers or unregisters the two arrow hotkeys of shift mode for the main dialog. Shift mode
// is on only while both are registered: when one cannot be, neither stays and the mode is off.
void SetShiftMode(bool on);
bool IsShiftModeOn();
// The backlight's state before the last switch-off; D0 at start.
DWORD& SavedBacklightState();
// Obtains the "SpecialGetFocusMsg" message number; called when the program starts.
void RegisterSpecialGetFocusMessage();
