// The Today screen: the shell's desktop window, with its two soft keys read from the registry.
#pragma once

#include "platform/text/wide.h"
#include "platform/window/window.h"

#include <optional>

namespace device {

inline constexpr const WCHAR* kTodayClass = u"DesktopExplorerWindow";

// Private messages of the shell's desktop window; any thread may send or post them.
constexpr UINT kPressTodaySoftKey = WM_APP + 1; // posted; wParam 0 left, 1 right
constexpr UINT kRunCommandLine = WM_APP + 2;    // sent; lParam a terminated command line
constexpr UINT kOpenStartLauncher = WM_APP + 3; // posted

struct SoftKeyLabels {
    WideStr left;
    WideStr right;
};

// The labels the Today screen's soft keys show now: the left one is the Start launcher's, the
// right one the default value of the right soft key's registry key (empty when it has none).
SoftKeyLabels TodaySoftKeyLabels();

// A string value of a registry key, or nothing when it is missing, not text, or longer than
// the 259 characters the shell reads.
std::optional<WideStr> ReadShellString(HKEY root, const WCHAR* key, const WCHAR* name);

void RegisterTodayClass(HINSTANCE instance);
HWND CreateTodayWindow(HINSTANCE instance);

// Runs a command line as the shell does: the Start launcher's own command opens the launcher,
// anything else is split into program and arguments and opened through the shell.
void RunShellCommandLine(WideView commandLine);

} // namespace device
