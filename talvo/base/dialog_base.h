// DialogBase: what every dialog of the program shares: its window, menu bar and parent, the
// common set-up and close, the Back key handed to the focused control, and the current dialog.
#pragma once

#include "platform/kernel/process.h"
#include "platform/types.h"
#include "platform/window/window.h"

class DialogBase {
public:
    virtual ~DialogBase() = default;

    // Sets the current dialog back to the parent, destroys the menu bar and ends the dialog
    // with result.
    virtual void Close(INT_PTR result);

    // The common set-up at WM_INITDIALOG: the menu bar from menuBarId (0 for none) with the
    // Back key reported to the dialog on press and release, the dialog recorded as the
    // current dialog, the parent remembered.
    void InitDialog(HWND dialog, UINT menuBarId);
    // Makes the dialog full-screen under the taskbar with a Done button that sends IDOK.
    void MakeFullScreen() const;
    // WM_HOTKEY of the Back key: true when it was, and was handed to the focused control.
    static bool HandBackKey(UINT message, WPARAM wParam, LPARAM lParam);

    HWND hwnd = nullptr;
    HWND menuBar = nullptr;
    HWND parent = nullptr;
};

// Finds dialog template templateId in the program's module and runs it modally with object as
// creation parameter and parent as owner. Returns the dialog's result, or -1 when it could not
// be created.
INT_PTR RunDialogTemplate(UINT templateId, HWND parent, DLGPROC proc, DialogBase* object);

// The object of dialog class T open in this process: each dialog keeps its object here from
// WM_INITDIALOG on, so that each is open at most once.
template <class T> T*& OpenDialogObject() {
    static kernel::ProcessLocal<T*> open;
    return open.Get();
}

// The dialog procedure of T: WM_INITDIALOG records the object and calls its OnInitDialog; the
// Back key goes to the focused control; every other message of the dialog goes to the
// object's Handle, whose result is the procedure's. T provides OnInitDialog(HWND) -> INT_PTR
// and Handle(UINT, WPARAM, LPARAM) -> INT_PTR.
template <class T> INT_PTR DialogProcOf(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    T*& open = OpenDialogObject<T>();
    if (message == WM_INITDIALOG) {
        open = reinterpret_cast<T*>(lParam);
        return open ? open->OnInitDialog(dialog) : FALSE;
    }
    if (!open || open->hwnd != dialog)
        return FALSE;
    if (message == WM_HOTKEY && DialogBase::HandBackKey(message, wParam, lParam))
        return TRUE;
    return open->Handle(message, wParam, lParam);
}

// Runs dialog template templateId modally for object, with DialogProcOf<T> or a procedure of
// the dialog's own that ends in it; the object is forgotten when the dialog has ended. Returns
// the dialog's result, or -1 when it could not be created.
template <class T>
INT_PTR RunDialog(UINT templateId, HWND parent, T* object, DLGPROC proc = &DialogProcOf<T>) {
    const INT_PTR result = RunDialogTemplate(templateId, parent, proc, object);
    if (OpenDialogObject<T>() == object)
        OpenDialogObject<T>() = nullptr;
    return result;
}

// The topmost open editor dialog, per process; a plain restart of the program brings it to the
// front.
HWND CurrentDialog();
void SetCurrentDialog(HWND dialog);
