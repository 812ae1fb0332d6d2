// The take-over of the Today screen's soft keys through the shell's registry keys, its undo from
// the backups, and the program's two shortcut files.
#pragma once

#include "platform/types.h"
#include "talvo/util/startup_shortcut.h"

class MenuItem;
class MenuTree;

// Which soft keys: the values of UsingLeftKey.
constexpr LONG kSoftKeyRight = 0;
constexpr LONG kSoftKeyLeft = 1;
constexpr LONG kSoftKeyBoth = 2;

// The platform's own command of the left soft key, written back when no backup exists.
inline constexpr const WCHAR* kPlatformStartCommand =
    u"appman.exe -s BootApps :MSStart tpcutil.dll AMStart";

// The right soft key takes its label from the right menu's root in tree, when there is one.
void RegisterSoftKeys(LONG selection, const MenuTree* tree);
void UnregisterSoftKeys(LONG selection);
// The right soft key's writes and undo on an open key "\Software\Microsoft\home\keys\113".
void SetSoftKeyValues(HKEY key, const MenuItem* rootItem, const WCHAR* shortcut);
void RestoreSoftKeyValues(HKEY key);
