// The up-down control: two arrow buttons beside a buddy window. With a list box as buddy each
// step moves the list's selection; with any other buddy it steps a number within a range.
#include "platform/controls/up_down.h"

#include "platform/controls/control_class.h"
#include "platform/controls/controls.h"
#include "platform/controls/list_box.h"
#include "platform/controls/scroll_bar.h"
#include "platform/text/wide.h"

#include <algorithm>
#include <map>

namespace controls {
namespace {

using namespace support;

// Sent to the control by its buddy's subclass for an arrow key; wParam is the Part.
constexpr UINT kStepFromKey = WM_USER + 200;
constexpr UINT_PTR kRepeatTimer = 1;
// Milliseconds: a held button waits 400 before its second step and then steps every 100.
constexpr UINT kFirstRepeat = 400;
constexpr UINT kNextRepeat = 100;

// The two buttons: the first is the left (or upper) one.
enum Part : int { None = 0, First = 1, Second = 2 };

class UpDown {
public:
    explicit UpDown(HWND window) : window_(window) {}

    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);

private:
    int DeltaOf(Part part) const;
    void ShowInBuddy() const;
    bool InRange(LONG value) const;
    bool ReadBuddy();
    void StepNumber(int delta);
    void Step(Part part);
    LRESULT SetBuddy(HWND buddy);
    void OnPaint() const;
    void SetPressed(Part part);
    void OnStylusDown(LPARAM lParam);
    void EndTracking();
    void OnTimer(WPARAM id);
    LRESULT GetPosition(BOOL* failed);
    LRESULT SetPosition(int position);
    void SetRange(int minimum, int maximum);

