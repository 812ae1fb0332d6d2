// The dialog manager: the "Dialog" class, creation from templates, modal loops and navigation.
#include "platform/window/dialog.h"

#include "platform/kernel/resources.h"
#include "platform/window/dialog_focus.h"

#include "platform/kernel/process.h"
#include "platform/text/wide.h"
#include "platform/window/window_manager.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace window {
namespace {

// Builds dialogs from templates, runs modal ones in their own message loop and gives the keyboard
// its dialog meaning. CreateDialogWindow makes the font, derives the pixel size of a dialog unit
// from it, creates the frame and controls, and then sends WM_INITDIALOG. Messages reach
// DialogWindowProc, which asks the application's procedure first and falls back to DefDlgProcW. A
// modal dialog ends through a flag and a result stored in its window by EndDialog, which the loop
// polls with ModalEnded. RegisterDialogClass has to run before the first dialog is created.
constexpr const WCHAR* kDialogClass = u"Dialog";

// The edit control's EM_SETSEL. The dialog manager selects the whole text of a control that
// answers WM_GETDLGCODE with DLGC_HASSETSEL when it gives it the focus; the controls live on a
// floor above this one, so the number is written here.
constexpr UINT kSetSelection = 0x00B1;
// The push button's two types in its style, which DM_SETDEFID exchanges with BM_SETSTYLE.
constexpr DWORD kPushButton = 0x0000;
constexpr DWORD kDefaultPushButton = 0x0001;
constexpr DWORD kButtonTypeMask = 0x000F;

// For these messages the dialog procedure's return value is itself the answer. For others it only
// says whether the message was handled, and the answer is read from DWL_MSGRESULT.
bool ReturnsValueDirectly(UINT message) {
    switch (message) {
    case WM_INITDIALOG:
    case WM_CTLCOLORSTATIC:
    case 0x0039: // WM_COMPAREITEM
    case 0x002E: // WM_VKEYTOITEM
    case 0x002F: // WM_CHARTOITEM
        return true;
    default:
        return message >= 0x0132 && message <= 0x0138; // the other WM_CTLCOLOR messages
    }
}

// A missing procedure or a zero return leads to the default handling, so a dialog procedure need
// not call DefDlgProcW itself.
LRESULT DialogWindowProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    DLGPROC proc = reinterpret_cast<DLGPROC>(GetWindowLongW(dialog, DWL_DLGPROC));
    if (proc) {
        const INT_PTR handled = proc(dialog, message, wParam, lParam);
        if (handled) {
            if (ReturnsValueDirectly(message))
                return handled;
            return GetWindowLongW(dialog, DWL_MSGRESULT);
        }
    }
    return DefDlgProcW(dialog, message, wParam, lParam);
}

// Base units of a dialog font: the average width of the Latin letters and the line height.
struct BaseUnits {
    // With 4 and 8 a dialog unit is exactly one pixel, as (10 * 4 + 2) / 4 = 10. These values
    // stand when measuring fails.
    int x = 4;
    int y = 8;
};

BaseUnits MeasureBaseUnits(HFONT font) {
    BaseUnits units;
    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc)
        return units;
    HGDIOBJ old = SelectObject(dc, font);
    static const WCHAR letters[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    SIZE size{};
    if (GetTextExtentPoint32W(dc, letters, 52, &size) && size.cx > 0)
        units.x = (size.cx / 26 + 1) / 2;
    // The width of 52 letters divided by 26 is twice the average, so adding 1 and halving rounds
    // it. A width of 338 gives 13, then 14 / 2 = 7.
    TEXTMETRICW metrics{};
    if (GetTextMetricsW(dc, &metrics) && metrics.tmHeight > 0)
        units.y = metrics.tmHeight;
    // The font is taken out of the device context before that is deleted, leaving the caller free
    // to delete the font later.
    SelectObject(dc, old);
    DeleteDC(dc);
    // A tiny font can round to 0: a width of 20 gives 20 / 26 = 0 and then 1 / 2 = 0. Every size
    // in the dialog would collapse with it.
    units.x = std::max(units.x, 1);
    units.y = std::max(units.y, 1);
    return units;
}

