// The button control: push buttons, check boxes, radio buttons and group boxes.
#include "platform/controls/button.h"

#include "platform/controls/control_class.h"
#include "platform/controls/controls.h"
#include "platform/text/wide.h"

#include <algorithm>
#include <cmath>

namespace controls {
namespace {

using namespace support;

// Turns window messages into changes of a small per-window state, repaints from that state and
// reports clicks to the parent. Handle is the entry point: key and stylus handlers go through
// SetPushed, and a completed tap or key press ends in Click, which may change the check mark
// before notifying. Painting happens later, on WM_PAINT, from that state and a style read afresh
// from the window, which KindOf reduces to four looks. Radio buttons clear one another by
// BM_SETCHECK messages, since each object knows only its own window.
enum class ButtonKind { Push, Check, Radio, Group };

// What painting reads of a button's state.
struct ButtonState {
    // SetCheck keeps this between 0 and 2, so StateBits can combine it with BST_PUSHED (4) and
    // BST_FOCUS (8) without the bits colliding.
    WPARAM check = BST_UNCHECKED;
    bool pushed = false;   // drawn pressed: stylus down inside it, or Space held
    bool tracking = false; // the stylus went down on it and is not up yet
    // Set by a Space press and cleared by its release or by loss of focus; a release without it
    // does not click.
    bool spaceDown = false;
    bool focused = false;
};

// Holds no copy of the style: handlers ask the window each time, so a BM_SETSTYLE or an enable
// change takes effect without any update here.
class Button {
public:
    explicit Button(HWND window) : window_(window) {}

    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);

private:
    void SetCheck(WPARAM check);
    void SetPushed(bool pushed);
    void Click();
    void OnPaint();
    void OnKeyDown(WPARAM key);
    void OnKeyUp(WPARAM key);
    void OnStylusDown();
    void OnStylusMove(LPARAM lParam);
    void OnStylusUp(LPARAM lParam);
    void OnCancelMode();
    void OnFocus(bool focused);
    void OnSetCheck(WPARAM check);
    void OnClick();

