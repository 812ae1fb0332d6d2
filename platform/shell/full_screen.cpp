// Full-screen dialogs, the Done button, the activation record and the Back key hand-over.
#include "platform/shell/full_screen.h"

#include "platform/window/window_manager.h"

namespace {

// Sizes dialogs to the device screen, marks them for the taskbar's Done button, tracks a window's
// focused control across activation, and turns the Back hotkey into backspace messages. No state
// is kept here: the results live in window styles and in the caller's activation record, so a
// window must pass the same record each time. HasDoneButton and PressDone go by the style bit that
// SHInitDialog sets.
constexpr DWORD kSizingFlags =
    SHIDIF_SIZEDLG | SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_FULLSCREENNOMENUBAR;
// The taskbar shows the title and the screen edges frame the dialog, so neither is drawn twice.
constexpr DWORD kFrameStyles = WS_CAPTION | WS_BORDER | WS_DLGFRAME;

bool IsValidRecord(const SHACTIVATEINFO* info) {
    return info &&
           (info->cbSize == kShActivateInfoDeviceSize || info->cbSize == sizeof(SHACTIVATEINFO));
}

// Climbs the parent chain and stops at the first window without WS_CHILD. For a popup GetParent
// gives the owner, so without that stop a control in an owned dialog would count as part of the
// owner. The window itself counts as inside.
bool IsInside(HWND control, HWND window) {
    for (HWND at = control; at; at = GetParent(at)) {
        if (at == window)
            return true;
        if (!(GetWindowLongW(at, GWL_STYLE) & WS_CHILD))
            return false;
    }
    return false;
}

void SizeToScreen(HWND dialog, DWORD flags) {
    const LONG_PTR style = GetWindowLongW(dialog, GWL_STYLE);
    // The frame styles go first, so that the move lays the dialog out without them.
    SetWindowLongW(dialog, GWL_STYLE, style & ~static_cast<LONG_PTR>(kFrameStyles));
    const RECT area = shell::FullScreenDialogRect((flags & SHIDIF_FULLSCREENNOMENUBAR) != 0);
    MoveWindow(dialog, area.left, area.top, area.right - area.left, area.bottom - area.top, TRUE);
}

void SendKeyTo(HWND target, UINT message, WPARAM key, bool up) {
    // Repeat count 1; a release also sets bit 30 (the key was down) and bit 31 (it is going up).
    LPARAM lParam = 1;
    if (up)
        lParam |= (static_cast<LPARAM>(1) << 30) | (static_cast<LPARAM>(1) << 31);
    SendMessageW(target, message, key, lParam);
}

} // namespace

BOOL SHInitDialog(PSHINITDLGINFO info) {
    if (!info || !IsWindow(info->hDlg)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!(info->dwMask & SHIDIM_FLAGS))
        return TRUE;
    if (info->dwFlags & kSizingFlags)
        SizeToScreen(info->hDlg, info->dwFlags);
    if (info->dwFlags & SHIDIF_DONEBUTTON) {
        const LONG_PTR exStyle = GetWindowLongW(info->hDlg, GWL_EXSTYLE);
        SetWindowLongW(info->hDlg, GWL_EXSTYLE,
                       exStyle | static_cast<LONG_PTR>(WS_EX_CAPTIONOKBTN));
        // The taskbar is drawn by the device, which learns of the button from the screen's change.
        window::TouchScreen();
    }
    return TRUE;
}

BOOL SHHandleWMActivate(HWND window, WPARAM wParam, LPARAM, PSHACTIVATEINFO info, DWORD) {
    if (!IsValidRecord(info)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Only the low word is the activation state; the high word tells whether the window is
    // minimized.
    if (LOWORD(wParam) == WA_INACTIVE) {
        HWND focus = GetFocus();
        info->hwndLastFocus = focus && IsInside(focus, window) ? focus : nullptr;
        info->fActive = 0;
        return TRUE;
    }
    info->fActive = 1;
    // Checked again because the control may have been destroyed or moved elsewhere while the
    // window was inactive.
    if (info->hwndLastFocus && IsWindow(info->hwndLastFocus) &&
        IsInside(info->hwndLastFocus, window))
        SetFocus(info->hwndLastFocus);
    return TRUE;
}

BOOL SHHandleWMSettingChange(HWND, WPARAM, LPARAM, PSHACTIVATEINFO info) {
    if (!IsValidRecord(info)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return TRUE;
}

void SHSendBackToFocusWindow(UINT message, WPARAM, LPARAM lParam) {
    if (message != WM_HOTKEY || HIWORD(lParam) != VK_ESCAPE)
        return;
    HWND focus = GetFocus();
    if (!focus)
        return;
    if (LOWORD(lParam) & MOD_KEYUP) {
        SendKeyTo(focus, WM_KEYUP, VK_BACK, true);
        return;
    }
    SendKeyTo(focus, WM_KEYDOWN, VK_BACK, false);
    // Sent by hand, since a key message that is sent rather than queued never passes through
    // TranslateMessage.
    SendKeyTo(focus, WM_CHAR, u'\b', false);
}

namespace shell {

bool HasDoneButton(HWND window) {
    return IsWindow(window) && (GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_CAPTIONOKBTN) != 0;
}

void PressDone(HWND window) {
    if (!HasDoneButton(window) || !IsWindowEnabled(window))
        return;
    PostMessageW(window, WM_COMMAND, MAKEWPARAM(IDOK, 0), 0);
}

} // namespace shell