// A horizontal dialog unit is a quarter of the base width. Adding 2 rounds to the nearest pixel:
// 50 units at width 7 give 352 / 4 = 88.
int ToPixelsX(int du, const BaseUnits& units) {
    return (du * units.x + 2) / 4;
}
// Vertically a unit is an eighth of the base height, so 4 is added: 14 units at height 13 give 186
// / 8 = 23.
int ToPixelsY(int du, const BaseUnits& units) {
    return (du * units.y + 4) / 8;
}

// The caller owns the font. Without DS_SETFONT the template's font fields are ignored.
HFONT CreateDialogFont(const DialogTemplate& dialog) {
    LOGFONTW logFont{};
    const int points = (dialog.style & DS_SETFONT) && dialog.fontPoints > 0 ? dialog.fontPoints : 8;
    // A negative height asks for a character height rather than a line height. Adding 36 rounds
    // the division by 72: 8 points at 96 dpi give 804 / 72 = 11, so -11.
    logFont.lfHeight = -(points * ScreenDpi() + 36) / 72;
    logFont.lfWeight = 400;
    const WCHAR* face =
        (dialog.style & DS_SETFONT) && dialog.fontFace ? dialog.fontFace : u"Tahoma";
    WideCopy(logFont.lfFaceName, 32, face);
    return CreateFontIndirectW(&logFont);
}

// What the dialog manager keeps of a dialog while it lives: the font made for it, and where
// its focus goes back to.
struct DialogRecord {
    HWND dialog = nullptr;
    HFONT font = nullptr;
    // The control that had the focus when the focus last left the dialog.
    HWND lastFocus = nullptr;
    // Set at the dialog's first activation: every later one is a return to the dialog.
    bool wasActive = false;
    // The default button's id once DM_SETDEFID has named one; before, the first button that
    // answers DLGC_DEFPUSHBUTTON is the default one.
    std::optional<int> defaultId;
};

// Guarded by the window lock.
std::vector<DialogRecord>& DialogRecords() {
    static std::vector<DialogRecord> records;
    return records;
}

// Hold the window lock while using the pointer.
DialogRecord* RecordOf(HWND dialog) {
    auto& records = DialogRecords();
    auto it = std::find_if(records.begin(), records.end(),
                           [dialog](const DialogRecord& r) { return r.dialog == dialog; });
    return it == records.end() ? nullptr : &*it;
}

void ReleaseDialogRecord(HWND dialog) {
    HFONT font = nullptr;
    {
        std::lock_guard guard(WindowLock());
        auto& records = DialogRecords();
        auto it = std::find_if(records.begin(), records.end(),
                               [dialog](const DialogRecord& r) { return r.dialog == dialog; });
        if (it == records.end())
            return;
        font = it->font;
        records.erase(it);
    }
    DeleteObject(font);
}

// The dialog's controls, in template order.
std::vector<HWND> ControlsOf(HWND dialog) {
    std::lock_guard guard(WindowLock());
    Window* window = Find(dialog);
    return window ? window->children : std::vector<HWND>{};
}

// Lists the direct children that can take the focus, in child order. The result is a copy, so
// callers can send messages without holding the lock.
std::vector<HWND> TabStops(HWND dialog) {
    std::vector<HWND> stops;
    std::lock_guard guard(WindowLock());
    Window* window = Find(dialog);
    if (!window)
        return stops;
    for (HWND child : window->children) {
        Window* c = Find(child);
        // The child's own WS_VISIBLE bit is tested, so the list is also filled while the dialog is
        // still hidden, as it is during creation.
        if (c && (c->style & WS_TABSTOP) && (c->style & WS_VISIBLE) && !(c->style & WS_DISABLED))
            stops.push_back(child);
    }
    return stops;
}