    HWND window_;
    ButtonState state_;
};

// The kind is a number in the low four bits, not a set of flags, so it is masked and compared
// whole. Values not listed, BS_DEFPUSHBUTTON among them, count as push buttons.
ButtonKind KindOf(DWORD style) {
    switch (style & BS_TYPEMASK) {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE:
        return ButtonKind::Check;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
        return ButtonKind::Radio;
    case BS_GROUPBOX:
        return ButtonKind::Group;
    default:
        return ButtonKind::Push;
    }
}

// The class name is checked first because the low style bits mean something else in other classes.
// A name too long for the buffer is cut at 15 characters and still cannot equal "BUTTON".
bool IsAutoRadio(HWND window) {
    WCHAR className[16] = {0};
    GetClassNameW(window, className, 16);
    return WideEqualNoCase(className, WC_BUTTONW) &&
           (StyleOf(window) & BS_TYPEMASK) == BS_AUTORADIOBUTTON;
}

// The group of a control: from the nearest sibling at or before it with WS_GROUP up to the
// next sibling with WS_GROUP.
void UncheckOtherRadiosOfGroup(HWND window) {
    // With siblings A (WS_GROUP), B, C and D (WS_GROUP), a tap on C walks back to A, then forward
    // over A, B and C, and stops at D: A and B are cleared. If no sibling at or before the window
    // has WS_GROUP, the group starts at the first sibling.
    HWND first = window;
    while (!(StyleOf(first) & WS_GROUP)) {
        HWND previous = GetWindow(first, GW_HWNDPREV);
        if (!previous)
            break;
        first = previous;
    }
    for (HWND sibling = first; sibling; sibling = GetWindow(sibling, GW_HWNDNEXT)) {
        // The first control usually carries WS_GROUP itself, so only a later one with that style
        // ends the group.
        if (sibling != first && (StyleOf(sibling) & WS_GROUP))
            break;
        if (sibling != window && IsAutoRadio(sibling))
            SendMessageW(sibling, BM_SETCHECK, BST_UNCHECKED, 0);
    }
}

// The one place where the check state changes. It brings the value into range for the button's
// type, and redraws only if the result differs from the present state. The parent is not told;
// that is left to Click.
void Button::SetCheck(WPARAM check) {
    const DWORD type = StyleOf(window_) & BS_TYPEMASK;
    const bool threeState = type == BS_3STATE || type == BS_AUTO3STATE;
    // Only the three-state types can show the indeterminate mark; for others a request for it
    // becomes a plain check.
    if (check == BST_INDETERMINATE && !threeState)
        check = BST_CHECKED;
    if (check > BST_INDETERMINATE)
        check = BST_CHECKED;
    if (state_.check == check)
        return;
    state_.check = check;
    InvalidateRect(window_, nullptr, FALSE);
}

void Button::SetPushed(bool pushed) {
    if (state_.pushed == pushed)
        return;
    state_.pushed = pushed;
    InvalidateRect(window_, nullptr, FALSE);
}

// What a tap or a key press does: automatic kinds change their state first, then the parent
// hears BN_CLICKED.
void Button::Click() {
    switch (StyleOf(window_) & BS_TYPEMASK) {
    case BS_AUTOCHECKBOX:
        SetCheck(state_.check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
        break;
    case BS_AUTO3STATE:
        // Cycles unchecked (0), checked (1), indeterminate (2) and back to 0.
        SetCheck((state_.check + 1) % 3);
        break;
    case BS_AUTORADIOBUTTON:
        SetCheck(BST_CHECKED);
        // The others are cleared before BN_CLICKED goes out, so a parent that reads the group
        // while handling it finds the new choice.
        UncheckOtherRadiosOfGroup(window_);
        break;
    // The types that are not automatic keep their mark; the parent changes it with BM_SETCHECK if
    // it wants to.
    default:
        break;
    }
    NotifyParent(window_, BN_CLICKED);
}

// Painting.

COLORREF TextColour(DWORD style) {
    return GetSysColor((style & WS_DISABLED) ? COLOR_GRAYTEXT : COLOR_BTNTEXT);
}

UINT TextFormat(DWORD style, UINT horizontal) {
    UINT format = (style & BS_MULTILINE) ? DT_WORDBREAK : (DT_SINGLELINE | DT_VCENTER);
    // BS_CENTER is BS_LEFT and BS_RIGHT together, so it serves as the mask as well as a value.
    // With neither bit set, the caller's default applies: centred for push buttons, left for check
    // boxes and radio buttons.
    switch (style & BS_CENTER) {
    case BS_LEFT:
        format |= DT_LEFT;
        break;
    case BS_RIGHT:
        format |= DT_RIGHT;
        break;
    case BS_CENTER:
        format |= DT_CENTER;
        break;
    default:
        format |= horizontal;
        break;
    }
    return format;
}

WideStr TextOf(HWND window) {
    const int length = GetWindowTextLengthW(window);
    // One unit more than the length, for the terminating null that GetWindowTextW writes; the
    // resize below drops it again, and follows the count really copied.
    WideStr text(static_cast<std::size_t>(std::max(length, 0)) + 1, u'\0');
    const int copied = GetWindowTextW(window, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(std::max(copied, 0)));
    return text;
}

// Draws the label in area and returns the rectangle the text takes, for the focus mark.
RECT DrawLabel(HDC dc, const WideStr& text, RECT area, UINT format, COLORREF colour) {
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, colour);
    RECT measured = area;
    // DT_CALCRECT measures without drawing, and its rectangle can outgrow the area, hence the
    // limits on width and height below. The position is then worked out by hand from the format: a
    // 40-pixel text centred in an area from 0 to 100 takes 30 to 70.
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &measured, format | DT_CALCRECT);
    const LONG width = std::min(measured.right - measured.left, area.right - area.left);
    const LONG height = std::min(measured.bottom - measured.top, area.bottom - area.top);
    RECT taken{area.left, area.top, area.left + width, area.top + height};
    if (format & DT_CENTER)
        taken.left = area.left + (area.right - area.left - width) / 2;
    else if (format & DT_RIGHT)
        taken.left = area.right - width;
    if ((format & DT_SINGLELINE) && (format & DT_VCENTER))
        taken.top = area.top + (area.bottom - area.top - height) / 2;
    taken.right = taken.left + width;
    taken.bottom = taken.top + height;
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &area, format);
    return taken;
}

