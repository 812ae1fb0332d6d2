// The Start launcher window: a list of the Start menu's shortcuts and folders.
#include "device/start_launcher.h"

#include "device/paint_helpers.h"
#include "device/shell_run.h"
#include "platform/kernel/kernel.h"
#include "platform/shell/screen_areas.h"
#include "platform/storage/storage.h"
#include "platform/window/window_manager.h"

#include <algorithm>
#include <memory>

namespace device {
namespace {

// Shows one folder at a time as a list that keys and stylus move through, opening a subfolder in
// the same window or handing another entry to the shell. The window procedure creates a
// StartLauncher on WM_CREATE, keeps its pointer in the window's user data, forwards painting and
// input to it and deletes it on WM_NCDESTROY. Loading a folder or moving the selection only
// changes state and invalidates the window; OnPaint then draws from that state. Before system
// version 5 a used window is hidden and kept, later it is destroyed together with its object.
constexpr int kRowHeight = 24;

class StartLauncher {
public:
    explicit StartLauncher(HWND window) : window_(window) { ShowFolder(kStartMenuFolder); }

    void ShowFolder(const WideStr& folder) {
        folder_ = folder;
        entries_ = ListLauncherFolder(folder_);
        // Selection and scroll position are indexes into the old list, which may be longer than
        // the new one, so both start over.
        selected_ = 0;
        top_ = 0;
        const auto slash = folder_.rfind(u'\\');
        const bool atRoot = WideEqualNoCase(folder_, kStartMenuFolder);
        // Below the root the title is the last part of the path, so a subfolder named Games shows
        // as "Games".
        SetWindowTextW(window_, atRoot ? u"Start" : folder_.substr(slash + 1).c_str());
        InvalidateRect(window_, nullptr, TRUE);
    }

    void OnPaint() {
        PaintScope paint(window_);
        HDC dc = paint.Dc();
        RECT client;
        GetClientRect(window_, &client);
        FillColour(dc, client, kPaper);
        Font font(12, false);
        Selection select(dc, font.Get());
        const int rowHeight = Px(kRowHeight);
        const int glyph = Px(12);
        for (std::size_t i = static_cast<std::size_t>(top_); i < entries_.size(); ++i) {
            // Rows are placed relative to the first one shown: with top_ at 3 and rows 24 pixels
            // high, entry 5 is drawn at y 48. A row that only partly fits at the bottom is still
            // drawn.
            const int y = static_cast<int>(i - static_cast<std::size_t>(top_)) * rowHeight;
            if (y >= client.bottom)
                break;
            const RECT row{0, y, client.right, y + rowHeight};
            const bool chosen = static_cast<int>(i) == selected_;
            if (chosen)
                FillColour(dc, row, kAccent);
            const int gx = Px(8);
            const int gy = y + (rowHeight - glyph) / 2;
            const COLORREF glyphColour = entries_[i].folder ? RGB(236, 196, 72) : RGB(72, 132, 220);
            FillColour(dc, RECT{gx, gy, gx + glyph, gy + glyph}, glyphColour);
            const WideStr label = LauncherLabel(entries_[i]);
            DrawLine(dc, label.c_str(), RECT{gx + glyph + Px(8), y, client.right, y + rowHeight},
                     DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS,
                     chosen ? kAccentText : kInk);
        }
        if (entries_.empty())
            DrawLine(dc, u"(empty)", RECT{Px(8), 0, client.right, rowHeight},
                     DT_LEFT | DT_VCENTER | DT_SINGLELINE, kLineGrey);
    }

    void OnKeyDown(WPARAM key) {
        switch (key) {
        case VK_UP:
            Select(Wrapped(selected_ - 1));
            break;
        case VK_DOWN:
            Select(Wrapped(selected_ + 1));
            break;
        case VK_RETURN:
            OpenSelected();
            break;
        case VK_LEFT:
        case VK_ESCAPE:
            GoBack();
            break;
        default:
            break;
        }
    }

    void OnStylusDown(int y) {
        // The row is remembered so that OnStylusUp can tell a tap from a slide; -1 means that the
        // stylus went down below the last entry.
        pressedRow_ = RowAt(y);
        if (pressedRow_ >= 0)
            Select(pressedRow_);
    }