// A window counts as inside itself. The walk ends at a top-level window and does not follow its
// parent link.
bool IsInside(HWND child, HWND ancestor) {
    std::lock_guard guard(WindowLock());
    for (Window* w = Find(child); w; w = IsTopLevel(*w) ? nullptr : Find(w->parent))
        if (w->handle == ancestor)
            return true;
    return false;
}

// A window inside the dialog that is not the dialog itself.
bool IsControlInside(HWND window, HWND dialog) {
    return window && window != dialog && IsInside(window, dialog);
}

// The dialog's direct child that holds the window, or null.
HWND ControlOf(HWND dialog, HWND window) {
    std::lock_guard guard(WindowLock());
    // For a window nested in control C of the dialog the climb stops at C. The dialog itself
    // yields null.
    for (Window* w = Find(window); w && !IsTopLevel(*w); w = Find(w->parent))
        if (w->parent == dialog)
            return w->handle;
    return nullptr;
}

// A window of the dialog that can take the focus: it and every window between it and the
// dialog shown (in their own style: the dialog may still be hidden) and enabled.
bool CanTakeFocus(HWND window, HWND dialog) {
    std::lock_guard guard(WindowLock());
    Window* w = Find(window);
    if (!w || window == dialog)
        return false;
    for (; w && w->handle != dialog; w = IsTopLevel(*w) ? nullptr : Find(w->parent))
        if (!(w->style & WS_VISIBLE) || (w->style & WS_DISABLED))
            return false;
    return w != nullptr;
}

// Where the dialog manager puts the focus first: the first tab stop; in a dialog without tab
// stops, its first control that is shown, enabled and not a static label.
HWND FirstFocus(HWND dialog) {
    const auto stops = TabStops(dialog);
    if (!stops.empty())
        return stops.front();
    for (HWND control : ControlsOf(dialog))
        if (CanTakeFocus(control, dialog) &&
            !(SendMessageW(control, WM_GETDLGCODE, 0, 0) & DLGC_STATIC))
            return control;
    return nullptr;
}

// Where the focus goes back to when the dialog gets it again: the control that had it, while
// that can still take it, else the first.
HWND FocusToRestore(HWND dialog) {
    HWND last = nullptr;
    {
        std::lock_guard guard(WindowLock());
        if (const DialogRecord* record = RecordOf(dialog))
            last = record->lastFocus;
    }
    if (last && CanTakeFocus(last, dialog))
        return last;
    return FirstFocus(dialog);
}