void PaintPush(HWND window, HDC dc, const RECT& client, const ButtonState& state, DWORD style) {
    const COLORREF frame = GetSysColor((style & WS_DISABLED) ? COLOR_GRAYTEXT : COLOR_WINDOWFRAME);
    // Pressed, the button swaps its colours: the face takes the frame colour and the text, chosen
    // further down, the window colour. The two choices must stay paired or the label vanishes into
    // the face.
    const COLORREF face = state.pushed ? GetSysColor(COLOR_WINDOWFRAME) : GetSysColor(COLOR_WINDOW);
    FillSolid(dc, client, face);
    FrameSolid(dc, client, frame);
    if ((style & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
        FrameSolid(dc, RECT{client.left + 1, client.top + 1, client.right - 1, client.bottom - 1},
                   frame);
    // Rounded corners: the corner pixels show the dialog behind the button.
    const COLORREF behind = GetSysColor(COLOR_WINDOW);
    // Has to follow the fill and the frames, which would otherwise cover these pixels again.
    SetPixel(dc, client.left, client.top, behind);
    SetPixel(dc, client.right - 1, client.top, behind);
    SetPixel(dc, client.left, client.bottom - 1, behind);
    SetPixel(dc, client.right - 1, client.bottom - 1, behind);

    const int inset = Scaled(3);
    RECT area{client.left + inset, client.top + 1, client.right - inset, client.bottom - 1};
    const COLORREF ink = state.pushed ? GetSysColor(COLOR_WINDOW) : TextColour(style);
    FontSelection font(dc, FontOf(window));
    DrawLabel(dc, TextOf(window), area, TextFormat(style, DT_CENTER), ink);
    if (state.focused) {
        // Three pixels at 96 dpi, which clears the two-pixel border of a default button and leaves
        // a line of face between it and the focus mark.
        const int gap = Scaled(2) + 1;
        DrawFocusFrame(
            dc, RECT{client.left + gap, client.top + gap, client.right - gap, client.bottom - gap},
            ink);
    }
}

int MarkSize() {
    return Scaled(13);
}

// A tick in a box of the given side: two strokes, as a pen of about two pixels at 96 dpi draws.
void DrawTick(HDC dc, const RECT& box, COLORREF colour) {
    const double side = static_cast<double>(box.right - box.left);
    const int thickness = std::max(2, Scaled(2));
    HBRUSH brush = CreateSolidBrush(colour);
    struct Stroke {
        double x0, y0, x1, y1;
    };
    // In units of a 13-pixel box.
    const Stroke strokes[] = {{3.0, 6.0, 5.0, 8.5}, {5.0, 8.5, 9.5, 3.5}};
    for (const Stroke& stroke : strokes) {
        const double length =
            std::hypot(stroke.x1 - stroke.x0, stroke.y1 - stroke.y0) * side / 13.0;
        // About two dots for each pixel of length, so neighbouring dots overlap and the stroke has
        // no gaps. In a 13-pixel box the first stroke is 3.2 pixels long and gets 6 steps, so 7
        // dots. At least one step keeps the division below valid.
        const int steps = std::max(1, static_cast<int>(length * 2));
        for (int i = 0; i <= steps; ++i) {
            const double t = static_cast<double>(i) / steps;
            const int x = box.left +
                          static_cast<int>((stroke.x0 + (stroke.x1 - stroke.x0) * t) * side / 13.0);
            const int y =
                box.top + static_cast<int>((stroke.y0 + (stroke.y1 - stroke.y0) * t) * side / 13.0);
            RECT dot{x - thickness / 2, y - thickness / 2, x - thickness / 2 + thickness,
                     y - thickness / 2 + thickness};
            FillRect(dc, &dot, brush);
        }
    }
    DeleteObject(brush);
}

// A filled disc: one span per row.
void FillDisc(HDC dc, double centreX, double centreY, double radius, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    const int top = static_cast<int>(std::floor(centreY - radius));
    const int bottom = static_cast<int>(std::ceil(centreY + radius));
    // Each row is sampled at its middle and filled to half the chord on either side of the centre.
    // For a radius of 6.5 centred at 6.5, row 0 has dy -6 and half 2.5, so it fills columns 4 to
    // 8.
    for (int y = top; y < bottom; ++y) {
        const double dy = (y + 0.5) - centreY;
        if (std::abs(dy) >= radius)
            continue;
        const double half = std::sqrt(radius * radius - dy * dy);
        RECT span{static_cast<LONG>(std::lround(centreX - half)), y,
                  static_cast<LONG>(std::lround(centreX + half)), y + 1};
        FillRect(dc, &span, brush);
    }
    DeleteObject(brush);
}

void PaintMark(HDC dc, const RECT& box, ButtonKind kind, const ButtonState& state, DWORD style) {
    const bool disabled = (style & WS_DISABLED) != 0;
    const COLORREF frame = GetSysColor(disabled ? COLOR_GRAYTEXT : COLOR_WINDOWFRAME);
    const COLORREF inside = GetSysColor(state.pushed ? COLOR_BTNFACE : COLOR_WINDOW);
    if (kind == ButtonKind::Radio) {
        const double side = static_cast<double>(box.right - box.left);
        const double centreX = box.left + side / 2;
        const double centreY = box.top + side / 2;
        // The ring is what remains of the larger disc once one a pixel smaller is painted over it,
        // so the order matters; the dot comes last.
        FillDisc(dc, centreX, centreY, side / 2, frame);
        FillDisc(dc, centreX, centreY, side / 2 - 1, inside);
        if (state.check)
            FillDisc(dc, centreX, centreY, side / 4, frame);
        return;
    }
    FillSolid(dc, box, inside);
    FrameSolid(dc, box, frame);
    // Both marked states use the same tick; only the paler colour tells indeterminate from
    // checked.
    if (state.check == BST_CHECKED)
        DrawTick(dc, box, frame);
    else if (state.check == BST_INDETERMINATE)
        DrawTick(dc, box, GetSysColor(COLOR_BTNSHADOW));
}

void PaintCheckOrRadio(HWND window, HDC dc, const RECT& client, const ButtonState& state,
                       DWORD style, ButtonKind kind) {
    // WM_ERASEBKGND is answered without erasing, so the whole client area has to be filled here,
    // or an old label would show through a new one.
    FillSolid(dc, client, GetSysColor(COLOR_WINDOW));
    // A control lower than the mark shrinks it to its own height, so the box is not cut off.
    const int size = std::min<int>(MarkSize(), client.bottom - client.top);
    const bool textLeft = (style & BS_LEFTTEXT) != 0;
    const int boxTop = client.top + (client.bottom - client.top - size) / 2;
    const int boxLeft = textLeft ? client.right - size : client.left;
    PaintMark(dc, RECT{boxLeft, boxTop, boxLeft + size, boxTop + size}, kind, state, style);

    const int gap = Scaled(4);
    RECT area = textLeft ? RECT{client.left + 1, client.top, boxLeft - gap, client.bottom}
                         : RECT{boxLeft + size + gap, client.top, client.right - 1, client.bottom};
    FontSelection font(dc, FontOf(window));
    const WideStr text = TextOf(window);
    const RECT taken = DrawLabel(dc, text, area, TextFormat(style, DT_LEFT), TextColour(style));
    // The focus mark goes round the label, not the box, so a button without text shows none.
    if (state.focused && !text.empty())
        DrawFocusFrame(dc, RECT{taken.left - 1, taken.top, taken.right + 1, taken.bottom},
                       GetSysColor(COLOR_WINDOWFRAME));
}

void PaintGroup(HWND window, HDC dc, const RECT& client, DWORD style) {
    // Must come before the metrics are read, since they describe the font selected at that moment.
    FontSelection font(dc, FontOf(window));
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    // Puts the top line of the frame through the middle of the caption: with a text height of 16
    // it lies 8 pixels down.
    const int lineY = client.top + metrics.tmHeight / 2;
    const COLORREF frame = GetSysColor(COLOR_WINDOWFRAME);
    // The inside belongs to the controls in the group, so only the frame is drawn.
    FrameSolid(dc, RECT{client.left, lineY, client.right, client.bottom}, frame);
    const WideStr text = TextOf(window);
    if (text.empty())
        return;
    const int indent = Scaled(6);
    const int pad = Scaled(2);
    RECT area{client.left + indent + pad, client.top, client.right - indent,
              client.top + metrics.tmHeight};
    RECT measured = area;
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &measured,
              DT_SINGLELINE | DT_CALCRECT);
    const LONG right = std::min(measured.right, area.right);
    // Painted over the frame and under the caption, this opens the gap in the top line. At 96 dpi
    // the gap starts 6 pixels in and the text 8; a long caption is held to the area, so the
    // frame's right corner stays visible.
    FillSolid(dc, RECT{area.left - pad, area.top, right + pad, area.bottom},
              GetSysColor(COLOR_WINDOW));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, TextColour(style));
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &area, DT_SINGLELINE);
}

