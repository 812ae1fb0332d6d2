// The key capture window: the next key pressed, hardware buttons the shell keeps included.
#pragma once

#include "platform/types.h"

// Shows dialog 109 modally, owned by owner, and returns the captured virtual-key code, or 0
// when the capture was left without a key.
UINT CaptureKey(HWND owner);