// The dialog manager's way of giving a control the focus: a control that takes a selection
// gets its whole text selected, so that what is typed next replaces it. A program's own
// SetFocus selects nothing.
void GiveFocus(HWND control) {
    if (SendMessageW(control, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL)
        SendMessageW(control, kSetSelection, 0, -1);
    SetFocus(control);
}

// WM_ACTIVATE. The first activation keeps a focus that is already in the dialog (the one the
// dialog manager or the program gave at WM_INITDIALOG); a return to the dialog gives the focus
// again, through the dialog manager, to the control that had it.
void OnActivate(HWND dialog, bool active) {
    HWND focus = GetFocus();
    bool returning = false;
    {
        std::lock_guard guard(WindowLock());
        DialogRecord* record = RecordOf(dialog);
        if (!active) {
            // The focus stays with this thread when another program is activated; one taken by
            // a window of this thread was noted as it moved.
            if (record && IsControlInside(focus, dialog))
                record->lastFocus = focus;
            return;
        }
        if (record) {
            returning = record->wasActive;
            record->wasActive = true;
        }
    }
    const bool inside = focus && IsInside(focus, dialog);
    if (inside && !returning)
        return;
    HWND target = IsControlInside(focus, dialog) ? focus : FocusToRestore(dialog);
    if (target)
        GiveFocus(target);
    else if (focus != dialog)
        SetFocus(dialog);
}

// WM_NEXTDLGCTL: a control named by the program, or the next or previous tab stop from the
// focus. A window that is not one of the dialog's takes nothing.
void OnNextControl(HWND dialog, WPARAM wParam, LPARAM lParam) {
    HWND target = nullptr;
    if (LOWORD(lParam)) {
        target = reinterpret_cast<HWND>(wParam);
        if (!IsControlInside(target, dialog))
            return;
    } else {
        target = GetNextDlgTabItem(dialog, GetFocus(), wParam != 0);
    }
    if (target)
        GiveFocus(target);
}

// DM_GETDEFID: the id DM_SETDEFID named, else the first control that says it is the default
// push button.
LRESULT DefaultIdOf(HWND dialog) {
    std::optional<int> named;
    {
        std::lock_guard guard(WindowLock());
        if (const DialogRecord* record = RecordOf(dialog))
            named = record->defaultId;
    }
    if (named)
        return MAKELPARAM(static_cast<WORD>(*named), DC_HASDEFID);
    for (HWND control : ControlsOf(dialog))
        if (SendMessageW(control, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON)
            return MAKELPARAM(static_cast<WORD>(GetDlgCtrlID(control)), DC_HASDEFID);
    return 0;
}

// Changes a push button's type and keeps the rest of its style.
void SetButtonType(HWND button, DWORD type) {
    const auto style = static_cast<DWORD>(GetWindowLongW(button, GWL_STYLE));
    SendMessageW(button, BM_SETSTYLE, (style & 0xFFFF & ~kButtonTypeMask) | type, TRUE);
}

// DM_SETDEFID: the old default button becomes a plain push button, then the new one the
// default push button. An id without a control is the default all the same.
void OnSetDefaultId(HWND dialog, int id) {
    const LRESULT current = DefaultIdOf(dialog);
    HWND old = HIWORD(current) == DC_HASDEFID ? GetDlgItem(dialog, LOWORD(current)) : nullptr;
    HWND next = GetDlgItem(dialog, id);
    {
        std::lock_guard guard(WindowLock());
        if (DialogRecord* record = RecordOf(dialog))
            record->defaultId = id;
    }
    if (old && old != next && (SendMessageW(old, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON))
        SetButtonType(old, kPushButton);
    if (next && (SendMessageW(next, WM_GETDLGCODE, 0, 0) & DLGC_UNDEFPUSHBUTTON))
        SetButtonType(next, kDefaultPushButton);
}

void SendClicked(HWND dialog, int id, HWND control) {
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED),
                 reinterpret_cast<LPARAM>(control));
}

// Enter: the push button that has the focus, whatever window the key was addressed to; else
// the default button, unless it is disabled; else IDOK.
void OnEnter(HWND dialog) {
    HWND focus = GetFocus();
    if (IsControlInside(focus, dialog) &&
        (SendMessageW(focus, WM_GETDLGCODE, 0, 0) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) {
        SendClicked(dialog, GetDlgCtrlID(focus), focus);
        return;
    }
    const LRESULT defaultId = SendMessageW(dialog, DM_GETDEFID, 0, 0);
    if (HIWORD(defaultId) == DC_HASDEFID) {
        HWND button = GetDlgItem(dialog, LOWORD(defaultId));
        if (button && !IsWindowEnabled(button))
            return;
        SendClicked(dialog, LOWORD(defaultId), button);
        return;
    }
    SendClicked(dialog, IDOK, GetDlgItem(dialog, IDOK));
}

HWND CreateDialogWindow(HINSTANCE instance, LPCDLGTEMPLATEW dialog, HWND parent, DLGPROC proc,
                        LPARAM param) {
    if (!dialog) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    HFONT font = CreateDialogFont(*dialog);
    const BaseUnits units = MeasureBaseUnits(font);
    int x = ToPixelsX(dialog->x, units);
    int y = ToPixelsY(dialog->y, units);
    const int width = ToPixelsX(dialog->cx, units);
    const int height = ToPixelsY(dialog->cy, units);
    const DWORD style = dialog->style & ~WS_VISIBLE;
    if (!(style & WS_CHILD)) {
        if (dialog->style & DS_CENTER) {
            x = (ScreenWidth() - width) / 2;
            y = (ScreenHeight() - height) / 2;
        } else if (parent && !(dialog->style & DS_ABSALIGN)) {
            POINT origin{0, 0};
            ClientToScreen(parent, &origin);
            x += origin.x;
            y += origin.y;
        }
    }
    HWND window =
        CreateWindowExW(dialog->exStyle, kDialogClass, dialog->title ? dialog->title : u"", style,
                        x, y, width, height, parent, nullptr, instance, nullptr);
    if (!window) {
        DeleteObject(font);
        return nullptr;
    }
    {
        std::lock_guard guard(WindowLock());
        if (Window* w = Find(window)) {
            w->isDialog = true;
            w->dialogProc = proc;
            w->font = font;
        }
        DialogRecords().push_back(DialogRecord{window, font});
    }
    for (std::size_t i = 0; i < dialog->itemCount; ++i) {
        const DialogItemTemplate& item = dialog->items[i];
        HWND control = CreateWindowExW(
            item.exStyle, item.className, item.text ? item.text : u"", item.style | WS_CHILD,
            ToPixelsX(item.x, units), ToPixelsY(item.y, units), ToPixelsX(item.cx, units),
            ToPixelsY(item.cy, units), window,
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(item.id)), instance, nullptr);
        if (control)
            SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
    const LRESULT focusDefault =
        SendMessageW(window, WM_INITDIALOG, reinterpret_cast<WPARAM>(FirstFocus(window)), param);
    if (!IsWindow(window))
        return nullptr;
    // TRUE asks the dialog manager for the first focus. WM_INITDIALOG may have hidden or
    // disabled controls, so the first is looked for again.
    if (focusDefault) {
        if (HWND first = FirstFocus(window))
            GiveFocus(first);
    }
    if (dialog->style & WS_VISIBLE)
        ShowWindow(window, SW_SHOW);
    return window;
}

// A destroyed window counts as ended and leaves the result untouched, so the caller keeps the last
// value it read.
bool ModalEnded(HWND dialog, INT_PTR& result) {
    std::lock_guard guard(WindowLock());
    Window* window = Find(dialog);
    if (!window)
        return true;
    result = window->modalResult;
    return window->endModal;
}

} // namespace

void RegisterDialogClass() {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = &DialogWindowProc;
    windowClass.lpszClassName = kDialogClass;
    RegisterClassW(&windowClass);
}

void NoteFocusMove(HWND previous, HWND next) {
    std::lock_guard guard(WindowLock());
    Window* from = Find(previous);
    if (!from || IsTopLevel(*from))
        return;
    // The nearest dialog around the window that had the focus.
    Window* dialog = Find(from->parent);
    while (dialog && !dialog->isDialog)
        dialog = IsTopLevel(*dialog) ? nullptr : Find(dialog->parent);
    if (!dialog || IsControlInside(next, dialog->handle))
        return;
    if (DialogRecord* record = RecordOf(dialog->handle))
        record->lastFocus = previous;
}

} // namespace window