    HWND window_;
    HWND buddy_ = nullptr;
    int minimum_ = 0;
    int maximum_ = 100;
    int position_ = 0;
    Part pressed_ = None;
    bool tracking_ = false;
};

// The buddies with the arrow-key subclass: their previous procedure and their control.
struct BuddyLink {
    // Never null for a subclassed buddy in practice, so BuddyProc takes null as the sign that
    // LinkOf found no entry.
    WNDPROC previous = nullptr;
    // Null once the control has let go of a buddy whose subclass had to stay in place.
    HWND upDown = nullptr;
};

// The lock guards the map only. It is released before messages are passed on, because the
// procedures called may come back to the map themselves.
struct BuddyLinks {
    std::mutex lock;
    std::map<HWND, BuddyLink> links;
};

BuddyLinks& Links() {
    static BuddyLinks links;
    return links;
}

// False for a null window. A class name too long for the buffer is cut short and so can't match.
bool IsListBox(HWND window) {
    WCHAR className[16] = {0};
    return window && GetClassNameW(window, className, 16) > 0 &&
           WideEqualNoCase(className, WC_LISTBOXW);
}

bool IsHorizontal(HWND upDown) {
    return HasStyle(upDown, UDS_HORZ);
}

// The change a button makes: for a list the first button goes back a row; for a number the
// right or upper button counts up.
int UpDown::DeltaOf(Part part) const {
    if (part == None)
        return 0;
    const bool forward =
        IsListBox(buddy_) || IsHorizontal(window_) ? part == Second : part == First;
    return forward ? 1 : -1;
}

// The message has only 16 bits for the position, so 70000 arrives as 4464. A parent with a larger
// range has to ask with UDM_GETPOS32.
void SendScroll(HWND upDown, WORD code, int position) {
    HWND parent = GetParent(upDown);
    if (!parent)
        return;
    SendMessageW(parent, IsHorizontal(upDown) ? WM_HSCROLL : WM_VSCROLL,
                 MAKEWPARAM(code, static_cast<WORD>(static_cast<short>(position))),
                 reinterpret_cast<LPARAM>(upDown));
}

// Asks the parent whether the step may happen (UDN_DELTAPOS); true when it may.
bool StepAllowed(HWND upDown, int position, int delta) {
    HWND parent = GetParent(upDown);
    if (!parent)
        return true;
    // The parent is told the position before the step and the change; any answer but 0 refuses the
    // step. Callers therefore ask before they change anything.
    NMUPDOWN notice{
        {upDown, static_cast<UINT_PTR>(GetDlgCtrlID(upDown)), UDN_DELTAPOS}, position, delta};
    return SendMessageW(parent, WM_NOTIFY, static_cast<WPARAM>(GetDlgCtrlID(upDown)),
                        reinterpret_cast<LPARAM>(&notice)) == 0;
}

// Past an end the value goes to the opposite end or stays at the near one; the excess isn't
// carried over. For 0 to 10, 11 gives 0 with wrap and 10 without. low must not be greater than
// high.
int Wrapped(int value, int low, int high, bool wrap) {
    if (value > high)
        return wrap ? low : high;
    if (value < low)
        return wrap ? high : low;
    return value;
}

void UpDown::ShowInBuddy() const {
    if (!buddy_ || IsListBox(buddy_) || !HasStyle(window_, UDS_SETBUDDYINT))
        return;
    WCHAR text[16];
    WideFormat(text, 16, u"%d", position_);
    SetWindowTextW(buddy_, text);
}

bool UpDown::InRange(LONG value) const {
    return value >= std::min(minimum_, maximum_) && value <= std::max(minimum_, maximum_);
}

// The position is read back from the buddy the control keeps (UDS_SETBUDDYINT) before it is
// reported or stepped, so that what the user typed counts: a list's selected row, or the number
// a buddy's text shows. Without such a buddy, or with a text that is not a whole number within
// the range ("21st", "", "900" in 0 to 100), the last position stays and false comes back.
bool UpDown::ReadBuddy() {
    if (!buddy_ || !HasStyle(window_, UDS_SETBUDDYINT))
        return false;
    if (IsListBox(buddy_)) {
        const LRESULT row = SendMessageW(buddy_, LB_GETCURSEL, 0, 0);
        if (row < 0)
            return false;
        position_ = static_cast<int>(row);
        return true;
    }
    WCHAR text[32] = {0};
    GetWindowTextW(buddy_, text, 32);
    const WCHAR* end = nullptr;
    const LONG value = WideToLong(text, &end, 10);
    if (end == text || *end != 0 || !InRange(value))
        return false;
    position_ = static_cast<int>(value);
    return true;
}

void StepList(HWND upDown, HWND list, int delta) {
    const auto count = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
    if (count <= 0)
        return;
    const auto current = static_cast<int>(SendMessageW(list, LB_GETCURSEL, 0, 0));
    int row = 0;
    // With nothing selected, a step forward picks the first row and a step back the last.
    if (current < 0)
        row = delta > 0 ? 0 : count - 1;
    else
        row = Wrapped(current + delta, 0, count - 1, HasStyle(upDown, UDS_WRAP));
    // At an end without UDS_WRAP the row doesn't change, so the parent is neither asked nor
    // notified.
    if (row == current || !StepAllowed(upDown, current, delta))
        return;
    // LB_SETCURSEL sends no LBN_SELCHANGE of its own, so the notification below has to be sent by
    // hand.
    SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(row), 0);
    // The list's parent hears of the change as if the user had picked the row in the list.
    if (HasStyle(list, LBS_NOTIFY))
        NotifyParent(list, LBN_SELCHANGE);
    SendScroll(upDown, SB_THUMBPOSITION, row);
}

void UpDown::StepNumber(int delta) {
    ReadBuddy();
    // A range given high to low counts the other way.
    if (minimum_ > maximum_)
        delta = -delta;
    const int low = std::min(minimum_, maximum_);
    const int high = std::max(minimum_, maximum_);
    const int next = Wrapped(position_ + delta, low, high, HasStyle(window_, UDS_WRAP));
    if (next == position_ || !StepAllowed(window_, position_, delta))
        return;
    position_ = next;
    ShowInBuddy();
    SendScroll(window_, SB_THUMBPOSITION, next);
}

