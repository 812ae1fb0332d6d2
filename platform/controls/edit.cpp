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

class Edit {
public:
    explicit Edit(HWND window) : window_(window) {}

    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);

private:
    std::size_t SelectionStart() const { return std::min(anchor_, caret_); }
    std::size_t SelectionEnd() const { return std::max(anchor_, caret_); }
    bool HasSelection() const { return anchor_ != caret_; }

    // Measuring and geometry.
    void Measure();
    void MeasureChange(std::size_t start, std::size_t removed, std::size_t inserted);
    int TextX(std::size_t index) const;
    int TextWidth() const;
    std::size_t FirstBoundaryAtOrPast(int x) const;
    int TextOrigin() const;
    int TextTop() const;
    std::size_t IndexAt(int x);
    void KeepCaretVisible();

    // Changing the text and the selection.
    void Changed();
    void ChangeWindowCopy(std::size_t start, std::size_t removed, WideView inserted) const;
    void ChangeText(std::size_t start, std::size_t removed, WideView inserted, std::size_t anchor,
                    std::size_t caret);
    void Redraw();
    std::size_t FittingLength(const WideStr& insert);
    bool ReplaceSelection(WideView text, bool typed);
    void DeleteSelection();
    void Copy() const;
    void Cut();
    void Paste();
    bool Undo();
    void MoveCaret(std::size_t index, bool extend);
    void SelectAll();
    void DeleteForward();

    // Messages.
    void OnCreate(const CREATESTRUCTW* create);
    LRESULT OnSetText(LPARAM lParam);
    LRESULT OnGetText(WPARAM capacity, LPARAM buffer) const;
    LRESULT OnGetSel(WPARAM startOut, LPARAM endOut) const;
    LRESULT OnSetSel(WPARAM wParam, LPARAM lParam);
    LRESULT OnLimitText(WPARAM limit);
    LRESULT OnPosFromChar(WPARAM index);
    LRESULT OnCharFromPos(LPARAM point);
    LRESULT OnGetRect(LPARAM rectOut);
    void OnControlKey(WPARAM key);
    void OnKeyDown(WPARAM key);
    void OnKeyUp(WPARAM key);
    void OnChar(WPARAM code);
    void OnStylusDown(LPARAM point, bool doubleTap);
    void OnStylusMove(LPARAM point);
    void OnStylusUp(LPARAM point);
    void OnCancelMode();
    void OnFocus(bool focused);
    void DrawTextRun(HDC dc, const RECT& clip, COLORREF colour) const;
    void OnPaint();

    HWND window_;
    WideStr text_;
    std::size_t anchor_ = 0; // the fixed end of the selection
    std::size_t caret_ = 0;  // the moving end, where the caret is
    int scroll_ = 0;         // pixels of the text left of the visible area
    std::size_t limit_ = kDefaultLimit;
    LPARAM inputMode_ = EIM_SPELL;
    WCHAR passwordChar_ = 0;
    bool modified_ = false;
    bool focused_ = false;
    bool tracking_ = false;
    // The modifier keys as this box saw them arrive, in order with the other keys: a simulated
    // Shift press reaches the box before the arrow it modifies, even when both were queued
    // before the box handled either.
    bool shiftDown_ = false;
    bool controlDown_ = false;
    // Undo of the last change: the units [undoStart, undoStart + undoLength) of the text go
    // back to undoText, and the selection to what it was.
    bool canUndo_ = false;
    std::size_t undoStart_ = 0;
    std::size_t undoLength_ = 0;
    WideStr undoText_;
    std::size_t undoAnchor_ = 0;
    std::size_t undoCaret_ = 0;
    // The shown text measured; valid while measured is set.
    EditLayout layout_;
    bool measured_ = false;
    int lineHeight_ = 0;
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

void Edit::Measure() {
    if (measured_)
        return;
    MeasuringDC dc(FontOf(window_));
    lineHeight_ = dc.LineHeight();
    layout_.Build(text_, passwordChar_, MeasurerOf(dc));
    measured_ = true;
}