using namespace window;

// Returns as soon as the dialog exists. The caller's own message loop has to pass messages through
// IsDialogMessageW for Tab, Enter and Escape to work.
HWND CreateDialogIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW dialog, HWND parent,
                                DLGPROC proc, LPARAM param) {
    return CreateDialogWindow(instance, dialog, parent, proc, param);
}

INT_PTR DialogBoxIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW dialog, HWND parent,
                                DLGPROC proc, LPARAM param) {
    HWND owner = nullptr;
    {
        std::lock_guard guard(WindowLock());
        Window* top = TopLevelOf(Find(parent));
        owner = top ? top->handle : nullptr;
    }
    const bool ownerWasEnabled = owner && IsWindowEnabled(owner);
    if (ownerWasEnabled)
        EnableWindow(owner, FALSE);
    HWND window = CreateDialogWindow(instance, dialog, owner, proc, param);
    if (!window) {
        if (ownerWasEnabled)
            EnableWindow(owner, TRUE);
        return -1;
    }
    INT_PTR result = 0;
    // The dialog is shown, and so activated, when its queue is first empty: what WM_INITDIALOG
    // posted is handled while it is still hidden.
    bool showPending = !IsWindowVisible(window);
    if (!ModalEnded(window, result)) {
        MSG msg;
        while (!ModalEnded(window, result)) {
            if (showPending && !PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
                showPending = false;
                ShowWindow(window, SW_SHOW);
                continue;
            }
            if (!GetMessageW(&msg, nullptr, 0, 0)) {
                // The quit message ends the modal loop and is passed on to the outer loop.
                PostQuitMessage(static_cast<int>(msg.wParam));
                break;
            }
            if (!IsDialogMessageW(window, &msg)) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
        }
    }
    ModalEnded(window, result);
    if (ownerWasEnabled)
        EnableWindow(owner, TRUE);
    ReleaseDialogRecord(window);
    DestroyWindow(window);
    if (owner && IsWindow(owner) && IsWindowVisible(owner)) {
        SetForegroundWindow(owner);
        // A dialog that ended before it was ever shown was never active, so the owner never
        // lost the activation; when the dialog took its focus all the same, the owner is told
        // it is active again, as after a dialog that was shown, and gives its focus back.
        if (showPending && GetForegroundWindow() == owner && !GetFocus())
            SendMessageW(owner, WM_ACTIVATE, WA_ACTIVE, 0);
    }
    return result;
}

