// A test fixture for the shell's windowed services: a process with resources, a recording window
// class and a message pump.
#pragma once

#include "platform/kernel/process.h"
#include "platform/kernel/scheduler.h"
#include "platform/window/window.h"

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
        current_ = this;
        static bool registered = false;
        if (!registered) {
            WNDCLASSW windowClass{};
            windowClass.lpfnWndProc = &Record;
            windowClass.lpszClassName = u"ShellTestOwner";
            RegisterClassW(&windowClass);
            registered = true;
        }
    }
    ~ShellWindowTest() override { current_ = nullptr; }

    HWND MakeOwner() {
        HWND window = CreateWindowExW(0, u"ShellTestOwner", u"owner", WS_VISIBLE | WS_POPUP, 0, 0,
                                      240, 320, nullptr, nullptr, nullptr, nullptr);
        SetForegroundWindow(window);
        SetFocus(window);
        Pump();
        messages.clear();
        return window;
    }
    HWND MakeChild(HWND parent) {
        return CreateWindowExW(0, u"ShellTestOwner", u"child", WS_VISIBLE | WS_CHILD, 0, 0, 50, 20,
                               parent, nullptr, nullptr, nullptr);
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
    std::vector<std::string> messages;
    std::vector<HMENU> initMenus; // wParam of each WM_INITMENUPOPUP
    // Called at each WM_ENTERIDLE, while a menu owned by a recording window waits for input.
    std::function<void()> onIdle;

private:
    static LRESULT Record(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        ShellWindowTest* test = current_;
        if (!test)
            return DefWindowProcW(window, message, wParam, lParam);
        switch (message) {
        case WM_COMMAND:
            test->messages.push_back("command " + std::to_string(LOWORD(wParam)));
            return 0;
        case WM_INITMENUPOPUP:
            test->messages.push_back("initmenupopup " + std::to_string(LOWORD(lParam)));
            test->initMenus.push_back(reinterpret_cast<HMENU>(wParam));
            return 0;
        case WM_HOTKEY:
            test->messages.push_back("hotkey " + std::to_string(wParam) + " " +
                                     std::to_string(LOWORD(lParam)) + " " +
                                     std::to_string(HIWORD(lParam)));
            return 0;
        case WM_KEYDOWN:
            test->messages.push_back("keydown " + std::to_string(wParam));
            return 0;
        case WM_KEYUP:
            test->messages.push_back("keyup " + std::to_string(wParam));
            return 0;
        case WM_CHAR:
            test->messages.push_back("char " + std::to_string(wParam));
            return 0;
        case WM_ENTERIDLE:
            if (test->onIdle)
                test->onIdle();
            return 0;
        default:
            return DefWindowProcW(window, message, wParam, lParam);
        }
    }

    static inline ShellWindowTest* current_ = nullptr;
    kernel::ProgramImage image_;
    kernel::AttachedProcess self_;
};