    void OnStylusUp(int y) {
        const int row = RowAt(y);
        // An entry opens only when the stylus lifts on the row where it went down, so sliding to
        // another row opens nothing.
        if (row >= 0 && row == pressedRow_)
            OpenSelected();
        pressedRow_ = -1;
    }

private:
    int RowAt(int y) const {
        // Division rounds toward zero, so without this check a y just above the window, such as
        // -5, would count as the first row shown.
        if (y < 0)
            return -1;
        const int row = top_ + y / Px(kRowHeight);
        return row < static_cast<int>(entries_.size()) ? row : -1;
    }

    // Up from the first entry goes to the last, and down from the last to the first.
    int Wrapped(int index) const {
        const int count = static_cast<int>(entries_.size());
        // The added count keeps the remainder from being negative: with 5 entries, -1 gives (-1 +
        // 5) % 5 = 4, and 5 gives 0. An empty list gives 0 and avoids a division by zero.
        return count == 0 ? 0 : (index % count + count) % count;
    }

    void Select(int index) {
        if (entries_.empty())
            return;
        selected_ = std::clamp(index, 0, static_cast<int>(entries_.size()) - 1);
        RECT client;
        GetClientRect(window_, &client);
        // Only whole rows count, so the selected row is not left cut off at the bottom. At least
        // one is assumed, even in a window lower than a row.
        const int visibleRows = std::max(1, static_cast<int>(client.bottom) / Px(kRowHeight));
        if (selected_ < top_)
            top_ = selected_;
        // Scrolls just far enough to make the selection the last whole row: with 10 visible rows
        // and top_ at 0, selecting entry 12 sets top_ to 3, which shows entries 3 to 12.
        if (selected_ >= top_ + visibleRows)
            top_ = selected_ - visibleRows + 1;
        InvalidateRect(window_, nullptr, FALSE);
    }

    void OpenSelected() {
        if (selected_ < 0 || selected_ >= static_cast<int>(entries_.size()))
            return;
        // This is a copy because ShowFolder replaces entries_ and Dismiss may delete the whole
        // object; path is a local for the same reason.
        const LauncherEntry entry = entries_[static_cast<std::size_t>(selected_)];
        const WideStr path = folder_ + u"\\" + entry.name;
        if (entry.folder) {
            ShowFolder(path);
            return;
        }
        // The launcher goes away before the program starts, so that it does not stay in front of
        // the new window. From here on only the local path is used.
        Dismiss();
        ShellOpen(path, {});
    }

    void GoBack() {
        if (WideEqualNoCase(folder_, kStartMenuFolder)) {
            Dismiss();
            return;
        }
        // Cutting at the last backslash gives the parent folder. The root was handled above, so
        // this does not climb out of the Start menu.
        ShowFolder(folder_.substr(0, folder_.rfind(u'\\')));
    }

    // The older systems keep the launcher's window after it was used; the newer ones close it.
    void Dismiss() {
        OSVERSIONINFOW version{};
        version.dwOSVersionInfoSize = sizeof(version);
        GetVersionExW(&version);
        if (version.dwMajorVersion < 5) {
            ShowWindow(window_, SW_HIDE);
            // Going back to the root while hidden means that the kept window does not reappear in
            // the subfolder where it was left.
            ShowFolder(kStartMenuFolder);
            return;
        }
        // DestroyWindow sends WM_NCDESTROY before it returns, and that deletes this object, so no
        // member may be used after this call.
        DestroyWindow(window_);
    }