// Only marks and hides the dialog; destroying it is left to the modal loop. A modeless dialog is
// therefore hidden but still exists.
BOOL EndDialog(HWND dialog, INT_PTR result) {
    {
        std::lock_guard guard(WindowLock());
        Window* window = Find(dialog);
        if (!window || !window->isDialog)
            return FALSE;
        window->endModal = true;
        window->modalResult = result;
    }
    ShowWindow(dialog, SW_HIDE);
    // Wakes the modal loop, which looks at the flag after every message.
    PostMessageW(dialog, WM_NULL, 0, 0);
    return TRUE;
}

LRESULT DefDlgProcW(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CLOSE:
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
        return 0;
    case WM_ERASEBKGND: {
        RECT client;
        GetClientRect(dialog, &client);
        FillRect(reinterpret_cast<HDC>(wParam), &client, GetSysColorBrush(COLOR_WINDOW));
        return 1;
    }
    case WM_ACTIVATE:
        OnActivate(dialog, LOWORD(wParam) != WA_INACTIVE);
        return 0;
    case WM_SETFOCUS:
        // The dialog hands the focus on to the control that had it, or to its first.
        if (HWND target = FocusToRestore(dialog))
            GiveFocus(target);
        return 0;
    case WM_NEXTDLGCTL:
        OnNextControl(dialog, wParam, lParam);
        return 0;
    case DM_GETDEFID:
        return DefaultIdOf(dialog);
    case DM_SETDEFID:
        OnSetDefaultId(dialog, static_cast<int>(LOWORD(wParam)));
        return TRUE;
    case WM_DESTROY:
        ReleaseDialogRecord(dialog);
        return 0;
    default:
        return DefWindowProcW(dialog, message, wParam, lParam);
    }
}

// Steps through the tab stops and wraps at both ends: with A, B, C the next after C is A, and the
// one before A is C. A control that is not in the list leads to the first or last stop.
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
    const auto stops = TabStops(dialog);
    if (stops.empty())
        return nullptr;
    auto it = std::find(stops.begin(), stops.end(), ControlOf(dialog, control));
    if (it == stops.end())
        return previous ? stops.back() : stops.front();
    if (previous)
        return it == stops.begin() ? stops.back() : *(it - 1);
    return (it + 1 == stops.end()) ? stops.front() : *(it + 1);
}

HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
    struct Control {
        HWND handle;
        DWORD style;
    };
    std::vector<Control> controls;
    {
        std::lock_guard guard(WindowLock());
        Window* window = Find(dialog);
        if (!window)
            return nullptr;
        for (HWND child : window->children)
            if (const Window* c = Find(child))
                controls.push_back({child, c->style});
    }
    const std::size_t count = controls.size();
    if (count == 0)
        return nullptr;
    const auto usable = [&](std::size_t i) {
        return (controls[i].style & WS_VISIBLE) && !(controls[i].style & WS_DISABLED);
    };
    const auto groupStart = [&](std::size_t i) {
        while (i > 0 && !(controls[i].style & WS_GROUP))
            --i;
        return i;
    };
    const auto groupEnd = [&](std::size_t i) {
        ++i;
        while (i < count && !(controls[i].style & WS_GROUP))
            ++i;
        return i;
    };
    if (!control || control == dialog) {
        const std::size_t start = previous ? groupStart(count - 1) : 0;
        const std::size_t end = previous ? count : groupEnd(0);
        for (std::size_t step = 0; step < end - start; ++step) {
            const std::size_t i = previous ? end - 1 - step : start + step;
            if (usable(i))
                return controls[i].handle;
        }
        return nullptr;
    }
    HWND own = ControlOf(dialog, control);
    const auto found = std::find_if(controls.begin(), controls.end(),
                                    [own](const Control& c) { return c.handle == own; });
    if (!own || found == controls.end())
        return nullptr;
    const std::size_t at = static_cast<std::size_t>(found - controls.begin());
    const std::size_t start = groupStart(at);
    const std::size_t size = groupEnd(at) - start;
    for (std::size_t step = 1; step < size; ++step) {
        const std::size_t offset = at - start + (previous ? size - step : step);
        const std::size_t i = start + offset % size;
        if (usable(i))
            return controls[i].handle;
    }
    return own;
}

BOOL IsDialogMessageW(HWND dialog, MSG* msg) {
    if (!msg || !dialog || (msg->hwnd != dialog && !IsInside(msg->hwnd, dialog)))
        return FALSE;
    if (msg->message == WM_KEYDOWN) {
        const UINT vk = static_cast<UINT>(msg->wParam);
        const LRESULT code =
            SendMessageW(msg->hwnd, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg));
        if (!(code & (DLGC_WANTALLKEYS | DLGC_WANTMESSAGE))) {
            switch (vk) {
            case VK_TAB:
                if (code & DLGC_WANTTAB)
                    break;
                if (HWND next =
                        GetNextDlgTabItem(dialog, msg->hwnd, (GetKeyState(VK_SHIFT) & 0x8000) != 0))
                    GiveFocus(next);
                return TRUE;
            case VK_UP:
            case VK_DOWN:
            case VK_LEFT:
            case VK_RIGHT:
                if (code & DLGC_WANTARROWS)
                    break;
                if (HWND next = GetNextDlgTabItem(dialog, msg->hwnd, vk == VK_UP || vk == VK_LEFT))
                    GiveFocus(next);
                return TRUE;
            case VK_RETURN:
                OnEnter(dialog);
                return TRUE;
            case VK_ESCAPE:
                SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                             reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
                return TRUE;
            default:
                break;
            }
        }
    }
    TranslateMessage(msg);
    DispatchMessageW(msg);
    return TRUE;
}

// Converts in place, rounding each edge separately. At base width 7, edges 1 and 3 become 2 and 5,
// a width of 3, while a width of 2 converted directly gives 4.
BOOL MapDialogRect(HWND dialog, RECT* rect) {
    if (!rect)
        return FALSE;
    HFONT font = reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0));
    if (!font)
        return FALSE;
    const BaseUnits units = MeasureBaseUnits(font);
    rect->left = ToPixelsX(rect->left, units);
    rect->right = ToPixelsX(rect->right, units);
    rect->top = ToPixelsY(rect->top, units);
    rect->bottom = ToPixelsY(rect->bottom, units);
    return TRUE;
}

