// The static control: labels, rectangles, frames, icons and bitmaps; it takes no input.
#include "platform/controls/static_control.h"

#include "platform/controls/control_class.h"
#include "platform/controls/controls.h"
#include "platform/gdi/icon.h"
#include "platform/kernel/resources.h"

namespace controls {
namespace {

using namespace support;

// Draws a static control and keeps the one picture it may show. Handle routes the window's
// messages: WM_CREATE may load an icon named by the creation text, the STM_ messages swap or
// return the picture, and WM_PAINT picks a fill, a frame, a picture or text from the type bits of
// the style. Storing an icon clears the bitmap and the other way round, so the two are not held
// together. ownsIcon_ links creation to destruction: it is set where OnCreate loads an icon and
// cleared as soon as a caller sets an image.
class StaticControl {
public:
    explicit StaticControl(HWND window) : window_(window) {}

    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);

private:
    void OnCreate(const CREATESTRUCTW* create);
    void OnNcDestroy();
    void OnPaint();
    void PaintPicture(HDC dc, const RECT& client, DWORD style) const;
    LRESULT OnSetImage(WPARAM type, LPARAM image);
    LRESULT OnGetImage(WPARAM type) const;
    LRESULT OnStylus(UINT message, WPARAM wParam, LPARAM lParam);

    HWND window_;
    HICON icon_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    // The icon was loaded by the control from its creation text, so the control destroys it.
    bool ownsIcon_ = false;
};

// The background the parent asks for through WM_CTLCOLORSTATIC, or the plain white one.
HBRUSH BackgroundBrush(HWND window, HDC dc) {
    // The colours go into dc before the parent is asked, so they are defaults that the parent may
    // override while it handles WM_CTLCOLORSTATIC. The returned brush belongs to the parent or the
    // system, so callers must not delete it.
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
    // Comes after BackgroundBrush, which sets the text colour and lets the parent change it; in
    // the other order a disabled label would lose its grey.
    if (style & WS_DISABLED)
        SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    const int length = GetWindowTextLengthW(window);
    if (length <= 0)
        return;
    // One extra element because GetWindowTextW counts the terminating null in the size it is
    // given: a text of 5 characters needs room for 6.
    WideStr text(static_cast<std::size_t>(length) + 1, u'\0');
    GetWindowTextW(window, text.data(), length + 1);
    UINT format = 0;
    if (kind == SS_CENTER)
        format |= DT_CENTER;
    else if (kind == SS_RIGHT)
        format |= DT_RIGHT;
    // DT_VCENTER works only together with DT_SINGLELINE, so SS_CENTERIMAGE forces a single line
    // even for kinds that would otherwise wrap.
    if (kind == SS_SIMPLE || kind == SS_LEFTNOWORDWRAP || (style & SS_CENTERIMAGE))
        format |= DT_SINGLELINE;
    else
        format |= DT_WORDBREAK;
    if (style & SS_CENTERIMAGE)
        format |= DT_VCENTER;
    if (style & SS_NOPREFIX)
        format |= DT_NOPREFIX;
    FontSelection font(dc, FontOf(window));
    SetBkMode(dc, TRANSPARENT);
    RECT area = client;
    DrawTextW(dc, text.c_str(), length, &area, format);
}

// Clears the client area first, so a control without a picture, or one whose bitmap can't be read,
// still shows the plain background. The picture is drawn at its own size, not stretched to the
// control.
void StaticControl::PaintPicture(HDC dc, const RECT& client, DWORD style) const {
    FillSolid(dc, client, GetSysColor(COLOR_STATIC));
    int width = 0;
    int height = 0;
    if (icon_) {
        // The system icon size stands in when the icon's own bitmaps can't be queried.
        width = GetSystemMetrics(SM_CXICON);
        height = GetSystemMetrics(SM_CYICON);
        ICONINFO info{};
        if (GetIconInfo(icon_, &info)) {
            BITMAP mask{};
            if (GetObjectW(info.hbmMask, sizeof mask, &mask)) {
                width = mask.bmWidth;
                // An icon without a colour bitmap keeps its two masks stacked in one bitmap of
                // double height: a 32 by 64 mask means an icon 32 high.
                height = info.hbmColor ? mask.bmHeight : mask.bmHeight / 2;
            }
            // GetIconInfo hands out copies of the bitmaps, which leak on every paint unless they
            // are deleted here.
            DeleteObject(info.hbmMask);
            if (info.hbmColor)
                DeleteObject(info.hbmColor);
        }
    } else if (bitmap_) {
        BITMAP bitmap{};
        if (!GetObjectW(bitmap_, sizeof bitmap, &bitmap))
            return;
        width = bitmap.bmWidth;
        height = bitmap.bmHeight;
    } else {
        return;
    }
    int x = 0;
    int y = 0;
    if (style & SS_CENTERIMAGE) {
        // The client area starts at 0, so right and bottom are its width and height: a 32 wide
        // picture in 100 pixels starts at 34. A picture larger than the control gets a negative
        // start and loses both edges evenly.
        x = (client.right - width) / 2;
        y = (client.bottom - height) / 2;
    }
    if (icon_) {
        DrawIconEx(dc, x, y, icon_, width, height, 0, nullptr, DI_NORMAL);
        return;
    }
    HDC source = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(source, bitmap_);
    BitBlt(dc, x, y, width, height, source, 0, 0, SRCCOPY);
    // The bitmap must leave the DC before the DC goes, since it stays in use and can be selected
    // into only one DC at a time.
    SelectObject(source, old);
    DeleteDC(source);
}

void StaticControl::OnPaint() {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window_, &paint);
    if (!dc)
        return;
    RECT client;
    GetClientRect(window_, &client);
    const DWORD style = StyleOf(window_);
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
        PaintPicture(dc, client, style);
        break;
    default:
        PaintText(window_, dc, client, style);
        break;
    }
    EndPaint(window_, &paint);
}

