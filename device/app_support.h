// What the built-in applications share: their place on the screen, the journal, the Back key and
// the common end of their window procedures.
#pragma once

#include "platform/text/wide.h"
#include "platform/window/window.h"

#include <functional>
#include <string_view>
#include <vector>

namespace device {

// Sent to an application's window by a second start of the same program, with the new command
// line in lParam (a terminated string): the running window shows what it was asked to open.
constexpr UINT kAppOpenCommand = WM_APP + 20;

// Registers the program images of every built-in application.
void RegisterApplicationImages();

// Where an application's main window goes: between the taskbar and the soft-key bar.
RECT ApplicationArea();

// Writes {"event":"app.open","app":app,"what":what}.
void JournalAppOpen(std::string_view app, WideView what);

// Splits a command line into its arguments: blanks separate them, double quotes group them.
std::vector<WideStr> SplitArguments(WideView commandLine);

// When a window of the class runs already (in another process), hands it the command line and
// brings it to the front; true when there was one.
bool HandOverToRunningInstance(const WCHAR* className, const WCHAR* commandLine);

// Creates an application's main window in the application area, in front with the focus.
HWND CreateApplicationWindow(HINSTANCE instance, const WCHAR* className, const WCHAR* title,
                             void* param);
void RegisterApplicationClass(HINSTANCE instance, const WCHAR* className, WNDPROC proc);

// The message loop of an application; the Back key closes its main window, which ends it.
int RunApplicationLoop(HWND mainWindow);

// The whole start of an application: a second start hands its command line to the running
// window; a first one makes the main window, lets start act on the command line and runs the
// loop.
int RunApplication(HINSTANCE instance, const WCHAR* className, const WCHAR* title, WNDPROC proc,
                   const WCHAR* commandLine,
                   const std::function<void(HWND window, WideView commandLine)>& start);

// The same for an application that only journals app.open for app with the command line.
int RunJournalingApplication(HINSTANCE instance, const WCHAR* className, const WCHAR* title,
                             WNDPROC proc, std::string_view app, const WCHAR* commandLine);

// The messages every application's window procedure leaves to this one: the application paints
// its whole client area, so no background is erased; the end of its main window ends its message
// loop; the rest get the default handling.
LRESULT ApplicationDefaultProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The command line a kAppOpenCommand carries in lParam; empty when it carries none.
const WCHAR* OpenCommandLine(LPARAM lParam);

// The per-window object an application keeps in GWL_USERDATA.
template <class T> T* WindowObject(HWND window) {
    return reinterpret_cast<T*>(GetWindowLongW(window, GWL_USERDATA));
}

// Frees the per-window object, at WM_NCDESTROY.
template <class T> void DeleteWindowObject(HWND window) {
    delete WindowObject<T>(window);
    SetWindowLongW(window, GWL_USERDATA, 0);
}

} // namespace device
