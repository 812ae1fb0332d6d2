// The entry function, the single-instance rule, ShowRequest and the start-up worker threads.
#include "app/start_up.h"

#include "app/base/dialog_base.h"

#include "app/base/settings.h"
#include "app/hotkeys.h"
#include "app/main_window.h"
#include "app/show_menu.h"
#include "app/soft_keys.h"
#include "app/util/util.h"
#include "menu/execute_item.h"
#include "menu/menu_file.h"
#include "menu/menu_tree.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/process.h"
#include "platform/text/wide.h"
#include "platform/window/dialog.h"
#include "platform/window/window.h"
#include "res/resource_ids.h"
#include "skin/file_browser.h"

#include <atomic>

namespace {

// Turns the command line into a request code and lets a single instance serve it: a later start
// posts its code to the running window and leaves, while the first creates the window, sends
// itself the code and runs the message loop. StartUpWork loads the icons of the menu asked for,
// then starts two counted workers for the remaining icons and the soft keys. They share the stop
// event, the count and the done event held here. StopStartUpWork signals the first and waits until
// the count is 0, which has to happen before the menu tree is freed.
struct StartUpState {
    // The start-up workers read the menu tree; Exit stops them before it frees the tree.
    HANDLE stopWork = nullptr;
    HANDLE workDone = nullptr; // set when the last worker has ended
    std::atomic<int> workersRunning{0};
};
kernel::ProcessLocal<StartUpState> state;

constexpr int kCloseTries = 15;
constexpr DWORD kCloseRetryDelay = 500;
constexpr DWORD kBootIconDelay = 25000;

MenuTree* Tree(MainWindow* main) {
    return main ? main->menuTree : nullptr;
}

// A poll without waiting. StartUpWork gets here before the event exists; a wait on a null handle
// fails, which reads as not stopped.
bool WorkStopped() {
    return WaitForSingleObject(state->stopWork, 0) == WAIT_OBJECT_0;
}

// The stop is tested here only before the refresh, so StopStartUpWork waits for one already under
// way.
void RefreshIconsOf(MainWindow* main, MenuIndex menu) {
    if (WorkStopped())
        return;
    if (MenuTree* tree = Tree(main))
        tree->RefreshIcons(menu);
}

// Counts a worker as running for its whole life, so that Exit can wait for it.
class WorkerScope {
public:
    WorkerScope() = default;
    ~WorkerScope() {
        // fetch_sub returns the count before the subtraction: of two workers the first to end sees
        // 2, the last sees 1 and signals.
        if (state->workersRunning.fetch_sub(1) == 1)
            SetEvent(state->workDone);
    }
};

DWORD IconPreloadThread(LPVOID parameter) {
    WorkerScope scope;
    auto* main = static_cast<MainWindow*>(parameter);
    // For the two menu requests StartUpWork has already loaded the icons of the menu being shown,
    // so only the other menu is left.
    switch (main->startCode) {
    case ShowRequestCode::Editor:
        RefreshIconsOf(main, MenuIndex::Right);
        RefreshIconsOf(main, MenuIndex::Left);
        break;
    case ShowRequestCode::RightMenu:
        RefreshIconsOf(main, MenuIndex::Left);
        break;
    case ShowRequestCode::Startup:
        // The boot delay; Exit ends it early.
        if (WaitForSingleObject(state->stopWork, kBootIconDelay) == WAIT_OBJECT_0)
            return 0;
        RefreshIconsOf(main, MenuIndex::Right);
        RefreshIconsOf(main, MenuIndex::Left);
        break;
    case ShowRequestCode::LeftMenu:
        RefreshIconsOf(main, MenuIndex::Right);
        break;
    }
    // Reached after the icons in each case; a stop during the boot delay returns earlier and
    // registers no hotkeys.
    if (!WorkStopped())
        RegisterHotkeys();
    return 0;
}

DWORD SoftKeyThread(LPVOID) {
    WorkerScope scope;
    Settings* settings = CurrentSettings();
    // The stop is polled once, before the registry work; a later one waits until RegisterSoftKeys
    // returns.
    if (!WorkStopped() && settings && settings->AutoRegister != 0)
        RegisterSoftKeys(settings->UsingLeftKey);
    return 0;
}

// The count of running workers was raised for this one before it starts.
void StartWorker(LPTHREAD_START_ROUTINE work, MainWindow* main) {
    if (HANDLE thread = CreateThread(nullptr, 0, work, main, 0, nullptr)) {
        // Closing the handle does not end the thread; the count, not the handle, tracks it.
        CloseHandle(thread);
        return;
    }
    // No thread ran, so no WorkerScope will lower the count for it. Without this, StopStartUpWork
    // would wait forever.
    if (state->workersRunning.fetch_sub(1) == 1)
        SetEvent(state->workDone);
}

void ShowEditor(HWND mainWindow) {
    // If another dialog is open, it gets the focus instead of the main window behind it.
    HWND front = CurrentDialog();
    if (!front || front == mainWindow)
        front = mainWindow;
    ShowWindow(mainWindow, SW_SHOWRESTORE);
    ShowWindow(mainWindow, SW_SHOW);
    SetForegroundWindow(front);
    SetActiveWindow(front);
}

// A menu file that is there but cannot be read has left its menu at the default one and the
// file as it is (see MenuTree::LoadMenuFile). Without a word the user would believe their menu
// lost, so each such file is named once, before the first request is handled.
void ReportUnreadableMenus(HWND owner) {
    for (MenuIndex index : {MenuIndex::Right, MenuIndex::Left}) {
        WCHAR path[kPathSize];
        if (!MenuTree::MenuFilePath(index, path) || !MenuFileUnreadable(path))
            continue;
        WCHAR format[kResStringSize];
        WCHAR caption[kResStringSize];
        WCHAR text[kResStringSize + kPathSize];
        LoadResString(format, IDS_MENU_NOT_READ);
        LoadResString(caption, IDS_WARNING);
        WideFormat(text, sizeof(text) / sizeof(text[0]), format, path);
        MessageBoxW(owner, text, caption, MB_ICONINFORMATION);
    }
}

} // namespace

