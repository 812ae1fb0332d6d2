// The editor's small dialogs as a user meets them: the program's main dialog as their owner, a
// script of steps that run while a modal dialog waits, the soft keys and the Done button of the
// device's strips, a file browser that records what it was asked, and screenshots of the
// device's screen.
#pragma once

#include "device/screen.h"
#include "device/soft_key_bar.h"
#include "platform/controls/edit.h"
#include "platform/kernel/resources.h"
#include "platform/kernel/scheduler.h"
#include "platform/shell/full_screen.h"
#include "platform/text/wide.h"
#include "platform/window/dialog.h"
#include "platform/window/window.h"
#include "platform/window/window_manager.h"
#include "talvo/app/main_window.h"
#include "talvo/app/start_up.h"
#include "talvo/base/dialog_base.h"
#include "talvo/base/display_scale.h"
#include "talvo/base/file_browser_request.h"
#include "talvo/util/util.h"
#include "tests/support/shots.h"
#include "tests/talvo/menu/menu_test_support.h"

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace dialog_test {

// What the file browser was asked, copied while the request's texts were alive.
struct BrowseCall {
    HWND parent = nullptr;
    LONG size = 0;
    LONG openMode = 0;
    LONG confirmOverwrite = 0;
    LONG mustExist = 0;
    LONG selectFolder = 0;
    bool hasPath = false;
    std::optional<WideStr> initialFolder; // nothing for a null pointer
    std::optional<WideStr> initialFilter;
    std::vector<WideStr> filters;
    bool hasTitle = false;
};

struct FakeBrowser {
    std::vector<BrowseCall> calls;
    // The path the user picks, or nothing for Cancel.
    std::optional<WideStr> answer;
};

inline FakeBrowser& Browser() {
    static FakeBrowser browser;
    return browser;
}

inline std::optional<WideStr> TextOrNothing(const WCHAR* text) {
    if (!text)
        return std::nullopt;
    return WideStr(text);
}

inline bool FakeBrowse(FileBrowserRequest* request, HWND parent) {
    BrowseCall call;
    call.parent = parent;
    call.size = request->size;
    call.openMode = request->openMode;
    call.confirmOverwrite = request->confirmOverwrite;
    call.mustExist = request->mustExist;
    call.selectFolder = request->selectFolder;
    call.hasPath = request->path != nullptr;
    call.initialFolder = TextOrNothing(request->initialFolder);
    call.initialFilter = TextOrNothing(request->initialFilter);
    for (const WCHAR* filter = request->filters; filter && *filter;
         filter += WideLength(filter) + 1)
        call.filters.emplace_back(filter);
    call.hasTitle = request->title != nullptr;
    Browser().calls.push_back(call);
    if (!Browser().answer)
        return false;
    WideCopy(request->path, kPathSize, *Browser().answer);
    return true;
}

// Steps that run one at a time while a dialog waits for input, each after everything the last
// one caused has been handled.
struct Script {
    std::deque<std::function<void()>> steps;
    // Set when a dialog waited with no step left; it was then ended with kRanOut.
    bool ranOut = false;
};

inline Script& Steps() {
    static Script script;
    return script;
}

constexpr INT_PTR kRanOut = -2;
constexpr UINT_PTR kStepTimer = 0x5E7;

// The program's main dialog, which owns the dialogs under test.
inline HWND& OwnerWindow() {
    static HWND owner = nullptr;
    return owner;
}

// The topmost dialog the main dialog owns that is on the screen, found without the program's
// own record of it.
inline HWND OpenDialog() {
    HWND owner = OwnerWindow();
    for (HWND window = GetWindow(owner, GW_HWNDFIRST); window;
         window = GetWindow(window, GW_HWNDNEXT)) {
        WCHAR className[16] = {0};
        GetClassNameW(window, className, 16);
        if (window != owner && GetWindow(window, GW_OWNER) == owner && IsWindowVisible(window) &&
            WideStr(className) == u"Dialog")
            return window;
    }
    return nullptr;
}

inline void RunNextStep(HWND, UINT, UINT_PTR, DWORD) {
    Script& script = Steps();
    if (script.steps.empty()) {
        if (HWND open = OpenDialog(); open && !script.ranOut) {
            script.ranOut = true;
            EndDialog(open, kRanOut);
        }
        return;
    }
    auto step = std::move(script.steps.front());
    script.steps.pop_front();
    step();
}

class EditorDialogTest : public menu_test::MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        kernel::SetClockMode(kernel::ClockMode::Virtual);
        window::StartWindowSystem();
        Screen(240, 320, 96);
        owner = CreateDialogParamW(ProgramInstance(), MAKEINTRESOURCEW(kMainDialogId), nullptr,
                                   &OwnerProc, 0);
        ASSERT_NE(owner, nullptr);
        OwnerWindow() = owner;
        SetWindowTextW(owner, u"Talvo");
        ShowWindow(owner, SW_SHOW);
        SetForegroundWindow(owner);
        SetCurrentDialog(owner);
        Steps() = Script{};
        Browser() = FakeBrowser{};
        InstallFileBrowser(&FakeBrowse);
        Pump();
    }

    void TearDown() override {
        EXPECT_TRUE(Steps().steps.empty()) << "script steps left over";
        EXPECT_FALSE(Steps().ranOut) << "a dialog waited with no step left";
        InstallFileBrowser(nullptr);
        SetCurrentDialog(nullptr);
        DestroyWindow(owner);
        OwnerWindow() = nullptr;
        Pump();
        Screen(240, 320, 96);
        MenuFixture::TearDown();
    }

    // The screen and the program's display scale, as a start on that screen has them.
    static void Screen(int width, int height, int dpi) {
        window::SetScreen(width, height, dpi);
        ComputeDisplayScale();
    }

    // Runs show, which opens a modal dialog, with the queued steps running while it waits.
    template <class Show> static auto Scripted(Show show) {
        SetTimer(nullptr, kStepTimer, 10, &RunNextStep);
        auto result = show();
        KillTimer(nullptr, kStepTimer);
        return result;
    }
    static void Then(std::function<void()> step) { Steps().steps.push_back(std::move(step)); }

    // What a user does, as steps.
    static void ThenSoftKey(int index) {
        Then([index] { device::PressSoftKey(index); });
    }
    static void ThenDone() {
        Then([] { shell::PressDone(device::ChromeWindow()); });
    }
    static void ThenType(WideStr text) {
        Then([text] {
            for (WCHAR c : text)
                window::TypeCharacter(c);
        });
    }
    // Puts the focus on a box and empties it, as a user selecting its text and deleting it.
    static void ThenClear(int id) {
        Then([id] {
            HWND box = Control(id);
            SetFocus(box);
            SendMessageW(box, EM_SETSEL, 0, -1);
            window::TypeCharacter(u'\b');
        });
    }
    static void ThenFocus(int id) {
        Then([id] { SetFocus(Control(id)); });
    }
    static void ThenPress(BYTE key) {
        Then([key] {
            keybd_event(key, 0, 0, 0);
            keybd_event(key, 0, KEYEVENTF_KEYUP, 0);
        });
    }

    // The open dialog and its controls.
    static HWND Open() { return OpenDialog(); }
    static HWND Control(int id) { return GetDlgItem(Open(), id); }
    static std::string TextOf(HWND window) {
        WCHAR text[1024] = {0};
        GetWindowTextW(window, text, 1024);
        return WideToUtf8(text);
    }
    static std::string Title() { return TextOf(Open()); }
    static std::string BoxText(int id) { return TextOf(Control(id)); }
    static bool Shown(int id) { return IsWindowVisible(Control(id)) != FALSE; }
    // The soft keys the device shows, as "left|right".
    static std::string SoftKeys() {
        std::string keys;
        for (const auto& button : device::CurrentSoftKeyBar().bar.buttons)
            keys += (keys.empty() ? "" : "|") + WideToUtf8(button.text);
        return keys;
    }

    // A control's rectangle in its dialog's client coordinates.
    static RECT RectOf(HWND control) {
        RECT rect{};
        GetWindowRect(control, &rect);
        POINT corner{rect.left, rect.top};
        ScreenToClient(GetParent(control), &corner);
        return RECT{corner.x, corner.y, corner.x + rect.right - rect.left,
                    corner.y + rect.bottom - rect.top};
    }
    static int ClientWidth() {
        RECT client{};
        GetClientRect(Open(), &client);
        return client.right;
    }

    // Writes the device's screen as it is now, when the tests are asked for pictures.
    static void Shot(const std::string& name) {
        device::HeadlessScreen screen;
        device::Compositor compositor(screen);
        compositor.Update(true);
        EXPECT_TRUE(testing_support::WriteShot(compositor.Frame(), name)) << name;
    }

    // Handles everything queued for this thread, letting the device's other threads run until
    // nothing is left to do anywhere.
    static void Pump() {
        for (;;) {
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
            kernel::WaitForIdle();
            if (!PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE))
                return;
        }
    }

    HWND owner = nullptr;

private:
    // The owner hands a second start's request to the program, as the main dialog does.
    static INT_PTR OwnerProc(HWND, UINT message, WPARAM wParam, LPARAM) {
        if (message != ShowRequest)
            return FALSE;
        MenuContext context;
        context.window = OwnerWindow();
        HandleShowRequest(context, static_cast<ShowRequestCode>(wParam));
        return TRUE;
    }
};

} // namespace dialog_test
