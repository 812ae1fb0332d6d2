// The device window the control benchmarks put their control in: the virtual clock, the small
// screen at 96 dpi, the control classes, and a visible parent window of a class of its own.
#pragma once

#include "platform/controls/controls.h"
#include "platform/kernel/scheduler.h"
#include "platform/window/window_manager.h"

namespace bench {

inline HWND MakeControlHost(const char16_t* className) {
    kernel::SetClockMode(kernel::ClockMode::Virtual);
    window::SetScreen(240, 320, 96);
    controls::RegisterControlClasses();
    WNDCLASSW parentClass{};
    parentClass.lpfnWndProc = &DefWindowProcW;
    parentClass.lpszClassName = className;
    RegisterClassW(&parentClass);
    return CreateWindowExW(0, className, u"bench", WS_VISIBLE, 0, 0, 240, 320, nullptr, nullptr,
                           nullptr, nullptr);
}

} // namespace bench