// The units [start, start + inserted) of the text replaced removed units: only the text around
// them is measured again, so that a key costs the same in a long text as in a short one.
void Edit::MeasureChange(std::size_t start, std::size_t removed, std::size_t inserted) {
    if (!measured_)
        return;
    MeasuringDC dc(FontOf(window_));
    layout_.Replace(text_, passwordChar_, start, removed, inserted, MeasurerOf(dc));
}

// The x of the boundary before unit index, from the start of the text.
int Edit::TextX(std::size_t index) const {
    return layout_.X(index);
}

int Edit::TextWidth() const {
    return layout_.Width();
}

// The first boundary whose x is at least x, or the text's length + 1 when none is.
std::size_t Edit::FirstBoundaryAtOrPast(int x) const {
    std::size_t index = layout_.FirstAtOrPast(x);
    // Both units of a surrogate pair end at the same x: the boundary is after the pair.
    if (index <= text_.size() && OnBoundary(text_, index) != index)
        ++index;
    return index;
}

int AreaWidth(HWND window) {
    RECT client;
    GetClientRect(window, &client);
    return std::max(1, static_cast<int>(client.right) - 2 * Margin());
}

// Where the text starts in client coordinates: the margin, the alignment and the scrolling.
int Edit::TextOrigin() const {
    const int area = AreaWidth(window_);
    const int width = TextWidth();
    int offset = 0;
    if (width < area) {
        const DWORD align = StyleOf(window_) & (ES_CENTER | ES_RIGHT);
        if (align == ES_CENTER)
            offset = (area - width) / 2;
        else if (align == ES_RIGHT)
            offset = area - width - 1;
    }
    return Margin() + offset - scroll_;
}

int Edit::TextTop() const {
    RECT client;
    GetClientRect(window_, &client);
    return std::max(0, (static_cast<int>(client.bottom) - lineHeight_) / 2);
}

// The boundary for a client x: of the two boundaries around it, the first while x is left of
// the middle of the character between them (rounded down), the second from the middle on.
std::size_t Edit::IndexAt(int x) {
    Measure();
    const int textX = x - TextOrigin();
    const std::size_t after = FirstBoundaryAtOrPast(textX);
    if (after == 0)
        return 0;
    // The boundary left of textX: the first one at the x of the boundary before after.
    const int beforeX = TextX(PreviousBoundary(text_, after));
    const std::size_t before = FirstBoundaryAtOrPast(beforeX);
    if (after > text_.size())
        return before;
    const int middle = beforeX + (TextX(after) - beforeX) / 2;
    return textX < middle ? before : after;
}

// Scrolls sideways so that the caret is inside the box; with the text fitting, not at all.
void Edit::KeepCaretVisible() {
    Measure();
    if (!HasStyle(window_, ES_AUTOHSCROLL)) {
        scroll_ = 0;
        return;
    }
    const int area = AreaWidth(window_);
    const int caretX = TextX(caret_);
    if (caretX < scroll_)
        scroll_ = std::max(0, caretX - area / 3);
    else if (caretX > scroll_ + area - 1)
        scroll_ = caretX - area + 1;
    // No empty room right of the text while some of it is hidden on the left.
    scroll_ = std::clamp(scroll_, 0, std::max(0, TextWidth() + 1 - area));
}

// Changing the text.

// Shows a changed text; the layout is already up to date or was dropped.
void Edit::Changed() {
    KeepCaretVisible();
    InvalidateRect(window_, nullptr, FALSE);
}

// The window's own copy of the text, which other threads read, changed as the box's text was:
// copying the whole text on each key would make typing cost more the longer the text.
void Edit::ChangeWindowCopy(std::size_t start, std::size_t removed, WideView inserted) const {
    std::lock_guard guard(window::WindowLock());
    window::Window* own = window::Find(window_);
    if (!own)
        return;
    if (own->text.size() + inserted.size() == text_.size() + removed)
        own->text.replace(start, removed, inserted);
    else
        own->text = text_;
}

