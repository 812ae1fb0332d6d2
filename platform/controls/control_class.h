// The one way a control is written: a class per control, found from its window by one shared
// window procedure, and the registration of its window class.
#pragma once

#include "platform/controls/control_support.h"

#include <memory>

namespace controls::support {

// A control is a class made from its window at WM_CREATE, the first message a window gets:
//
//     explicit Control(HWND window);
//     LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
//
// Handle is one switch that unpacks wParam and lParam, calls a small named handler for each
// message and sends the rest to DefWindowProcW. It sees every message from WM_CREATE to
// WM_NCDESTROY; the object is let go after it has handled WM_NCDESTROY.
template <class Control> StateTable<Control>& ControlsOfClass() {
    static StateTable<Control> controls;
    return controls;
}

// The window procedure of every control class. It holds the control by a shared pointer for the
// whole message, so a notification that destroys the window on the way cannot free the object
// under the handler.
template <class Control>
LRESULT ControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE)
        return ControlsOfClass<Control>().Create(window, window)->Handle(message, wParam, lParam);
    std::shared_ptr<Control> control = ControlsOfClass<Control>().Find(window);
    if (!control)
        return DefWindowProcW(window, message, wParam, lParam);
    const LRESULT result = control->Handle(message, wParam, lParam);
    if (message == WM_NCDESTROY)
        ControlsOfClass<Control>().Destroy(window);
    return result;
}

// Registers the window class name with ControlProc<Control> as its procedure.
template <class Control> void RegisterControlClass(LPCWSTR name, UINT classStyle = 0) {
    WNDCLASSW windowClass{};
    windowClass.style = classStyle;
    windowClass.lpfnWndProc = &ControlProc<Control>;
    windowClass.lpszClassName = name;
    RegisterClassW(&windowClass);
}

} // namespace controls::support
