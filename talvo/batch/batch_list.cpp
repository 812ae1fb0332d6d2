// The owner-drawn rows and the Enter key of the batch dialogs' lists.
#include "talvo/batch/batch_list.h"

#include "platform/controls/list_view.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/image_list.h"
#include "platform/kernel/process.h"
#include "talvo/base/display_scale.h"

namespace {

constexpr int kRowHeight = 20;
constexpr int kImageInset = 2;
constexpr int kTextLeft = 22;

// Every list view shares its class's procedure, so one saved procedure serves both dialogs'
// lists, even while the editor's is open above the manager's.
kernel::ProcessLocal<WNDPROC> previousListProc;

LRESULT ListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam) {
    WNDPROC previous = previousListProc.Get();
    switch (message) {
    case WM_GETDLGCODE:
        return DLGC_WANTALLKEYS;
    case WM_KEYDOWN:
        if (wParam != VK_RETURN)
            break;
        PostMessageW(GetParent(list), WM_COMMAND, kBatchEditCommand, 0);
        return 0;
    default:
        break;
    }
    return CallWindowProcW(previous, list, message, wParam, lParam);
}

} // namespace

void PrepareBatchList(HWND list) {
    LVCOLUMNW column{};
    column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT;
    column.fmt = LVCFMT_LEFT;
    column.pszText = const_cast<WCHAR*>(u"");
    ListView_InsertColumn(list, 0, &column);
    ListView_SetExtendedListViewStyleEx(list, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
    const auto previous = reinterpret_cast<WNDPROC>(
        SetWindowLongW(list, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&ListProc)));
    if (previous != &ListProc)
        previousListProc.Get() = previous;
}

void MeasureBatchRow(MEASUREITEMSTRUCT* measure) {
    measure->itemHeight = static_cast<UINT>(px(kRowHeight));
}

void DrawBatchRow(const DRAWITEMSTRUCT* draw, HIMAGELIST images, int image, const WCHAR* text,
                  const WCHAR* placeholder) {
    const bool selected = (draw->itemState & ODS_SELECTED) != 0;
    HDC dc = draw->hDC;
    RECT row = draw->rcItem;
    FillRect(dc, &row, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    const COLORREF oldColour =
        SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    if (images && image >= 0)
        ImageList_Draw(images, image, dc, row.left + px(kImageInset), row.top + px(kImageInset),
                       ILD_TRANSPARENT);
    if (text && text[0]) {
        RECT textRect{row.left + px(kTextLeft), row.top + px(kImageInset), row.right, row.bottom};
        DrawTextW(dc, text, -1, &textRect, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    } else if (text && placeholder) {
        DrawTextW(dc, placeholder, -1, &row, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    SetBkMode(dc, oldMode);
    SetTextColor(dc, oldColour);
}

int SelectedBatchRow(HWND list) {
    return ListView_GetNextItem(list, -1, LVNI_SELECTED);
}

void SelectBatchRow(HWND list, int row) {
    ListView_SetItemState(list, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

void SizeBatchColumn(HWND list, int clientWidth, int margin) {
    ListView_SetColumnWidth(list, 0, clientWidth - GetSystemMetrics(SM_CXVSCROLL) - margin);
}
