// Windows, queues, cross-thread sends, subclassing, hotkeys, dialogs and message boxes.
#include "platform/kernel/journal.h"
#include "platform/kernel/process.h"
#include "platform/kernel/scheduler.h"
#include "platform/window/dialog.h"
#include "platform/window/window.h"
#include "platform/window/window_manager.h"
#include "tests/support/message_recorder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

namespace {

// The recorder of the running test, for the subclass procedure below.
testing_support::MessageRecorder* recorder = nullptr;

// GoogleTest builds a new fixture for each test, so no windows or lines carry over. The process
// member is declared before the recorder: it is constructed first and destroyed last, and the
// recorder lives entirely within it.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The virtual clock lets the timer test demand a tick difference of exactly 200, which
        // wall time could not promise.
        kernel::SetClockMode(kernel::ClockMode::Virtual);
        // SubclassProc is a plain function and cannot reach the fixture, so it finds this test's
        // recorder through the global. TearDown clears the pointer before the recorder itself is
        // destroyed, and SubclassProc checks it for null.
        recorder = &heard;
        // Every message of these kinds a test window receives, in order.
        heard.Only({WM_DESTROY, WM_KEYDOWN, WM_KEYUP, WM_CHAR, WM_HOTKEY, WM_USER + 1});
        // The lines the tests compare are shaped here. A destroyed window is named by its title, a
        // keydown is marked while Shift is down, and the user message names a thread. Other
        // messages keep the line they came with, such as "keydown 40" or "char 97".
        heard.Describe([](testing_support::RecordedMessage& message) {
            if (message.message == WM_DESTROY) {
                // The title can still be read because the window exists while it handles
                // WM_DESTROY. More than 31 characters would be cut to leave room for the
                // terminator.
                WCHAR title[32] = {0};
                GetWindowTextW(message.window, title, 32);
                message.line = "destroy " + WideToUtf8(title);
            } else if (message.message == WM_KEYDOWN && (GetKeyState(VK_SHIFT) & 0x8000)) {
                // The press of Shift itself already counts as Shift being down, so its own line
                // reads "keydown 160 shift".
                message.line += " shift";
            } else if (message.message == WM_USER + 1) {
                // The id is taken while the message is being handled, so it names the thread that
                // runs the window procedure and not the one that sent the message.
                message.line = "user thread " + std::to_string(GetCurrentThreadId());
            }
            return true;
        });
        // A non-zero answer tells a send that was handled from one to a dead window, which returns
        // 0.
        heard.Answer(WM_USER + 1, [](HWND, WPARAM, LPARAM) { return LRESULT{42}; });
    }
    void TearDown() override { recorder = nullptr; }

    // Passing a parent adds WS_CHILD, so callers leave that flag out. The windows are 100 by 100
    // at the origin; tests that need another place or size call heard.Create themselves.
    HWND MakeWindow(const WCHAR* title, HWND parent = nullptr, DWORD style = WS_VISIBLE) {
        return heard.Create(title, style | (parent ? WS_CHILD : 0), RECT{0, 0, 100, 100}, parent);
    }

    // Handles everything queued for this thread.
    static void Pump() {
        MSG msg;
        // Ends at the first look that finds the queue empty, so it does not block as GetMessageW
        // would. Messages posted while one is being dispatched are still picked up by a later
        // turn.
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            // Turns a letter's keydown into a WM_CHAR that a later turn of the loop takes. Without
            // this call the typing test would see no "char" lines.
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }

    kernel::AttachedProcess self{u"\\Windows\\windowtest.exe"};
    testing_support::MessageRecorder heard;
};

TEST_F(WindowTest, DestroyingAWindowDestroysItsChildrenFirst) {
    HWND parent = MakeWindow(u"parent");
    HWND child = MakeWindow(u"child", parent);
    MakeWindow(u"grandchild", child);
    // Drops whatever creation recorded, so the lines compared below come from DestroyWindow alone.
    heard.Clear();
    EXPECT_TRUE(DestroyWindow(parent));
    // Three levels show that the order is innermost first all the way down, and not just that a
    // direct child goes before its parent.
    EXPECT_EQ(heard.Lines(),
              (std::vector<std::string>{"destroy grandchild", "destroy child", "destroy parent"}));
    EXPECT_FALSE(IsWindow(child));
}