// The resource id of a creation text "#n" (decimal n, 1 to 65535), or 0 for any other text.
UINT ResourceIdOf(LPCWSTR text) {
    // A lone "#" is refused here; "#0" passes the loop but yields 0 as well, so callers can treat
    // 0 as no id.
    if (!text || text[0] != u'#' || text[1] == 0)
        return 0;
    UINT id = 0;
    for (const WCHAR* c = text + 1; *c; ++c) {
        if (*c < u'0' || *c > u'9')
            return 0;
        // The range check runs after each digit, so id can't overflow however long the text is:
        // "#70000" is refused once id reaches 70000, while "#101" goes 1, 10, 101.
        id = id * 10 + static_cast<UINT>(*c - u'0');
        if (id > 0xFFFF)
            return 0;
    }
    return id;
}

// An icon control made with the text "#n", as dialog templates name their icons, shows icon n
// of the creating module at the system's large icon size and takes the icon's size.
void StaticControl::OnCreate(const CREATESTRUCTW* create) {
    // The style comes from the creation record; other kinds keep a text such as "#5" as ordinary
    // text.
    if (!create || (static_cast<DWORD>(create->style) & SS_TYPEMASK) != SS_ICON)
        return;
    const UINT id = ResourceIdOf(create->lpszName);
    if (id == 0)
        return;
    HICON icon = LoadIconW(create->hInstance, MAKEINTRESOURCEW(id));
    if (!icon)
        return;
    icon_ = icon;
    ownsIcon_ = true;
    const int size = gdi::LargeIconSize();
    // The zero position is ignored because of SWP_NOMOVE; only the size changes.
    SetWindowPos(window_, nullptr, 0, 0, size, size, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Frees the icon that OnCreate loaded. Images set by messages stay with the caller, so they are
// left alone.
void StaticControl::OnNcDestroy() {
    if (ownsIcon_)
        DestroyIcon(icon_);
    ownsIcon_ = false;
}

LRESULT StaticControl::OnSetImage(WPARAM type, LPARAM image) {
    // A replaced icon goes back to the caller, who then owns it as with any other.
    ownsIcon_ = false;
    LRESULT previous = 0;
    if (type == IMAGE_ICON) {
        previous = reinterpret_cast<LRESULT>(icon_);
        icon_ = reinterpret_cast<HICON>(image);
        bitmap_ = nullptr;
    } else if (type == IMAGE_BITMAP) {
        previous = reinterpret_cast<LRESULT>(bitmap_);
        bitmap_ = reinterpret_cast<HBITMAP>(image);
        icon_ = nullptr;
    } else {
        return 0;
    }
    InvalidateRect(window_, nullptr, TRUE);
    return previous;
}

// Any type other than IMAGE_ICON reads the bitmap. The handle is null when the control holds the
// other kind of picture.
LRESULT StaticControl::OnGetImage(WPARAM type) const {
    return type == IMAGE_ICON ? reinterpret_cast<LRESULT>(icon_)
                              : reinterpret_cast<LRESULT>(bitmap_);
}

// Without SS_NOTIFY the stylus message is passed on, and its result returned. With it the control
// consumes all four stylus messages but tells the parent only about the release.
LRESULT StaticControl::OnStylus(UINT message, WPARAM wParam, LPARAM lParam) {
    if (!HasStyle(window_, SS_NOTIFY))
        return ForwardStylusBelow(window_, message, wParam, lParam);
    if (message == WM_LBUTTONUP)
        NotifyParent(window_, STN_CLICKED);
    return 0;
}

LRESULT StaticControl::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        OnCreate(reinterpret_cast<const CREATESTRUCTW*>(lParam));
        return 0;
    case WM_NCDESTROY:
        OnNcDestroy();
        return 0;
    case WM_PAINT:
        OnPaint();
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_GETDLGCODE:
        return DLGC_STATIC;
    case WM_ENABLE:
        // PaintText greys the text of a disabled control, so a change of state needs a repaint.
        InvalidateRect(window_, nullptr, TRUE);
        return 0;
    case STM_SETICON:
        // STM_SETICON carries the icon in wParam, whereas STM_SETIMAGE has the type there and the
        // handle in lParam.
        return OnSetImage(IMAGE_ICON, static_cast<LPARAM>(wParam));
    case STM_GETICON:
        return OnGetImage(IMAGE_ICON);
    case STM_SETIMAGE:
        return OnSetImage(wParam, lParam);
    case STM_GETIMAGE:
        return OnGetImage(wParam);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_MOUSEMOVE:
        return OnStylus(message, wParam, lParam);
    default:
        return DefWindowProcW(window_, message, wParam, lParam);
    }
}

} // namespace

void RegisterStaticClass() {
    support::RegisterControlClass<StaticControl>(WC_STATICW);
}

} // namespace controls
