// The clipboard: who has it open, who owns it, and the block of each format.
#include "platform/window/clipboard.h"

#include "platform/kernel/kernel.h"
#include "platform/window/window_table.h"

#include <cstring>
#include <map>
#include <mutex>

namespace window {
namespace {

struct Clipboard {
    std::mutex lock;
    DWORD openThread = 0; // 0: not open
    HWND openWindow = nullptr;
    HWND owner = nullptr;
    std::map<UINT, HLOCAL> blocks;
};

// Never destroyed, as programs' threads may still use it while the host shuts down.
Clipboard& TheClipboard() {
    static auto* clipboard = new Clipboard;
    return *clipboard;
}

// Hold the clipboard's lock.
bool OpenHere(const Clipboard& clipboard) {
    return clipboard.openThread != 0 && clipboard.openThread == GetCurrentThreadId();
}
bool OpenElsewhere(const Clipboard& clipboard) {
    return clipboard.openThread != 0 && clipboard.openThread != GetCurrentThreadId();
}

// Hold the clipboard's lock.
void FreeBlocks(Clipboard& clipboard) {
    for (const auto& [format, block] : clipboard.blocks)
        LocalFree(block);
    clipboard.blocks.clear();
}

// A copy of the text with its terminating 0, in a block of its own.
HLOCAL TextBlock(WideView text) {
    const std::size_t bytes = (text.size() + 1) * sizeof(WCHAR);
    HLOCAL block = LocalAlloc(LMEM_FIXED, static_cast<UINT>(bytes));
    if (!block)
        return nullptr;
    std::memcpy(block, text.data(), text.size() * sizeof(WCHAR));
    static_cast<WCHAR*>(block)[text.size()] = 0;
    return block;
}

// The text of a CF_UNICODETEXT block, up to its first 0 unit or its end.
WideStr TextOf(HLOCAL block) {
    const std::size_t units = LocalSize(block) / sizeof(WCHAR);
    const auto* text = static_cast<const WCHAR*>(block);
    std::size_t length = 0;
    while (length < units && text[length])
        ++length;
    return WideStr(text, length);
}

} // namespace

bool PutClipboardText(WideView text) {
    HLOCAL block = TextBlock(text);
    if (!block)
        return false;
    Clipboard& clipboard = TheClipboard();
    std::lock_guard guard(clipboard.lock);
    if (OpenElsewhere(clipboard)) {
        LocalFree(block);
        return false;
    }
    FreeBlocks(clipboard);
    clipboard.owner = nullptr;
    clipboard.blocks[CF_UNICODETEXT] = block;
    return true;
}

std::optional<WideStr> ClipboardText() {
    Clipboard& clipboard = TheClipboard();
    std::lock_guard guard(clipboard.lock);
    if (OpenElsewhere(clipboard))
        return std::nullopt;
    const auto found = clipboard.blocks.find(CF_UNICODETEXT);
    if (found == clipboard.blocks.end())
        return std::nullopt;
    return TextOf(found->second);
}

void ForgetClipboard() {
    Clipboard& clipboard = TheClipboard();
    std::lock_guard guard(clipboard.lock);
    FreeBlocks(clipboard);
    clipboard.owner = nullptr;
}

} // namespace window

using window::TheClipboard;

BOOL OpenClipboard(HWND owner) {
    if (owner && !IsWindow(owner)) {
        SetLastError(window::ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    auto& clipboard = TheClipboard();
    std::lock_guard guard(clipboard.lock);
    if (OpenElsewhere(clipboard)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    clipboard.openThread = GetCurrentThreadId();
    clipboard.openWindow = owner;
    return TRUE;
}

BOOL CloseClipboard() {
    auto& clipboard = TheClipboard();
    std::lock_guard guard(clipboard.lock);
    if (!OpenHere(clipboard)) {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return FALSE;
    }
    clipboard.openThread = 0;
    clipboard.openWindow = nullptr;
    return TRUE;
}

BOOL EmptyClipboard() {
    auto& clipboard = TheClipboard();
    std::lock_guard guard(clipboard.lock);
    if (!OpenHere(clipboard)) {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return FALSE;
    }
    FreeBlocks(clipboard);
    clipboard.owner = clipboard.openWindow;
    return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE data) {
    auto& clipboard = TheClipboard();
    std::lock_guard guard(clipboard.lock);
    if (!OpenHere(clipboard)) {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return nullptr;
    }
    if (format == 0 || !data) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (!kernel::IsLocalBlock(data)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    HLOCAL& slot = clipboard.blocks[format];
    if (slot && slot != data)
        LocalFree(slot);
    slot = data;
    return data;
}

HANDLE GetClipboardData(UINT format) {
    auto& clipboard = TheClipboard();
    std::lock_guard guard(clipboard.lock);
    if (!OpenHere(clipboard)) {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return nullptr;
    }
    const auto found = clipboard.blocks.find(format);
    return found == clipboard.blocks.end() ? nullptr : found->second;
}

BOOL IsClipboardFormatAvailable(UINT format) {
    auto& clipboard = TheClipboard();
    std::lock_guard guard(clipboard.lock);
    return clipboard.blocks.contains(format) ? TRUE : FALSE;
}

HWND GetClipboardOwner() {
    HWND owner = nullptr;
    {
        auto& clipboard = TheClipboard();
        std::lock_guard guard(clipboard.lock);
        owner = clipboard.owner;
    }
    return IsWindow(owner) ? owner : nullptr;
}