void UpDown::Step(Part part) {
    if (HasStyle(window_, WS_DISABLED) || (buddy_ && !IsWindowEnabled(buddy_)))
        return;
    const int delta = DeltaOf(part);
    if (IsListBox(buddy_))
        StepList(window_, buddy_, delta);
    else
        StepNumber(delta);
}

// The buddy.

LRESULT BuddyProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

void Subclass(HWND buddy, HWND upDown) {
    BuddyLinks& links = Links();
    {
        std::lock_guard guard(links.lock);
        auto found = links.links.find(buddy);
        // The buddy already runs BuddyProc, so only its control is replaced. Subclassing again
        // would record BuddyProc as its own previous procedure, and each message would call it
        // without end.
        if (found != links.links.end()) {
            found->second.upDown = upDown;
            return;
        }
    }
    auto previous = reinterpret_cast<WNDPROC>(GetWindowLongW(buddy, GWL_WNDPROC));
    {
        std::lock_guard guard(links.lock);
        // The link has to be in the map before the procedure is installed: without one, BuddyProc
        // hands messages to DefWindowProcW and the buddy's own behaviour is lost.
        links.links[buddy] = BuddyLink{previous, upDown};
    }
    SetWindowLongW(buddy, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&BuddyProc));
}

// The subclass stays while something subclassed the buddy after it; it then only passes
// messages on.
void Unsubclass(HWND buddy, HWND upDown) {
    BuddyLinks& links = Links();
    WNDPROC previous = nullptr;
    {
        std::lock_guard guard(links.lock);
        auto found = links.links.find(buddy);
        // Another control may have taken over the buddy since; its link is then left alone.
        if (found == links.links.end() || found->second.upDown != upDown)
            return;
        // Cleared before the check below, so that BuddyProc stops acting for this control even if
        // it must stay installed. Restoring the old procedure over a later subclass would cut that
        // one out of the chain.
        found->second.upDown = nullptr;
        if (reinterpret_cast<WNDPROC>(GetWindowLongW(buddy, GWL_WNDPROC)) != &BuddyProc)
            return;
        previous = found->second.previous;
        links.links.erase(found);
    }
    SetWindowLongW(buddy, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
}

// Returns a copy, so the caller can go on using it after the lock is released and even after the
// entry is erased.
BuddyLink LinkOf(HWND buddy) {
    BuddyLinks& links = Links();
    std::lock_guard guard(links.lock);
    auto found = links.links.find(buddy);
    return found == links.links.end() ? BuddyLink{} : found->second;
}

// Picks a button, not a direction; DeltaOf decides later which way it counts. Other keys give
// None, whose value 0 makes the test in BuddyProc fail.
Part PartOfKey(HWND upDown, WPARAM key) {
    if (IsHorizontal(upDown))
        return key == VK_LEFT ? First : key == VK_RIGHT ? Second : None;
    return key == VK_UP ? First : key == VK_DOWN ? Second : None;
}

LRESULT BuddyProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const BuddyLink link = LinkOf(window);
    if (!link.previous)
        return DefWindowProcW(window, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        {
            BuddyLinks& links = Links();
            std::lock_guard guard(links.lock);
            // This is the last message the window gets. The entry goes now so that a new window
            // reusing the handle doesn't inherit it; the copied link still leads to the previous
            // procedure.
            links.links.erase(window);
        }
        return CallWindowProcW(link.previous, window, message, wParam, lParam);
    }
    const bool active =
        link.upDown && IsWindow(link.upDown) && HasStyle(link.upDown, UDS_ARROWKEYS);
    if (active && message == WM_KEYDOWN) {
        if (const Part part = PartOfKey(link.upDown, wParam)) {
            // Sent as a message so that UpDownProc looks up the control's state. Returning 0 keeps
            // the key from the buddy, which would otherwise also move its own caret or selection.
            SendMessageW(link.upDown, kStepFromKey, static_cast<WPARAM>(part), 0);
            return 0;
        }
    }
    // The previous procedure answers first, and its dialog code is then adjusted for the arrow
    // keys.
    LRESULT result = CallWindowProcW(link.previous, window, message, wParam, lParam);
    if (active && message == WM_GETDLGCODE) {
        // The arrows that step belong to the buddy; with side arrows, up and down are left to
        // the dialog, which moves the focus with them.
        const auto* msg = reinterpret_cast<const MSG*>(lParam);
        if (msg && msg->message == WM_KEYDOWN) {
            if (PartOfKey(link.upDown, msg->wParam) != None)
                result |= DLGC_WANTARROWS;
            else if (IsHorizontal(link.upDown) && (msg->wParam == VK_UP || msg->wParam == VK_DOWN))
                result &= ~DLGC_WANTARROWS;
        }
    }
    return result;
}