// Replaces the units [start, start + removed) with inserted and puts the selection at anchor
// and caret. The change that would take it back is kept for undo, rather than a copy of the
// whole text, so that a key costs the same in a long text as in a short one.
void Edit::ChangeText(std::size_t start, std::size_t removed, WideView inserted, std::size_t anchor,
                      std::size_t caret) {
    WideStr removedText = text_.substr(start, removed);
    text_.replace(start, removed, inserted);
    ChangeWindowCopy(start, removed, inserted);
    canUndo_ = true;
    undoStart_ = start;
    undoLength_ = inserted.size();
    undoText_ = std::move(removedText);
    undoAnchor_ = anchor_;
    undoCaret_ = caret_;
    anchor_ = anchor;
    caret_ = caret;
    modified_ = true;
    MeasureChange(start, removed, inserted.size());
    Changed();
}

void Edit::Redraw() {
    KeepCaretVisible();
    InvalidateRect(window_, nullptr, FALSE);
}

// The units of insert that fit in place of the selection, given the limit and, without
// sideways scrolling, the width of the box.
std::size_t Edit::FittingLength(const WideStr& insert) {
    const std::size_t at = SelectionStart();
    const std::size_t keptLength = text_.size() - (SelectionEnd() - at);
    std::size_t count = std::min(insert.size(), limit_ > keptLength ? limit_ - keptLength : 0);
    if (count < insert.size() && count > 0 && IsLowSurrogate(insert[count]))
        --count;
    if (HasStyle(window_, ES_AUTOHSCROLL) || count == 0)
        return count;
    // Here the whole text fits in the box, so measuring it is cheap.
    MeasuringDC dc(FontOf(window_));
    const int area = AreaWidth(window_);
    WideStr kept = text_;
    kept.erase(at, SelectionEnd() - at);
    while (count > 0) {
        WideStr candidate = kept;
        candidate.insert(at, insert, 0, count);
        if (passwordChar_)
            candidate.assign(candidate.size(), passwordChar_);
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
bool Edit::ReplaceSelection(WideView text, bool typed) {
    const DWORD style = StyleOf(window_);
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
    const std::size_t fitting = FittingLength(insert);
    const bool cut = fitting < insert.size();
    insert.resize(fitting);
    if (insert.empty() && !HasSelection()) {
        if (cut)
            NotifyParent(window_, EN_MAXTEXT);
        return false;
    }
    const std::size_t start = SelectionStart();
    const std::size_t caret = start + insert.size();
    ChangeText(start, SelectionEnd() - start, insert, caret, caret);
    NotifyParent(window_, EN_UPDATE);
    NotifyParent(window_, EN_CHANGE);
    if (cut)
        NotifyParent(window_, EN_MAXTEXT);
    return true;
}

bool IsReadOnly(HWND window) {
    return HasStyle(window, ES_READONLY);
}

void Edit::DeleteSelection() {
    if (HasSelection())
        ReplaceSelection(WideView(), false);
}

void Edit::Copy() const {
    if (!HasSelection() || passwordChar_)
        return;
    SetClipboardText(WideView(text_).substr(SelectionStart(), SelectionEnd() - SelectionStart()));
}

void Edit::Cut() {
    if (IsReadOnly(window_) || passwordChar_)
        return;
    Copy();
    DeleteSelection();
}

void Edit::Paste() {
    if (IsReadOnly(window_))
        return;
    if (auto text = GetClipboardText())
        ReplaceSelection(*text, false);
    else if (passwordChar_)
        // A password box cannot show what its selection holds, so a paste always replaces
        // it, with nothing when the clipboard is empty.
        DeleteSelection();
}

bool Edit::Undo() {
    if (!canUndo_ || IsReadOnly(window_))
        return false;
    // Undoing keeps the change it undid, so a second undo does it again.
    const WideStr back = std::move(undoText_);
    ChangeText(undoStart_, undoLength_, back, undoAnchor_, undoCaret_);
    NotifyParent(window_, EN_UPDATE);
    NotifyParent(window_, EN_CHANGE);
    return true;
}

// The caret moves to index; with extend the selection grows or shrinks with it.
void Edit::MoveCaret(std::size_t index, bool extend) {
    caret_ = OnBoundary(text_, index);
    if (!extend)
        anchor_ = caret_;
    Redraw();
}

void Edit::SelectAll() {
    anchor_ = 0;
    caret_ = text_.size();
    Redraw();
}

// Messages.

LRESULT Edit::OnSetText(LPARAM lParam) {
    text_ = lParam ? WideStr(reinterpret_cast<LPCWSTR>(lParam)) : WideStr();
    anchor_ = caret_ = 0;
    scroll_ = 0;
    modified_ = false;
    canUndo_ = false;
    measured_ = false;
    DefWindowProcW(window_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text_.c_str()));
    Changed();
    NotifyParent(window_, EN_UPDATE);
    NotifyParent(window_, EN_CHANGE);
    return TRUE;
}

LRESULT Edit::OnGetText(WPARAM capacity, LPARAM buffer) const {
    if (!buffer || capacity == 0)
        return 0;
    return static_cast<LRESULT>(WideCopy(reinterpret_cast<LPWSTR>(buffer), capacity, text_));
}

LRESULT Edit::OnGetSel(WPARAM startOut, LPARAM endOut) const {
    const auto start = static_cast<DWORD>(SelectionStart());
    const auto end = static_cast<DWORD>(SelectionEnd());
    if (startOut)
        *reinterpret_cast<DWORD*>(startOut) = start;
    if (endOut)
        *reinterpret_cast<DWORD*>(endOut) = end;
    return MAKELPARAM(static_cast<WORD>(std::min<DWORD>(start, 0xFFFF)),
                      static_cast<WORD>(std::min<DWORD>(end, 0xFFFF)));
}

LRESULT Edit::OnSetSel(WPARAM wParam, LPARAM lParam) {
    const auto start = static_cast<INT_PTR>(wParam);
    const auto end = static_cast<INT_PTR>(lParam);
    const std::size_t length = text_.size();
    if (start < 0) {
        // -1 as the start removes the selection and leaves the caret where it is.
        anchor_ = caret_;
    } else {
        anchor_ = OnBoundary(text_, std::min<std::size_t>(static_cast<std::size_t>(start), length));
        caret_ = end < 0 ? length
                         : OnBoundary(text_,
                                      std::min<std::size_t>(static_cast<std::size_t>(end), length));
    }
    Redraw();
    return 0;
}

LRESULT Edit::OnLimitText(WPARAM limit) {
    limit_ = limit == 0 ? kLargestLimit : std::min<std::size_t>(limit, kLargestLimit);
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
LRESULT Edit::OnPosFromChar(WPARAM index) {
    Measure();
    if (index >= text_.size())
        return -1;
    const int x = TextOrigin() + TextX(index);
    return MAKELPARAM(static_cast<WORD>(static_cast<short>(x)), static_cast<WORD>(TextTop()));
}

LRESULT Edit::OnCharFromPos(LPARAM point) {
    return MAKELPARAM(static_cast<WORD>(IndexAt(GET_X_LPARAM(point))), 0);
}

LRESULT Edit::OnGetRect(LPARAM rectOut) {
    if (!rectOut)
        return 0;
    Measure();
    RECT client;
    GetClientRect(window_, &client);
    const int top = TextTop();
    *reinterpret_cast<RECT*>(rectOut) =
        RECT{Margin(), top, client.right - Margin(), top + lineHeight_};
    return 0;
}

bool IsShift(WPARAM key) {
    return key == VK_SHIFT || key == VK_LSHIFT || key == VK_RSHIFT;
}
bool IsControl(WPARAM key) {
    return key == VK_CONTROL || key == VK_LCONTROL || key == VK_RCONTROL;
}

void Edit::OnControlKey(WPARAM key) {
    switch (key) {
    case 'A':
        SelectAll();
        break;
    case 'C':
        Copy();
        break;
    case 'X':
        Cut();
        break;
    case 'V':
        Paste();
        break;
    case 'Z':
        Undo();
        break;
    default:
        break;
    }
}

void Edit::DeleteForward() {
    if (IsReadOnly(window_))
        return;
    if (!HasSelection()) {
        if (caret_ >= text_.size())
            return;
        anchor_ = NextBoundary(text_, caret_);
    }
    ReplaceSelection(WideView(), false);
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

void Edit::OnKeyDown(WPARAM key) {
    if (IsShift(key)) {
        shiftDown_ = true;
        return;
    }
    if (IsControl(key)) {
        controlDown_ = true;
        return;
    }
    const bool extend = shiftDown_;
    const WideStr& text = text_;
    switch (key) {
    case VK_LEFT:
        if (HasSelection() && !extend)
            MoveCaret(SelectionStart(), false);
        else
            MoveCaret(controlDown_ ? PreviousWord(text, caret_) : PreviousBoundary(text, caret_),
                      extend);
        break;
    case VK_RIGHT:
        if (HasSelection() && !extend)
            MoveCaret(SelectionEnd(), false);
        else
            MoveCaret(controlDown_ ? NextWord(text, caret_) : NextBoundary(text, caret_), extend);
        break;
    case VK_UP:
    case VK_DOWN:
        MoveFocusInDialog(window_, key == VK_UP);
        break;
    case VK_HOME:
        MoveCaret(0, extend);
        break;
    case VK_END:
        MoveCaret(text.size(), extend);
        break;
    case VK_DELETE:
        if (shiftDown_)
            Cut();
        else
            DeleteForward();
        break;
    case VK_INSERT:
        if (controlDown_)
            Copy();
        else if (shiftDown_)
            Paste();
        break;
    default:
        if (controlDown_)
            OnControlKey(key);
        break;
    }
}

void Edit::OnKeyUp(WPARAM key) {
    if (IsShift(key))
        shiftDown_ = false;
    else if (IsControl(key))
        controlDown_ = false;
}

void Edit::OnChar(WPARAM code) {
    const auto c = static_cast<WCHAR>(code);
    switch (c) {
    case 0x01:
        SelectAll();
        return;
    case 0x03:
        Copy();
        return;
    case 0x16:
        Paste();
        return;
    case 0x18:
        Cut();
        return;
    case 0x1A:
        Undo();
        return;
    case 0x08:
        if (IsReadOnly(window_))
            return;
        if (!HasSelection()) {
            if (caret_ == 0)
                return;
            anchor_ = PreviousBoundary(text_, caret_);
        }
        ReplaceSelection(WideView(), false);
        return;
    default:
        break;
    }
    // With Control held the key was a command, and the character it made is not typed.
    if (c < 0x20 || c == 0x7F || controlDown_ || IsReadOnly(window_))
        return;
    ReplaceSelection(WideView(&c, 1), true);
}

void Edit::OnStylusDown(LPARAM point, bool doubleTap) {
    if (HasStyle(window_, WS_DISABLED))
        return;
    if (GetFocus() != window_)
        SetFocus(window_);
    const std::size_t index = IndexAt(GET_X_LPARAM(point));
    if (doubleTap) {
        anchor_ = PreviousWord(text_, std::min(index + 1, text_.size()));
        std::size_t end = anchor_;
        while (end < text_.size() && IsWordCharacter(text_[end]))
            ++end;
        caret_ = end;
        Redraw();
        return;
    }
    MoveCaret(index, shiftDown_);
    SetCapture(window_);
    tracking_ = true;
}

void Edit::OnStylusMove(LPARAM point) {
    if (tracking_)
        MoveCaret(IndexAt(GET_X_LPARAM(point)), true);
}

void Edit::OnStylusUp(LPARAM point) {
    if (!tracking_)
        return;
    tracking_ = false;
    ReleaseCapture();
    MoveCaret(IndexAt(GET_X_LPARAM(point)), true);
}

void Edit::OnCancelMode() {
    if (!tracking_)
        return;
    tracking_ = false;
    ReleaseCapture();
}

void Edit::OnFocus(bool focused) {
    focused_ = focused;
    if (focused) {
        shiftDown_ = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
        controlDown_ = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
    } else if (tracking_) {
        tracking_ = false;
        ReleaseCapture();
    }
    InvalidateRect(window_, nullptr, FALSE);
    NotifyParent(window_, focused ? EN_SETFOCUS : EN_KILLFOCUS);
}

// The box takes every arrow key, whatever key the dialog manager asks about; up and down it
// hands on to its dialog itself (OnKeyDown).
LRESULT OnGetDlgCode() {
    return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
}

// Painting.

void Edit::DrawTextRun(HDC dc, const RECT& clip, COLORREF colour) const {
    // Only the units that can show inside clip are drawn, so a very long text costs no more
    // than the box is wide: from the first whose right edge is inside clip to the first
    // boundary at or past its right side.
    const WideStr& text = text_;
    const int origin = TextOrigin();
    const std::size_t pastLeft = layout_.FirstAtOrPast(clip.left - origin + 1);
    if (pastLeft > text.size())
        return;
    const std::size_t first = pastLeft == 0 ? 0 : OnBoundary(text, pastLeft - 1);
    const std::size_t last =
        std::max(first, std::min(FirstBoundaryAtOrPast(clip.right - origin), text.size()));
    if (last <= first)
        return;
    const WideStr masked(passwordChar_ ? last - first : 0, passwordChar_);
    SetTextColor(dc, colour);
    ExtTextOutW(dc, origin + TextX(first), TextTop(), ETO_CLIPPED, &clip,
                passwordChar_ ? masked.c_str() : text.c_str() + first,
                static_cast<UINT>(last - first), nullptr);
}

void Edit::OnPaint() {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window_, &paint);
    if (!dc)
        return;
    Measure();
    RECT client;
    GetClientRect(window_, &client);
    const DWORD style = StyleOf(window_);
    const bool disabled = (style & WS_DISABLED) != 0;
    const bool readOnly = (style & ES_READONLY) != 0;
    FillSolid(dc, client, GetSysColor(disabled || readOnly ? COLOR_BTNFACE : COLOR_WINDOW));

    FontSelection font(dc, FontOf(window_));
    SetBkMode(dc, TRANSPARENT);
    const RECT area{Margin(), 0, client.right - Margin(), client.bottom};
    DrawTextRun(dc, area, GetSysColor(disabled ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT));

    const int origin = TextOrigin();
    const int top = TextTop();
    const bool showSelection = HasSelection() && (focused_ || (style & ES_NOHIDESEL));
    if (showSelection) {
        RECT selection{std::max<LONG>(area.left, origin + TextX(SelectionStart())), top,
                       std::min<LONG>(area.right, origin + TextX(SelectionEnd())),
                       top + lineHeight_};
        if (selection.right > selection.left) {
            FillSolid(dc, selection, GetSysColor(COLOR_HIGHLIGHT));
            DrawTextRun(dc, selection, GetSysColor(COLOR_HIGHLIGHTTEXT));
        }
    }
    if (focused_ && !HasSelection() && !disabled) {
        // The caret takes the columns just left of its boundary: the gap before the character
        // at the caret, and before the first character the box's margin. Drawn from the
        // boundary rightwards it would cover the character's first column, where a smoothed
        // glyph with little left bearing ("G", "L") already has ink.
        const int x = origin + TextX(caret_);
        const int width = CaretWidth();
        if (x - width >= 0 && x <= static_cast<int>(client.right)) {
            RECT caret{x - width, top, x, top + lineHeight_};
            FillSolid(dc, caret, GetSysColor(COLOR_WINDOWTEXT));
        }
    }
    EndPaint(window_, &paint);
}

void Edit::OnCreate(const CREATESTRUCTW* create) {
    if (HasStyle(window_, ES_PASSWORD))
        passwordChar_ = u'*';
    text_ = create && create->lpszName ? WideStr(create->lpszName) : WideStr();
    measured_ = false;
}

LRESULT Edit::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        OnCreate(reinterpret_cast<const CREATESTRUCTW*>(lParam));
        return 0;
    case WM_NCDESTROY:
        return 0;
    case WM_PAINT:
        OnPaint();
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_SIZE:
        Redraw();
        return 0;
    case WM_ENABLE:
        InvalidateRect(window_, nullptr, FALSE);
        return 0;
    case WM_SETFONT:
        DefWindowProcW(window_, message, wParam, lParam);
        measured_ = false;
        Redraw();
        return 0;
    case WM_SETTEXT:
        return OnSetText(lParam);
    case WM_GETTEXT:
        return OnGetText(wParam, lParam);
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(text_.size());
    case WM_GETDLGCODE:
        return OnGetDlgCode();
    case WM_SETFOCUS:
        OnFocus(true);
        return 0;
    case WM_KILLFOCUS:
        OnFocus(false);
        return 0;
    case WM_KEYDOWN:
        OnKeyDown(wParam);
        return 0;
    case WM_KEYUP:
        OnKeyUp(wParam);
        return 0;
    case WM_CHAR:
        // A character is answered with 1, whether the box typed it or not.
        OnChar(wParam);
        return 1;
    case WM_LBUTTONDOWN:
        OnStylusDown(lParam, false);
        return 0;
    case WM_LBUTTONDBLCLK:
        OnStylusDown(lParam, true);
        return 0;
    case WM_MOUSEMOVE:
        OnStylusMove(lParam);
        return 0;
    case WM_LBUTTONUP:
        OnStylusUp(lParam);
        return 0;
    case WM_CANCELMODE:
        OnCancelMode();
        return 0;
    case WM_COPY:
        Copy();
        return 0;
    case WM_CUT:
        Cut();
        return 0;
    case WM_PASTE:
        Paste();
        return 0;
    case WM_CLEAR:
        if (!IsReadOnly(window_))
            DeleteSelection();
        return 0;
    case WM_UNDO:
    case EM_UNDO:
        return Undo() ? TRUE : FALSE;
    case EM_CANUNDO:
        return canUndo_ ? TRUE : FALSE;
    case EM_EMPTYUNDOBUFFER:
        canUndo_ = false;
        return 0;
    case EM_GETSEL:
        return OnGetSel(wParam, lParam);
    case EM_SETSEL:
        return OnSetSel(wParam, lParam);
    case EM_REPLACESEL:
        if (lParam)
            ReplaceSelection(WideView(reinterpret_cast<LPCWSTR>(lParam)), false);
        return 0;
    case EM_SCROLLCARET:
        Redraw();
        return TRUE;
    case EM_LIMITTEXT:
        return OnLimitText(wParam);
    case EM_GETLIMITTEXT:
        return static_cast<LRESULT>(limit_);
    case EM_SETREADONLY:
        return OnSetReadOnly(window_, wParam);
    case EM_GETMODIFY:
        return modified_ ? TRUE : FALSE;
    case EM_SETMODIFY:
        modified_ = wParam != 0;
        return 0;
    case EM_GETLINECOUNT:
        return 1;
    case EM_GETRECT:
        return OnGetRect(lParam);
    case EM_POSFROMCHAR:
        return OnPosFromChar(wParam);
    case EM_CHARFROMPOS:
        return OnCharFromPos(lParam);
    case EM_SETPASSWORDCHAR:
        passwordChar_ = static_cast<WCHAR>(wParam);
        measured_ = false;
        Redraw();
        return 0;
    case EM_SETINPUTMODE:
        inputMode_ = lParam;
        return TRUE;
    case EM_GETINPUTMODE:
        return inputMode_;
    default:
        return DefWindowProcW(window_, message, wParam, lParam);
    }
}

} // namespace

void RegisterEditClass() {
    support::RegisterControlClass<Edit>(WC_EDITW, kDoubleClicks);
}

} // namespace controls
