// The batch manager, the batch editor and the batch step dialog.
#pragma once

#include "platform/types.h"

// Shows the batch manager (dialog 126) modally, owned by owner; returns when it closes.
void ShowBatchManager(HWND owner);

// Shows the batch editor (dialog 125) for the batch named name (null for a new one) modally:
// 1 when closed by Save, 2 by Cancel. A batch holding a line too long to keep is not opened:
// a notice says so and the result is 2.
INT_PTR ShowBatchEditor(HWND owner, const WCHAR* name, bool newFile);

// Shows the step dialog (dialog 127) for a step of kind letter kind and its text (null for
// none): 1 when ended by OK, 2 by Cancel. After 1, kind and text (a buffer of 520 units) hold
// the result; text is empty for Beep.
INT_PTR ShowBatchStepDialog(HWND owner, WCHAR* kind, WCHAR* text);
