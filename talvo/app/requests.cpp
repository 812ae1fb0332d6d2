// The requests of the main window and the start-up worker threads.
#include "talvo/app/requests.h"

#include "platform/kernel/kernel.h"
#include "platform/kernel/process.h"
#include "platform/window/dialog.h"
#include "platform/window/window.h"
#include "talvo/app/hotkeys.h"
#include "talvo/app/soft_keys.h"
#include "talvo/base/dialog_base.h"
#include "talvo/base/settings.h"
#include "talvo/menu/menu_tree.h"
#include "talvo/util/util.h"

#include <atomic>

namespace {

struct StartUpState {
    // The start-up workers read the menu tree; Exit stops them before it frees the tree.
    HANDLE stopWork = nullptr;
    HANDLE workDone = nullptr; // set when the last worker has ended
    std::atomic<int> workersRunning{0};
    // What the workers work on, set before they start.
    HWND dialog = nullptr;
    MenuTree* tree = nullptr;
    ShowRequestCode startCode = ShowRequestCode::Editor;
};
kernel::ProcessLocal<StartUpState> state;

constexpr int kCloseTries = 15;
constexpr DWORD kCloseRetryDelay = 500;
constexpr DWORD kBootIconDelay = 25000;

bool WorkStopped() {
    return WaitForSingleObject(state->stopWork, 0) == WAIT_OBJECT_0;
}

void RefreshIconsOf(MenuIndex menu) {
    if (WorkStopped())
        return;
    if (MenuTree* tree = state->tree)
        tree->RefreshIcons(menu);
}

// Counts a worker as running for its whole life, so that Exit can wait for it.
class WorkerScope {
public:
    WorkerScope() = default;
    ~WorkerScope() {
        if (state->workersRunning.fetch_sub(1) == 1)
            SetEvent(state->workDone);
    }
};

DWORD IconPreloadThread(LPVOID) {
    WorkerScope scope;
    switch (state->startCode) {
    case ShowRequestCode::Editor:
        RefreshIconsOf(MenuIndex::Right);
        RefreshIconsOf(MenuIndex::Left);
        break;
    case ShowRequestCode::RightMenu:
        RefreshIconsOf(MenuIndex::Left);
        break;
    case ShowRequestCode::Startup:
        // The boot delay; Exit ends it early.
        if (WaitForSingleObject(state->stopWork, kBootIconDelay) == WAIT_OBJECT_0)
            return 0;
        RefreshIconsOf(MenuIndex::Right);
        RefreshIconsOf(MenuIndex::Left);
        break;
    case ShowRequestCode::LeftMenu:
        RefreshIconsOf(MenuIndex::Right);
        break;
    }
    if (!WorkStopped())
        RegisterHotkeys(state->dialog);
    return 0;
}

DWORD SoftKeyThread(LPVOID) {
    WorkerScope scope;
    Settings* settings = CurrentSettings();
    if (!WorkStopped() && settings && settings->AutoRegister != 0)
        RegisterSoftKeys(settings->UsingLeftKey, state->tree);
    return 0;
}

// The count of running workers was raised for this one before it starts.
void StartWorker(LPTHREAD_START_ROUTINE work) {
    if (HANDLE thread = CreateThread(nullptr, 0, work, nullptr, 0, nullptr)) {
        CloseHandle(thread);
        return;
    }
    if (state->workersRunning.fetch_sub(1) == 1)
        SetEvent(state->workDone);
}

void ShowEditor(HWND mainWindow) {
    HWND front = CurrentDialog();
    if (!front || front == mainWindow)
        front = mainWindow;
    ShowWindow(mainWindow, SW_SHOWRESTORE);
    ShowWindow(mainWindow, SW_SHOW);
    SetForegroundWindow(front);
    SetActiveWindow(front);
}

} // namespace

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

void HandleShowRequest(const MenuContext& context, ShowRequestCode code) {
    Settings* settings = CurrentSettings();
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
        ShowEditor(context.window);
        break;
    case ShowRequestCode::RightMenu:
    case ShowRequestCode::LeftMenu:
        ShowWindow(context.window, SW_MINIMIZE);
        ShowWindow(context.window, SW_HIDE);
        ShowMenu(context, true,
                 code == ShowRequestCode::RightMenu ? MenuIndex::Right : MenuIndex::Left);
        break;
    case ShowRequestCode::Startup:
        ShowWindow(context.window, SW_MINIMIZE);
        ShowWindow(context.window, SW_HIDE);
        break;
    }
}

void StartUpWork(HWND dialog, MenuTree* tree, ShowRequestCode startCode) {
    state->dialog = dialog;
    state->tree = tree;
    state->startCode = startCode;
    if (startCode == ShowRequestCode::RightMenu)
        RefreshIconsOf(MenuIndex::Right);
    else if (startCode == ShowRequestCode::LeftMenu)
        RefreshIconsOf(MenuIndex::Left);
    if (!state->stopWork) {
        state->stopWork = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        state->workDone = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    }
    // Both are counted before either starts, so that the count reaches 0 only once.
    state->workersRunning.fetch_add(2);
    StartWorker(&IconPreloadThread);
    StartWorker(&SoftKeyThread);
}

void StopStartUpWork() {
    if (!state->stopWork)
        return;
    SetEvent(state->stopWork);
    // A worker may be waiting for this thread to read the tree for it, so the wait keeps
    // handling the messages other threads send.
    while (state->workersRunning.load() > 0)
        MsgWaitForMultipleObjects(1, &state->workDone, FALSE, INFINITE, QS_SENDMESSAGE);
}

void CloseStartUpWork() {
    for (HANDLE* event : {&state->stopWork, &state->workDone}) {
        if (*event)
            CloseHandle(*event);
        *event = nullptr;
    }
}
