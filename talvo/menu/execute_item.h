// Carrying out a chosen entry: built-in commands, batch files, and everything the shell opens.
#pragma once

#include "platform/types.h"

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

// MenuTree::ExecuteItem carries an item out: the built-in command of a path "|" + code (codes
// outside the table do nothing), the batch interpreter for a batch path (without the
// parameter), or else the shell with the path and the parameter. It reports nothing. Shift
// mode's hotkeys belong to the tree's owner, the main dialog.

// Switches the backlight "BKL1:" off (D3), remembering its state, or back to the remembered
// state when it is off. Does nothing when the power manager cannot tell its state.
void ToggleBacklight();
// The window with the keyboard focus in the foreground window's thread, or none.
HWND GetFocusedControl();
bool IsShiftModeOn();
// The backlight's state before the last switch-off; D0 at start.
DWORD& SavedBacklightState();
// Obtains the "SpecialGetFocusMsg" message number; called when the program starts.
void RegisterSpecialGetFocusMessage();
