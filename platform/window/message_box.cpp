// The message box: a modal window with an icon, the text and one or two buttons.
#include "platform/kernel/journal.h"
#include "platform/window/dialog.h"
#include "platform/window/window_manager.h"

#include <algorithm>
#include <string>
#include <vector>

namespace window {
namespace {

// Runs a modal box with its own message loop. MessageBoxW builds a MessageBoxState on its stack,
// hangs a pointer to it on the window, and pumps messages until the window procedure marks the
// state done. Keys move the selection or pick a button, a tap is tested against the button
// rectangles, and both end in Choose. Painting and hit testing call the same LayOut, so what is
// drawn is what can be tapped. RegisterMessageBoxClass has to run before the first box, since the
// window is created by this class name.
constexpr const WCHAR* kMessageBoxClass = u"MessageBox";

// Lives in the stack frame of MessageBoxW; the window only borrows a pointer to it, which must be
// cleared before that frame ends.
struct MessageBoxState {
    WideStr text;
    WideStr caption;
    UINT type = MB_OK;
    std::vector<std::pair<int, const WCHAR*>> buttons; // result and label
    // Index into buttons; the arrow keys wrap it by the button count, so it stays in range.
    int selected = 0;
    int result = 0;
    bool done = false;
};

// The low four bits of the type choose the set, and a value without a case gets the single OK. The
// list is never empty, which the modulo in the key handling and the calls to buttons.back() rely
// on. The order matters too: the last entry is the answer for Escape and WM_CLOSE.
std::vector<std::pair<int, const WCHAR*>> ButtonsOf(UINT type) {
    switch (type & 0x0F) {
    case MB_OKCANCEL:
        return {{IDOK, u"OK"}, {IDCANCEL, u"Cancel"}};
    case MB_YESNOCANCEL:
        return {{IDYES, u"Yes"}, {IDNO, u"No"}, {IDCANCEL, u"Cancel"}};
    case MB_YESNO:
        return {{IDYES, u"Yes"}, {IDNO, u"No"}};
    default:
        return {{IDOK, u"OK"}};
    }
}

// Journal name of the button set. Its cases mirror those of ButtonsOf, so a new set needs an entry
// in both.
const char* ButtonsName(UINT type) {
    switch (type & 0x0F) {
    case MB_OKCANCEL:
        return "okcancel";
    case MB_YESNOCANCEL:
        return "yesnocancel";
    case MB_YESNO:
        return "yesno";
    default:
        return "ok";
    }
}

// Null before MessageBoxW stores the pointer and again once it clears it; the window procedure
// then leaves the message to the default handling.
MessageBoxState* StateOf(HWND window) {
    return reinterpret_cast<MessageBoxState*>(GetWindowLongW(window, GWL_USERDATA));
}

// The layout of a box of the given client size: the text area and each button's rectangle.
struct Layout {
    RECT caption;
    RECT text;
    std::vector<RECT> buttons;
};

// Example with Scaled returning its argument, a 224 by 140 client and two buttons: the row is 2 *
// 58 + 6 = 122 wide, so the buttons start at x = 51 and 115 and span y = 112 to 134. The text area
// is then 42, 28, 218, 106.
Layout LayOut(const MessageBoxState& state, int width, int height) {
    const int margin = Scaled(6);
    const int buttonHeight = Scaled(22);
    const int buttonWidth = Scaled(58);
    Layout layout;
    layout.caption = RECT{margin, margin, width - margin, margin + Scaled(16)};
    // The left inset of 36 keeps a column for the 26 wide icon; it is kept even when the type asks
    // for none.
    layout.text = RECT{margin + Scaled(36), layout.caption.bottom + margin, width - margin,
                       height - margin * 2 - buttonHeight};
    const int count = static_cast<int>(state.buttons.size());
    const int total = count * buttonWidth + (count - 1) * margin;
    int x = (width - total) / 2;
    for (int i = 0; i < count; ++i) {
        layout.buttons.push_back(
            RECT{x, height - margin - buttonHeight, x + buttonWidth, height - margin});
        x += buttonWidth + margin;
    }
    return layout;
}

void Paint(HWND window, MessageBoxState& state) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    RECT client;
    GetClientRect(window, &client);
    // The whole client is filled here because WM_ERASEBKGND reports the background as done without
    // drawing anything.
    FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
    const Layout layout = LayOut(state, client.right, client.bottom);