// Whole lines are compared, so "-showmenul", which RegisterSoftKeys builds by appending "l", is
// not taken for "-showmenu". Anything unknown, even "-startup" with a leading space, opens the
// editor.
ShowRequestCode RequestCodeOf(LPCWSTR commandLine) {
    const WCHAR* line = commandLine ? commandLine : u"";
    if (WideCompareNoCase(line, u"-showmenu") == 0)
        return ShowRequestCode::RightMenu;
    if (WideCompareNoCase(line, u"-startup") == 0)
        return ShowRequestCode::Startup;
    if (WideCompareNoCase(line, u"-showmenul") == 0)
        return ShowRequestCode::LeftMenu;
    return ShowRequestCode::Editor;
}

// Looks for the window up to 15 times, 500 ms apart, so for about 7.5 seconds, and ends after the
// first one found. It does not touch the menu tree and is not counted as a worker.
DWORD CloseMSStartWindow(LPVOID) {
    for (int attempt = 0; attempt < kCloseTries; ++attempt) {
        if (HWND start = FindWindowW(u"MSStart", nullptr)) {
            PostMessageW(start, WM_CLOSE, 0, 0);
            return 0;
        }
        Sleep(kCloseRetryDelay);
    }
    return 0;
}

void HandleShowRequest(ShowRequestCode code) {
    MainWindow* main = CurrentMainWindow();
    if (!main)
        return;
    Settings* settings = CurrentSettings();
    // Applies when the left key is taken over, alone or with the right one. At boot the window may
    // not exist yet, so only Startup goes on looking, in a thread of its own; other requests try
    // once.
    if (GetOSMajorVersion() < 5 && settings && settings->UsingLeftKey != 0) {
        if (HWND start = FindWindowW(u"MSStart", nullptr)) {
            PostMessageW(start, WM_CLOSE, 0, 0);
        } else if (code == ShowRequestCode::Startup) {
            if (HANDLE thread = CreateThread(nullptr, 0, &CloseMSStartWindow, nullptr, 0, nullptr))
                CloseHandle(thread);
        }
    }
    switch (code) {
    case ShowRequestCode::Editor:
        ShowEditor(main->hwnd);
        break;
    case ShowRequestCode::RightMenu:
    case ShowRequestCode::LeftMenu:
        ShowWindow(main->hwnd, SW_MINIMIZE);
        ShowWindow(main->hwnd, SW_HIDE);
        // Returns only after the menu has closed and the chosen entry was carried out.
        ShowMenu(true, code == ShowRequestCode::RightMenu ? MenuIndex::Right : MenuIndex::Left);
        break;
    case ShowRequestCode::Startup:
        ShowWindow(main->hwnd, SW_MINIMIZE);
        ShowWindow(main->hwnd, SW_HIDE);
        break;
    }
}

