// A parent window that records what its controls tell it, and helpers to drive the basic
// controls by keys, characters and the stylus.
#pragma once

#include "platform/controls/control_support.h"
#include "platform/controls/controls.h"
#include "platform/controls/edit.h"
#include "platform/kernel/process.h"
#include "platform/kernel/scheduler.h"
#include "platform/text/wide.h"
#include "platform/window/dialog.h"
#include "platform/window/window_manager.h"
#include "tests/support/message_recorder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace basic_test {

class BasicControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        kernel::SetClockMode(kernel::ClockMode::Virtual);
        controls::RegisterControlClasses();
        // What the parent and the test's dialogs hear, one line a message: "command <id> <code>"
        // or "notify <id> <code>". The parent keeps only the commands of controls.
        heard.Only({WM_COMMAND, WM_NOTIFY});
        heard.Describe([this](const testing_support::RecordedMessage& message) {
            return message.message != WM_COMMAND || message.lParam != 0 || message.window != parent;
        });
        parent = heard.Create(u"parent", WS_POPUP | WS_VISIBLE, RECT{0, 0, 240, 320});
        ASSERT_NE(parent, nullptr);
        SetForegroundWindow(parent);
    }

    void TearDown() override {
        DestroyWindow(parent);
        Pump();
    }

    HWND Make(const WCHAR* className, const WCHAR* text, DWORD style, int id, int x, int y,
              int width, int height) {
        return CreateWindowExW(0, className, text, WS_CHILD | WS_VISIBLE | style, x, y, width,
                               height, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                               nullptr, nullptr);
    }

    // Handles everything queued for this thread.
    static void Pump() {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }

    // The same, through the dialog manager as a modal loop does.
    static void PumpDialog(HWND dialog) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (!IsDialogMessageW(dialog, &msg)) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
        }
    }

    static void Press(BYTE key) {
        keybd_event(key, 0, 0, 0);
        keybd_event(key, 0, KEYEVENTF_KEYUP, 0);
    }

    static void PressShifted(BYTE key) {
        keybd_event(VK_LSHIFT, 0, 0, 0);
        Press(key);
        keybd_event(VK_LSHIFT, 0, KEYEVENTF_KEYUP, 0);
    }

    static void Type(WideView text) {
        for (WCHAR c : text)
            window::TypeCharacter(c);
    }

    // A tap, or a stroke from one point to another, at client points of a control.
    static void Stroke(HWND control, POINT down, POINT up) {
        ClientToScreen(control, &down);
        ClientToScreen(control, &up);
        window::StylusDown(down.x, down.y);
        Pump();
        window::StylusUp(up.x, up.y);
        Pump();
    }
    static void Tap(HWND control, int x, int y) { Stroke(control, POINT{x, y}, POINT{x, y}); }

    // The client x of the boundary before character index of an edit box. The box gives a
    // position for characters only (EM_POSFROMCHAR), so the boundary after the last one is
    // where the whole text, measured in the box's font, ends; in an empty box, left-aligned,
    // the left of its text area.
    static int BoundaryX(HWND edit, std::size_t index) {
        const int length = GetWindowTextLengthW(edit);
        if (index < static_cast<std::size_t>(length))
            return GET_X_LPARAM(SendMessageW(edit, EM_POSFROMCHAR, index, 0));
        if (length == 0) {
            RECT area{};
            SendMessageW(edit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&area));
            return area.left;
        }
        WideStr text(static_cast<std::size_t>(length) + 1, u'\0');
        GetWindowTextW(edit, text.data(), length + 1);
        controls::support::MeasuringDC dc(controls::support::FontOf(edit));
        std::vector<int> extents(text.size());
        GetTextExtentExPointW(dc.Get(), text.c_str(), length, 0, nullptr, extents.data(), nullptr);
        return GET_X_LPARAM(SendMessageW(edit, EM_POSFROMCHAR, 0, 0)) + extents[length - 1];
    }

    static std::string TextOf(HWND window) {
        WCHAR text[256] = {0};
        GetWindowTextW(window, text, 256);
        return WideToUtf8(text);
    }

    // Lines the parent heard that start with prefix, e.g. "command 7".
    std::vector<std::string> Heard(const std::string& prefix = "") const {
        return heard.LinesStartingWith(prefix);
    }

    kernel::AttachedProcess self{u"\\Windows\\basiccontrols.exe"};
    testing_support::MessageRecorder heard;
    HWND parent = nullptr;
};

} // namespace basic_test
