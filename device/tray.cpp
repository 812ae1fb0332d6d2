// The Tray window: the shell's hotkeys and the normal function of each hardware button.
#include "device/tray.h"

#include "device/default_image.h"
#include "device/shell_run.h"
#include "device/soft_key_bar.h"
#include "platform/kernel/journal.h"
#include "platform/window/window_manager.h"

#include <algorithm>
#include <atomic>

namespace device {
namespace {

std::atomic<int> volume{3};

void ChangeVolume(int step) {
    const int level = std::clamp(volume.load() + step, 0, kMaxVolume);
    volume = level;
    journal::Write("volume", {{"level", level}});
    window::TouchScreen();
}

void OnHotkey(UINT modifiers, UINT virtualKey) {
    // Every button acts when it is released, so that a program that holds it only for a
    // moment (a short press handed back) gets the same effect as a plain press.
    if (!(modifiers & MOD_KEYUP))
        return;
    switch (virtualKey) {
    case VK_TSOFT1:
        PressSoftKey(0);
        break;
    case VK_TSOFT2:
        PressSoftKey(1);
        break;
    case VK_TVOLUMEUP:
        ChangeVolume(1);
        break;
    case VK_TVOLUMEDOWN:
        ChangeVolume(-1);
        break;
    case VK_TRECORD:
        ShellOpen(kNotesProgram, u"-record");
        break;
    default:
        break;
    }
}

LRESULT TrayProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_HOTKEY:
        OnHotkey(LOWORD(static_cast<DWORD_PTR>(lParam)), HIWORD(static_cast<DWORD_PTR>(lParam)));
        return 0;
    case WM_CLOSE:
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

} // namespace

int DeviceVolume() {
    return volume.load();
}
void ResetDeviceVolume() {
    volume = 3;
}

void RegisterTrayClass(HINSTANCE instance) {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = &TrayProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = kTrayClass;
    RegisterClassW(&windowClass);
}

HWND CreateTray(HINSTANCE instance) {
    HWND window = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, kTrayClass, kTrayTitle, 0, 0,
                                  0, 0, 0, nullptr, nullptr, instance, nullptr);
    if (!window)
        return nullptr;
    for (const TrayHotkey& hotkey : kTrayHotkeys)
        RegisterHotKey(window, hotkey.id, MOD_KEYUP, hotkey.virtualKey);
    return window;
}

} // namespace device