// The width of a control made without one: a scroll bar's for two arrows one above the other,
// two squares of its height for side arrows.
int DefaultWidth(HWND upDown, int height) {
    if (!IsHorizontal(upDown))
        return GetSystemMetrics(SM_CXVSCROLL);
    return 2 * (height > 0 ? height : GetSystemMetrics(SM_CYHSCROLL));
}

// A control made with no width gets the default one; one on a buddy's edge got it there.
void GiveDefaultWidth(HWND upDown) {
    RECT own;
    if (!GetWindowRect(upDown, &own) || own.right > own.left)
        return;
    POINT origin{own.left, own.top};
    if (HWND parent = GetParent(upDown))
        ScreenToClient(parent, &origin);
    const int height = own.bottom - own.top;
    MoveWindow(upDown, origin.x, origin.y, DefaultWidth(upDown, height), height, FALSE);
}

// Puts the control on the buddy's edge; the buddy gives up the room. Bordered neighbours share
// their touching border line.
void AlignWithBuddy(HWND upDown, HWND buddy) {
    const DWORD style = StyleOf(upDown);
    if (!(style & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT)) || !buddy)
        return;
    HWND parent = GetParent(upDown);
    RECT buddyRect;
    RECT ownRect;
    if (!parent || GetParent(buddy) != parent || !GetWindowRect(buddy, &buddyRect) ||
        !GetWindowRect(upDown, &ownRect))
        return;
    POINT origin{buddyRect.left, buddyRect.top};
    ScreenToClient(parent, &origin);
    const int buddyWidth = buddyRect.right - buddyRect.left;
    const int height = buddyRect.bottom - buddyRect.top;
    int width = ownRect.right - ownRect.left;
    if (width <= 0)
        width = DefaultWidth(upDown, height);
    const int overlap = HasStyle(buddy, WS_BORDER) ? 1 : 0;
    const int remaining = std::max(1, buddyWidth - width + overlap);
    if (style & UDS_ALIGNRIGHT) {
        MoveWindow(buddy, origin.x, origin.y, remaining, height, TRUE);
        MoveWindow(upDown, origin.x + remaining - overlap, origin.y, width, height, TRUE);
    } else {
        MoveWindow(upDown, origin.x, origin.y, width, height, TRUE);
        MoveWindow(buddy, origin.x + width - overlap, origin.y, remaining, height, TRUE);
    }
}

LRESULT UpDown::SetBuddy(HWND buddy) {
    HWND previous = buddy_;
    if (previous && IsWindow(previous))
        Unsubclass(previous, window_);
    buddy_ = buddy && IsWindow(buddy) ? buddy : nullptr;
    if (!buddy_)
        return reinterpret_cast<LRESULT>(previous);
    if (HasStyle(window_, UDS_ARROWKEYS))
        Subclass(buddy_, window_);
    AlignWithBuddy(window_, buddy_);
    ShowInBuddy();
    return reinterpret_cast<LRESULT>(previous);
}

// Geometry and painting.

