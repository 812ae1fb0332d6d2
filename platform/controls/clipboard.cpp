// The controls' text on the device's clipboard.
#include "platform/controls/clipboard.h"

#include "platform/window/clipboard.h"

namespace controls {

void SetClipboardText(WideView text) {
    window::PutClipboardText(text);
}

std::optional<WideStr> GetClipboardText() {
    return window::ClipboardText();
}

bool ClipboardHasText() {
    return IsClipboardFormatAvailable(CF_UNICODETEXT) != FALSE;
}

void ClearClipboard() {
    window::ForgetClipboard();
}

} // namespace controls
