// Carrying out a chosen entry, and the built-in commands: shut down, restart, new text message,
// backlight, copy, paste and shift mode.
#include "talvo/menu/execute_item.h"

#include "platform/controls/edit.h"
#include "platform/kernel/process.h"
#include "platform/shell/power.h"
#include "platform/shell/shell.h"
#include "platform/window/window.h"
#include "talvo/base/hotkey_ids.h"
#include "talvo/batch/batch_file.h"
#include "talvo/menu/menu_item.h"
#include "talvo/menu/menu_tree.h"
#include "talvo/util/open_with_shell.h"

#include <map>
#include <mutex>

namespace {

struct ExecuteState {
    bool shiftMode = false;
    DWORD savedBacklightState = D0;
    UINT getFocusMessage = 0;
};
kernel::ProcessLocal<ExecuteState> state;

constexpr const WCHAR* kGetFocusMessageName = u"SpecialGetFocusMsg";
constexpr const WCHAR* kMessagingProgram = u"tmail";
constexpr const WCHAR* kNewSmsParameters = u"-service \"SMS\" -to \"\"";

// The probe runs on the thread of a window of another program, where this program's
// process-wide state is not at hand; so what it needs is kept per probed window here.
struct Probe {
    WNDPROC kept = nullptr;
    UINT message = 0;
    int users = 0; // the GetFocusedControl calls waiting for its answer
};
std::mutex probesLock;
std::map<HWND, Probe> probes;

LRESULT ProbeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Probe probe;
    {
        std::lock_guard guard(probesLock);
        auto found = probes.find(window);
        if (found == probes.end())
            return DefWindowProcW(window, message, wParam, lParam);
        probe = found->second;
    }
    if (message == probe.message)
        return reinterpret_cast<LRESULT>(GetFocus());
    return CallWindowProcW(probe.kept, window, message, wParam, lParam);
}

// Puts the probe in front of the window's procedure, or joins a probe already there; false
// when the window has no procedure to keep.
bool InstallProbe(HWND window, UINT message) {
    std::lock_guard guard(probesLock);
    auto found = probes.find(window);
    if (found != probes.end()) {
        ++found->second.users;
        return true;
    }
    // The record exists before the probe is installed, so that every message the window's
    // thread passes through the probe finds the procedure to hand it to.
    const auto kept = reinterpret_cast<WNDPROC>(GetWindowLongW(window, GWL_WNDPROC));
    if (!kept)
        return false;
    probes[window] = Probe{kept, message, 1};
    SetWindowLongW(window, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&ProbeProc));
    return true;
}

void RemoveProbe(HWND window) {
    std::lock_guard guard(probesLock);
    auto found = probes.find(window);
    if (found == probes.end() || --found->second.users > 0)
        return;
    if (!IsWindow(window)) {
        probes.erase(found);
        return;
    }
    // A procedure installed over the probe meanwhile still hands messages to it, so then the
    // probe and its record stay in the chain.
    if (GetWindowLongW(window, GWL_WNDPROC) != reinterpret_cast<LONG_PTR>(&ProbeProc))
        return;
    SetWindowLongW(window, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(found->second.kept));
    probes.erase(found);
}

UINT GetFocusMessage() {
    ExecuteState& execute = state.Get();
    if (execute.getFocusMessage == 0)
        execute.getFocusMessage = RegisterWindowMessageW(kGetFocusMessageName);
    return execute.getFocusMessage;
}

// Copies from the foreground program's focused control; true when shift mode was on, which the
// copy then ends.
bool Copy() {
    HWND target = GetFocusedControl();
    if (target && IsWindow(target)) {
        // After Shift the user's selection is what is copied; otherwise the whole text.
        if (!state->shiftMode)
            SendMessageW(target, EM_SETSEL, 0, -1);
        SendMessageW(target, WM_COPY, 0, 0);
    } else {
        MessageBeep(MB_OK);
    }
    return state->shiftMode;
}