void Button::OnPaint() {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window_, &paint);
    if (!dc)
        return;
    RECT client;
    GetClientRect(window_, &client);
    const DWORD style = StyleOf(window_);
    const ButtonKind kind = KindOf(style);
    switch (kind) {
    case ButtonKind::Push:
        // The painting functions select the font through FontSelection, whose destructor restores
        // the old one on return, while the DC is still valid before EndPaint.
        PaintPush(window_, dc, client, state_, style);
        break;
    case ButtonKind::Check:
    case ButtonKind::Radio:
        PaintCheckOrRadio(window_, dc, client, state_, style, kind);
        break;
    case ButtonKind::Group:
        PaintGroup(window_, dc, client, style);
        break;
    }
    EndPaint(window_, &paint);
}

// Input.

LRESULT OnGetDlgCode(HWND window, LPARAM lParam) {
    const DWORD style = StyleOf(window);
    const auto* msg = reinterpret_cast<const MSG*>(lParam);
    // The dialog manager may ask without a message at hand, so lParam can be null; the answer then
    // describes the control in general.
    const bool actionKey = msg && msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN;
    switch (KindOf(style)) {
    case ButtonKind::Push:
        return DLGC_BUTTON | ((style & BS_TYPEMASK) == BS_DEFPUSHBUTTON ? DLGC_DEFPUSHBUTTON
                                                                        : DLGC_UNDEFPUSHBUTTON);
    // The action key ticks a check box or radio button, as Space does, instead of ending the
    // dialog.
    case ButtonKind::Check:
        return DLGC_BUTTON | (actionKey ? DLGC_WANTMESSAGE : 0);
    case ButtonKind::Radio:
        return DLGC_BUTTON | DLGC_RADIOBUTTON | (actionKey ? DLGC_WANTMESSAGE : 0);
    case ButtonKind::Group:
        return DLGC_STATIC;
    }
    return 0;
}