RECT PartRect(HWND upDown, Part part) {
    RECT client;
    GetClientRect(upDown, &client);
    if (IsHorizontal(upDown)) {
        // The two parts share one line of pixels so that their frames don't make a double line. At
        // width 20 the first covers 0 to 10 and the second 10 to 19.
        const LONG middle = client.right / 2;
        return part == First ? RECT{0, 0, middle + 1, client.bottom}
                             : RECT{middle, 0, client.right, client.bottom};
    }
    const LONG middle = client.bottom / 2;
    return part == First ? RECT{0, 0, client.right, middle + 1}
                         : RECT{0, middle, client.right, client.bottom};
}

Part PartAt(HWND upDown, LPARAM lParam) {
    const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    RECT client;
    GetClientRect(upDown, &client);
    // While the capture is held, points from outside the client arrive too, with negative
    // coordinates on the left and above; they belong to no button.
    if (point.x < 0 || point.y < 0 || point.x >= client.right || point.y >= client.bottom)
        return None;
    if (IsHorizontal(upDown))
        return point.x < client.right / 2 ? First : Second;
    // Unlike the painted rectangles, the halves don't overlap here: the shared line counts as the
    // second button.
    return point.y < client.bottom / 2 ? First : Second;
}

void UpDown::OnPaint() const {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window_, &paint);
    if (!dc)
        return;
    const bool enabled = !HasStyle(window_, WS_DISABLED) && (!buddy_ || IsWindowEnabled(buddy_));
    const COLORREF frame = GetSysColor(COLOR_WINDOWFRAME);
    const bool horizontal = IsHorizontal(window_);
    for (const Part part : {First, Second}) {
        const RECT rect = PartRect(window_, part);
        const bool pressed = pressed_ == part;
        FillSolid(dc, rect, GetSysColor(pressed ? COLOR_WINDOWFRAME : COLOR_WINDOW));
        FrameSolid(dc, rect, frame);
        const COLORREF ink = !enabled ? GetSysColor(COLOR_GRAYTEXT)
                                      : GetSysColor(pressed ? COLOR_WINDOW : COLOR_WINDOWFRAME);
        const ArrowDirection direction =
            horizontal ? (part == First ? ArrowDirection::Left : ArrowDirection::Right)
                       : (part == First ? ArrowDirection::Up : ArrowDirection::Down);
        DrawArrow(dc, RECT{rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1}, direction,
                  ink);
    }
    EndPaint(window_, &paint);
}

// Input.

void UpDown::SetPressed(Part part) {
    if (pressed_ == part)
        return;
    pressed_ = part;
    InvalidateRect(window_, nullptr, FALSE);
}

void UpDown::OnStylusDown(LPARAM lParam) {
    if (HasStyle(window_, WS_DISABLED))
        return;
    const Part part = PartAt(window_, lParam);
    if (part == None)
        return;
    // The buddy takes the keyboard focus, so the arrow keys go on where the stylus left off.
    if (buddy_ && IsWindowVisible(buddy_) && IsWindowEnabled(buddy_) && GetFocus() != buddy_)
        SetFocus(buddy_);
    SetCapture(window_);
    tracking_ = true;
    SetPressed(part);
    Step(part);
    SetTimer(window_, kRepeatTimer, kFirstRepeat, nullptr);
}

void UpDown::EndTracking() {
    if (!tracking_)
        return;
    tracking_ = false;
    KillTimer(window_, kRepeatTimer);
    ReleaseCapture();
    SetPressed(None);
    SendScroll(window_, SB_ENDSCROLL, position_);
}

void UpDown::OnTimer(WPARAM id) {
    if (id != kRepeatTimer)
        return;
    if (!tracking_ || pressed_ == None) {
        KillTimer(window_, kRepeatTimer);
        return;
    }
    Step(pressed_);
    SetTimer(window_, kRepeatTimer, kNextRepeat, nullptr);
}

// Positions.