    HWND window_;
    WideStr folder_;
    std::vector<LauncherEntry> entries_;
    int selected_ = 0;
    int top_ = 0;
    int pressedRow_ = -1;
};

StartLauncher* LauncherOf(HWND window) {
    return reinterpret_cast<StartLauncher*>(GetWindowLongW(window, GWL_USERDATA));
}

LRESULT LauncherProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    StartLauncher* launcher = LauncherOf(window);
    switch (message) {
    case WM_CREATE:
        // The constructor already sets the window's title, so messages can arrive before the
        // pointer is stored. They find a null launcher, which is why the handlers below test for
        // it.
        SetWindowLongW(window, GWL_USERDATA, reinterpret_cast<LONG_PTR>(new StartLauncher(window)));
        return 0;
    case WM_NCDESTROY:
        delete launcher;
        SetWindowLongW(window, GWL_USERDATA, 0);
        return 0;
    case WM_PAINT:
        if (launcher)
            launcher->OnPaint();
        return 0;
    case WM_ERASEBKGND:
        // OnPaint fills the whole client area itself; reporting the background as erased avoids a
        // second fill and the flicker it brings.
        return 1;
    case WM_KEYDOWN:
        if (launcher)
            launcher->OnKeyDown(wParam);
        return 0;
    case WM_LBUTTONDOWN:
        if (launcher)
            launcher->OnStylusDown(GET_Y_LPARAM(lParam));
        return 0;
    case WM_LBUTTONUP:
        if (launcher)
            launcher->OnStylusUp(GET_Y_LPARAM(lParam));
        return 0;
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

bool NameLess(const LauncherEntry& a, const LauncherEntry& b) {
    // Folders sort before files whatever their names; within each group the order ignores case.
    if (a.folder != b.folder)
        return a.folder;
    return WideCompareNoCase(a.name.c_str(), b.name.c_str()) < 0;
}

} // namespace

std::vector<LauncherEntry> ListLauncherFolder(const WideStr& folder) {
    std::vector<LauncherEntry> entries;
    WIN32_FIND_DATAW data{};
    const WideStr pattern = folder + u"\\*.*";
    HANDLE find = FindFirstFileW(pattern.c_str(), &data);
    // A folder that cannot be searched gives an empty list, which the launcher shows as "(empty)".
    if (find == INVALID_HANDLE_VALUE)
        return entries;
    do {
        // In a do-while loop, continue goes to the condition, so the search still moves on to the
        // next file.
        if (data.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN)
            continue;
        entries.push_back(LauncherEntry{WideStr(data.cFileName),
                                        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
    } while (FindNextFileW(find, &data));
    FindClose(find);
    std::sort(entries.begin(), entries.end(), NameLess);
    return entries;
}

WideStr LauncherLabel(const LauncherEntry& entry) {
    constexpr WideView kShortcut = u".lnk";
    WideView name = entry.name;
    // The ending is dropped from files only, in any case: "Notes.LNK" becomes "Notes". A file
    // named just ".lnk" keeps its name, as its label would otherwise be empty.
    if (!entry.folder && name.size() > kShortcut.size() &&
        WideEqualNoCase(name.substr(name.size() - kShortcut.size()), kShortcut))
        name.remove_suffix(kShortcut.size());
    return WideStr(name);
}

void RegisterStartLauncherClass(HINSTANCE instance) {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = &LauncherProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = kStartLauncherClass;
    RegisterClassW(&windowClass);
}

HWND CreateStartLauncher(HINSTANCE instance, bool visible) {
    const RECT area = shell::FullScreenDialogRect(false);
    HWND window = CreateWindowExW(0, kStartLauncherClass, u"Start", visible ? WS_VISIBLE : 0,
                                  area.left, area.top, area.right - area.left,
                                  area.bottom - area.top, nullptr, nullptr, instance, nullptr);
    // A launcher made hidden must not take the foreground or the focus from the window in use.
    if (window && visible) {
        SetForegroundWindow(window);
        SetFocus(window);
    }
    return window;
}

void OpenStartLauncher() {
    HWND window = FindWindowW(kStartLauncherClass, nullptr);
    // A window of another thread is not reused: its object belongs to that thread, and SetFocus
    // works only on windows of the caller's own queue.
    if (!window || GetWindowThreadProcessId(window, nullptr) != GetCurrentThreadId()) {
        CreateStartLauncher(GetModuleHandleW(nullptr), true);
        return;
    }
    // The list is reloaded before the window is shown, so shortcuts added since the last use
    // appear at once.
    if (StartLauncher* launcher = LauncherOf(window))
        launcher->ShowFolder(kStartMenuFolder);
    ShowWindow(window, SW_SHOW);
    SetForegroundWindow(window);
    SetFocus(window);
}

} // namespace device
