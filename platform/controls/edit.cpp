// The single-line edit control: one line of text with a caret and a selection, typed into by
// keys and the stylus, with the device clipboard, a length limit, undo of the last change and
// sideways scrolling.
#include "platform/controls/edit.h"

#include "platform/controls/clipboard.h"
#include "platform/controls/control_class.h"
#include "platform/controls/controls.h"
#include "platform/controls/edit_layout.h"
#include "platform/window/dialog.h"
#include "platform/window/window_manager.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace controls {
namespace {

using namespace support;

// CS_DBLCLKS: double taps arrive as WM_LBUTTONDBLCLK.
constexpr UINT kDoubleClicks = 0x0008;
constexpr std::size_t kDefaultLimit = 30000;
constexpr std::size_t kLargestLimit = 0x7FFFFFFE;

struct EditState {
    WideStr text;
    std::size_t anchor = 0; // the fixed end of the selection
    std::size_t caret = 0;  // the moving end, where the caret is
    int scroll = 0;         // pixels of the text left of the visible area
    std::size_t limit = kDefaultLimit;
    LPARAM inputMode = EIM_SPELL;
    WCHAR passwordChar = 0;
    bool modified = false;
    bool focused = false;
    bool tracking = false;
    // The modifier keys as this box saw them arrive, in order with the other keys: a simulated
    // Shift press reaches the box before the arrow it modifies, even when both were queued
    // before the box handled either.
    bool shiftDown = false;
    bool controlDown = false;
    // Undo of the last change: the units [undoStart, undoStart + undoLength) of the text go
    // back to undoText, and the selection to what it was.
    bool canUndo = false;
    std::size_t undoStart = 0;
    std::size_t undoLength = 0;
    WideStr undoText;
    std::size_t undoAnchor = 0;
    std::size_t undoCaret = 0;
    // The shown text measured; valid while measured is set.
    EditLayout layout;
    bool measured = false;
    int lineHeight = 0;

    std::size_t SelectionStart() const { return std::min(anchor, caret); }
    std::size_t SelectionEnd() const { return std::max(anchor, caret); }
    bool HasSelection() const { return anchor != caret; }
};

class Edit {
public:
    explicit Edit(HWND window) : window_(window) {}

    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);

private:
    void OnCreate(const CREATESTRUCTW* create);

    HWND window_;
    EditState state_;
};

