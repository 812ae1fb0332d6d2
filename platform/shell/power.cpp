// The power manager's device states and the device's shut-down and restart service.
#include "platform/shell/power.h"

#include "platform/kernel/journal.h"
#include "platform/text/wide.h"
#include "platform/window/window_manager.h"

#include <mutex>

namespace {

// Power states are the device's, not a process's: every program sees the same backlight.
struct PowerManager {
    std::mutex lock;
    CEDEVICE_POWER_STATE backlight = D0;
    std::function<void(UINT)> exitHandler;
};

PowerManager& Manager() {
    static PowerManager manager;
    return manager;
}

// ERROR_SUCCESS when the arguments name the backlight, else why not.
DWORD CheckDevice(PVOID device, DWORD flags) {
    if (!device || !(flags & POWER_NAME))
        return ERROR_INVALID_PARAMETER;
    const bool backlight = WideEqualNoCase(static_cast<const WCHAR*>(device), kBacklightDevice);
    return backlight ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
}

} // namespace

DWORD SetDevicePower(PVOID device, DWORD flags, CEDEVICE_POWER_STATE state) {
    if (const DWORD error = CheckDevice(device, flags); error != ERROR_SUCCESS)
        return error;
    if (state < D0 || state > D4)
        return ERROR_INVALID_PARAMETER;
    {
        PowerManager& manager = Manager();
        std::lock_guard guard(manager.lock);
        manager.backlight = state;
    }
    journal::Write("power.set", {{"device", kBacklightDevice}, {"state", static_cast<int>(state)}});
    // The device dims its screen with the backlight.
    window::TouchScreen();
    return ERROR_SUCCESS;
}

DWORD GetDevicePower(PVOID device, DWORD flags, PCEDEVICE_POWER_STATE state) {
    if (const DWORD error = CheckDevice(device, flags); error != ERROR_SUCCESS)
        return error;
    if (!state)
        return ERROR_INVALID_PARAMETER;
    PowerManager& manager = Manager();
    std::lock_guard guard(manager.lock);
    *state = manager.backlight;
    return ERROR_SUCCESS;
}

BOOL ExitWindowsEx(UINT flags, DWORD) {
    journal::Write("exitwindows", {{"flags", flags}});
    std::function<void(UINT)> handler;
    {
        PowerManager& manager = Manager();
        std::lock_guard guard(manager.lock);
        handler = manager.exitHandler;
    }
    // Called without the lock, so that the handler may ask for power states itself.
    if (handler)
        handler(flags);
    return TRUE;
}

namespace shell {

void SetExitWindowsHandler(std::function<void(UINT flags)> handler) {
    PowerManager& manager = Manager();
    std::lock_guard guard(manager.lock);
    manager.exitHandler = std::move(handler);
}

CEDEVICE_POWER_STATE BacklightPowerState() {
    PowerManager& manager = Manager();
    std::lock_guard guard(manager.lock);
    return manager.backlight;
}

void ResetDevicePowerStates() {
    PowerManager& manager = Manager();
    std::lock_guard guard(manager.lock);
    manager.backlight = D0;
}

} // namespace shell