// Measures the font that CreateDialogFont uses without DS_SETFONT, and packs the width in the low
// word and the height in the high word.
LONG GetDialogBaseUnits() {
    LOGFONTW logFont{};
    logFont.lfHeight = -(8 * ScreenDpi() + 36) / 72;
    logFont.lfWeight = 400;
    WideCopy(logFont.lfFaceName, 32, u"Tahoma");
    HFONT font = CreateFontIndirectW(&logFont);
    const BaseUnits units = MeasureBaseUnits(font);
    DeleteObject(font);
    return static_cast<LONG>(MAKELPARAM(static_cast<WORD>(units.x), static_cast<WORD>(units.y)));
}

BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text) {
    HWND control = GetDlgItem(dialog, id);
    return control ? SetWindowTextW(control, text) : FALSE;
}

UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR text, int maxCount) {
    // Emptied first, so a missing control leaves an empty string. GetDlgItemInt relies on this for
    // its uninitialised buffer.
    if (text && maxCount > 0)
        text[0] = 0;
    HWND control = GetDlgItem(dialog, id);
    return control ? static_cast<UINT>(GetWindowTextW(control, text, maxCount)) : 0;
}

BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned) {
    // The longest text, -2147483648, takes 11 characters and the terminator.
    WCHAR text[16];
    if (isSigned)
        WideFormat(text, 16, u"%d", static_cast<int>(value));
    else
        WideFormat(text, 16, u"%u", value);
    return SetDlgItemTextW(dialog, id, text);
}

UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned) {
    WCHAR text[32];
    GetDlgItemTextW(dialog, id, text, 32);
    const WCHAR* end = nullptr;
    const LONG value = WideToLong(text, &end, 10);
    // At least one character must have been parsed, and a negative number is refused for unsigned
    // reads. Trailing spaces are accepted, so "42 " gives 42, while "42x" fails.
    bool ok = end != text && (isSigned || value >= 0);
    while (ok && end && *end == u' ')
        ++end;
    ok = ok && end && *end == 0;
    if (translated)
        *translated = ok ? TRUE : FALSE;
    // Zero is also a valid number, so only the translated flag tells failure apart.
    return ok ? static_cast<UINT>(value) : 0;
}

LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND control = GetDlgItem(dialog, id);
    return control ? SendMessageW(control, message, wParam, lParam) : 0;
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
    HWND control = GetDlgItem(dialog, id);
    if (!control)
        return FALSE;
    SendMessageW(control, BM_SETCHECK, check, 0);
    return TRUE;
}

// A missing button yields 0, the same as BST_UNCHECKED.
UINT IsDlgButtonChecked(HWND dialog, int id) {
    return static_cast<UINT>(SendDlgItemMessageW(dialog, id, BM_GETCHECK, 0, 0));
}

HWND CreateDialogParamW(HINSTANCE instance, LPCWSTR templateName, HWND parent, DLGPROC proc,
                        LPARAM param) {
    const void* found =
        kernel::FindModuleResource(instance, kernel::ResourceType::Dialog, templateName);
    if (!found)
        return nullptr;
    // The resource must be a DialogTemplate structure in memory, as it is used without any
    // parsing.
    return CreateDialogIndirectParamW(instance, static_cast<LPCDLGTEMPLATEW>(found), parent, proc,
                                      param);
}

INT_PTR DialogBoxParamW(HINSTANCE instance, LPCWSTR templateName, HWND parent, DLGPROC proc,
                        LPARAM param) {
    const void* found =
        kernel::FindModuleResource(instance, kernel::ResourceType::Dialog, templateName);
    if (!found)
        return -1;
    return DialogBoxIndirectParamW(instance, static_cast<LPCDLGTEMPLATEW>(found), parent, proc,
                                   param);
}