TEST_F(WindowTest, CrossThreadSendIsHandledOnTheOwnersThreadWhileItWaits) {
    HWND window = MakeWindow(u"owner");
    // CreateThread takes a plain function pointer, so the lambda cannot capture and reads its
    // window and stores its answer through statics. The target is set before the thread starts.
    static HWND target;
    static std::atomic<LRESULT> result{0};
    target = window;
    HANDLE worker = CreateThread(
        nullptr, 0,
        [](LPVOID) -> DWORD {
            // Blocks the worker until the owner's thread has run the window procedure, which it
            // does while fetching messages. The answer is therefore stored before WM_CLOSE is even
            // posted.
            result = SendMessageW(target, WM_USER + 1, 0, 0);
            // Default handling of WM_CLOSE destroys the window, which is what ends the owner's
            // loop. It is posted, so the worker does not wait for that.
            PostMessageW(target, WM_CLOSE, 0, 0);
            return 0;
        },
        nullptr, 0, nullptr);
    // The owner sits in its message loop; the send is handled inside GetMessageW.
    MSG msg;
    // IsWindow is asked first because after the window is gone there may be no further message,
    // and GetMessageW could then wait forever.
    while (IsWindow(window) && GetMessageW(&msg, nullptr, 0, 0))
        DispatchMessageW(&msg);
    // The loop can end while the worker is still between its post and its return, so the thread is
    // joined before its handle is closed.
    WaitForSingleObject(worker, INFINITE);
    CloseHandle(worker);
    EXPECT_EQ(result.load(), 42);
    // One line for the send and one for the destruction. WM_CLOSE is not among the recorded kinds,
    // so it adds none.
    ASSERT_EQ(heard.Lines().size(), 2u);
    EXPECT_EQ(heard.Lines()[0], "user thread " + std::to_string(GetCurrentThreadId()));
}

TEST_F(WindowTest, QuitMessageEndsTheLoopWithItsCode) {
    PostQuitMessage(3);
    MSG msg;
    // GetMessageW returns FALSE for WM_QUIT and for nothing else, yet still fills in the message,
    // with the exit code in wParam. No window is needed, since the quit belongs to the thread.
    EXPECT_FALSE(GetMessageW(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 3u);
}

TEST_F(WindowTest, FindWindowFindsAWindowOfAnotherProcess) {
    // The other process answers through its exit code, the one thing the test reads back from it:
    // 1 when it sees the window, 0 when it does not.
    static kernel::ProgramImage image{
        "finder", [](HINSTANCE, LPCWSTR) -> int {
            return FindWindowW(testing_support::kRecorderClass, u"Target") ? 1 : 0;
        }};
    HWND window = MakeWindow(u"Target");
    auto process = kernel::StartProcess(&image, u"\\finder.exe", u"");
    HANDLE handle = kernel::AddHandle(process);
    // Until the process has ended, GetExitCodeProcess would report that it is still active instead
    // of the code its entry function returned.
    WaitForSingleObject(handle, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(handle, &code);
    CloseHandle(handle);
    EXPECT_EQ(code, 1u);
    // Class names compare without regard to case, and a null title matches any window of the
    // class.
    EXPECT_EQ(FindWindowW(u"messagerecorder", nullptr), window);
    EXPECT_EQ(FindWindowW(testing_support::kRecorderClass, u"Missing"), nullptr);
    DestroyWindow(window);
}

// Holds the procedure that SubclassProc replaced and passes messages on to. It must be set before
// the subclassed window handles its next message.
WNDPROC originalProc = nullptr;
// Notes a keydown before passing it on, so the "subclass" line comes ahead of the window's own.
// The down arrow, 40, leaves both "subclass 40" and "keydown 40". The right arrow, 39, leaves only
// "subclass 39", because the function returns without calling the replaced procedure.
LRESULT SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_KEYDOWN && recorder) {
        recorder->Note("subclass " + std::to_string(wParam));
        if (wParam == VK_RIGHT)
            return 0; // swallowed before the window sees it
    }
    return CallWindowProcW(originalProc, window, message, wParam, lParam);
}

