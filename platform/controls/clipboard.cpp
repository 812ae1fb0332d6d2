// The device's clipboard, guarded for the device's threads.
#include "platform/controls/clipboard.h"

#include <mutex>

namespace controls {
namespace {

// Holds one optional text in a single process-wide object, and the public functions each take its
// mutex for their whole body. Reading returns a copy, so no caller keeps a reference into guarded
// text. Setting an empty text still counts as having text; clearing removes it.
struct Clipboard {
    std::mutex lock;
    std::optional<WideStr> text;
};

Clipboard& TheClipboard() {
    static Clipboard clipboard;
    return clipboard;
}

} // namespace

void SetClipboardText(WideView text) {
    Clipboard& clipboard = TheClipboard();
    std::lock_guard guard(clipboard.lock);
    clipboard.text = WideStr(text);
}

std::optional<WideStr> GetClipboardText() {
    Clipboard& clipboard = TheClipboard();
    std::lock_guard guard(clipboard.lock);
    return clipboard.text;
}

bool ClipboardHasText() {
    Clipboard& clipboard = TheClipboard();
    std::lock_guard guard(clipboard.lock);
    return clipboard.text.has_value();
}

void ClearClipboard() {
    Clipboard& clipboard = TheClipboard();
    std::lock_guard guard(clipboard.lock);
    clipboard.text.reset();
}

} // namespace controls
