// Shared parts of the built-in applications.
#include "device/app_support.h"

#include "platform/kernel/journal.h"
#include "platform/shell/screen_areas.h"

namespace device {

// Carries an application from its start to the end of its message loop. RunApplication first
// offers the command line to a running window of the same class; only when there is none does it
// register the class, create the window, call start and enter the loop. The loop ends on the quit
// message that ApplicationDefaultProc posts at WM_DESTROY, or when the main window is found to be
// gone. Programs with needs of their own can call the same steps one by one, as GenericMain does.
RECT ApplicationArea() {
    return shell::FullScreenDialogRect(false);
}

void JournalAppOpen(std::string_view app, WideView what) {
    journal::Write("app.open", {{"app", app}, {"what", what}});
}

// Quotes are dropped and may open or close within a word: a"b c"d gives the one argument ab cd. A
// pair of quotes with nothing between them gives an empty argument, and an unclosed quote runs to
// the end of the line. There is no escape for a quote character.
std::vector<WideStr> SplitArguments(WideView commandLine) {
    std::vector<WideStr> arguments;
    std::size_t i = 0;
    while (i < commandLine.size()) {
        while (i < commandLine.size() && WideIsSpace(commandLine[i]))
            ++i;
        // Blanks at the end of the line would otherwise add an empty argument.
        if (i >= commandLine.size())
            break;
        WideStr argument;
        bool quoted = false;
        while (i < commandLine.size() && (quoted || !WideIsSpace(commandLine[i]))) {
            if (commandLine[i] == u'"')
                quoted = !quoted;
            else
                argument.push_back(commandLine[i]);
            ++i;
        }
        arguments.push_back(std::move(argument));
    }
    return arguments;
}

bool HandOverToRunningInstance(const WCHAR* className, const WCHAR* commandLine) {
    HWND running = FindWindowW(className, nullptr);
    if (!running)
        return false;
    // SendMessageW returns only when the running window has handled the command, so the text need
    // not outlive this call. A posted message would not give that assurance.
    SendMessageW(running, kAppOpenCommand, 0,
                 reinterpret_cast<LPARAM>(commandLine ? commandLine : u""));
    ShowWindow(running, SW_SHOW);
    SetForegroundWindow(running);
    return true;
}

void RegisterApplicationClass(HINSTANCE instance, const WCHAR* className, WNDPROC proc) {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = proc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = className;
    RegisterClassW(&windowClass);
}

HWND CreateApplicationWindow(HINSTANCE instance, const WCHAR* className, const WCHAR* title,
                             void* param) {
    // WM_CREATE is handled inside CreateWindowExW, so param may point to a local of the caller if
    // the window procedure copies what it needs.
    const RECT area = ApplicationArea();
    HWND window = CreateWindowExW(0, className, title, WS_VISIBLE, area.left, area.top,
                                  area.right - area.left, area.bottom - area.top, nullptr, nullptr,
                                  instance, param);
    if (window)
        SetForegroundWindow(window);
    return window;
}

LRESULT ApplicationDefaultProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_ERASEBKGND:
        return 1;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

const WCHAR* OpenCommandLine(LPARAM lParam) {
    return lParam ? reinterpret_cast<const WCHAR*>(lParam) : u"";
}

int RunApplicationLoop(HWND mainWindow) {
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0)) {
        // Escape is taken before dispatch, so the focused control never sees it. Destroying the
        // window normally posts the quit message, which the next GetMessageW turns into the end of
        // the loop.
        if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE && IsWindow(mainWindow)) {
            DestroyWindow(mainWindow);
            continue;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
        // Ends the loop even if the window was destroyed without a quit message being posted.
        if (!IsWindow(mainWindow))
            break;
    }
    return 0;
}

int RunApplication(HINSTANCE instance, const WCHAR* className, const WCHAR* title, WNDPROC proc,
                   const WCHAR* commandLine,
                   const std::function<void(HWND window, WideView commandLine)>& start) {
    if (HandOverToRunningInstance(className, commandLine))
        return 0;
    RegisterApplicationClass(instance, className, proc);
    HWND window = CreateApplicationWindow(instance, className, title, nullptr);
    if (!window)
        return 1;
    // The child controls made in WM_CREATE exist by now, so start can fill them.
    start(window, commandLine ? commandLine : u"");
    return RunApplicationLoop(window);
}

int RunJournalingApplication(HINSTANCE instance, const WCHAR* className, const WCHAR* title,
                             WNDPROC proc, std::string_view app, const WCHAR* commandLine) {
    // The lambda may hold app as a view, because RunApplication calls it before returning. When
    // the command line is handed over it is not called at all, and the running window's procedure
    // decides what happens.
    return RunApplication(instance, className, title, proc, commandLine,
                          [app](HWND window, WideView line) {
                              JournalAppOpen(app, line);
                              SetFocus(window);
                          });
}

} // namespace device