// Space only presses the button down and clicks on release, which lets a loss of focus call it
// off; the action key clicks at once.
void Button::OnKeyDown(WPARAM key) {
    if (key == VK_SPACE) {
        state_.spaceDown = true;
        SetPushed(true);
    } else if (key == VK_RETURN) {
        Click();
    }
}

void Button::OnKeyUp(WPARAM key) {
    if (key != VK_SPACE || !state_.spaceDown)
        return;
    // State is settled before Click, because the parent may do anything in its handler, even
    // destroy the window. ControlProc's shared pointer keeps this object alive until the message
    // returns.
    state_.spaceDown = false;
    SetPushed(false);
    Click();
}

bool Inside(HWND window, LPARAM lParam) {
    RECT client;
    GetClientRect(window, &client);
    const int x = GET_X_LPARAM(lParam);
    const int y = GET_Y_LPARAM(lParam);
    // The right and bottom edges lie outside: in a client area 50 wide, x runs from 0 to 49.
    // Coordinates are signed, as a captured stylus can go left of or above the window.
    return x >= client.left && x < client.right && y >= client.top && y < client.bottom;
}

void Button::OnStylusDown() {
    if (StyleOf(window_) & WS_DISABLED)
        return;
    if (GetFocus() != window_)
        SetFocus(window_);
    SetCapture(window_);
    state_.tracking = true;
    SetPushed(true);
}

