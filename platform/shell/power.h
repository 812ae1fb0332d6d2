// The power manager's device states, and shutting down or restarting the device.
#pragma once

#include "platform/types.h"

#include <functional>

using PVOID = void*;

// Device power states, from full power (D0) to off (D4).
enum CEDEVICE_POWER_STATE : int {
    PwrDeviceUnspecified = -1,
    D0 = 0,
    D1 = 1,
    D2 = 2,
    D3 = 3,
    D4 = 4,
    PwrDeviceMaximum = 5,
};
using PCEDEVICE_POWER_STATE = CEDEVICE_POWER_STATE*;

// The device argument is a device name ("BKL1:").
constexpr DWORD POWER_NAME = 0x00000001;

// The display backlight.
inline constexpr const WCHAR* kBacklightDevice = u"BKL1:";

// Sets the power state of a device named by POWER_NAME and journals it as
// {"event":"power.set","device":"BKL1:","state":N}. The power manager knows the backlight
// "BKL1:" (any case); every device starts at D0. Returns ERROR_SUCCESS, ERROR_INVALID_PARAMETER
// for a null name, flags without POWER_NAME or a state outside D0..D4, and ERROR_FILE_NOT_FOUND
// for an unknown device.
DWORD SetDevicePower(PVOID device, DWORD flags, CEDEVICE_POWER_STATE state);
// Reads the power state, with the same errors (a null state pointer is ERROR_INVALID_PARAMETER).
DWORD GetDevicePower(PVOID device, DWORD flags, PCEDEVICE_POWER_STATE state);

// ExitWindowsEx flags.
constexpr UINT EWX_LOGOFF = 0;
constexpr UINT EWX_SHUTDOWN = 1;
constexpr UINT EWX_REBOOT = 2;
constexpr UINT EWX_FORCE = 4;
constexpr UINT EWX_POWEROFF = 8;

// Asks the device to power off or restart: journals {"event":"exitwindows","flags":N}, then calls
// the handler the device installed, on the calling thread, and returns TRUE. Without a handler
// only the journal line is written.
BOOL ExitWindowsEx(UINT flags, DWORD reserved);

namespace shell {

// The device's handler of ExitWindowsEx. It runs on the caller's thread, so it should only note
// the request (end the run, schedule a reboot) and return. An empty function removes it.
void SetExitWindowsHandler(std::function<void(UINT flags)> handler);

// The backlight's power state, for the device's screen; and setting every device back to D0 for
// a new boot (not journaled).
CEDEVICE_POWER_STATE BacklightPowerState();
void ResetDevicePowerStates();

} // namespace shell
