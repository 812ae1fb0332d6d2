// What the batch manager and the batch editor share: their owner-drawn list of rows, 20 pixels
// high, each an image and a text, with the Enter key turned into the dialog's Edit command.
#pragma once

#include "platform/types.h"
#include "platform/window/window.h"
#include "talvo/base/dialog_base.h"

// The Edit command of both dialogs' menus, which Enter on the list and a double tap also give.
constexpr WORD kBatchEditCommand = 40338;
// The drop-down button of both dialogs' menu bars.
constexpr WORD kBatchEditButton = 40019;

// Inserts the list's one column without a title, turns on full-row selection and subclasses
// the list so that it asks for all keys and Enter posts the Edit command to the dialog.
void PrepareBatchList(HWND list);

// Every row is 20 pixels high, at the display scale.
void MeasureBatchRow(MEASUREITEMSTRUCT* measure);

// Draws one row: its background by selection, image image of images 2 pixels in from the
// corner (none when image is negative), and text 22 pixels in, vertically centred (none when
// null). An empty text is drawn as placeholder, centred both ways, when placeholder is set.
void DrawBatchRow(const DRAWITEMSTRUCT* draw, HIMAGELIST images, int image, const WCHAR* text,
                  const WCHAR* placeholder);

// The selected row, or -1.
int SelectedBatchRow(HWND list);
// Selects and focuses row.
void SelectBatchRow(HWND list, int row);

// Gives the list the whole width less a vertical scroll bar and margin, at its one column.
void SizeBatchColumn(HWND list, int clientWidth, int margin);

// The procedure of a dialog built on a batch list: the dialog acts on the Back key itself
// instead of handing it to the focused control, and the list measures its rows as it is made,
// before the dialog has its object.
template <class T>
INT_PTR BatchListDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    T* open = OpenDialogObject<T>();
    if (message == WM_HOTKEY && open && open->hwnd == dialog)
        return open->Handle(message, wParam, lParam);
    if (message == WM_MEASUREITEM) {
        MeasureBatchRow(reinterpret_cast<MEASUREITEMSTRUCT*>(lParam));
        return TRUE;
    }
    return DialogProcOf<T>(dialog, message, wParam, lParam);
}