TEST_F(WindowTest, SubclassSeesKeysBeforeTheWindow) {
    HWND window = MakeWindow(u"keys");
    // Keys go to the window that has the focus, so without these two calls the events below would
    // not reach this one.
    SetForegroundWindow(window);
    SetFocus(window);
    originalProc = reinterpret_cast<WNDPROC>(
        SetWindowLongW(window, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&SubclassProc)));
    WNDCLASSW windowClass{};
    ASSERT_TRUE(GetClassInfoW(nullptr, testing_support::kRecorderClass, &windowClass));
    // The value SetWindowLongW hands back must be the very procedure the class was registered
    // with, so that programs may compare it as well as call it.
    ASSERT_EQ(originalProc, windowClass.lpfnWndProc);
    heard.Clear();
    keybd_event(VK_RIGHT, 0, 0, 0);
    keybd_event(VK_DOWN, 0, 0, 0);
    Pump();
    EXPECT_EQ(heard.Lines(),
              (std::vector<std::string>{"subclass 39", "subclass 40", "keydown 40"}));
    DestroyWindow(window);
}

TEST_F(WindowTest, TranslatedLettersArriveAsCharacters) {
    HWND window = MakeWindow(u"typing");
    SetForegroundWindow(window);
    SetFocus(window);
    heard.Clear();
    keybd_event('A', 0, 0, 0);
    keybd_event('A', 0, KEYEVENTF_KEYUP, 0);
    Pump();
    EXPECT_EQ(heard.Lines(), (std::vector<std::string>{"keydown 65", "char 97", "keyup 65"}));

    // The key state is the one of the message being handled, not of the keys sent since:
    // Shift is let go before the letter is handled, yet the letter was typed with it; the
    // left shift key and the generic one alike.
    for (const BYTE shift : {VK_LSHIFT, VK_SHIFT}) {
        SCOPED_TRACE(static_cast<int>(shift));
        const std::string code = std::to_string(shift);
        heard.Clear();
        keybd_event(shift, 0, 0, 0);
        keybd_event('A', 0, 0, 0);
        keybd_event('A', 0, KEYEVENTF_KEYUP, 0);
        keybd_event(shift, 0, KEYEVENTF_KEYUP, 0);
        Pump();
        EXPECT_EQ(heard.Lines(),
                  (std::vector<std::string>{"keydown " + code + " shift", "keydown 65 shift",
                                            "char 65", "keyup 65", "keyup " + code}));
    }
    DestroyWindow(window);
}

TEST_F(WindowTest, HotkeysReportPressAndReleaseAndCannotBeTakenTwice) {
    HWND holder = MakeWindow(u"holder");
    HWND other = MakeWindow(u"other");
    // The focus is on the window that does not hold the hotkey. If the key were delivered as an
    // ordinary one, a "keydown 117" line would appear.
    SetForegroundWindow(other);
    SetFocus(other);
    ASSERT_TRUE(RegisterHotKey(holder, 7, MOD_KEYUP, VK_F6));
    // The claim is on the key with its modifiers, so a different window with a different id is
    // still refused.
    EXPECT_FALSE(RegisterHotKey(other, 1, MOD_KEYUP, VK_F6));
    EXPECT_EQ(GetLastError(), ERROR_HOTKEY_ALREADY_REGISTERED);

    heard.Clear();
    // MOD_KEYUP asks for a message on release as well as on press. Each line gives id, modifiers
    // and key: 7 for the registration, then 0 for the press or 4096, the MOD_KEYUP bit, for the
    // release, then 117 for VK_F6.
    keybd_event(VK_F6, 0, 0, 0);
    keybd_event(VK_F6, 0, KEYEVENTF_KEYUP, 0);
    Pump();
    // The focused window never sees the key.
    EXPECT_EQ(heard.Lines(), (std::vector<std::string>{"hotkey 7 0 117", "hotkey 7 4096 117"}));

    // The system library's export takes the key away, so another window may have it.
    HMODULE coredll = LoadLibraryW(u"coredll.dll");
    using Unregister = BOOL (*)(UINT, UINT);
    // This function takes modifiers and a key but no window or id, so it can end a registration
    // that belongs to somebody else. That the other window can then register the key shows that
    // holder's claim is gone.
    auto unregister = reinterpret_cast<Unregister>(GetProcAddressW(coredll, u"UnregisterFunc1"));
    ASSERT_NE(unregister, nullptr);
    EXPECT_TRUE(unregister(MOD_KEYUP, VK_F6));
    EXPECT_TRUE(RegisterHotKey(other, 1, MOD_KEYUP, VK_F6));
    EXPECT_TRUE(UnregisterHotKey(other, 1));
    DestroyWindow(holder);
    DestroyWindow(other);
}

