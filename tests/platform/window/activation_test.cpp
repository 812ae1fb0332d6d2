// Activation moving between top-level windows: who hears WM_ACTIVATE, and in what order.
#include "platform/kernel/process.h"
#include "platform/kernel/scheduler.h"
#include "platform/window/window.h"
#include "tests/support/message_recorder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace activation_order {
namespace {

using Lines = std::vector<std::string>;

std::string TitleOf(HWND window) {
    WCHAR title[32] = {0};
    GetWindowTextW(window, title, 32);
    return window ? WideToUtf8(title) : "none";
}

class ActivationTest : public ::testing::Test {
protected:
    void SetUp() override {
        kernel::SetClockMode(kernel::ClockMode::Virtual);
        // "activate WINDOW STATE OTHER": the window told, WA_ACTIVE or WA_INACTIVE, and the
        // window on the other side of the change.
        heard.Only({WM_ACTIVATE});
        heard.Describe([](testing_support::RecordedMessage& message) {
            message.line = "activate " + TitleOf(message.window) + " " +
                           std::to_string(LOWORD(message.wParam)) + " " +
                           TitleOf(reinterpret_cast<HWND>(message.lParam));
            return true;
        });
    }

    static void Pump() {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }

    kernel::AttachedProcess self{u"\\Windows\\activationtest.exe"};
    testing_support::MessageRecorder heard;
};

// The window that loses the activation hears WA_INACTIVE, sent, before the new one hears
// WA_ACTIVE: both before the call that moved it returns, and nothing more arrives later.
TEST_F(ActivationTest, TheWindowLosingActivationHearsItBeforeTheOneGainingIt) {
    struct Case {
        const char* what;
        bool secondShown; // shown, without being activated, before the first is activated
        std::function<void(HWND first, HWND second)> move;
    };
    const Case cases[] = {
        {"SetForegroundWindow", true, [](HWND, HWND second) { SetForegroundWindow(second); }},
        {"showing a window", false, [](HWND, HWND second) { ShowWindow(second, SW_SHOW); }},
        {"hiding the active window", true, [](HWND first, HWND) { ShowWindow(first, SW_HIDE); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HWND second = heard.Create(u"second", WS_POPUP, RECT{0, 0, 50, 50});
        HWND first = heard.Create(u"first", WS_POPUP | WS_VISIBLE, RECT{0, 0, 50, 50});
        if (c.secondShown)
            ShowWindow(second, SW_SHOWNOACTIVATE);
        SetForegroundWindow(first);
        Pump();
        heard.Clear();
        c.move(first, second);
        const Lines expected{"activate first 0 second", "activate second 1 first"};
        EXPECT_EQ(heard.Lines(), expected);
        Pump();
        EXPECT_EQ(heard.Lines(), expected);
        DestroyWindow(first);
        DestroyWindow(second);
        Pump();
    }
}

} // namespace
} // namespace activation_order
