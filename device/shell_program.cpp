// The shell program: the Today screen, the Tray, the Start launcher and the start-up shortcuts.
#include "device/shell_program.h"

#include "device/default_image.h"
#include "device/shell_run.h"
#include "device/start_launcher.h"
#include "device/today_screen.h"
#include "device/tray.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/process.h"
#include "platform/kernel/scheduler.h"
#include "platform/shell/shell.h"
#include "platform/storage/storage.h"

#include <algorithm>
#include <mutex>

namespace device {
namespace {

// The process that is the device's shell. There is one shell per device: it owns the Today
// screen and the Tray, and runs the StartUp folder once per boot.
struct ShellSeat {
    std::mutex lock;
    DWORD pid = 0;
};

ShellSeat& Seat() {
    static ShellSeat& seat = *new ShellSeat;
    return seat;
}

// Makes the calling process the shell, unless a shell runs already. A shell of an earlier boot
// has ended (or was stopped) by the time the next boot starts its own.
bool TakeShellSeat() {
    ShellSeat& seat = Seat();
    std::lock_guard guard(seat.lock);
    if (seat.pid != 0) {
        if (const auto running = kernel::FindProcess(seat.pid)) {
            std::lock_guard kernelGuard(kernel::KernelLock());
            if (!running->HasExited())
                return false;
        }
    }
    kernel::Process* self = kernel::CurrentProcess();
    seat.pid = self ? self->Id() : 0;
    return true;
}

} // namespace

std::vector<WideStr> StartUpShortcuts() {
    WCHAR folder[MAX_PATH] = {};
    SHGetSpecialFolderPath(nullptr, folder, CSIDL_STARTUP, FALSE);
    std::vector<WideStr> names;
    WIN32_FIND_DATAW data{};
    const WideStr pattern = WideStr(folder) + u"\\*.lnk";
    HANDLE find = FindFirstFileW(pattern.c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                names.emplace_back(data.cFileName);
        } while (FindNextFileW(find, &data));
        FindClose(find);
    }
    std::sort(names.begin(), names.end(), [](const WideStr& a, const WideStr& b) {
        return WideCompareNoCase(a.c_str(), b.c_str()) < 0;
    });
    for (WideStr& name : names)
        name = WideStr(folder) + u"\\" + name;
    return names;
}

int ShellMain(HINSTANCE instance, const WCHAR*) {
    // A second start hands over to the running shell: its Today screen comes to the front, and
    // neither its windows nor the StartUp folder are made or run again.
    if (!TakeShellSeat()) {
        if (HWND today = FindWindowW(kTodayClass, nullptr))
            SetForegroundWindow(today);
        return 0;
    }
    RegisterTrayClass(instance);
    RegisterTodayClass(instance);
    RegisterStartLauncherClass(instance);
    CreateTray(instance);
    if (!CreateTodayWindow(instance))
        return 1;
    // The older systems keep the Start launcher's window from boot on, hidden until it is used.
    if (kernel::OSMajorVersion() < 5)
        CreateStartLauncher(instance, false);
    for (const WideStr& shortcut : StartUpShortcuts())
        ShellOpen(shortcut, {});

    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return static_cast<int>(msg.wParam);
}

void RegisterShellImage() {
    kernel::RegisterProgramImage({"shell", &ShellMain, nullptr});
}

bool RunAsShell(WideView commandLine) {
    HWND today = FindWindowW(kTodayClass, nullptr);
    if (!today)
        return false;
    const WideStr text(commandLine);
    SendMessageW(today, kRunCommandLine, 0, reinterpret_cast<LPARAM>(text.c_str()));
    return true;
}

} // namespace device
