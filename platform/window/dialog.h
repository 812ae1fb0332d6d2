// Dialogs: templates in dialog units, modal and modeless dialogs, and the dialog helpers.
#pragma once

#include "platform/window/window.h"

#include <cstddef>

// Dialog styles.
constexpr DWORD DS_ABSALIGN = 0x01;
constexpr DWORD DS_SYSMODAL = 0x02;
constexpr DWORD DS_SETFONT = 0x40;
constexpr DWORD DS_MODALFRAME = 0x80;
constexpr DWORD DS_SETFOREGROUND = 0x200;
constexpr DWORD DS_3DLOOK = 0x0004;
constexpr DWORD DS_CENTER = 0x0800;

// Moves the focus in a dialog as Tab does: with LOWORD(lParam) non-zero to the control wParam,
// else to the next tab stop (wParam 0) or the previous one (wParam non-zero).
constexpr UINT WM_NEXTDLGCTL = 0x0028;

// The default push button: the id of the button Enter presses when the focus is on no push
// button. DM_GETDEFID answers MAKELPARAM(id, DC_HASDEFID), or 0 when the dialog has none;
// DM_SETDEFID (wParam the id) moves the default-button style to that button.
constexpr UINT DM_GETDEFID = WM_USER + 0;
constexpr UINT DM_SETDEFID = WM_USER + 1;
constexpr WORD DC_HASDEFID = 0x534B;

// Button messages and states, shared by dialogs and the button control.
constexpr UINT BM_GETCHECK = 0x00F0;
constexpr UINT BM_SETCHECK = 0x00F1;
constexpr UINT BM_GETSTATE = 0x00F2;
constexpr UINT BM_SETSTATE = 0x00F3;
constexpr UINT BM_SETSTYLE = 0x00F4;
constexpr UINT BM_CLICK = 0x00F5;
constexpr WPARAM BST_UNCHECKED = 0;
constexpr WPARAM BST_CHECKED = 1;
constexpr WPARAM BST_INDETERMINATE = 2;
constexpr UINT BN_CLICKED = 0;

// A control of a dialog template. Positions and sizes are in dialog units.
struct DialogItemTemplate {
    const WCHAR* className; // "BUTTON", "STATIC", "EDIT", "LISTBOX", "SysTreeView32", ...
    const WCHAR* text;
    int id;
    DWORD style;
    DWORD exStyle;
    short x, y, cx, cy;
};

// A dialog template: the dialog's frame and its controls, with its font.
struct DialogTemplate {
    DWORD style;
    DWORD exStyle;
    short x, y, cx, cy;
    const WCHAR* title;
    int fontPoints;        // with DS_SETFONT
    const WCHAR* fontFace; // with DS_SETFONT
    const DialogItemTemplate* items;
    std::size_t itemCount;
};
using LPCDLGTEMPLATEW = const DialogTemplate*;

HWND CreateDialogIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW dialog, HWND parent,
                                DLGPROC proc, LPARAM param);
INT_PTR DialogBoxIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW dialog, HWND parent,
                                DLGPROC proc, LPARAM param);
// The same, with the template taken from the module's dialog resources (see kernel/resources.h).
HWND CreateDialogParamW(HINSTANCE instance, LPCWSTR templateName, HWND parent, DLGPROC proc,
                        LPARAM param);
INT_PTR DialogBoxParamW(HINSTANCE instance, LPCWSTR templateName, HWND parent, DLGPROC proc,
                        LPARAM param);
BOOL EndDialog(HWND dialog, INT_PTR result);
LRESULT DefDlgProcW(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL IsDialogMessageW(HWND dialog, MSG* msg);
BOOL MapDialogRect(HWND dialog, RECT* rect);
LONG GetDialogBaseUnits();
// The next or previous tab stop from the control. From no control (or the dialog itself) the
// search starts before the first control going on, and after the last one going back.
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
// The next or previous control of the control's group (from a WS_GROUP control up to the next
// one) that is shown and enabled, round the group; the control itself when it is the only one. From
// no control: the first such control of the first group, or going back the last of the last group.
// Null for a window that is not one of the dialog's controls.
HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);

BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text);
UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR text, int maxCount);
BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned);
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned);
LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);
BOOL CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);

// Message boxes.
constexpr UINT MB_OKCANCEL = 0x00000001u;
constexpr UINT MB_YESNOCANCEL = 0x00000003u;
constexpr UINT MB_YESNO = 0x00000004u;
constexpr UINT MB_ICONHAND = 0x00000010u;
constexpr UINT MB_ICONERROR = MB_ICONHAND;
constexpr UINT MB_ICONQUESTION = 0x00000020u;
constexpr UINT MB_ICONEXCLAMATION = 0x00000030u;
constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr UINT MB_ICONASTERISK = 0x00000040u;
constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
constexpr UINT MB_DEFBUTTON2 = 0x00000100u;
constexpr UINT MB_SETFOREGROUND = 0x00010000u;
constexpr UINT MB_TOPMOST = 0x00040000u;

// A modal box with the text, the caption and its buttons; returns the button chosen.
int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);
