// The static control: labels, rectangles, frames, icons and bitmaps; it takes no input.
#include "platform/controls/static_control.h"

#include "platform/controls/control_support.h"
#include "platform/controls/controls.h"
#include "platform/gdi/icon.h"
#include "platform/kernel/resources.h"

namespace controls {
namespace {

using namespace support;

// Paints a label, rectangle, frame, icon or bitmap chosen by the kind bits of the window style,
// and keeps the picture handles for that window between messages. StaticProc creates the state at
// WM_CREATE, looks it up for later messages and drops it at WM_NCDESTROY; a message that finds no
// state gets default handling. OnPaint reads the style afresh at each paint and hands text to
// PaintText and pictures to PaintPicture. OnSetImage swaps the handles that PaintPicture draws,
// and OnStylus turns a tap into a parent notification when the style asks for it.
struct StaticState {
    HICON icon = nullptr;
    HBITMAP bitmap = nullptr;
    // The icon was loaded by the control from its creation text, so the control destroys it.
    bool ownsIcon = false;
};

// The table is a function-local static, so it is built on first use and the language makes that
// first construction safe between threads.
StateTable<StaticState>& States() {
    static StateTable<StaticState> table;
    return table;
}

// The background the parent asks for through WM_CTLCOLORSTATIC, or the plain white one.
HBRUSH BackgroundBrush(HWND window, HDC dc) {
    // The default colours go into the DC before the parent is asked, so a parent that sets its own
    // colours while handling the message overrides them. A zero reply, or no parent, leaves the
    // defaults and the system brush.
    SetTextColor(dc, GetSysColor(COLOR_STATICTEXT));
    SetBkColor(dc, GetSysColor(COLOR_STATIC));
    HWND parent = GetParent(window);
    LRESULT brush = parent ? SendMessageW(parent, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                                          reinterpret_cast<LPARAM>(window))
                           : 0;
    return brush ? reinterpret_cast<HBRUSH>(brush) : GetSysColorBrush(COLOR_STATIC);
}

void PaintText(HWND window, HDC dc, const RECT& client, DWORD style) {
    const DWORD kind = style & SS_TYPEMASK;
    FillRect(dc, &client, BackgroundBrush(window, dc));
    // This comes after BackgroundBrush has run, so a disabled label is grey even when the parent
    // chose another text colour.
    if (style & WS_DISABLED)
        SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    const int length = GetWindowTextLengthW(window);
    if (length <= 0)
        return;
    // The extra character is room for the terminator that GetWindowTextW writes: a text of 5
    // characters needs a buffer of 6.
    WideStr text(static_cast<std::size_t>(length) + 1, u'\0');
    GetWindowTextW(window, text.data(), length + 1);
    UINT format = 0;
    if (kind == SS_CENTER)
        format |= DT_CENTER;
    else if (kind == SS_RIGHT)
        format |= DT_RIGHT;
    // DT_VCENTER works only together with DT_SINGLELINE, so SS_CENTERIMAGE forces a single line
    // even for kinds that would otherwise wrap. Left alignment needs no flag because DT_LEFT is
    // zero.
    if (kind == SS_SIMPLE || kind == SS_LEFTNOWORDWRAP || (style & SS_CENTERIMAGE))
        format |= DT_SINGLELINE;
    else
        format |= DT_WORDBREAK;
    if (style & SS_CENTERIMAGE)
        format |= DT_VCENTER;
    if (style & SS_NOPREFIX)
        format |= DT_NOPREFIX;
    FontSelection font(dc, FontOf(window));
    // Without this the text would be drawn on boxes of the background colour, which need not match
    // the brush that the parent returned.
    SetBkMode(dc, TRANSPARENT);
    RECT area = client;
    DrawTextW(dc, text.c_str(), length, &area, format);
}

void PaintPicture(HDC dc, const RECT& client, DWORD style, const StaticState& state) {
    FillSolid(dc, client, GetSysColor(COLOR_STATIC));
    int width = 0;
    int height = 0;
    // The system icon size is the fallback if the icon's own bitmaps cannot be read.
    if (state.icon) {
        width = GetSystemMetrics(SM_CXICON);
        height = GetSystemMetrics(SM_CYICON);
        ICONINFO info{};
        if (GetIconInfo(state.icon, &info)) {
            BITMAP mask{};
            if (GetObjectW(info.hbmMask, sizeof mask, &mask)) {
                width = mask.bmWidth;
                // An icon without a colour bitmap keeps its two masks stacked in one bitmap of
                // double height, so a mask of 32 by 64 describes an icon of 32 by 32.
                height = info.hbmColor ? mask.bmHeight : mask.bmHeight / 2;
            }
            // GetIconInfo hands out new bitmaps that the caller must delete; keeping them would
            // leak GDI objects at each paint.
            DeleteObject(info.hbmMask);
            if (info.hbmColor)
                DeleteObject(info.hbmColor);
        }
    } else if (state.bitmap) {
        BITMAP bitmap{};
        if (!GetObjectW(state.bitmap, sizeof bitmap, &bitmap))
            return;
        width = bitmap.bmWidth;
        height = bitmap.bmHeight;
    } else {
        return;
    }
    int x = 0;
    int y = 0;
    // A client area 100 wide and a picture 32 wide give x = 34. A picture larger than the area
    // gets a negative origin, so about the same amount is cut from both sides: 20 and 32 give -6.
    if (style & SS_CENTERIMAGE) {
        x = (client.right - width) / 2;
        y = (client.bottom - height) / 2;
    }
    if (state.icon) {
        DrawIconEx(dc, x, y, state.icon, width, height, 0, nullptr, DI_NORMAL);
        return;
    }
    HDC source = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(source, state.bitmap);
    BitBlt(dc, x, y, width, height, source, 0, 0, SRCCOPY);
    // The bitmap must leave the memory DC before the DC goes, since it belongs to the caller and
    // can be selected into only one DC at a time.
    SelectObject(source, old);
    DeleteDC(source);
}

void OnPaint(HWND window, const StaticState& state) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    if (!dc)
        return;
    RECT client;
    GetClientRect(window, &client);
    const DWORD style = StyleOf(window);
    switch (style & SS_TYPEMASK) {
    case SS_BLACKRECT:
        FillSolid(dc, client, GetSysColor(COLOR_WINDOWFRAME));
        break;
    case SS_GRAYRECT:
        FillSolid(dc, client, GetSysColor(COLOR_BTNSHADOW));
        break;
    case SS_WHITERECT:
        FillSolid(dc, client, GetSysColor(COLOR_WINDOW));
        break;
    case SS_BLACKFRAME:
        FrameSolid(dc, client, GetSysColor(COLOR_WINDOWFRAME));
        break;
    case SS_GRAYFRAME:
        FrameSolid(dc, client, GetSysColor(COLOR_BTNSHADOW));
        break;
    case SS_WHITEFRAME:
        FrameSolid(dc, client, GetSysColor(COLOR_WINDOW));
        break;
    case SS_ICON:
    case SS_BITMAP:
        PaintPicture(dc, client, style, state);
        break;
    default:
        // Any kind without a case above is drawn as text, including the left, centred and
        // right-aligned labels.
        PaintText(window, dc, client, style);
        break;
    }
    EndPaint(window, &paint);
}

// The resource id of a creation text "#n" (decimal n, 1 to 65535), or 0 for any other text.
UINT ResourceIdOf(LPCWSTR text) {
    if (!text || text[0] != u'#' || text[1] == 0)
        return 0;
    UINT id = 0;
    for (const WCHAR* c = text + 1; *c; ++c) {
        if (*c < u'0' || *c > u'9')
            return 0;
        id = id * 10 + static_cast<UINT>(*c - u'0');
        // Checking after each digit keeps id at 65535 or less before the next multiplication, so a
        // long run of digits cannot overflow. "#12" goes through 1 to 12, "#65536" is refused at
        // its last digit, and "#0" ends as 0, the same as no id.
        if (id > 0xFFFF)
            return 0;
    }
    return id;
}

// An icon control made with the text "#n", as dialog templates name their icons, shows icon n
// of the creating module at the system's large icon size and takes the icon's size.
void LoadCreationIcon(HWND window, StaticState& state, const CREATESTRUCTW& create) {
    if ((static_cast<DWORD>(create.style) & SS_TYPEMASK) != SS_ICON)
        return;
    const UINT id = ResourceIdOf(create.lpszName);
    if (id == 0)
        return;
    HICON icon = LoadIconW(create.hInstance, MAKEINTRESOURCEW(id));
    if (!icon)
        return;
    state.icon = icon;
    state.ownsIcon = true;
    const int size = gdi::LargeIconSize();
    // Only the size changes; the flags keep the position, the stacking order and the active window
    // as they are.
    SetWindowPos(window, nullptr, 0, 0, size, size, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Setting one kind of picture clears the other, so at most one of icon and bitmap is non-null and
// PaintPicture has a single thing to draw.
LRESULT OnSetImage(HWND window, StaticState& state, WPARAM type, LPARAM image) {
    // A replaced icon goes back to the caller, who then owns it as with any other.
    state.ownsIcon = false;
    LRESULT previous = 0;
    if (type == IMAGE_ICON) {
        previous = reinterpret_cast<LRESULT>(state.icon);
        state.icon = reinterpret_cast<HICON>(image);
        state.bitmap = nullptr;
    } else if (type == IMAGE_BITMAP) {
        previous = reinterpret_cast<LRESULT>(state.bitmap);
        state.bitmap = reinterpret_cast<HBITMAP>(image);
        state.icon = nullptr;
    } else {
        return 0;
    }
    InvalidateRect(window, nullptr, TRUE);
    return previous;
}

// Without SS_NOTIFY the control takes no part in input and passes the message on through
// ForwardStylusBelow. With it the messages are consumed, and the parent hears of the tap on
// release rather than on press.
LRESULT OnStylus(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!HasStyle(window, SS_NOTIFY))
        return ForwardStylusBelow(window, message, wParam, lParam);
    if (message == WM_LBUTTONUP)
        NotifyParent(window, STN_CLICKED);
    return 0;
}

LRESULT StaticProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) {
        auto state = States().Create(window);
        if (lParam)
            LoadCreationIcon(window, *state, *reinterpret_cast<const CREATESTRUCTW*>(lParam));
        return 0;
    }
    auto state = States().Find(window);
    if (!state)
        return DefWindowProcW(window, message, wParam, lParam);
    switch (message) {
    case WM_NCDESTROY:
        // The icon is destroyed before the table entry, because the flag and the handle are read
        // from that entry's state.
        if (state->ownsIcon)
            DestroyIcon(state->icon);
        States().Destroy(window);
        return 0;
    case WM_PAINT:
        OnPaint(window, *state);
        return 0;
    // Labels, solid rectangles and pictures fill their own background in OnPaint, so erasing first
    // would only add flicker.
    case WM_ERASEBKGND:
        return 1;
    case WM_GETDLGCODE:
        return DLGC_STATIC;
    case WM_ENABLE:
        // The text colour depends on WS_DISABLED, so a label has to be drawn again when that
        // changes.
        InvalidateRect(window, nullptr, TRUE);
        return 0;
    case STM_SETICON:
        // STM_SETICON carries the icon in wParam, whereas STM_SETIMAGE has the type there and the
        // handle in lParam; both end in the same handler.
        return OnSetImage(window, *state, IMAGE_ICON, static_cast<LPARAM>(wParam));
    case STM_GETICON:
        return reinterpret_cast<LRESULT>(state->icon);
    case STM_SETIMAGE:
        return OnSetImage(window, *state, wParam, lParam);
    case STM_GETIMAGE:
        return wParam == IMAGE_ICON ? reinterpret_cast<LRESULT>(state->icon)
                                    : reinterpret_cast<LRESULT>(state->bitmap);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_MOUSEMOVE:
        return OnStylus(window, message, wParam, lParam);
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

} // namespace

void RegisterStaticClass() {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = &StaticProc;
    windowClass.lpszClassName = WC_STATICW;
    RegisterClassW(&windowClass);
}

} // namespace controls
