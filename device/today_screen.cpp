// The Today screen window and the shell's soft-key commands.
#include "device/today_screen.h"

#include "device/default_image.h"
#include "device/paint_helpers.h"
#include "device/shell_run.h"
#include "device/start_launcher.h"
#include "device/wall_clock.h"
#include "platform/registry/registry.h"
#include "platform/shell/screen_areas.h"
#include "platform/shell/shortcut.h"

#include <array>

namespace device {
namespace {

// Paints the shell's desktop window and turns the messages it gets into shell actions. TodayProc
// passes paint requests to OnPaint, while soft-key presses and command lines end in ShellOpen or
// OpenStartLauncher. The soft keys' registry values are read anew at each press or label request
// and kept nowhere here, so a changed value is seen by the next read. RegisterTodayClass has to
// run before CreateTodayWindow, which finds the class by its name.
constexpr const WCHAR* kStartLabel = u"Start";

// Trims white space by narrowing the view, without copying, then compares all that is left. A
// command followed by an argument does not match and runs as an ordinary command line.
bool IsStartLauncherCommand(WideView commandLine) {
    while (!commandLine.empty() && WideIsSpace(commandLine.front()))
        commandLine.remove_prefix(1);
    while (!commandLine.empty() && WideIsSpace(commandLine.back()))
        commandLine.remove_suffix(1);
    return WideEqualNoCase(commandLine, kStartLauncherCommand);
}

// The value goes to ShellOpen whole, with no arguments split off, unlike the left key's command. A
// missing or empty value makes the press do nothing.
void PressRightSoftKey() {
    // The right soft key opens whatever its "Open" value names, usually a shortcut.
    if (auto target = ReadShellString(HKEY_CURRENT_USER, kRightSoftKeyKey, u"Open");
        target && !target->empty())
        ShellOpen(*target, {});
}

void PressLeftSoftKey() {
    // Only a value that cannot be read falls back to the launcher; an empty one is passed on as an
    // empty command line.
    auto command = ReadShellString(HKEY_LOCAL_MACHINE, kLeftSoftKeyKey, u"1");
    RunShellCommandLine(command ? WideView(*command) : WideView(kStartLauncherCommand));
}

void OnPaint(HWND window) {
    PaintScope paint(window);
    HDC dc = paint.Dc();
    RECT client;
    GetClientRect(window, &client);
    FillColour(dc, client, kPaper);

    const WallTime now = CurrentWallTime();
    const int band = Px(36);
    FillColour(dc, RECT{0, 0, client.right, band}, kAccent);
    Font large(13, true);
    Font normal(11, false);
    Font bold(11, true);
    {
        // This block, like those in the loop, ends its selection before another font is selected
        // and before the fonts are destroyed: GDI must not delete a font still selected.
        Selection select(dc, large.Get());
        const WideStr date = FormatLongDate(now);
        DrawLine(dc, date.c_str(), RECT{Px(8), 0, client.right, band},
                 DT_LEFT | DT_VCENTER | DT_SINGLELINE, kAccentText);
    }
    struct Row {
        const WCHAR* heading;
        const WCHAR* detail;
    };
    static constexpr std::array kRows{
        Row{u"Owner", u"Pocket PC User"},
        Row{u"Messages", u"No unread messages"},
        Row{u"Tasks", u"No active tasks"},
        Row{u"Calendar", u"No upcoming appointments"},
    };
    const int rowHeight = Px(34);
    // If Px left its values unscaled, the first row would run from 42 to 76, its heading above 59
    // and its detail below.
    int top = band + Px(6);
    for (const Row& row : kRows) {
        RECT headingRect{Px(10), top, client.right - Px(4), top + rowHeight / 2};
        RECT detailRect{Px(10), top + rowHeight / 2, client.right - Px(4), top + rowHeight};
        {
            Selection select(dc, bold.Get());
            DrawLine(dc, row.heading, headingRect, DT_LEFT | DT_VCENTER | DT_SINGLELINE, kAccent);
        }
        {
            Selection select(dc, normal.Get());
            DrawLine(dc, row.detail, detailRect,
                     DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS, kInk);
        }
        top += rowHeight;
        // The top is already the next row's, so this line covers the last pixel line of the row
        // just drawn.
        FillColour(dc, RECT{Px(6), top - 1, client.right - Px(6), top}, kSoftGrey);
    }
}

LRESULT TodayProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT:
        OnPaint(window);
        return 0;
    case WM_ERASEBKGND:
        // Nonzero says that the background is dealt with: OnPaint fills the whole client area, so
        // erasing before it would only flicker.
        return 1;
    case kPressTodaySoftKey:
        if (wParam == 0)
            PressLeftSoftKey();
        else
            PressRightSoftKey();
        return 0;
    case kRunCommandLine:
        // The text is needed only during this call, and a sender waits for it to return. A posted
        // pointer could outlive its text.
        if (lParam)
            RunShellCommandLine(reinterpret_cast<const WCHAR*>(lParam));
        return 0;
    case kOpenStartLauncher:
        OpenStartLauncher();
        return 0;
    case WM_CLOSE:
        // The desktop stays for as long as the shell runs.
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

} // namespace

std::optional<WideStr> ReadShellString(HKEY root, const WCHAR* key, const WCHAR* name) {
    HKEY opened = nullptr;
    if (RegOpenKeyExW(root, key, 0, KEY_READ, &opened) != ERROR_SUCCESS)
        return std::nullopt;
    std::array<WCHAR, 260> buffer{};
    // One character is held back, which leaves 518 bytes; a value that needs more fails the query
    // and gives nothing.
    DWORD size = static_cast<DWORD>(sizeof(WCHAR) * (buffer.size() - 1));
    DWORD type = 0;
    const LONG result = RegQueryValueExW(opened, name, nullptr, &type,
                                         reinterpret_cast<BYTE*>(buffer.data()), &size);
    RegCloseKey(opened);
    // Variables in a REG_EXPAND_SZ value are returned as written, not expanded.
    if (result != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ))
        return std::nullopt;
    // The query has set the size to the bytes read: "Hi" with its terminator is 6 bytes, so 3
    // characters, cut to 2 below.
    WideStr text(buffer.data(), size / sizeof(WCHAR));
    // The stored terminator, and anything after one, is not part of the text.
    if (const auto end = text.find(u'\0'); end != WideStr::npos)
        text.resize(end);
    return text;
}

