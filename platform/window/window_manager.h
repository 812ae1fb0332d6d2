// The window manager's inner model: windows, classes, z-order, focus and the thread queues.
#pragma once

#include "platform/gdi/pixel_buffer.h"
#include "platform/text/wide.h"
#include "platform/window/window.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace kernel {
class Process;
} // namespace kernel

namespace window {

struct ThreadQueue;

struct WindowClass {
    WideStr name;
    WNDPROC proc = nullptr;
    HINSTANCE instance = nullptr;
    HBRUSH background = nullptr;
    UINT style = 0;
    int windowExtra = 0;
};

// One window. Fields are guarded by WindowLock(); the paint flags also change the owner
// queue's paint count, which the kernel lock guards.
struct Window {
    HWND handle = nullptr;
    std::shared_ptr<WindowClass> windowClass;
    WNDPROC proc = nullptr;
    DLGPROC dialogProc = nullptr; // dialogs only
    bool isDialog = false;
    DWORD style = 0;
    DWORD exStyle = 0;
    WideStr text;
    HWND parent = nullptr;      // the parent of a child, the owner of a top-level window
    std::vector<HWND> children; // bottom to top
    int id = 0;
    HINSTANCE instance = nullptr;
    LONG_PTR userData = 0;
    LONG_PTR dialogResult = 0; // DWL_MSGRESULT
    LONG_PTR dialogUser = 0;   // DWL_USER
    gdi::IntRect
        rect; // window rectangle, in the parent's client coordinates (screen for top level)
    bool redraw = true; // WM_SETREDRAW
    bool minimized = false;
    bool destroying = false;
    HFONT font = nullptr;
    // Painting.
    bool needsPaint = false;
    bool needsErase = false;
    gdi::IntRect invalid; // client coordinates
    // Top-level windows only: the pixels of the window, composed onto the screen.
    std::shared_ptr<gdi::PixelBuffer> backing;
    std::shared_ptr<ThreadQueue> queue;
    DWORD threadId = 0;
    DWORD processId = 0;
    // A modal loop owned by this window (dialog box, message box) ends when this is set.
    bool endModal = false;
    INT_PTR modalResult = 0;
};

std::recursive_mutex& WindowLock();

// Registers the system window classes and the window system's hooks, once; called by every
// entry point that needs them.
void StartWindowSystem();
// Each floor's system classes (see system_classes.cpp).
void RegisterSystemClasses();
void RegisterDialogClass();
void RegisterMessageBoxClass();

// The window behind a handle (null when the handle is not a live window). Hold WindowLock()
// while using the pointer.
Window* Find(HWND handle);
bool IsTopLevel(const Window& window);
// The top-level window a window belongs to (itself for a top-level window).
Window* TopLevelOf(Window* window);
// Screen rectangle of a window and of its client area.
gdi::IntRect ScreenRect(const Window& window);
gdi::IntRect ClientRectOnScreen(const Window& window);
// Size of the border around the client area.
int BorderWidth(const Window& window);
// Top-level windows from bottom to top.
const std::vector<HWND>& ZOrder();
// How many window classes are registered (for tests that check that ended programs leave none
// behind).
std::size_t WindowClassCount();
// Visible means the window and all its ancestors are visible and not minimised.
bool IsReallyVisible(const Window& window);

// Screen geometry of the device.
void SetScreen(int width, int height, int dpi);
int ScreenWidth();
int ScreenHeight();
int ScreenDpi();
// n pixels written for 96 dpi, at the device's dpi.
int Scaled(int n);

// Composes every visible top-level window onto the screen, bottom to top. Windows still
// waiting to be painted are composed as they are.
void ComposeScreen(gdi::PixelBuffer& screen);
// Draws again, over what screen holds, the visible windows that have every extended style of
// exStyleMask: the device puts its pop-up menus above its own bars this way.
void ComposeWindowsAbove(gdi::PixelBuffer& screen, DWORD exStyleMask);
// True while some window waits for WM_PAINT.
bool AnyPaintPending();
// Counter that changes whenever something on screen may have changed.
std::uint64_t ScreenGeneration();
void TouchScreen();

// Invalidation with the lock held: marks the area of window (client coordinates, or all of it)
// and the children it covers.
void InvalidateLocked(Window& window, const gdi::IntRect* area, bool erase);

// Calls the window's procedure without any lock held.
LRESULT CallProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam);

// Raises a top-level window to the top of its band (topmost windows stay above).
void RaiseLocked(Window& window);

// Called when a device thread ends: its windows are destroyed and its queue closed.
void ThreadEnded(DWORD threadId);
// Called when a program ends: the window classes it registered are dropped.
void ProcessEnded(const kernel::Process& process);

// The state of the hotkeys, for tests and the device.
struct HotkeyEntry {
    HWND window;
    int id;
    UINT modifiers;
    UINT virtualKey;
};
std::vector<HotkeyEntry> Hotkeys();

// Stylus input at a screen pixel; routed to the window under it.
void StylusDown(int x, int y);
void StylusUp(int x, int y);
// The stylus moved while down: WM_MOUSEMOVE with MK_LBUTTON to the window that has the capture,
// else to the window under it. A move the window has not taken yet is replaced by this one.
void StylusMove(int x, int y);
// A tap and hold: down, WM_CONTEXTMENU to the window under the stylus, up.
void StylusTapAndHold(int x, int y);

// Types one character into the focused window of the foreground thread (WM_CHAR).
void TypeCharacter(WCHAR character);
// The character the device's keyboard gives a key with the shift state, as TranslateMessage
// makes it, or 0 for a key that makes none.
WCHAR CharacterOfKey(UINT virtualKey, bool shift);

// Filters that see each key event of keybd_event after the hotkeys and before the key goes to
// the foreground thread, in the order they were added; one returning true takes the key. The
// shell adds one for the keys that menu bars override, the device one for its application
// buttons. They are called without locks held, on the thread that sent the key. Adding a filter
// twice keeps one.
using KeyFilter = bool (*)(BYTE virtualKey, bool up);
void AddKeyFilter(KeyFilter filter);

// Takes a key's hotkey away from whoever holds it (the system library's UnregisterFunc1).
BOOL TakeHotkeyAway(UINT modifiers, UINT virtualKey);
// Routes every key event to the foreground thread, past the hotkeys and the key filters, while
// on is TRUE (the system library's AllKeys); the new boot's input starts with it off.
BOOL RouteAllKeys(BOOL on);
void ForgetHotkeysOf(HWND window);
void ResetInput();

// The wait cursor the program shows, for the compositor.
bool WaitCursorShown();

// Resets the whole window system (a new boot). No device thread may run.
void ResetWindowSystem();

} // namespace window