bool IsHighSurrogate(WCHAR c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool IsLowSurrogate(WCHAR c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

// An index moved off the middle of a surrogate pair.
std::size_t OnBoundary(const WideStr& text, std::size_t index) {
    index = std::min(index, text.size());
    if (index > 0 && index < text.size() && IsLowSurrogate(text[index]) &&
        IsHighSurrogate(text[index - 1]))
        --index;
    return index;
}

std::size_t NextBoundary(const WideStr& text, std::size_t index) {
    if (index >= text.size())
        return text.size();
    if (IsHighSurrogate(text[index]) && index + 1 < text.size() && IsLowSurrogate(text[index + 1]))
        return index + 2;
    return index + 1;
}

std::size_t PreviousBoundary(const WideStr& text, std::size_t index) {
    return index == 0 ? 0 : OnBoundary(text, index - 1);
}

bool IsWordCharacter(WCHAR c) {
    return !WideIsSpace(c);
}

std::size_t NextWord(const WideStr& text, std::size_t index) {
    while (index < text.size() && IsWordCharacter(text[index]))
        ++index;
    while (index < text.size() && !IsWordCharacter(text[index]))
        ++index;
    return index;
}

std::size_t PreviousWord(const WideStr& text, std::size_t index) {
    while (index > 0 && !IsWordCharacter(text[index - 1]))
        --index;
    while (index > 0 && IsWordCharacter(text[index - 1]))
        --index;
    return index;
}

// Geometry.

int Margin() {
    return Scaled(2);
}

// One pixel at 96 dpi, as wide as a stroke of the text at every scale. The margin is wider,
// so the caret before the first character stays inside the box.
int CaretWidth() {
    return std::max(1, Scaled(1));
}

EditLayout::Measurer MeasurerOf(const MeasuringDC& dc) {
    return [&dc](WideView run, int* extents) {
        GetTextExtentExPointW(dc.Get(), run.data(), static_cast<int>(run.size()), 0, nullptr,
                              extents, nullptr);
    };
}

void Measure(HWND window, EditState& state) {
    if (state.measured)
        return;
    MeasuringDC dc(FontOf(window));
    state.lineHeight = dc.LineHeight();
    state.layout.Build(state.text, state.passwordChar, MeasurerOf(dc));
    state.measured = true;
}

// The units [start, start + inserted) of the text replaced removed units: only the text around
// them is measured again, so that a key costs the same in a long text as in a short one.
void MeasureChange(HWND window, EditState& state, std::size_t start, std::size_t removed,
                   std::size_t inserted) {
    if (!state.measured)
        return;
    MeasuringDC dc(FontOf(window));
    state.layout.Replace(state.text, state.passwordChar, start, removed, inserted, MeasurerOf(dc));
}

// The x of the boundary before unit index, from the start of the text.
int TextX(const EditState& state, std::size_t index) {
    return state.layout.X(index);
}

int TextWidth(const EditState& state) {
    return state.layout.Width();
}

// The first boundary whose x is at least x, or the text's length + 1 when none is.
std::size_t FirstBoundaryAtOrPast(const EditState& state, int x) {
    std::size_t index = state.layout.FirstAtOrPast(x);
    // Both units of a surrogate pair end at the same x: the boundary is after the pair.
    if (index <= state.text.size() && OnBoundary(state.text, index) != index)
        ++index;
    return index;
}

int AreaWidth(HWND window) {
    RECT client;
    GetClientRect(window, &client);
    return std::max(1, static_cast<int>(client.right) - 2 * Margin());
}

// Where the text starts in client coordinates: the margin, the alignment and the scrolling.
int TextOrigin(HWND window, const EditState& state) {
    const int area = AreaWidth(window);
    const int width = TextWidth(state);
    int offset = 0;
    if (width < area) {
        const DWORD align = StyleOf(window) & (ES_CENTER | ES_RIGHT);
        if (align == ES_CENTER)
            offset = (area - width) / 2;
        else if (align == ES_RIGHT)
            offset = area - width - 1;
    }
    return Margin() + offset - state.scroll;
}

int TextTop(HWND window, const EditState& state) {
    RECT client;
    GetClientRect(window, &client);
    return std::max(0, (static_cast<int>(client.bottom) - state.lineHeight) / 2);
}

// The boundary for a client x: of the two boundaries around it, the first while x is left of
// the middle of the character between them (rounded down), the second from the middle on.
std::size_t IndexAt(HWND window, EditState& state, int x) {
    Measure(window, state);
    const int textX = x - TextOrigin(window, state);
    const std::size_t after = FirstBoundaryAtOrPast(state, textX);
    if (after == 0)
        return 0;
    // The boundary left of textX: the first one at the x of the boundary before after.
    const int beforeX = TextX(state, PreviousBoundary(state.text, after));
    const std::size_t before = FirstBoundaryAtOrPast(state, beforeX);
    if (after > state.text.size())
        return before;
    const int middle = beforeX + (TextX(state, after) - beforeX) / 2;
    return textX < middle ? before : after;
}

// Scrolls sideways so that the caret is inside the box; with the text fitting, not at all.
void KeepCaretVisible(HWND window, EditState& state) {
    Measure(window, state);
    if (!HasStyle(window, ES_AUTOHSCROLL)) {
        state.scroll = 0;
        return;
    }
    const int area = AreaWidth(window);
    const int caretX = TextX(state, state.caret);
    if (caretX < state.scroll)
        state.scroll = std::max(0, caretX - area / 3);
    else if (caretX > state.scroll + area - 1)
        state.scroll = caretX - area + 1;
    // No empty room right of the text while some of it is hidden on the left.
    state.scroll = std::clamp(state.scroll, 0, std::max(0, TextWidth(state) + 1 - area));
}

// Changing the text.

// Shows a changed text; the layout is already up to date or was dropped.
void Changed(HWND window, EditState& state) {
    KeepCaretVisible(window, state);
    InvalidateRect(window, nullptr, FALSE);
}

// The window's own copy of the text, which other threads read, changed as the box's text was:
// copying the whole text on each key would make typing cost more the longer the text.
void ChangeWindowCopy(HWND window, const EditState& state, std::size_t start, std::size_t removed,
                      WideView inserted) {
    std::lock_guard guard(window::WindowLock());
    window::Window* own = window::Find(window);
    if (!own)
        return;
    if (own->text.size() + inserted.size() == state.text.size() + removed)
        own->text.replace(start, removed, inserted);
    else
        own->text = state.text;
}

// Replaces the units [start, start + removed) with inserted and puts the selection at anchor
// and caret. The change that would take it back is kept for undo, rather than a copy of the
// whole text, so that a key costs the same in a long text as in a short one.
void ChangeText(HWND window, EditState& state, std::size_t start, std::size_t removed,
                WideView inserted, std::size_t anchor, std::size_t caret) {
    WideStr removedText = state.text.substr(start, removed);
    state.text.replace(start, removed, inserted);
    ChangeWindowCopy(window, state, start, removed, inserted);
    state.canUndo = true;
    state.undoStart = start;
    state.undoLength = inserted.size();
    state.undoText = std::move(removedText);
    state.undoAnchor = state.anchor;
    state.undoCaret = state.caret;
    state.anchor = anchor;
    state.caret = caret;
    state.modified = true;
    MeasureChange(window, state, start, removed, inserted.size());
    Changed(window, state);
}

void Redraw(HWND window, EditState& state) {
    KeepCaretVisible(window, state);
    InvalidateRect(window, nullptr, FALSE);
}

// The units of insert that fit in place of the selection, given the limit and, without
// sideways scrolling, the width of the box.
std::size_t FittingLength(HWND window, EditState& state, const WideStr& insert) {
    const std::size_t at = state.SelectionStart();
    const std::size_t keptLength = state.text.size() - (state.SelectionEnd() - at);
    std::size_t count =
        std::min(insert.size(), state.limit > keptLength ? state.limit - keptLength : 0);
    if (count < insert.size() && count > 0 && IsLowSurrogate(insert[count]))
        --count;
    if (HasStyle(window, ES_AUTOHSCROLL) || count == 0)
        return count;
    // Here the whole text fits in the box, so measuring it is cheap.
    MeasuringDC dc(FontOf(window));
    const int area = AreaWidth(window);
    WideStr kept = state.text;
    kept.erase(at, state.SelectionEnd() - at);
    while (count > 0) {
        WideStr candidate = kept;
        candidate.insert(at, insert, 0, count);
        if (state.passwordChar)
            candidate.assign(candidate.size(), state.passwordChar);
        SIZE size{};
        GetTextExtentPoint32W(dc.Get(), candidate.c_str(), static_cast<int>(candidate.size()),
                              &size);
        if (size.cx <= area)
            break;
        count = OnBoundary(insert, count - 1);
    }
    return count;
}

// Replaces the selection with text; typed says the text comes from the keyboard, one
// character at a time, so ES_NUMBER applies. Returns whether anything changed.
bool ReplaceSelection(HWND window, EditState& state, WideView text, bool typed) {
    const DWORD style = StyleOf(window);
    WideStr insert(text.substr(0, std::min(text.find_first_of(u"\r\n"), text.size())));
    if (typed && (style & ES_NUMBER) &&
        std::any_of(insert.begin(), insert.end(), [](WCHAR c) { return c < u'0' || c > u'9'; }))
        return false;
    for (WCHAR& c : insert) {
        if (style & ES_UPPERCASE)
            c = WideToUpper(c);
        else if (style & ES_LOWERCASE)
            c = WideToLower(c);
    }
    const std::size_t fitting = FittingLength(window, state, insert);
    const bool cut = fitting < insert.size();
    insert.resize(fitting);
    if (insert.empty() && !state.HasSelection()) {
        if (cut)
            NotifyParent(window, EN_MAXTEXT);
        return false;
    }
    const std::size_t start = state.SelectionStart();
    const std::size_t caret = start + insert.size();
    ChangeText(window, state, start, state.SelectionEnd() - start, insert, caret, caret);
    NotifyParent(window, EN_UPDATE);
    NotifyParent(window, EN_CHANGE);
    if (cut)
        NotifyParent(window, EN_MAXTEXT);
    return true;
}

bool IsReadOnly(HWND window) {
    return HasStyle(window, ES_READONLY);
}

void DeleteSelection(HWND window, EditState& state) {
    if (state.HasSelection())
        ReplaceSelection(window, state, WideView(), false);
}

void Copy(const EditState& state) {
    if (!state.HasSelection() || state.passwordChar)
        return;
    SetClipboardText(
        WideView(state.text)
            .substr(state.SelectionStart(), state.SelectionEnd() - state.SelectionStart()));
}

void Cut(HWND window, EditState& state) {
    if (IsReadOnly(window) || state.passwordChar)
        return;
    Copy(state);
    DeleteSelection(window, state);
}

void Paste(HWND window, EditState& state) {
    if (IsReadOnly(window))
        return;
    if (auto text = GetClipboardText())
        ReplaceSelection(window, state, *text, false);
    else if (state.passwordChar)
        // A password box cannot show what its selection holds, so a paste always replaces
        // it, with nothing when the clipboard is empty.
        DeleteSelection(window, state);
}

bool Undo(HWND window, EditState& state) {
    if (!state.canUndo || IsReadOnly(window))
        return false;
    // Undoing keeps the change it undid, so a second undo does it again.
    const WideStr back = std::move(state.undoText);
    ChangeText(window, state, state.undoStart, state.undoLength, back, state.undoAnchor,
               state.undoCaret);
    NotifyParent(window, EN_UPDATE);
    NotifyParent(window, EN_CHANGE);
    return true;
}

// The caret moves to index; with extend the selection grows or shrinks with it.
void MoveCaret(HWND window, EditState& state, std::size_t index, bool extend) {
    state.caret = OnBoundary(state.text, index);
    if (!extend)
        state.anchor = state.caret;
    Redraw(window, state);
}

void SelectAll(HWND window, EditState& state) {
    state.anchor = 0;
    state.caret = state.text.size();
    Redraw(window, state);
}

// Messages.

LRESULT OnSetText(HWND window, EditState& state, LPARAM lParam) {
    state.text = lParam ? WideStr(reinterpret_cast<LPCWSTR>(lParam)) : WideStr();
    state.anchor = state.caret = 0;
    state.scroll = 0;
    state.modified = false;
    state.canUndo = false;
    state.measured = false;
    DefWindowProcW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(state.text.c_str()));
    Changed(window, state);
    NotifyParent(window, EN_UPDATE);
    NotifyParent(window, EN_CHANGE);
    return TRUE;
}

LRESULT OnGetText(const EditState& state, WPARAM capacity, LPARAM buffer) {
    if (!buffer || capacity == 0)
        return 0;
    return static_cast<LRESULT>(WideCopy(reinterpret_cast<LPWSTR>(buffer), capacity, state.text));
}

LRESULT OnGetSel(const EditState& state, WPARAM startOut, LPARAM endOut) {
    const auto start = static_cast<DWORD>(state.SelectionStart());
    const auto end = static_cast<DWORD>(state.SelectionEnd());
    if (startOut)
        *reinterpret_cast<DWORD*>(startOut) = start;
    if (endOut)
        *reinterpret_cast<DWORD*>(endOut) = end;
    return MAKELPARAM(static_cast<WORD>(std::min<DWORD>(start, 0xFFFF)),
                      static_cast<WORD>(std::min<DWORD>(end, 0xFFFF)));
}

LRESULT OnSetSel(HWND window, EditState& state, WPARAM wParam, LPARAM lParam) {
    const auto start = static_cast<INT_PTR>(wParam);
    const auto end = static_cast<INT_PTR>(lParam);
    const std::size_t length = state.text.size();
    if (start < 0) {
        // -1 as the start removes the selection and leaves the caret where it is.
        state.anchor = state.caret;
    } else {
        state.anchor =
            OnBoundary(state.text, std::min<std::size_t>(static_cast<std::size_t>(start), length));
        state.caret =
            end < 0 ? length
                    : OnBoundary(state.text,
                                 std::min<std::size_t>(static_cast<std::size_t>(end), length));
    }
    Redraw(window, state);
    return 0;
}

LRESULT OnLimitText(EditState& state, WPARAM limit) {
    state.limit = limit == 0 ? kLargestLimit : std::min<std::size_t>(limit, kLargestLimit);
    return 0;
}

LRESULT OnSetReadOnly(HWND window, WPARAM readOnly) {
    const DWORD style = StyleOf(window);
    SetWindowLongW(
        window, GWL_STYLE,
        static_cast<LONG_PTR>(readOnly ? (style | ES_READONLY) : (style & ~ES_READONLY)));
    InvalidateRect(window, nullptr, FALSE);
    return TRUE;
}

// The client position of a character. The boundary after the last character is no
// character, so it has no position to give; the box itself finds it with TextX.
LRESULT OnPosFromChar(HWND window, EditState& state, WPARAM index) {
    Measure(window, state);
    if (index >= state.text.size())
        return -1;
    const int x = TextOrigin(window, state) + TextX(state, index);
    return MAKELPARAM(static_cast<WORD>(static_cast<short>(x)),
                      static_cast<WORD>(TextTop(window, state)));
}

LRESULT OnCharFromPos(HWND window, EditState& state, LPARAM point) {
    return MAKELPARAM(static_cast<WORD>(IndexAt(window, state, GET_X_LPARAM(point))), 0);
}

LRESULT OnGetRect(HWND window, EditState& state, LPARAM rectOut) {
    if (!rectOut)
        return 0;
    Measure(window, state);
    RECT client;
    GetClientRect(window, &client);
    const int top = TextTop(window, state);
    *reinterpret_cast<RECT*>(rectOut) =
        RECT{Margin(), top, client.right - Margin(), top + state.lineHeight};
    return 0;
}

bool IsShift(WPARAM key) {
    return key == VK_SHIFT || key == VK_LSHIFT || key == VK_RSHIFT;
}
bool IsControl(WPARAM key) {
    return key == VK_CONTROL || key == VK_LCONTROL || key == VK_RCONTROL;
}

void OnControlKey(HWND window, EditState& state, WPARAM key) {
    switch (key) {
    case 'A':
        SelectAll(window, state);
        break;
    case 'C':
        Copy(state);
        break;
    case 'X':
        Cut(window, state);
        break;
    case 'V':
        Paste(window, state);
        break;
    case 'Z':
        Undo(window, state);
        break;
    default:
        break;
    }
}

void DeleteForward(HWND window, EditState& state) {
    if (IsReadOnly(window))
        return;
    if (!state.HasSelection()) {
        if (state.caret >= state.text.size())
            return;
        state.anchor = NextBoundary(state.text, state.caret);
    }
    ReplaceSelection(window, state, WideView(), false);
}

// Whether a window is one of the dialog manager's, whose window class is "Dialog".
bool IsDialog(HWND window) {
    WCHAR className[16] = {0};
    return window && GetClassNameW(window, className, 16) > 0 &&
           WideEqualNoCase(className, u"Dialog");
}

// Up and down have nowhere to go in one line. In a dialog they move the focus to the previous
// or the next box, as the D-pad moves through a form, and the box that gets the focus has its
// text selected, as when the dialog manager moves it.
void MoveFocusInDialog(HWND window, bool previous) {
    HWND parent = GetParent(window);
    if (IsDialog(parent))
        SendMessageW(parent, WM_NEXTDLGCTL, previous ? 1 : 0, 0);
}

void OnKeyDown(HWND window, EditState& state, WPARAM key) {
    if (IsShift(key)) {
        state.shiftDown = true;
        return;
    }
    if (IsControl(key)) {
        state.controlDown = true;
        return;
    }
    const bool extend = state.shiftDown;
    const WideStr& text = state.text;
    switch (key) {
    case VK_LEFT:
        if (state.HasSelection() && !extend)
            MoveCaret(window, state, state.SelectionStart(), false);
        else
            MoveCaret(window, state,
                      state.controlDown ? PreviousWord(text, state.caret)
                                        : PreviousBoundary(text, state.caret),
                      extend);
        break;
    case VK_RIGHT:
        if (state.HasSelection() && !extend)
            MoveCaret(window, state, state.SelectionEnd(), false);
        else
            MoveCaret(window, state,
                      state.controlDown ? NextWord(text, state.caret)
                                        : NextBoundary(text, state.caret),
                      extend);
        break;
    case VK_UP:
    case VK_DOWN:
        MoveFocusInDialog(window, key == VK_UP);
        break;
    case VK_HOME:
        MoveCaret(window, state, 0, extend);
        break;
    case VK_END:
        MoveCaret(window, state, text.size(), extend);
        break;
    case VK_DELETE:
        if (state.shiftDown)
            Cut(window, state);
        else
            DeleteForward(window, state);
        break;
    case VK_INSERT:
        if (state.controlDown)
            Copy(state);
        else if (state.shiftDown)
            Paste(window, state);
        break;
    default:
        if (state.controlDown)
            OnControlKey(window, state, key);
        break;
    }
}

void OnKeyUp(EditState& state, WPARAM key) {
    if (IsShift(key))
        state.shiftDown = false;
    else if (IsControl(key))
        state.controlDown = false;
}

void OnChar(HWND window, EditState& state, WPARAM code) {
    const auto c = static_cast<WCHAR>(code);
    switch (c) {
    case 0x01:
        SelectAll(window, state);
        return;
    case 0x03:
        Copy(state);
        return;
    case 0x16:
        Paste(window, state);
        return;
    case 0x18:
        Cut(window, state);
        return;
    case 0x1A:
        Undo(window, state);
        return;
    case 0x08:
        if (IsReadOnly(window))
            return;
        if (!state.HasSelection()) {
            if (state.caret == 0)
                return;
            state.anchor = PreviousBoundary(state.text, state.caret);
        }
        ReplaceSelection(window, state, WideView(), false);
        return;
    default:
        break;
    }
    // With Control held the key was a command, and the character it made is not typed.
    if (c < 0x20 || c == 0x7F || state.controlDown || IsReadOnly(window))
        return;
    ReplaceSelection(window, state, WideView(&c, 1), true);
}

void OnStylusDown(HWND window, EditState& state, LPARAM point, bool doubleTap) {
    if (HasStyle(window, WS_DISABLED))
        return;
    if (GetFocus() != window)
        SetFocus(window);
    const std::size_t index = IndexAt(window, state, GET_X_LPARAM(point));
    if (doubleTap) {
        state.anchor = PreviousWord(state.text, std::min(index + 1, state.text.size()));
        std::size_t end = state.anchor;
        while (end < state.text.size() && IsWordCharacter(state.text[end]))
            ++end;
        state.caret = end;
        Redraw(window, state);
        return;
    }
    MoveCaret(window, state, index, state.shiftDown);
    SetCapture(window);
    state.tracking = true;
}

void OnStylusMove(HWND window, EditState& state, LPARAM point) {
    if (state.tracking)
        MoveCaret(window, state, IndexAt(window, state, GET_X_LPARAM(point)), true);
}

void OnStylusUp(HWND window, EditState& state, LPARAM point) {
    if (!state.tracking)
        return;
    state.tracking = false;
    ReleaseCapture();
    MoveCaret(window, state, IndexAt(window, state, GET_X_LPARAM(point)), true);
}

void OnFocus(HWND window, EditState& state, bool focused) {
    state.focused = focused;
    if (focused) {
        state.shiftDown = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
        state.controlDown = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
    } else if (state.tracking) {
        state.tracking = false;
        ReleaseCapture();
    }
    InvalidateRect(window, nullptr, FALSE);
    NotifyParent(window, focused ? EN_SETFOCUS : EN_KILLFOCUS);
}

// The box takes every arrow key, whatever key the dialog manager asks about; up and down it
// hands on to its dialog itself (OnKeyDown).
LRESULT OnGetDlgCode() {
    return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
}

// Painting.

void DrawTextRun(HDC dc, HWND window, const EditState& state, const RECT& clip, COLORREF colour) {
    // Only the units that can show inside clip are drawn, so a very long text costs no more
    // than the box is wide: from the first whose right edge is inside clip to the first
    // boundary at or past its right side.
    const WideStr& text = state.text;
    const int origin = TextOrigin(window, state);
    const std::size_t pastLeft = state.layout.FirstAtOrPast(clip.left - origin + 1);
    if (pastLeft > text.size())
        return;
    const std::size_t first = pastLeft == 0 ? 0 : OnBoundary(text, pastLeft - 1);
    const std::size_t last =
        std::max(first, std::min(FirstBoundaryAtOrPast(state, clip.right - origin), text.size()));
    if (last <= first)
        return;
    const WideStr masked(state.passwordChar ? last - first : 0, state.passwordChar);
    SetTextColor(dc, colour);
    ExtTextOutW(dc, origin + TextX(state, first), TextTop(window, state), ETO_CLIPPED, &clip,
                state.passwordChar ? masked.c_str() : text.c_str() + first,
                static_cast<UINT>(last - first), nullptr);
}

void OnPaint(HWND window, EditState& state) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    if (!dc)
        return;
    Measure(window, state);
    RECT client;
    GetClientRect(window, &client);
    const DWORD style = StyleOf(window);
    const bool disabled = (style & WS_DISABLED) != 0;
    const bool readOnly = (style & ES_READONLY) != 0;
    FillSolid(dc, client, GetSysColor(disabled || readOnly ? COLOR_BTNFACE : COLOR_WINDOW));

    FontSelection font(dc, FontOf(window));
    SetBkMode(dc, TRANSPARENT);
    const RECT area{Margin(), 0, client.right - Margin(), client.bottom};
    DrawTextRun(dc, window, state, area, GetSysColor(disabled ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT));

    const int origin = TextOrigin(window, state);
    const int top = TextTop(window, state);
    const bool showSelection = state.HasSelection() && (state.focused || (style & ES_NOHIDESEL));
    if (showSelection) {
        RECT selection{std::max<LONG>(area.left, origin + TextX(state, state.SelectionStart())),
                       top, std::min<LONG>(area.right, origin + TextX(state, state.SelectionEnd())),
                       top + state.lineHeight};
        if (selection.right > selection.left) {
            FillSolid(dc, selection, GetSysColor(COLOR_HIGHLIGHT));
            DrawTextRun(dc, window, state, selection, GetSysColor(COLOR_HIGHLIGHTTEXT));
        }
    }
    if (state.focused && !state.HasSelection() && !disabled) {
        // The caret takes the columns just left of its boundary: the gap before the character
        // at the caret, and before the first character the box's margin. Drawn from the
        // boundary rightwards it would cover the character's first column, where a smoothed
        // glyph with little left bearing ("G", "L") already has ink.
        const int x = origin + TextX(state, state.caret);
        const int width = CaretWidth();
        if (x - width >= 0 && x <= static_cast<int>(client.right)) {
            RECT caret{x - width, top, x, top + state.lineHeight};
            FillSolid(dc, caret, GetSysColor(COLOR_WINDOWTEXT));
        }
    }
    EndPaint(window, &paint);
}