SoftKeyLabels TodaySoftKeyLabels() {
    SoftKeyLabels labels;
    labels.left = kStartLabel;
    // A null name reads the key's default value.
    if (auto right = ReadShellString(HKEY_CURRENT_USER, kRightSoftKeyKey, nullptr))
        labels.right = *right;
    return labels;
}

void RegisterTodayClass(HINSTANCE instance) {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = &TodayProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = kTodayClass;
    RegisterClassW(&windowClass);
}

HWND CreateTodayWindow(HINSTANCE instance) {
    const RECT area = shell::FullScreenDialogRect(false);
    HWND window = CreateWindowExW(0, kTodayClass, u"Today", WS_VISIBLE, area.left, area.top,
                                  area.right - area.left, area.bottom - area.top, nullptr, nullptr,
                                  instance, nullptr);
    // On failure the null handle goes back to the caller; SetFocus with null would take the
    // keyboard focus from whichever window has it.
    if (window) {
        SetForegroundWindow(window);
        SetFocus(window);
    }
    return window;
}

void RunShellCommandLine(WideView commandLine) {
    // Checked before splitting, because the launcher is a window of the shell itself. Below, a
    // line that cannot be split is dropped silently.
    if (IsStartLauncherCommand(commandLine)) {
        OpenStartLauncher();
        return;
    }
    WideStr program;
    WideStr arguments;
    if (shell::SplitCommandLine(commandLine, program, arguments))
        ShellOpen(program, arguments);
}

} // namespace device
