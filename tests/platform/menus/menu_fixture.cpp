// The owner window of the menu tests and the script it runs while a menu is tracked.
#include "menu_fixture.h"

namespace menus_test {
namespace {

LRESULT OnDrawItem(const DRAWITEMSTRUCT& draw) {
    Drawn drawn{draw.itemID,     draw.itemData, draw.itemState,
                draw.itemAction, draw.rcItem,   reinterpret_cast<HMENU>(draw.hwndItem),
                SIZE{0, 0}};
    if (HGDIOBJ bitmap = GetCurrentObject(draw.hDC, OBJ_BITMAP)) {
        BITMAP info{};
        if (GetObjectW(bitmap, sizeof info, &info))
            drawn.bitmap = SIZE{info.bmWidth, info.bmHeight};
    }
    Log().drawn.push_back(drawn);
    // Each entry gets a colour of its own: its data in red, blue when selected.
    const BYTE red = static_cast<BYTE>(draw.itemData & 0xFF);
    HBRUSH brush = CreateSolidBrush(RGB(red, 0x40, (draw.itemState & ODS_SELECTED) ? 0xFF : 0x00));
    FillRect(draw.hDC, &draw.rcItem, brush);
    DeleteObject(brush);
    if (Log().draw)
        Log().draw(draw);
    return TRUE;
}

LRESULT OwnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    OwnerLog& log = Log();
    switch (message) {
    case WM_INITMENUPOPUP:
        log.events.push_back("init " + std::to_string(LOWORD(static_cast<DWORD_PTR>(lParam))));
        log.initialised.push_back(reinterpret_cast<HMENU>(wParam));
        return 0;
    case WM_MEASUREITEM: {
        auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        EXPECT_EQ(measure->CtlType, ODT_MENU);
        log.measured.push_back(Measured{measure->itemID, measure->itemData});
        measure->itemWidth = log.measureWidth;
        measure->itemHeight = log.measureHeight;
        return TRUE;
    }
    case WM_DRAWITEM:
        EXPECT_EQ(reinterpret_cast<DRAWITEMSTRUCT*>(lParam)->CtlType, ODT_MENU);
        return OnDrawItem(*reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
    case WM_MENUCHAR: {
        const WCHAR c = static_cast<WCHAR>(LOWORD(wParam));
        log.events.push_back("menuchar " + WideToUtf8(WideStr(1, c)) + " " +
                             std::to_string(HIWORD(wParam)));
        log.menuCharMenus.push_back(reinterpret_cast<HMENU>(lParam));
        return log.menuChar ? log.menuChar(c) : 0;
    }
    case WM_COMMAND:
        log.events.push_back("command " + std::to_string(wParam));
        return 0;
    case WM_HOTKEY:
        if (log.hotkey)
            log.hotkey(wParam, lParam);
        return 0;
    case WM_ENTERIDLE: {
        EXPECT_EQ(wParam, MSGF_MENU);
        if (log.script.empty()) {
            // A test that forgot to close its menu ends it here instead of waiting forever.
            log.scriptRanOut = true;
            EndMenu();
            return 0;
        }
        auto step = std::move(log.script.front());
        log.script.pop_front();
        step();
        return 0;
    }
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

} // namespace

OwnerLog& Log() {
    static OwnerLog log;
    return log;
}

void MenuTest::SetUp() {
    kernel::SetClockMode(kernel::ClockMode::Virtual);
    window::StartWindowSystem();
    window::SetScreen(240, 320, 96);
    menus::RegisterMenuClasses();
    static bool registered = false;
    if (!registered) {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = &OwnerProc;
        windowClass.lpszClassName = u"MenuOwner";
        RegisterClassW(&windowClass);
        registered = true;
    }
    Log() = OwnerLog{};
    owner = CreateWindowExW(0, u"MenuOwner", u"owner", WS_VISIBLE, 0, 0, 240, 320, nullptr, nullptr,
                            nullptr, nullptr);
    SetForegroundWindow(owner);
    Pump();
}

void MenuTest::TearDown() {
    EXPECT_TRUE(Log().script.empty()) << "script steps left over";
    EXPECT_TRUE(menus::OpenMenus().empty());
    DestroyWindow(owner);
    Pump();
    window::SetScreen(240, 320, 96);
}

HMENU MenuTest::TextMenu(std::initializer_list<const char16_t*> texts, UINT_PTR firstId) {
    HMENU menu = CreatePopupMenu();
    UINT_PTR id = firstId;
    for (const char16_t* text : texts) {
        const WideStr entry(text);
        if (entry == u"-")
            AppendMenuW(menu, MF_SEPARATOR, id, nullptr);
        else if (!entry.empty() && entry[0] == u'!')
            AppendMenuW(menu, MF_STRING | MF_GRAYED, id, entry.c_str() + 1);
        else
            AppendMenuW(menu, MF_STRING, id, entry.c_str());
        ++id;
    }
    return menu;
}

void MenuTest::Press(BYTE key) {
    keybd_event(key, 0, 0, 0);
    keybd_event(key, 0, KEYEVENTF_KEYUP, 0);
}

void MenuTest::ThenPress(std::initializer_list<BYTE> keys) {
    std::vector<BYTE> copy(keys);
    Then([copy] {
        for (BYTE key : copy)
            Press(key);
    });
}

void MenuTest::Tap(POINT point) {
    window::StylusDown(point.x, point.y);
    window::StylusUp(point.x, point.y);
}

POINT MenuTest::EntryCentre(std::size_t level, std::size_t position) {
    const auto levels = menus::OpenMenus();
    if (level >= levels.size() || position >= levels[level].entries.size()) {
        ADD_FAILURE() << "no entry " << position << " at level " << level;
        return POINT{-1, -1};
    }
    const RECT& r = levels[level].entries[position].rect;
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

void MenuTest::Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

} // namespace menus_test
