// What the dialog manager learns of the focus moving; for the window manager's own files.
#pragma once

#include "platform/window/window.h"

namespace window {

// Called as the focus moves from previous to next. When it leaves a control of a dialog for a
// window outside that dialog, or for the dialog itself, the dialog keeps the control, so that
// it can give the focus back to it when it is active again.
void NoteFocusMove(HWND previous, HWND next);

} // namespace window
