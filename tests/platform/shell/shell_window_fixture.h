// A test fixture for the shell's windowed services: a process with resources, a recording window
// class and a message pump.
#pragma once

#include "platform/kernel/process.h"
#include "platform/kernel/scheduler.h"
#include "platform/window/window.h"
#include "tests/support/message_recorder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

class ShellWindowTest : public ::testing::Test {
protected:
    explicit ShellWindowTest(const kernel::ResourceTable* resources = nullptr)
        : image_{"shelltest", nullptr, resources},
          self_(u"\\Windows\\shelltest.exe", u"", &image_) {
        kernel::SetClockMode(kernel::ClockMode::Virtual);
        heard.Only({WM_COMMAND, WM_INITMENUPOPUP, WM_HOTKEY, WM_KEYDOWN, WM_KEYUP, WM_CHAR});
        heard.Describe([](testing_support::RecordedMessage& message) {
            if (message.message == WM_COMMAND)
                message.line = "command " + std::to_string(message.CommandId());
            return true;
        });
        // The recorded messages end here; none reaches DefWindowProcW.
        for (UINT message :
             {WM_COMMAND, WM_INITMENUPOPUP, WM_HOTKEY, WM_KEYDOWN, WM_KEYUP, WM_CHAR})
            heard.Answer(message, [](HWND, WPARAM, LPARAM) { return LRESULT{0}; });
        heard.Answer(WM_ENTERIDLE, [this](HWND, WPARAM, LPARAM) {
            if (onIdle)
                onIdle();
            return LRESULT{0};
        });
    }

    HWND MakeOwner() {
        HWND window = heard.Create(u"owner", WS_VISIBLE | WS_POPUP, RECT{0, 0, 240, 320});
        SetForegroundWindow(window);
        SetFocus(window);
        Pump();
        heard.Clear();
        return window;
    }
    HWND MakeChild(HWND parent) {
        return heard.Create(u"child", WS_VISIBLE | WS_CHILD, RECT{0, 0, 50, 20}, parent);
    }

    // Handles everything queued for this thread.
    static void Pump() {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }

    // What the recording windows received, one line a message.
    std::vector<std::string> Heard() const { return heard.Lines(); }
    // wParam of each WM_INITMENUPOPUP.
    std::vector<HMENU> InitMenus() const {
        std::vector<HMENU> menus;
        for (const testing_support::RecordedMessage& message : heard.Messages({WM_INITMENUPOPUP}))
            menus.push_back(reinterpret_cast<HMENU>(message.wParam));
        return menus;
    }

    testing_support::MessageRecorder heard;
    // Called at each WM_ENTERIDLE, while a menu owned by a recording window waits for input.
    std::function<void()> onIdle;

private:
    kernel::ProgramImage image_;
    kernel::AttachedProcess self_;
};