    LOGFONTW logFont{};
    // A negative height asks GDI for the character height rather than the cell height.
    logFont.lfHeight = -Scaled(11);
    logFont.lfWeight = 700;
    WideCopy(logFont.lfFaceName, 32, u"Tahoma");
    HFONT bold = CreateFontIndirectW(&logFont);
    logFont.lfWeight = 400;
    HFONT normal = CreateFontIndirectW(&logFont);
    // The first selection returns the DC's original font, kept so that it can be put back before
    // the two fonts are deleted.
    HGDIOBJ old = SelectObject(dc, bold);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    RECT captionRect = layout.caption;
    DrawTextW(dc, state.caption.c_str(), -1, &captionRect,
              DT_SINGLELINE | DT_NOPREFIX | DT_VCENTER);

    // The icon: a round mark, "i" for notices and "!" for warnings and questions.
    const UINT icon = state.type & 0xF0;
    if (icon) {
        const int size = Scaled(26);
        const int left = Scaled(6);
        const int top = layout.text.top;
        HBRUSH mark =
            CreateSolidBrush(icon == MB_ICONINFORMATION ? RGB(0, 70, 190) : RGB(230, 170, 0));
        RECT disc{left, top, left + size, top + size};
        FillRect(dc, &disc, mark);
        DeleteObject(mark);
        SetTextColor(dc, RGB(255, 255, 255));
        DrawTextW(dc, icon == MB_ICONINFORMATION ? u"i" : u"!", 1, &disc,
                  DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    }

    SelectObject(dc, normal);
    SetTextColor(dc, RGB(0, 0, 0));
    RECT textRect = layout.text;
    DrawTextW(dc, state.text.c_str(), -1, &textRect, DT_WORDBREAK | DT_NOPREFIX);

    HBRUSH frame = CreateSolidBrush(RGB(0, 0, 0));
    HBRUSH highlight = CreateSolidBrush(GetSysColor(COLOR_HIGHLIGHT));
    for (std::size_t i = 0; i < layout.buttons.size(); ++i) {
        RECT r = layout.buttons[i];
        const bool selected = static_cast<int>(i) == state.selected;
        // Filling the full rectangle with black and then one inset by a pixel leaves a one pixel
        // frame.
        FillRect(dc, &r, frame);
        RECT inner{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
        FillRect(dc, &inner, selected ? highlight : GetSysColorBrush(COLOR_BTNFACE));
        SetTextColor(dc, selected ? RGB(255, 255, 255) : RGB(0, 0, 0));
        DrawTextW(dc, state.buttons[i].second, -1, &r,
                  DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
    }
    DeleteObject(frame);
    DeleteObject(highlight);
    // A font still selected into a DC must not be deleted, so the original goes back first.
    SelectObject(dc, old);
    DeleteObject(bold);
    DeleteObject(normal);
    EndPaint(window, &paint);
}

// Only records the answer; the loop in MessageBoxW sees done and destroys the window. The empty
// message makes GetMessageW return, so that the loop gets to test the flag.
void Choose(HWND window, MessageBoxState& state, int result) {
    state.result = result;
    state.done = true;
    PostMessageW(window, WM_NULL, 0, 0);
}

LRESULT MessageBoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    MessageBoxState* state = StateOf(window);
    if (!state)
        return DefWindowProcW(window, message, wParam, lParam);
    switch (message) {
    case WM_PAINT:
        Paint(window, *state);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_GETDLGCODE:
        return DLGC_WANTALLKEYS;
    case WM_KEYDOWN: {
        const int count = static_cast<int>(state->buttons.size());
        switch (wParam) {
        case VK_LEFT:
        case VK_UP:
            // Adding count - 1 steps back without going negative: with three buttons, 0 becomes (0
            // + 2) % 3 = 2.
            state->selected = (state->selected + count - 1) % count;
            InvalidateRect(window, nullptr, FALSE);
            return 0;
        case VK_RIGHT:
        case VK_DOWN:
        case VK_TAB:
            state->selected = (state->selected + 1) % count;
            InvalidateRect(window, nullptr, FALSE);
            return 0;
        case VK_RETURN:
        case VK_SPACE:
            Choose(window, *state, state->buttons[static_cast<std::size_t>(state->selected)].first);
            return 0;
        case VK_ESCAPE: {
            // Back answers the box as its last button does: OK, No or Cancel.
            Choose(window, *state, state->buttons.back().first);
            return 0;
        }
        default:
            return 0;
        }
    }
    // Right and bottom edges are exclusive, as in the drawn rectangles. A lift outside the buttons
    // leaves the box open.
    case WM_LBUTTONUP: {
        RECT client;
        GetClientRect(window, &client);
        const Layout layout = LayOut(*state, client.right, client.bottom);
        const int x = GET_X_LPARAM(lParam);
        const int y = GET_Y_LPARAM(lParam);
        for (std::size_t i = 0; i < layout.buttons.size(); ++i) {
            const RECT& r = layout.buttons[i];
            if (x >= r.left && x < r.right && y >= r.top && y < r.bottom)
                Choose(window, *state, state->buttons[i].first);
        }
        return 0;
    }
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE)
            SetFocus(window);
        return 0;
    // Closing counts as pressing the last button. The window is not destroyed here, as the loop
    // still needs it.
    case WM_CLOSE:
        Choose(window, *state, state->buttons.back().first);
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

} // namespace

void RegisterMessageBoxClass() {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = &MessageBoxProc;
    windowClass.lpszClassName = kMessageBoxClass;
    RegisterClassW(&windowClass);
}

} // namespace window

using namespace window;

// Returns the identifier of the chosen button, or 0 when the window could not be created.
int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
    MessageBoxState state;
    state.text = text ? text : u"";
    state.caption = caption ? caption : u"Error";
    state.type = type;
    state.buttons = ButtonsOf(type);
    // With a single button the flag is ignored, which keeps selected inside the list.
    if (type & MB_DEFBUTTON2 && state.buttons.size() > 1)
        state.selected = 1;
    journal::Write(
        "message.box",
        {{"caption", state.caption}, {"text", state.text}, {"buttons", ButtonsName(type)}});

