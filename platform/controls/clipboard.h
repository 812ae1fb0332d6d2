// The device's clipboard: one text that every program of the device shares.
#pragma once

#include "platform/text/wide.h"

#include <optional>

namespace controls {

// Replaces what the clipboard holds. Any thread of any program may call these.
void SetClipboardText(WideView text);
// The text on the clipboard, or nothing when it is empty.
std::optional<WideStr> GetClipboardText();
bool ClipboardHasText();
void ClearClipboard();

} // namespace controls
