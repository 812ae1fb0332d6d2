// The utility routines that need windows: the information box and control placement.
#include "talvo/util/util.h"

#include "platform/controls/list_view.h"
#include "platform/window/dialog.h"
#include "platform/window/window.h"

#include <algorithm>
#include <vector>

namespace {

// The control's window rectangle with its top-left corner in the parent's client coordinates.
RECT RectInParent(HWND control, HWND parent) {
    RECT rect{};
    GetWindowRect(control, &rect);
    POINT corner{rect.left, rect.top};
    ScreenToClient(parent, &corner);
    return RECT{corner.x, corner.y, corner.x + (rect.right - rect.left),
                corner.y + (rect.bottom - rect.top)};
}

} // namespace

UINT GetDlgItemTextWhole(HWND dialog, int id, WCHAR* text, int capacity) {
    if (!text || capacity <= 0)
        return 0;
    // The control's whole text is read first, so that the cut to the buffer is made here, where
    // it can keep a character whole, rather than wherever the buffer happens to end.
    HWND control = GetDlgItem(dialog, id);
    const int length = control ? GetWindowTextLengthW(control) : 0;
    std::vector<WCHAR> whole(static_cast<std::size_t>(std::max(length, 0)) + 1, 0);
    GetWindowTextW(control, whole.data(), static_cast<int>(whole.size()));
    return static_cast<UINT>(CopyWhole(text, static_cast<std::size_t>(capacity), whole.data()));
}

void ShowInfoBox(HWND owner, UINT textId, UINT captionId) {
    WCHAR caption[kResStringSize] = {0};
    WCHAR text[kResStringSize] = {0};
    if (captionId)
        LoadResString(caption, captionId);
    if (textId)
        LoadResString(text, textId);
    MessageBoxW(owner, text, caption, MB_ICONINFORMATION);
}

void AlignRight(HWND control, HWND parent, int right, int margin) {
    const RECT rect = RectInParent(control, parent);
    const int width = rect.right - rect.left;
    MoveWindow(control, right - margin - width, rect.top, width, rect.bottom - rect.top, TRUE);
}

void StretchRight(HWND control, HWND parent, int right, int margin) {
    const RECT rect = RectInParent(control, parent);
    MoveWindow(control, rect.left, rect.top, right - margin - rect.left, rect.bottom - rect.top,
               TRUE);
}

DWORD ItemOfRow(HWND listView, int row) {
    LVITEMW item{};
    item.mask = LVIF_PARAM;
    item.iItem = row;
    if (!SendMessageW(listView, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)))
        return 0;
    return static_cast<DWORD>(item.lParam);
}
