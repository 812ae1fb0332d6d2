// The clipboard: one for every program of the device. It holds memory blocks (LocalAlloc), one
// for each format, and takes each block over from the program that sets it.
#pragma once

#include "platform/kernel/local_memory.h"
#include "platform/text/wide.h"
#include "platform/window/window.h"

#include <optional>

// Formats. CF_UNICODETEXT is UTF-16 text ending with a 0 unit; the clipboard makes no other
// format out of it.
constexpr UINT CF_TEXT = 1;
constexpr UINT CF_UNICODETEXT = 13;

constexpr DWORD ERROR_CLIPBOARD_NOT_OPEN = 1418;

// Opens the clipboard for the calling thread, owned by the window (or by none). Fails with
// ERROR_ACCESS_DENIED while another thread has it open; the thread that has it may open it again.
BOOL OpenClipboard(HWND owner);
// The calls below need the clipboard open by the calling thread, else they fail with
// ERROR_CLIPBOARD_NOT_OPEN.
BOOL CloseClipboard();
// Frees every block the clipboard holds; the window that opened it becomes its owner.
BOOL EmptyClipboard();
// Puts a block of LocalAlloc on the clipboard in place of the format's old one, which is freed;
// the block then belongs to the clipboard. A null block (rendering on request) is refused with
// ERROR_INVALID_PARAMETER, a handle that is no block with ERROR_INVALID_HANDLE.
HANDLE SetClipboardData(UINT format, HANDLE data);
// The format's block, which stays the clipboard's: null when the clipboard has none.
HANDLE GetClipboardData(UINT format);
// Need not have the clipboard open.
BOOL IsClipboardFormatAvailable(UINT format);
HWND GetClipboardOwner();

namespace window {

// The text of the controls' cut, copy and paste, in CF_UNICODETEXT. Setting replaces everything
// the clipboard holds, as an open, empty, set and close do; both fail (false, nothing) while
// another thread has the clipboard open.
bool PutClipboardText(WideView text);
std::optional<WideStr> ClipboardText();
// Frees everything the clipboard holds, whoever has it open (for tests that start from an empty
// clipboard).
void ForgetClipboard();

} // namespace window