    HWND top = nullptr;
    {
        // The lock covers just the lookup and is released before the calls below that act on
        // windows.
        std::lock_guard guard(WindowLock());
        Window* ownerTop = TopLevelOf(Find(owner));
        top = ownerTop ? ownerTop->handle : nullptr;
    }
    // Remembered so that an owner that was already disabled stays disabled afterwards.
    const bool ownerWasEnabled = top && IsWindowEnabled(top);
    if (ownerWasEnabled)
        EnableWindow(top, FALSE);

    const int width = ScreenWidth() - Scaled(16);
    const int height = Scaled(140);
    HWND window = CreateWindowExW(WS_EX_TOPMOST, kMessageBoxClass, state.caption.c_str(),
                                  WS_POPUP | WS_BORDER, Scaled(8), (ScreenHeight() - height) / 2,
                                  width, height, top, nullptr, nullptr, nullptr);
    if (!window) {
        if (ownerWasEnabled)
            EnableWindow(top, TRUE);
        return 0;
    }
    // Stored before the window is shown, so that its first paint finds the state.
    SetWindowLongW(window, GWL_USERDATA, reinterpret_cast<LONG_PTR>(&state));
    ShowWindow(window, SW_SHOW);
    SetFocus(window);
    MSG msg;
    while (!state.done) {
        // GetMessageW returns 0 for WM_QUIT. The quit is posted again for the loop outside this
        // one, and the box answers with its last button.
        if (!GetMessageW(&msg, nullptr, 0, 0)) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            state.result = state.buttons.back().first;
            break;
        }
        // Keys for other windows of this thread go to the box while it is up.
        if ((msg.message == WM_KEYDOWN || msg.message == WM_KEYUP || msg.message == WM_CHAR) &&
            msg.hwnd != window)
            msg.hwnd = window;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    // Messages sent during the destruction now find no state and take the default path.
    SetWindowLongW(window, GWL_USERDATA, 0);
    DestroyWindow(window);
    if (ownerWasEnabled)
        EnableWindow(top, TRUE);
    // Messages dispatched by the loop may have destroyed or hidden the owner meanwhile, so it is
    // checked again.
    if (top && IsWindow(top) && IsWindowVisible(top))
        SetForegroundWindow(top);
    return state.result;
}
