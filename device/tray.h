// The Tray: the shell's hidden window that holds the hardware buttons as hotkeys.
#pragma once

#include "platform/window/window.h"

namespace device {

inline constexpr const WCHAR* kTrayClass = u"Tray";
inline constexpr const WCHAR* kTrayTitle = u"Tray";

// The shell's hotkeys: identifier and key, all registered with MOD_KEYUP.
struct TrayHotkey {
    int id;
    BYTE virtualKey;
};
inline constexpr TrayHotkey kTrayHotkeys[] = {
    {0, VK_TSOFT1}, {1, VK_TSOFT2}, {3, VK_TVOLUMEUP}, {4, VK_TVOLUMEDOWN}, {5, VK_TRECORD},
};

inline constexpr int kMaxVolume = 5;
// The speaker's volume, 0 to kMaxVolume, which the volume buttons change.
int DeviceVolume();
void ResetDeviceVolume();

void RegisterTrayClass(HINSTANCE instance);
// Creates the hidden Tray window and registers its hotkeys.
HWND CreateTray(HINSTANCE instance);

} // namespace device
