// The owner window of the menu tests and the script it runs while a menu is tracked.
#include "menu_fixture.h"

#include <memory>

namespace menus_test {
namespace {

// Gives menu tests an owner window, records and answers the messages menus send it, and plays the
// test's input script. One OwnerLog lives from SetUp to TearDown and is reached through Log(), so
// the message handlers, the fixture methods and the test bodies share it. Tests queue steps and
// then track a menu; a WM_ENTERIDLE takes the step at the front, whose input causes further
// messages to be recorded. The query methods turn those records into lines, handles or details.
// Log() dereferences the pointer, so it may be called only between the creation of the log in
// SetUp and its reset in TearDown.
std::unique_ptr<OwnerLog>& CurrentLog() {
    static std::unique_ptr<OwnerLog> log;
    return log;
}

// Keeps the details of the owner-draw requests while the DC and its bitmap are still there.
bool Describe(testing_support::RecordedMessage& message) {
    switch (message.message) {
    case WM_INITMENUPOPUP:
        message.line = "init " + std::to_string(LOWORD(static_cast<DWORD_PTR>(message.lParam)));
        return true;
    case WM_COMMAND:
        message.line = "command " + std::to_string(message.wParam);
        return true;
    case WM_MENUCHAR: {
        // The low word is the typed character and the high word the menu's type flag: a 1 typed in
        // a pop-up menu gives "menuchar 1 16", 16 being MF_POPUP.
        const WCHAR c = static_cast<WCHAR>(LOWORD(message.wParam));
        message.line =
            "menuchar " + WideToUtf8(WideStr(1, c)) + " " + std::to_string(HIWORD(message.wParam));
        return true;
    }
    case WM_MEASUREITEM: {
        const auto* measure = reinterpret_cast<const MEASUREITEMSTRUCT*>(message.lParam);
        EXPECT_EQ(measure->CtlType, ODT_MENU);
        // Copied by value, since lParam points to the sender's struct, which need not outlive the
        // message.
        message.detail = Measured{measure->itemID, measure->itemData};
        return true;
    }
    case WM_DRAWITEM: {
        const auto& draw = *reinterpret_cast<const DRAWITEMSTRUCT*>(message.lParam);
        EXPECT_EQ(draw.CtlType, ODT_MENU);
        // For a menu, hwndItem carries the menu handle rather than a window, hence the cast.
        Drawn drawn{draw.itemID,     draw.itemData, draw.itemState,
                    draw.itemAction, draw.rcItem,   reinterpret_cast<HMENU>(draw.hwndItem),
                    SIZE{0, 0}};
        if (HGDIOBJ bitmap = GetCurrentObject(draw.hDC, OBJ_BITMAP)) {
            BITMAP info{};
            if (GetObjectW(bitmap, sizeof info, &info))
                drawn.bitmap = SIZE{info.bmWidth, info.bmHeight};
        }
        message.detail = drawn;
        return true;
    }
    default:
        return true;
    }
}

LRESULT OnDrawItem(const DRAWITEMSTRUCT& draw) {
    // Each entry gets a colour of its own: its data in red, blue when selected.
    const BYTE red = static_cast<BYTE>(draw.itemData & 0xFF);
    // Only the low byte of the data counts: 0x11 gives red 0x11, and the sixteenth entry's 0x110
    // gives 0x10.
    HBRUSH brush = CreateSolidBrush(RGB(red, 0x40, (draw.itemState & ODS_SELECTED) ? 0xFF : 0x00));
    FillRect(draw.hDC, &draw.rcItem, brush);
    DeleteObject(brush);
    // Runs after the fill, so a test's hook can read that colour back or paint over it.
    if (Log().draw)
        Log().draw(draw);
    return TRUE;
}

LRESULT OnEnterIdle(WPARAM wParam) {
    OwnerLog& log = Log();
    EXPECT_EQ(wParam, MSGF_MENU);
    if (log.script.empty()) {
        // A test that forgot to close its menu ends it here instead of waiting forever.
        log.scriptRanOut = true;
        EndMenu();
        return 0;
    }
    // The step is moved out and popped before it runs, because it may queue more steps or bring on
    // another WM_ENTERIDLE, and either would change the deque under a step still held in it.
    auto step = std::move(log.script.front());
    log.script.pop_front();
    step();
    return 0;
}

// How the owner answers what the menus send it.
void AnswerAsTheOwner(testing_support::MessageRecorder& heard) {
    heard.Only({WM_INITMENUPOPUP, WM_MEASUREITEM, WM_DRAWITEM, WM_MENUCHAR, WM_COMMAND});
    heard.Describe(&Describe);
    const auto zero = [](HWND, WPARAM, LPARAM) { return LRESULT{0}; };
    heard.Answer(WM_INITMENUPOPUP, zero);
    heard.Answer(WM_COMMAND, zero);
    heard.Answer(WM_MEASUREITEM, [](HWND, WPARAM, LPARAM lParam) {
        auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        // The sizes are read when the message arrives, so a test can change them between two
        // showings of one menu.
        measure->itemWidth = Log().measureWidth;
        measure->itemHeight = Log().measureHeight;
        return LRESULT{TRUE};
    });
    heard.Answer(WM_DRAWITEM, [](HWND, WPARAM, LPARAM lParam) {
        return OnDrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
    });
    heard.Answer(WM_MENUCHAR, [](HWND, WPARAM wParam, LPARAM) {
        const WCHAR c = static_cast<WCHAR>(LOWORD(wParam));
        // Without a hook the answer is 0, which is MNC_IGNORE.
        return Log().menuChar ? Log().menuChar(c) : LRESULT{0};
    });
    heard.Answer(WM_HOTKEY, [](HWND, WPARAM wParam, LPARAM lParam) {
        if (Log().hotkey)
            Log().hotkey(wParam, lParam);
        return LRESULT{0};
    });
    heard.Answer(WM_ENTERIDLE, [](HWND, WPARAM wParam, LPARAM) { return OnEnterIdle(wParam); });
}

} // namespace

OwnerLog& Log() {
    return *CurrentLog();
}

// Measure and draw requests are left out because Describe gives them a detail and no line.
std::vector<std::string> OwnerLog::Events() const {
    return heard.Lines({WM_INITMENUPOPUP, WM_COMMAND, WM_MENUCHAR});
}

// This also empties what Initialised() and MenuCharMenus() return, as they read the same records.
void OwnerLog::ClearEvents() {
    for (UINT message : {WM_INITMENUPOPUP, WM_COMMAND, WM_MENUCHAR})
        heard.Clear(message);
}

std::vector<HMENU> OwnerLog::Initialised() const {
    std::vector<HMENU> menus;
    for (const testing_support::RecordedMessage& message : heard.Messages({WM_INITMENUPOPUP}))
        menus.push_back(reinterpret_cast<HMENU>(message.wParam));
    return menus;
}

std::vector<Measured> OwnerLog::MeasuredItems() const {
    std::vector<Measured> items;
    // The type asked for must be the one Describe stored for this message.
    for (const testing_support::RecordedMessage& message : heard.Messages({WM_MEASUREITEM}))
        items.push_back(message.Detail<Measured>());
    return items;
}

std::vector<Drawn> OwnerLog::DrawnItems() const {
    std::vector<Drawn> items;
    for (const testing_support::RecordedMessage& message : heard.Messages({WM_DRAWITEM}))
        items.push_back(message.Detail<Drawn>());
    return items;
}

std::vector<HMENU> OwnerLog::MenuCharMenus() const {
    std::vector<HMENU> menus;
    for (const testing_support::RecordedMessage& message : heard.Messages({WM_MENUCHAR}))
        menus.push_back(reinterpret_cast<HMENU>(message.lParam));
    return menus;
}

void MenuTest::SetUp() {
    kernel::SetClockMode(kernel::ClockMode::Virtual);
    window::StartWindowSystem();
    window::SetScreen(240, 320, 96);
    menus::RegisterMenuClasses();
    // The log comes before the answers and the window: the recorder lives inside it, and the
    // handlers reach back to it through Log().
    CurrentLog() = std::make_unique<OwnerLog>();
    AnswerAsTheOwner(Log().heard);
    owner = Log().heard.Create(u"owner", WS_VISIBLE, RECT{0, 0, 240, 320});
    SetForegroundWindow(owner);
    Pump();
}

void MenuTest::TearDown() {
    // A step left here means that the menu closed sooner than the test expected.
    EXPECT_TRUE(Log().script.empty()) << "script steps left over";
    EXPECT_TRUE(menus::OpenMenus().empty());
    DestroyWindow(owner);
    // Messages still queued are handled while the log exists, since their handlers dereference it.
    Pump();
    // Undoes the larger screens some tests set, so the next test starts from the usual size.
    window::SetScreen(240, 320, 96);
    CurrentLog().reset();
}

// For example {"a", "-", "!b"} from 100 gives a as 100, the separator as 101 and a grayed b as
// 102. The caller destroys the menu.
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
    // The list's array dies with the call, while the step runs later, so the keys are copied into
    // the step.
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

// Works only while the menu is open, so call it inside a script step. An entry from (21, 31) to
// (101, 53) gives (61, 42); a missing one fails the test and gives (-1, -1).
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