void StartUpWork(ShowRequestCode startCode) {
    MainWindow* main = CurrentMainWindow();
    // Done on the calling thread before the workers start, so that the menu has its icons when it
    // pops up.
    if (startCode == ShowRequestCode::RightMenu)
        RefreshIconsOf(main, MenuIndex::Right);
    else if (startCode == ShowRequestCode::LeftMenu)
        RefreshIconsOf(main, MenuIndex::Left);
    if (!state->stopWork) {
        // Manual reset: one signal stays set and reaches both workers, however often they poll.
        state->stopWork = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        state->workDone = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    }
    // Both are counted before either starts, so that the count reaches 0 only once.
    state->workersRunning.fetch_add(2);
    StartWorker(&IconPreloadThread, main);
    StartWorker(&SoftKeyThread, main);
}

void StopStartUpWork() {
    // Without the event StartUpWork never got as far as starting workers, so there is nothing to
    // wait for.
    if (!state->stopWork)
        return;
    SetEvent(state->stopWork);
    // A worker may be waiting for this thread to read the tree for it, so the wait keeps
    // handling the messages other threads send.
    while (state->workersRunning.load() > 0)
        MsgWaitForMultipleObjects(1, &state->workDone, FALSE, INFINITE, QS_SENDMESSAGE);
}

int TalvoMain(HINSTANCE instance, LPCWSTR commandLine) {
    SetProgramInstance(instance);
    SavedBacklightState() = 0;
    RegisterSpecialGetFocusMessage();
    const ShowRequestCode code = RequestCodeOf(commandLine);
    HANDLE mutex = CreateMutexW(nullptr, FALSE, kInstanceMutexName);
    if (!mutex)
        return 0;
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        WCHAR title[kResStringSize];
        LoadResString(title, IDS_APP_NAME);
        if (HWND running = FindWindowW(u"Dialog", title))
            PostMessageW(running, ShowRequest, static_cast<WPARAM>(code),
                         static_cast<LPARAM>(code));
        CloseHandle(mutex);
        return 0;
    }
    InstallFileBrowser(&RunFileBrowser);
    MainWindow mainWindow;
    HWND window = mainWindow.Create(code);
    if (!window) {
        CloseHandle(mutex);
        return 0;
    }
    ReportUnreadableMenus(window);
    SendMessageW(window, ShowRequest, static_cast<WPARAM>(code), static_cast<LPARAM>(code));
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    // A quit message from outside (the device shutting down) ends the loop without Exit; the
    // editor and its window must still go before the MainWindow they refer to.
    if (mainWindow.hwnd && IsWindow(mainWindow.hwnd))
        mainWindow.Exit();
    mainWindow.CleanUp();
    SetCurrentMainWindow(nullptr);
    for (HANDLE* event : {&state->stopWork, &state->workDone}) {
        if (*event)
            CloseHandle(*event);
        *event = nullptr;
    }
    CloseHandle(mutex);
    return 0;
}
