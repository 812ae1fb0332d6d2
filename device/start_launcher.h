// The Start launcher: the shell's window of class "MSStart" listing the Start-menu folder.
#pragma once

#include "platform/text/wide.h"
#include "platform/window/window.h"

#include <vector>

namespace device {

inline constexpr const WCHAR* kStartLauncherClass = u"MSStart";
inline constexpr const WCHAR* kStartMenuFolder = u"\\Windows\\Start Menu";

struct LauncherEntry {
    WideStr name; // the file or folder name as it is on the device
    bool folder = false;
};

// The entries of a device folder as the launcher lists them: folders first, then files, each
// group sorted by name without regard to case.
std::vector<LauncherEntry> ListLauncherFolder(const WideStr& folder);
// The text a row shows: a shortcut's name without ".lnk", any other name as it is.
WideStr LauncherLabel(const LauncherEntry& entry);

void RegisterStartLauncherClass(HINSTANCE instance);
// Creates the launcher window, shown at the Start-menu folder or hidden.
HWND CreateStartLauncher(HINSTANCE instance, bool visible);
// Shows the launcher at the Start-menu folder in front, creating it when there is none. On the
// shell's thread.
void OpenStartLauncher();

} // namespace device
