// The shell: the device's first program, owner of the Today screen, the Tray and the launcher.
#pragma once

#include "platform/text/wide.h"
#include "platform/types.h"

#include <vector>

namespace device {

// Registers the program image "shell" that "\Windows\shell32.exe" runs.
void RegisterShellImage();

// The shell's entry: its windows, then each shortcut of the StartUp folder in name order, then
// its message loop. One shell runs per device: a second start brings the running shell's Today
// screen to the front and ends.
int ShellMain(HINSTANCE instance, const WCHAR* commandLine);

// Runs a command line on the shell's thread, as the shell would start it. False when the shell
// is not running.
bool RunAsShell(WideView commandLine);

// The shortcuts of "\Windows\StartUp", sorted by name without regard to case.
std::vector<WideStr> StartUpShortcuts();

} // namespace device