// A dialog that closes itself. WM_INITDIALOG keeps the creation parameter in the dialog's DWL_USER
// slot and posts IDOK; when that command arrives, the stored value plus one becomes the result. A
// parameter of 41 thus comes back as 42, which proves the way in and the way out.
INT_PTR EndingDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        SetWindowLongW(dialog, DWL_USER, lParam);
        // Posted, so that the command is handled by the dialog's message loop after initialisation
        // has finished, and not from within it.
        PostMessageW(dialog, WM_COMMAND, IDOK, 0);
        return TRUE;
    }
    if (message == WM_COMMAND && LOWORD(wParam) == IDOK) {
        EndDialog(dialog, GetWindowLongW(dialog, DWL_USER) + 1);
        return TRUE;
    }
    return FALSE;
}

TEST_F(WindowTest, ModalDialogEndsWithEndDialogsResultAndDisablesItsOwner) {
    HWND owner = MakeWindow(u"owner");
    static const DialogItemTemplate items[] = {
        {testing_support::kRecorderClass, u"item", 1001, WS_VISIBLE | WS_TABSTOP, 0, 10, 10, 40,
         12},
    };
    static const DialogTemplate dialog{
        DS_SETFONT | WS_POPUP, 0, 0, 0, 160, 100, u"Modal", 8, u"Tahoma", items, 1};
    // The dialog procedure must convert to a plain function pointer, so it shares these values
    // with the test through statics, as the thread functions do.
    static HWND ownerSeen;
    static BOOL ownerEnabledDuring;
    ownerSeen = owner;
    auto proc = [](HWND window, UINT message, WPARAM wParam, LPARAM lParam) -> INT_PTR {
        if (message == WM_INITDIALOG) {
            // The owner has to be looked at while the dialog is up: once the call returns it is
            // enabled again. WM_INITDIALOG is early enough to show that it was disabled before the
            // dialog's loop began.
            ownerEnabledDuring = IsWindowEnabled(ownerSeen);
            EXPECT_NE(GetDlgItem(window, 1001), nullptr);
            EXPECT_EQ(GetParent(window), ownerSeen);
        }
        return EndingDialogProc(window, message, wParam, lParam);
    };
    // Runs the dialog's own message loop and returns only after EndDialog, so the test needs no
    // Pump.
    EXPECT_EQ(DialogBoxIndirectParamW(nullptr, &dialog, owner, proc, 41), 42);
    EXPECT_FALSE(ownerEnabledDuring);
    EXPECT_TRUE(IsWindowEnabled(owner));
    DestroyWindow(owner);
}