void Edit::OnCreate(const CREATESTRUCTW* create) {
    if (HasStyle(window_, ES_PASSWORD))
        state_.passwordChar = u'*';
    state_.text = create && create->lpszName ? WideStr(create->lpszName) : WideStr();
    state_.measured = false;
}

LRESULT Edit::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    HWND window = window_;
    EditState& s = state_;
    switch (message) {
    case WM_CREATE:
        OnCreate(reinterpret_cast<const CREATESTRUCTW*>(lParam));
        return 0;
    case WM_NCDESTROY:
        return 0;
    case WM_PAINT:
        OnPaint(window, s);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_SIZE:
        Redraw(window, s);
        return 0;
    case WM_ENABLE:
        InvalidateRect(window, nullptr, FALSE);
        return 0;
    case WM_SETFONT:
        DefWindowProcW(window, message, wParam, lParam);
        s.measured = false;
        Redraw(window, s);
        return 0;
    case WM_SETTEXT:
        return OnSetText(window, s, lParam);
    case WM_GETTEXT:
        return OnGetText(s, wParam, lParam);
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(s.text.size());
    case WM_GETDLGCODE:
        return OnGetDlgCode();
    case WM_SETFOCUS:
        OnFocus(window, s, true);
        return 0;
    case WM_KILLFOCUS:
        OnFocus(window, s, false);
        return 0;
    case WM_KEYDOWN:
        OnKeyDown(window, s, wParam);
        return 0;
    case WM_KEYUP:
        OnKeyUp(s, wParam);
        return 0;
    case WM_CHAR:
        // A character is answered with 1, whether the box typed it or not.
        OnChar(window, s, wParam);
        return 1;
    case WM_LBUTTONDOWN:
        OnStylusDown(window, s, lParam, false);
        return 0;
    case WM_LBUTTONDBLCLK:
        OnStylusDown(window, s, lParam, true);
        return 0;
    case WM_MOUSEMOVE:
        OnStylusMove(window, s, lParam);
        return 0;
    case WM_LBUTTONUP:
        OnStylusUp(window, s, lParam);
        return 0;
    case WM_CANCELMODE:
        if (s.tracking) {
            s.tracking = false;
            ReleaseCapture();
        }
        return 0;
    case WM_COPY:
        Copy(s);
        return 0;
    case WM_CUT:
        Cut(window, s);
        return 0;
    case WM_PASTE:
        Paste(window, s);
        return 0;
    case WM_CLEAR:
        if (!IsReadOnly(window))
            DeleteSelection(window, s);
        return 0;
    case WM_UNDO:
    case EM_UNDO:
        return Undo(window, s) ? TRUE : FALSE;
    case EM_CANUNDO:
        return s.canUndo ? TRUE : FALSE;
    case EM_EMPTYUNDOBUFFER:
        s.canUndo = false;
        return 0;
    case EM_GETSEL:
        return OnGetSel(s, wParam, lParam);
    case EM_SETSEL:
        return OnSetSel(window, s, wParam, lParam);
    case EM_REPLACESEL:
        if (lParam)
            ReplaceSelection(window, s, WideView(reinterpret_cast<LPCWSTR>(lParam)), false);
        return 0;
    case EM_SCROLLCARET:
        Redraw(window, s);
        return TRUE;
    case EM_LIMITTEXT:
        return OnLimitText(s, wParam);
    case EM_GETLIMITTEXT:
        return static_cast<LRESULT>(s.limit);
    case EM_SETREADONLY:
        return OnSetReadOnly(window, wParam);
    case EM_GETMODIFY:
        return s.modified ? TRUE : FALSE;
    case EM_SETMODIFY:
        s.modified = wParam != 0;
        return 0;
    case EM_GETLINECOUNT:
        return 1;
    case EM_GETRECT:
        return OnGetRect(window, s, lParam);
    case EM_POSFROMCHAR:
        return OnPosFromChar(window, s, wParam);
    case EM_CHARFROMPOS:
        return OnCharFromPos(window, s, lParam);
    case EM_SETPASSWORDCHAR:
        s.passwordChar = static_cast<WCHAR>(wParam);
        s.measured = false;
        Redraw(window, s);
        return 0;
    case EM_SETINPUTMODE:
        s.inputMode = lParam;
        return TRUE;
    case EM_GETINPUTMODE:
        return s.inputMode;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

} // namespace

void RegisterEditClass() {
    support::RegisterControlClass<Edit>(WC_EDITW, kDoubleClicks);
}

} // namespace controls
