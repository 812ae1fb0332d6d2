// Full-screen dialogs: SHInitDialog, the Done button in the taskbar, activation and the Back key.
#pragma once

#include "platform/shell/screen_areas.h"
#include "platform/types.h"
#include "platform/window/window.h"

// SHINITDLGINFO::dwMask: dwFlags is valid.
constexpr DWORD SHIDIM_FLAGS = 0x0001;

// SHINITDLGINFO::dwFlags.
constexpr DWORD SHIDIF_DONEBUTTON = 0x0001;          // the taskbar shows Done, which sends IDOK
constexpr DWORD SHIDIF_SIZEDLG = 0x0002;             // sized between taskbar and soft-key bar
constexpr DWORD SHIDIF_SIZEDLGFULLSCREEN = 0x0004;   // the same: the device has no input panel
constexpr DWORD SHIDIF_SIPDOWN = 0x0008;             // accepted; the device has no input panel
constexpr DWORD SHIDIF_FULLSCREENNOMENUBAR = 0x0010; // down to the bottom of the screen
constexpr DWORD SHIDIF_EMPTYMENU = 0x0020;     // accepted; menu bars come from SHCreateMenuBar
constexpr DWORD SHIDIF_WANTSCROLLBAR = 0x0040; // accepted; dialogs scroll themselves

struct SHINITDLGINFO {
    DWORD dwMask;
    HWND hDlg;
    DWORD dwFlags;
};
using PSHINITDLGINFO = SHINITDLGINFO*;

// Applies dwFlags to the dialog when dwMask has SHIDIM_FLAGS: one of the sizing flags moves it
// to shell::FullScreenDialogRect (the border and caption styles are dropped, since the taskbar
// shows the title); SHIDIF_DONEBUTTON gives it the Done button (WS_EX_CAPTIONOKBTN). FALSE
// with ERROR_INVALID_PARAMETER for a null record or a handle that is not a window.
BOOL SHInitDialog(PSHINITDLGINFO info);

// The activation record a window keeps for SHHandleWMActivate. The device's 32-bit layout is
// 12 bytes, the size programs put in cbSize; sizeof(SHACTIVATEINFO) is accepted as well.
struct SHACTIVATEINFO {
    DWORD cbSize;
    HWND hwndLastFocus;
    UINT fSipUp : 1;
    UINT fSipOnDeactivation : 1;
    UINT fActive : 1;
    UINT fReserved : 29;
};
using PSHACTIVATEINFO = SHACTIVATEINFO*;
constexpr DWORD kShActivateInfoDeviceSize = 12;

// SHHandleWMActivate's flags.
constexpr DWORD SHA_INPUTDIALOG = 0x00000001;

// Call from WM_ACTIVATE. The device has no input panel to raise or lower, so this keeps the
// record only: on activation fActive is set and the focus goes back to hwndLastFocus when that
// is still a control of the window; on deactivation the focused control is remembered there and
// fActive cleared. FALSE with ERROR_INVALID_PARAMETER for a null record or an unknown cbSize.
BOOL SHHandleWMActivate(HWND window, WPARAM wParam, LPARAM lParam, PSHACTIVATEINFO info,
                        DWORD flags);

// Call from WM_SETTINGCHANGE. Without an input panel the work area never changes, so there is
// nothing to do; TRUE for a valid record, as SHHandleWMActivate checks it.
BOOL SHHandleWMSettingChange(HWND window, WPARAM wParam, LPARAM lParam, PSHACTIVATEINFO info);

// Hands the Back key that a menu bar reported as WM_HOTKEY (HIWORD(lParam) = VK_ESCAPE) to the
// focused window of the calling thread as a backspace: on press WM_KEYDOWN VK_BACK and WM_CHAR 8,
// on release (MOD_KEYUP in LOWORD(lParam)) WM_KEYUP VK_BACK. Any other message, or no focused
// window, does nothing.
void SHSendBackToFocusWindow(UINT message, WPARAM wParam, LPARAM lParam);

namespace shell {

// The Done button: whether the taskbar shows it for this window, and pressing it (posts
// WM_COMMAND IDOK to the window, so any thread may press it).
bool HasDoneButton(HWND window);
void PressDone(HWND window);

} // namespace shell