void Paste() {
    if (HWND target = GetFocusedControl())
        SendMessageW(target, WM_PASTE, 0, 0);
}

} // namespace

void MenuTree::ExecuteItem(MenuItem* item) {
    if (!item)
        return;
    const WCHAR* path = item->path.Text();
    if (path[0] == kBuiltinMark) {
        RunBuiltinCommand(path[1]);
        return;
    }
    if (IsBatchPath(path)) {
        RunBatchFile(path);
        return;
    }
    OpenWithShell(path, item->parameter.Text());
}

void MenuTree::RunBuiltinCommand(WCHAR code) {
    switch (static_cast<BuiltinCommand>(code)) {
    case BuiltinCommand::ShutDown:
        ExitWindowsEx(EWX_POWEROFF, 0);
        break;
    case BuiltinCommand::Restart:
        ExitWindowsEx(EWX_REBOOT, 0);
        break;
    case BuiltinCommand::NewSms:
        OpenWithShell(kMessagingProgram, kNewSmsParameters);
        break;
    case BuiltinCommand::Backlight:
        ToggleBacklight();
        break;
    case BuiltinCommand::Copy:
        if (Copy())
            SetShiftMode(false);
        break;
    case BuiltinCommand::Paste:
        Paste();
        break;
    case BuiltinCommand::Shift:
        SetShiftMode(!state->shiftMode);
        break;
    default:
        break;
    }
}

void ToggleBacklight() {
    PVOID device = const_cast<WCHAR*>(kBacklightDevice);
    CEDEVICE_POWER_STATE current = PwrDeviceUnspecified;
    if (GetDevicePower(device, POWER_NAME, &current) != ERROR_SUCCESS)
        return;
    DWORD& saved = state->savedBacklightState;
    if (current == D3) {
        SetDevicePower(device, POWER_NAME, static_cast<CEDEVICE_POWER_STATE>(saved));
        return;
    }
    saved = static_cast<DWORD>(current);
    SetDevicePower(device, POWER_NAME, D3);
}

HWND GetFocusedControl() {
    HWND window = GetForegroundWindow();
    if (!window || !IsWindow(window))
        return nullptr;
    // The focus belongs to the window's thread, which may be another program's: the probe
    // answers the message there, for the one message sent to it.
    const UINT message = GetFocusMessage();
    if (!InstallProbe(window, message))
        return nullptr;
    const auto focus = reinterpret_cast<HWND>(SendMessageW(window, message, 0, 0));
    RemoveProbe(window);
    return focus && IsWindow(focus) ? focus : nullptr;
}

void MenuTree::SetShiftMode(bool on) {
    ExecuteState& execute = state.Get();
    HWND main = owner;
    if (!on) {
        execute.shiftMode = false;
        UnregisterHotKey(main, kShiftLeftHotkey);
        UnregisterHotKey(main, kShiftRightHotkey);
        return;
    }
    const bool left = RegisterHotKey(main, kShiftLeftHotkey, MOD_KEYUP, VK_LEFT) != FALSE;
    const bool right = RegisterHotKey(main, kShiftRightHotkey, MOD_KEYUP, VK_RIGHT) != FALSE;
    if (left && right) {
        execute.shiftMode = true;
        return;
    }
    // Half a shift mode would extend the selection one way only, and Copy would then copy
    // a part of the text the user did not choose: stay off instead.
    if (left)
        UnregisterHotKey(main, kShiftLeftHotkey);
    if (right)
        UnregisterHotKey(main, kShiftRightHotkey);
    execute.shiftMode = false;
}

bool IsShiftModeOn() {
    return state->shiftMode;
}

DWORD& SavedBacklightState() {
    return state->savedBacklightState;
}

void RegisterSpecialGetFocusMessage() {
    state->getFocusMessage = RegisterWindowMessageW(kGetFocusMessageName);
}