// UDM_GETPOS and UDM_GETPOS32: the position, and whether the buddy could not be read.
LRESULT UpDown::GetPosition(BOOL* failed) {
    const bool read = ReadBuddy();
    if (failed)
        *failed = read ? FALSE : TRUE;
    return position_;
}

LRESULT UpDown::SetPosition(int position) {
    if (IsListBox(buddy_)) {
        const LRESULT previous = SendMessageW(buddy_, LB_GETCURSEL, 0, 0);
        SendMessageW(buddy_, LB_SETCURSEL, static_cast<WPARAM>(position), 0);
        return previous;
    }
    const int previous = position_;
    position_ = std::clamp(position, std::min(minimum_, maximum_), std::max(minimum_, maximum_));
    ShowInBuddy();
    return previous;
}

void UpDown::SetRange(int minimum, int maximum) {
    minimum_ = minimum;
    maximum_ = maximum;
    position_ = std::clamp(position_, std::min(minimum, maximum), std::max(minimum, maximum));
}

LRESULT UpDown::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        if (HasStyle(window_, UDS_AUTOBUDDY))
            SetBuddy(GetWindow(window_, GW_HWNDPREV));
        GiveDefaultWidth(window_);
        return 0;
    case WM_DESTROY:
        KillTimer(window_, kRepeatTimer);
        if (buddy_ && IsWindow(buddy_))
            Unsubclass(buddy_, window_);
        return 0;
    case WM_NCDESTROY:
        return 0;
    case WM_PAINT:
        OnPaint();
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_ENABLE:
        InvalidateRect(window_, nullptr, FALSE);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        OnStylusDown(lParam);
        return 0;
    case WM_MOUSEMOVE:
        if (tracking_)
            SetPressed(PartAt(window_, lParam) == pressed_ ? pressed_ : None);
        return 0;
    case WM_LBUTTONUP:
    case WM_CANCELMODE:
        EndTracking();
        return 0;
    case WM_TIMER:
        OnTimer(wParam);
        return 0;
    case kStepFromKey:
        Step(static_cast<Part>(wParam));
        return 0;
    case UDM_SETBUDDY:
        return SetBuddy(reinterpret_cast<HWND>(wParam));
    case UDM_GETBUDDY:
        return reinterpret_cast<LRESULT>(buddy_);
    case UDM_SETRANGE:
        SetRange(static_cast<short>(HIWORD(static_cast<DWORD_PTR>(lParam))),
                 static_cast<short>(LOWORD(static_cast<DWORD_PTR>(lParam))));
        return 0;
    case UDM_GETRANGE:
        return MAKELPARAM(static_cast<WORD>(static_cast<short>(maximum_)),
                          static_cast<WORD>(static_cast<short>(minimum_)));
    case UDM_SETRANGE32:
        SetRange(static_cast<int>(wParam), static_cast<int>(lParam));
        return 0;
    case UDM_GETRANGE32:
        if (wParam)
            *reinterpret_cast<int*>(wParam) = minimum_;
        if (lParam)
            *reinterpret_cast<int*>(lParam) = maximum_;
        return 0;
    case UDM_SETPOS:
        return SetPosition(static_cast<short>(LOWORD(static_cast<DWORD_PTR>(lParam))));
    case UDM_GETPOS: {
        BOOL failed = FALSE;
        const LRESULT position = GetPosition(&failed);
        return MAKELPARAM(static_cast<WORD>(position), static_cast<WORD>(failed ? 1 : 0));
    }
    case UDM_SETPOS32:
        return SetPosition(static_cast<int>(lParam));
    case UDM_GETPOS32:
        return GetPosition(reinterpret_cast<BOOL*>(lParam));
    default:
        return DefWindowProcW(window_, message, wParam, lParam);
    }
}

} // namespace

void RegisterUpDownClass() {
    support::RegisterControlClass<UpDown>(UPDOWN_CLASSW);
}

} // namespace controls