TEST_F(WindowTest, DialogTextsAndChecksGoThroughTheControls) {
    static const DialogItemTemplate items[] = {
        {testing_support::kRecorderClass, u"first", 10, WS_VISIBLE, 0, 4, 4, 40, 10},
    };
    static const DialogTemplate dialog{WS_POPUP, 0, 0, 0, 100, 60, u"Texts", 0, nullptr, items, 1};
    // The procedure declines every message, so the results below come from default handling and
    // the control alone. The dialog is modeless: the call returns with the window still open, and
    // the test destroys it.
    HWND window = CreateDialogIndirectParamW(
        nullptr, &dialog, nullptr, [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0);
    ASSERT_NE(window, nullptr);
    // Room for three characters and the terminator, so "first" comes back as "fir", and the
    // returned count of 3 leaves the terminator out.
    WCHAR buffer[4];
    EXPECT_EQ(GetDlgItemTextW(window, 10, buffer, 4), 3u);
    EXPECT_EQ(WideStr(buffer), u"fir");
    EXPECT_TRUE(SetDlgItemTextW(window, 10, u"123"));
    // GetDlgItemInt returns 0 for a failure as well as for the number 0, and this flag tells them
    // apart. It starts as FALSE, so the TRUE checked below must have come from the call.
    BOOL translated = FALSE;
    EXPECT_EQ(GetDlgItemInt(window, 10, &translated, FALSE), 123u);
    EXPECT_TRUE(translated);
    WCHAR className[16];
    GetClassNameW(window, className, 16);
    EXPECT_EQ(WideStr(className), u"Dialog");
    DestroyWindow(window);
}

TEST_F(WindowTest, MessageBoxAnswersKeysAndIsJournaled) {
    HWND owner = MakeWindow(u"owner");
    SetForegroundWindow(owner);
    // Empties the recent entries so that the box's line is the first one, as the use of
    // lines.front() below requires.
    journal::ClearRecent();
    // The answer is typed before the box opens; it is waiting in the queue.
    static HWND ownerHandle;
    // Set before the thread starts, with the owner already in front, so the typist's loop ends
    // only when another window has taken the foreground.
    ownerHandle = owner;
    HANDLE typist = CreateThread(
        nullptr, 0,
        [](LPVOID) -> DWORD {
            // Wait until the box is in front, then move to "No" and choose it.
            while (GetForegroundWindow() == ownerHandle)
                Sleep(10);
            keybd_event(VK_RIGHT, 0, 0, 0);
            keybd_event(VK_RETURN, 0, 0, 0);
            return 0;
        },
        nullptr, 0, nullptr);
    // Blocks in the box's own loop, which is why the keys come from another thread. "Yes" is the
    // default button, so Return without the right arrow before it would give IDYES.
    EXPECT_EQ(MessageBoxW(owner, u"Delete it?", u"Confirm", MB_YESNO | MB_ICONWARNING), IDNO);
    WaitForSingleObject(typist, INFINITE);
    CloseHandle(typist);
    const auto lines = journal::Recent();
    ASSERT_FALSE(lines.empty());
    // Looks for a stretch of the line and not the whole of it, so fields before or after these
    // four do not matter.
    EXPECT_NE(lines.front().find("\"event\":\"message.box\",\"caption\":\"Confirm\",\"text\":"
                                 "\"Delete it?\",\"buttons\":\"yesno\""),
              std::string::npos)
        << lines.front();
    EXPECT_TRUE(IsWindowEnabled(owner));
    DestroyWindow(owner);
}

TEST_F(WindowTest, TimersFollowTheDeviceClock) {
    HWND window = MakeWindow(u"timer");
    // With no callback the timer arrives as a WM_TIMER message that carries its id, 5, in wParam.
    SetTimer(window, 5, 200, nullptr);
    const DWORD start = GetTickCount();
    MSG msg;
    // The filter admits only WM_TIMER, so anything else queued for the new window stays there and
    // cannot be returned in its place.
    ASSERT_TRUE(GetMessageW(&msg, nullptr, WM_TIMER, WM_TIMER));
    EXPECT_EQ(msg.wParam, 5u);
    EXPECT_EQ(GetTickCount() - start, 200u);
    KillTimer(window, 5);
    DestroyWindow(window);
}

TEST_F(WindowTest, PaintingReachesTheScreen) {
    static auto paintRed = [](HWND window, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
        if (message == WM_PAINT) {
            PAINTSTRUCT paint;
            // BeginPaint also marks the window as painted. Without it WM_PAINT would keep coming
            // back and Pump would never find the queue empty.
            HDC dc = BeginPaint(window, &paint);
            RECT client;
            GetClientRect(window, &client);
            HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
            FillRect(dc, &client, red);
            DeleteObject(red);
            EndPaint(window, &paint);
            return 0;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    };
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = paintRed;
    windowClass.lpszClassName = u"RedWindow";
    RegisterClassW(&windowClass);
    // The window covers x 10 to 39 and y 20 to 59. A border one pixel wide leaves a client area of
    // 28 by 38, from 11,21 to 38,58, and the points checked below lie on either side of those
    // edges.
    HWND window = CreateWindowExW(0, u"RedWindow", u"red", WS_VISIBLE | WS_BORDER, 10, 20, 30, 40,
                                  nullptr, nullptr, nullptr, nullptr);
    // Creating the window only marks it as needing paint; the drawing happens when Pump dispatches
    // WM_PAINT.
    EXPECT_TRUE(window::AnyPaintPending());
    Pump();
    EXPECT_FALSE(window::AnyPaintPending());
    gdi::PixelBuffer screen(window::ScreenWidth(), window::ScreenHeight());
    window::ComposeScreen(screen);
    EXPECT_EQ(screen.At(10, 20), 0x000000u); // the border
    // Pixel buffers keep red in the high byte, the reverse of a COLORREF: RGB(255, 0, 0) is
    // 0x0000FF when passed to the brush and reads as 0xFF0000 here.
    EXPECT_EQ(screen.At(11, 21), 0xFF0000u); // the client area
    EXPECT_EQ(screen.At(38, 58), 0xFF0000u);
    EXPECT_EQ(screen.At(39, 59), 0x000000u);
    EXPECT_EQ(screen.At(40, 60), 0x000000u); // outside: the empty screen
    DestroyWindow(window);
}

// Window handles are looked up in a table indexed by handle: a destroyed window's handle, one
// that was never handed out and one between two handles find nothing, across the table's pages
// and after windows around them went.
TEST_F(WindowTest, OnlyLiveWindowsAreFoundByTheirHandles) {
    HWND parent = MakeWindow(u"parent");
    std::vector<HWND> children;
    for (int i = 0; i < 700; ++i)
        children.push_back(heard.Create(u"child", WS_CHILD, RECT{0, 0, 10, 10}, parent));
    std::vector<HWND> kept;
    for (std::size_t i = 0; i < children.size(); ++i) {
        // Keeps children 7, 307 and 607 of the 700, so each survivor stands alone among destroyed
        // neighbours.
        if (i % 300 == 7)
            kept.push_back(children[i]);
        else
            EXPECT_TRUE(DestroyWindow(children[i]));
    }
    for (std::size_t i = 0; i < children.size(); ++i) {
        HWND h = children[i];
        const bool alive = i % 300 == 7;
        EXPECT_EQ(IsWindow(h) != FALSE, alive) << i;
        EXPECT_EQ(GetParent(h), alive ? parent : nullptr) << i;
        if (!alive) {
            // A style of 0 could also be a real answer, so the error code has to show the failure.
            // Clearing it first rules out one left by an earlier call.
            SetLastError(0);
            EXPECT_EQ(GetWindowLongW(h, GWL_STYLE), 0);
            EXPECT_EQ(GetLastError(), 1400u);
            // A live test window answers this message with 42, so 0 means that no procedure was
            // reached.
            EXPECT_EQ(SendMessageW(h, WM_USER + 1, 0, 0), 0);
        }
    }
    // No window was made after the last child, and handles grow with each creation, so nothing
    // above this value has been handed out yet. 0 and 4 try the bottom of the range.
    const auto last = reinterpret_cast<UINT_PTR>(children.back());
    for (UINT_PTR h : {last + 1, last + 2, last + 4, last + 4000, UINT_PTR{0}, UINT_PTR{4}})
        EXPECT_FALSE(IsWindow(reinterpret_cast<HWND>(h))) << h;
    for (HWND h : kept)
        EXPECT_TRUE(DestroyWindow(h));
    HWND fresh = MakeWindow(u"fresh", parent);
    EXPECT_TRUE(IsWindow(fresh));
    // Hundreds of windows have gone by now, but none of their numbers may come back: a reused one
    // would make an old handle name a stranger. The loop below checks that the old handles stay
    // dead.
    EXPECT_GT(reinterpret_cast<UINT_PTR>(fresh), last);
    for (HWND h : children)
        EXPECT_FALSE(IsWindow(h));
    EXPECT_TRUE(DestroyWindow(parent));
    EXPECT_FALSE(IsWindow(fresh));
}

// A window DC is made from one given back before: it has a new handle, the old one is dead, and
// it starts with the default objects, colours, mode, position and the origin of its own window.
TEST_F(WindowTest, AWindowDcTakenAgainStartsFresh) {
    HWND top = MakeWindow(u"top");
    HWND child = heard.Create(u"child", WS_CHILD | WS_VISIBLE, RECT{10, 20, 50, 60}, top);
    HDC first = GetDC(child);
    ASSERT_NE(first, nullptr);
    // A mark to find again later. Pixels belong to the window and not to the DC, so this one must
    // outlast the release.
    SetPixel(first, 0, 0, RGB(0, 0, 255));
    LOGFONTW logFont{};
    logFont.lfHeight = 30;
    HFONT font = CreateFontIndirectW(&logFont);
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    HPEN pen = CreatePen(PS_SOLID, 3, RGB(4, 5, 6));
    // Each attribute is moved off its default and none is put back before the release, so whatever
    // the next DC inherited would show.
    SelectObject(first, font);
    SelectObject(first, brush);
    SelectObject(first, pen);
    SetTextColor(first, RGB(7, 8, 9));
    SetBkColor(first, RGB(10, 11, 12));
    SetBkMode(first, TRANSPARENT);
    MoveToEx(first, 5, 6, nullptr);
    EXPECT_EQ(ReleaseDC(child, first), 1);

    for (HWND window : {top, child}) {
        HDC dc = GetDC(window);
        ASSERT_NE(dc, nullptr);
        EXPECT_NE(dc, first);
        EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), GetStockObject(SYSTEM_FONT));
        EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), GetStockObject(WHITE_BRUSH));
        EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), GetStockObject(BLACK_PEN));
        EXPECT_EQ(GetTextColor(dc), RGB(0, 0, 0));
        EXPECT_EQ(GetBkColor(dc), RGB(255, 255, 255));
        EXPECT_EQ(GetBkMode(dc), OPAQUE);
        // MoveToEx writes the previous position here. Starting from -1 shows that the zeros were
        // really written.
        POINT position{-1, -1};
        MoveToEx(dc, 0, 0, &position);
        EXPECT_EQ(position.x, 0);
        EXPECT_EQ(position.y, 0);
        if (window == top) {
            // The child's pixel is at the child's place in the top-level window.
            EXPECT_EQ(GetPixel(dc, 10, 20), RGB(0, 0, 255));
            // An origin left over from the child would put this point on the blue pixel.
            EXPECT_NE(GetPixel(dc, 0, 0), RGB(0, 0, 255));
        } else {
            EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0, 0, 255));
        }
        EXPECT_EQ(ReleaseDC(window, dc), 1);
    }
    // The first handle names nothing any more, even with its entry in use again.
    EXPECT_EQ(ReleaseDC(child, first), 0);
    // The brush is a stock object and valid, so only the dead DC handle can make this call fail.
    EXPECT_EQ(SelectObject(first, GetStockObject(BLACK_BRUSH)), nullptr);
    EXPECT_EQ(GetDeviceCaps(first, LOGPIXELSX), 0);
    // The objects selected into the released DC are free to delete.
    EXPECT_TRUE(DeleteObject(font));
    EXPECT_TRUE(DeleteObject(brush));
    EXPECT_TRUE(DeleteObject(pen));
    // ReleaseDC leaves a DC that is not a window's alone.
    HDC memory = CreateCompatibleDC(nullptr);
    EXPECT_EQ(ReleaseDC(top, memory), 0);
    // The same query gave 0 for the dead handle above, so a non-zero answer shows that the memory
    // DC is still alive.
    EXPECT_NE(GetDeviceCaps(memory, LOGPIXELSX), 0);
    EXPECT_TRUE(DeleteDC(memory));
    // A window DC keeps the window's pixels while it is out, even past the window's end.
    HDC late = GetDC(child);
    // Takes the child with it, so from here on the DC outlives its window, and ReleaseDC must
    // still accept the pair.
    DestroyWindow(top);
    SetPixel(late, 1, 1, RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(late, 1, 1), RGB(255, 0, 0));
    EXPECT_EQ(ReleaseDC(child, late), 1);
}

} // namespace