void Button::OnStylusMove(LPARAM lParam) {
    // Sliding off the button releases its pressed look and sliding back restores it, while
    // tracking goes on; only the position at the lift decides about a click.
    if (state_.tracking)
        SetPushed(Inside(window_, lParam));
}

void Button::OnStylusUp(LPARAM lParam) {
    if (!state_.tracking)
        return;
    state_.tracking = false;
    ReleaseCapture();
    SetPushed(false);
    if (Inside(window_, lParam))
        Click();
}

void Button::OnCancelMode() {
    if (!state_.tracking)
        return;
    // With tracking cleared, the stylus-up that may still follow is ignored, so a cancelled press
    // does not click.
    state_.tracking = false;
    ReleaseCapture();
    SetPushed(false);
}

void Button::OnFocus(bool focused) {
    state_.focused = focused;
    if (!focused) {
        // A Space release arriving after the focus has come back must not click, so the
        // half-finished press is forgotten. The pushed flag is set directly since the redraw below
        // happens in any case.
        state_.spaceDown = false;
        state_.pushed = false;
    }
    InvalidateRect(window_, nullptr, FALSE);
    if (HasStyle(window_, BS_NOTIFY))
        NotifyParent(window_, focused ? BN_SETFOCUS : BN_KILLFOCUS);
}

void Button::OnSetCheck(WPARAM check) {
    const ButtonKind kind = KindOf(StyleOf(window_));
    // Push buttons and group boxes have no mark, so BM_SETCHECK leaves them alone.
    if (kind == ButtonKind::Check || kind == ButtonKind::Radio)
        SetCheck(check);
}

void Button::OnClick() {
    if (!(StyleOf(window_) & WS_DISABLED))
        Click();
}

LRESULT OnSetStyle(HWND window, WPARAM style, LPARAM redraw) {
    const DWORD current = StyleOf(window);
    // Only the low 16 bits, where the BS_ styles live, are replaced; the window styles above them
    // stay. A style of 0x50010000 given BS_DEFPUSHBUTTON becomes 0x50010001. The check state is
    // not touched.
    SetWindowLongW(window, GWL_STYLE,
                   static_cast<LONG_PTR>((current & 0xFFFF0000u) | (style & 0xFFFFu)));
    if (redraw)
        InvalidateRect(window, nullptr, TRUE);
    return 0;
}

WPARAM StateBits(const ButtonState& state) {
    return state.check | (state.pushed ? BST_PUSHED : 0) | (state.focused ? BST_FOCUS : 0);
}

LRESULT Button::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    // A group box does not take the stylus, whatever the message.
    const bool group = KindOf(StyleOf(window_)) == ButtonKind::Group;
    // Comes before the switch so that the stylus cases below cannot run for a group box, which
    // would otherwise capture taps meant for the controls inside its frame.
    if (group && IsStylusMessage(message))
        return ForwardStylusBelow(window_, message, wParam, lParam);
    switch (message) {
    case WM_CREATE:
    case WM_NCDESTROY:
        return 0;
    case WM_PAINT:
        OnPaint();
        return 0;
    case WM_ERASEBKGND:
        // Claims the background is done, which avoids a flash before painting. It also suits the
        // group box, which leaves its inside to other controls.
        return 1;
    case WM_ENABLE:
        InvalidateRect(window_, nullptr, FALSE);
        return 0;
    case WM_GETDLGCODE:
        return OnGetDlgCode(window_, lParam);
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
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        OnStylusDown();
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
    case BM_GETCHECK:
        return static_cast<LRESULT>(state_.check);
    case BM_SETCHECK:
        OnSetCheck(wParam);
        return 0;
    case BM_GETSTATE:
        return static_cast<LRESULT>(StateBits(state_));
    case BM_SETSTATE:
        // Changes the look alone: no tracking starts and no click follows.
        SetPushed(wParam != 0);
        return 0;
    case BM_SETSTYLE:
        return OnSetStyle(window_, wParam, lParam);
    case BM_CLICK:
        OnClick();
        return 0;
    default:
        return DefWindowProcW(window_, message, wParam, lParam);
    }
}

} // namespace

void RegisterButtonClass() {
    support::RegisterControlClass<Button>(WC_BUTTONW);
}

} // namespace controls
