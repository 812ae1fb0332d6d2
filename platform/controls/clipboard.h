// The controls' share of the device's clipboard: the text that cut, copy and paste move. It is
// the clipboard of OpenClipboard and GetClipboardData (platform/window/clipboard.h), in
// CF_UNICODETEXT.
#pragma once

#include "platform/text/wide.h"

#include <optional>

namespace controls {

// Replaces what the clipboard holds. Any thread of any program may call these; while another
// thread has the clipboard open, setting changes nothing and getting finds nothing.
void SetClipboardText(WideView text);
// The text on the clipboard, or nothing when it holds no text.
std::optional<WideStr> GetClipboardText();
bool ClipboardHasText();
void ClearClipboard();

} // namespace controls
