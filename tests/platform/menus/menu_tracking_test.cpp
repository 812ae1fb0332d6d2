// Tracking: keys, submenus, results and notifications, placement, stylus, scrolling.
#include "menu_fixture.h"

#include "platform/kernel/kernel.h"

namespace menus_test {
namespace {

// Drives popup menus through their modal tracking loop and checks what they show, return and
// notify. Tracking does not return until the menu has closed, so a test first queues steps with
// Then or ThenPress and then calls Track, during which the steps run in the order they were
// queued. Steps read the live state from menus::OpenMenus() and copy what is needed later into
// locals, since a closed menu is no longer listed. Most scripts end by choosing an entry or
// closing the menu, and the checks on the result and the log follow once Track is back.
RECT RootRect() {
    return menus::OpenMenus().at(0).rect;
}
int Width(const RECT& r) {
    return r.right - r.left;
}
int Height(const RECT& r) {
    return r.bottom - r.top;
}

// One walk through the menu, starting with nothing highlighted. The highlighted value is an entry
// position, and it also gives the expected result, because TextMenu numbers its entries from 100
// by position with separators counted: Gamma at position 3 returns 103.
struct NavigationCase {
    std::vector<BYTE> keys;
    int highlighted; // then chosen with the action key
};

TEST_F(MenuTest, KeysSkipSeparatorsAndGrayedEntriesAndWrapAround) {
    // 0 Alpha, 1 separator, 2 Beta (grayed), 3 Gamma, 4 Delta
    const NavigationCase cases[] = {
        {{VK_DOWN}, 0},          {{VK_UP}, 4},
        {{VK_DOWN, VK_DOWN}, 3}, {{VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN}, 0},
        {{VK_UP, VK_UP}, 3},     {{VK_UP, VK_UP, VK_UP}, 0},
        {{VK_DOWN, VK_UP}, 4},
    };
    // Only positions 0, 3 and 4 can be highlighted. Four downs therefore go 0, 3, 4 and back to 0,
    // while three ups go 4, 3, 0. Down then up gives 0 and then 4, which shows the wrap at the top
    // edge. Each case builds its own menu, so no highlight carries over.
    for (const NavigationCase& c : cases) {
        HMENU menu = TextMenu({u"Alpha", u"-", u"!Beta", u"Gamma", u"Delta"});
        // Neither a position nor the -1 that means no highlight, so the comparison after Track
        // fails if the reading step never ran.
        int highlighted = -2;
        Then([&] {
            EXPECT_EQ(menus::OpenMenus().at(0).highlighted, -1)
                << "nothing is highlighted at first";
            for (BYTE key : c.keys)
                Press(key);
        });
        // The highlight is read in a step of its own, after the keys of the previous step have
        // been handled, and before the action key closes the menu.
        Then([&] {
            highlighted = menus::OpenMenus().at(0).highlighted;
            Press(VK_RETURN);
        });
        EXPECT_EQ(Track(menu), 100u + static_cast<UINT_PTR>(c.highlighted));
        EXPECT_EQ(highlighted, c.highlighted);
        DestroyMenu(menu);
    }
}

TEST_F(MenuTest, ActionWithNothingHighlightedAndMenusWithoutChoicesChooseNothing) {
    HMENU menu = TextMenu({u"-", u"!Beta"});
    // The first action key finds nothing highlighted, the arrows find no entry to stop at, and the
    // second action key is again without effect. The next step depends on the menu still being
    // open, as at(0) throws on an empty list.
    ThenPress({VK_RETURN, VK_DOWN, VK_UP, VK_RETURN});
    Then([] {
        EXPECT_EQ(menus::OpenMenus().at(0).highlighted, -1);
        Press(VK_ESCAPE);
    });
    EXPECT_EQ(Track(menu), 0u);
    DestroyMenu(menu);
}

// The script visits File, returns to the root, then goes down through Edit to Other, so the depth
// runs 1, 2, 1, 2, 3 and then back one level for each escape. The ids start at 100, 200 and 300 so
// that entries of different menus cannot be confused.
TEST_F(MenuTest, SubmenusOpenAndCloseOneLevelAtATime) {
    HMENU other = TextMenu({u"Up[2]", u"Down[8]"}, 300);
    HMENU edit = TextMenu({u"Cut[4]"}, 200);
    AppendMenuW(edit, MF_POPUP, reinterpret_cast<UINT_PTR>(other), u"Other");
    HMENU file = TextMenu({u"Preview", u"Hide"}, 100);
    HMENU root = CreatePopupMenu();
    AppendMenuW(root, MF_POPUP, reinterpret_cast<UINT_PTR>(file), u"File");
    AppendMenuW(root, MF_POPUP, reinterpret_cast<UINT_PTR>(edit), u"Edit");

    auto depth = [] { return menus::OpenMenus().size(); };
    ThenPress({VK_DOWN, VK_RIGHT});
    Then([&] {
        // A failed ASSERT inside a step returns from that lambda only. The rest of the step, here
        // the key that closes the submenu, is skipped, but the test function itself carries on.
        ASSERT_EQ(depth(), 2u);
        EXPECT_EQ(menus::OpenMenus()[1].menu, file);
        EXPECT_EQ(menus::OpenMenus()[1].highlighted, 0)
            << "a submenu opened by key highlights its first entry";
        EXPECT_TRUE(menus::OpenMenus()[0].entries[0].open);
        Press(VK_LEFT);
    });
    Then([&] {
        EXPECT_EQ(depth(), 1u);
        EXPECT_EQ(menus::OpenMenus()[0].highlighted, 0);
        // The highlight must stay on File at 0 after this key: the down that follows then reaches
        // Edit at 1, and the action key opens its submenu with Cut highlighted. The next step's
        // down and right rely on that to open Other.
        Press(VK_LEFT); // nothing to close on the tracked menu
        Press(VK_DOWN);
        Press(VK_RETURN);
    });
    ThenPress({VK_DOWN, VK_RIGHT});
    Then([&] {
        ASSERT_EQ(depth(), 3u);
        EXPECT_EQ(menus::OpenMenus()[2].menu, other);
        Press(VK_ESCAPE);
    });
    Then([&] {
        EXPECT_EQ(depth(), 2u);
        Press(VK_ESCAPE);
    });
    Then([&] {
        EXPECT_EQ(depth(), 1u);
        Press(VK_ESCAPE);
    });
    EXPECT_EQ(Track(root), 0u);
    // The tracked menu at 0, then File at 0, Edit at 1, Other at 1 of Edit.
    EXPECT_EQ(Log().Events(), (std::vector<std::string>{"init 0", "init 0", "init 1", "init 1"}));
    EXPECT_EQ(Log().Initialised(), (std::vector<HMENU>{root, file, edit, other}));
    // DestroyMenu also destroys the submenus attached to a menu, so file, edit and other need no
    // calls of their own.
    DestroyMenu(root);
}

// The flags decide two separate things: TPM_RETURNCMD makes the result the chosen id instead of
// TRUE, and TPM_NONOTIFY silences both the init messages and the command.
struct ResultCase {
    UINT flags;
    UINT_PTR returned;
    std::vector<std::string> events; // after the menu closed and the queue was handled
};

TEST_F(MenuTest, TheChoiceIsReturnedOrPostedAsACommandAsTheFlagsSay) {
    // The address of this variable serves as the entry's id. An id cut down to fewer bits on its
    // way to the result or the command would no longer match whenever the address has higher bits
    // set.
    static int target;
    const auto pointerId = reinterpret_cast<UINT_PTR>(&target);
    const ResultCase cases[] = {
        {TPM_RETURNCMD, pointerId, {"init 0", "init 1"}},
        {TPM_RETURNCMD | TPM_NONOTIFY, pointerId, {}},
        {0, TRUE, {"init 0", "init 1", "command " + std::to_string(pointerId)}},
        {TPM_NONOTIFY, TRUE, {}},
    };
    for (const ResultCase& c : cases) {
        Log().ClearEvents();
        HMENU sub = CreatePopupMenu();
        AppendMenuW(sub, MF_STRING, pointerId, u"Mail");
        HMENU menu = TextMenu({u"Alpha"});
        AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), u"Messages");
        // Up from no highlight wraps to the last entry, Messages at position 1, which is why the
        // submenu logs "init 1". Right opens it with Mail highlighted, and the action key chooses
        // Mail.
        ThenPress({VK_UP, VK_RIGHT, VK_RETURN});
        EXPECT_EQ(Track(menu, c.flags), c.returned);
        // The command is posted, not sent, so it reaches the log only when the queue is handled
        // after tracking. Without this call the case with flags 0 would lack its last event.
        Pump();
        EXPECT_EQ(Log().Events(), c.events) << "flags " << c.flags;
        DestroyMenu(menu);
    }
    // Cancelled: 0, and no command.
    Log().ClearEvents();
    HMENU menu = TextMenu({u"Alpha"});
    ThenPress({VK_ESCAPE});
    // Without TPM_RETURNCMD the result is TRUE even though the menu was cancelled, so the result
    // does not tell a choice from a cancel. The absence of a command line in the log does.
    EXPECT_EQ(Track(menu, 0), TRUE);
    Pump();
    EXPECT_EQ(Log().Events(), (std::vector<std::string>{"init 0"}));
    DestroyMenu(menu);
}

TEST_F(MenuTest, AnEscapeFromKeybdEventClosesTheMenu) {
    // As a program does on the release of its F9 hotkey while the menu is open.
    ASSERT_TRUE(RegisterHotKey(owner, 100, MOD_KEYUP, VK_F9));
    // The handler runs while Track is still active, and acts on the release only: the low word of
    // lParam holds the modifiers, with MOD_KEYUP set for a release. The escape it generates has to
    // reach the menu just as a pressed key would.
    Log().hotkey = [](WPARAM id, LPARAM lParam) {
        if (id == 100 && (LOWORD(static_cast<DWORD_PTR>(lParam)) & MOD_KEYUP)) {
            keybd_event(VK_ESCAPE, 0, KEYEVENTF_SILENT, 0);
            keybd_event(VK_ESCAPE, 0, KEYEVENTF_KEYUP | KEYEVENTF_SILENT, 0);
        }
    };
    HMENU menu = TextMenu({u"Alpha", u"Beta"});
    ThenPress({VK_DOWN, VK_F9});
    EXPECT_EQ(Track(menu), 0u);
    EXPECT_FALSE(Log().scriptRanOut);
    UnregisterHotKey(owner, 100);
    DestroyMenu(menu);
}

TEST_F(MenuTest, TheMenuTakesTheKeysWhenAnotherThreadIsInFrontAndClosesWhenItComesBack) {
    // These are static because the thread procedure must convert to a plain function pointer,
    // which a lambda with captures cannot do.
    static HWND otherWindow;
    static HANDLE ready;
    static HANDLE finish;
    ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    finish = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE other = CreateThread(
        nullptr, 0,
        [](LPVOID) -> DWORD {
            otherWindow = Log().heard.Create(u"other", WS_VISIBLE, RECT{0, 0, 240, 320});
            // The window is brought to the front before the event is set, so the main thread can
            // rely on both the handle and the foreground state once its wait ends. The thread then
            // stays alive until finish is set, because a window can be destroyed only by the
            // thread that created it.
            SetForegroundWindow(otherWindow);
            SetEvent(ready);
            WaitForSingleObject(finish, INFINITE);
            DestroyWindow(otherWindow);
            return 0;
        },
        nullptr, 0, nullptr);
    WaitForSingleObject(ready, INFINITE);
    ASSERT_EQ(GetForegroundWindow(), otherWindow);

    HMENU menu = TextMenu({u"Alpha", u"Beta"});
    ThenPress({VK_DOWN, VK_DOWN, VK_RETURN});
    EXPECT_EQ(Track(menu), 101u);

    // The second run starts from the same state as the first, with the other window in front. This
    // alone must not close the menu; the queued step, which brings that window forward again
    // during tracking, must.
    SetForegroundWindow(otherWindow);
    Then([] { SetForegroundWindow(otherWindow); });
    EXPECT_EQ(Track(menu), 0u);
    EXPECT_FALSE(Log().scriptRanOut);

    // The thread is released and waited for before the handles are closed, since it waits on
    // finish and destroys its window on the way out.
    SetEvent(finish);
    WaitForSingleObject(other, INFINITE);
    CloseHandle(other);
    CloseHandle(ready);
    CloseHandle(finish);
    DestroyMenu(menu);
    SetForegroundWindow(owner);
}

// Expected positions are functions of the measured size, so the cases do not depend on font or
// border metrics. The lambdas in the table capture nothing and so convert to these function
// pointers.
struct PlacementCase {
    UINT flags;
    int x, y;
    // Expected left and top, computed from the menu's width w and height h.
    int (*left)(int x, int w);
    int (*top)(int y, int h);
};

TEST_F(MenuTest, AlignmentFlagsPutTheMenuCornerAtThePoint) {
    HMENU menu = TextMenu({u"Preview", u"Hide", u"Exit"});
    RECT size{};
    // The size can be read only while the menu is open, so a first run measures it for the cases
    // below.
    Then([&] {
        size = RootRect();
        Press(VK_ESCAPE);
    });
    Track(menu, TPM_RETURNCMD, 0, 0);
    const int menuWidth = Width(size);
    const int menuHeight = Height(size);
    // More than 10 in each direction is what makes the turning cases valid. At 230,310 on a 240 by
    // 320 screen only 10 pixels remain to the right and below, and at 5,5 only 5 to the left and
    // above, so the menu cannot fit on the side the flags ask for.
    ASSERT_GT(menuWidth, 10);
    ASSERT_GT(menuHeight, 10);

    const PlacementCase cases[] = {
        {TPM_LEFTALIGN | TPM_TOPALIGN, 100, 150, [](int x, int) { return x; },
         [](int y, int) { return y; }},
        {TPM_RIGHTALIGN, 100, 150, [](int x, int w) { return x - w; },
         [](int y, int) { return y; }},
        {TPM_BOTTOMALIGN, 100, 150, [](int x, int) { return x; },
         [](int y, int h) { return y - h; }},
        {TPM_CENTERALIGN | TPM_VCENTERALIGN, 100, 150, [](int x, int w) { return x - w / 2; },
         [](int y, int h) { return y - h / 2; }},
        // The two soft-key corners: right edge of the screen and left edge, 20 above the bottom.
        {TPM_RIGHTALIGN | TPM_BOTTOMALIGN, 240, 300, [](int x, int w) { return x - w; },
         [](int y, int h) { return y - h; }},
        {TPM_LEFTALIGN | TPM_BOTTOMALIGN, 0, 300, [](int x, int) { return x; },
         [](int y, int h) { return y - h; }},
        // No room on the far side of the point: the menu turns about it.
        {TPM_LEFTALIGN | TPM_TOPALIGN, 230, 310, [](int x, int w) { return x - w; },
         [](int y, int h) { return y - h; }},
        {TPM_RIGHTALIGN | TPM_BOTTOMALIGN, 5, 5, [](int x, int) { return x; },
         [](int y, int) { return y; }},
    };
    for (const PlacementCase& c : cases) {
        RECT placed{};
        Then([&] {
            placed = RootRect();
            Press(VK_ESCAPE);
        });
        Track(menu, TPM_RETURNCMD | c.flags, c.x, c.y);
        EXPECT_EQ(placed.left, c.left(c.x, menuWidth))
            << "flags " << c.flags << " at " << c.x << "," << c.y;
        EXPECT_EQ(placed.top, c.top(c.y, menuHeight))
            << "flags " << c.flags << " at " << c.x << "," << c.y;
        // The menu has to be moved to fit, not narrowed.
        EXPECT_EQ(Width(placed), menuWidth);
    }

    // A rectangle to keep clear: with TPM_VERTICAL the menu goes above or below it.
    TPMPARAMS params{sizeof(TPMPARAMS), RECT{0, 280, 240, 320}};
    RECT placed{};
    Then([&] {
        placed = RootRect();
        Press(VK_ESCAPE);
    });
    // From y 250 a menu taller than 30 would run into the rectangle that starts at 280. It is
    // expected to move up until its bottom is exactly 280, while its left edge keeps the requested
    // 50.
    TrackPopupMenuEx(menu, TPM_RETURNCMD | TPM_VERTICAL, 50, 250, owner, &params);
    EXPECT_EQ(placed.bottom, 280);
    EXPECT_EQ(placed.left, 50);
    DestroyMenu(menu);
}

TEST_F(MenuTest, AMenuOwnedByAHiddenWindowShowsAndTakesTheKeys) {
    ShowWindow(owner, SW_HIDE);
    HMENU menu = TextMenu({u"Alpha", u"Beta"});
    Then([] {
        ASSERT_EQ(menus::OpenMenus().size(), 1u);
        EXPECT_TRUE(IsWindowVisible(menus::OpenMenus()[0].window));
        // Up from no highlight wraps to Beta, the last entry, giving 101.
        Press(VK_UP);
        Press(VK_RETURN);
    });
    EXPECT_EQ(Track(menu), 101u);
    DestroyMenu(menu);
    ShowWindow(owner, SW_SHOW);
}

TEST_F(MenuTest, SubmenusOpenBesideTheirEntryAndStayOnTheScreen) {
    HMENU sub = TextMenu({u"One", u"Two", u"Three", u"Four", u"Five", u"Six"}, 200);
    HMENU menu = TextMenu({u"Alpha", u"Beta"});
    AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), u"Numbers");
    struct Case {
        UINT flags;
        int x, y;
    };
    // Top left: right of the menu, level with the entry. Bottom right corner: on the left, upwards.
    for (const Case& c : {Case{0, 10, 10}, Case{TPM_RIGHTALIGN | TPM_BOTTOMALIGN, 240, 300}}) {
        // Holds a copy of both levels, taken while they are open, for the geometry checks after
        // Track. Two escapes are needed because each closes one level.
        std::vector<menus::OpenLevel> levels;
        ThenPress({VK_UP, VK_RIGHT});
        Then([&] {
            levels = menus::OpenMenus();
            Press(VK_ESCAPE);
            Press(VK_ESCAPE);
        });
        Track(menu, TPM_RETURNCMD | c.flags, c.x, c.y);
        ASSERT_EQ(levels.size(), 2u);
        const RECT parent = levels[0].rect;
        // Numbers was appended after Alpha and Beta, so it is entry 2.
        const RECT entry = levels[0].entries[2].rect;
        const RECT child = levels[1].rect;
        EXPECT_GE(child.left, 0);
        EXPECT_LE(child.right, 240);
        EXPECT_GE(child.top, 0);
        EXPECT_LE(child.bottom, 320);
        if (c.flags == 0) {
            EXPECT_EQ(child.left, parent.right);
            // The entries are compared and not the menu's outer edge, because entries lie inside
            // the border: the dump test below has a menu at y 10 with its first entry at y 11.
            EXPECT_EQ(levels[1].entries[0].rect.top, entry.top);
        } else {
            EXPECT_EQ(child.right, parent.left);
            // When the submenu grows upwards, its last entry, 5 of 6, is the one level with the
            // parent's entry.
            EXPECT_EQ(levels[1].entries[5].rect.bottom, entry.bottom);
        }
    }
    DestroyMenu(menu);
}

TEST_F(MenuTest, StylusTapsChooseEntriesOpenSubmenusAndCloseFromOutside) {
    HMENU sub = TextMenu({u"One", u"Two"}, 200);
    HMENU menu = TextMenu({u"Alpha", u"-", u"!Beta", u"Gamma"});
    AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), u"Numbers");

    // A tap on an entry chooses it.
    Then([] { Tap(EntryCentre(0, 3)); });
    EXPECT_EQ(Track(menu), 103u);

    // Taps on a separator or a grayed entry do nothing; on a pop-up they open it, with nothing
    // highlighted in it; a tap in the submenu chooses there.
    Then([] {
        // Had either tap closed the menu, at(0) in the next step would throw; had one moved the
        // highlight, the -1 there would not hold.
        Tap(EntryCentre(0, 1));
        Tap(EntryCentre(0, 2));
    });
    Then([] {
        EXPECT_EQ(menus::OpenMenus().at(0).highlighted, -1);
        Tap(EntryCentre(0, 4));
    });
    Then([] {
        ASSERT_EQ(menus::OpenMenus().size(), 2u);
        EXPECT_EQ(menus::OpenMenus()[1].highlighted, -1);
        Tap(EntryCentre(1, 1));
    });
    EXPECT_EQ(Track(menu), 201u);

    // A tap outside every open menu closes them all, also with a submenu open.
    Then([] { Tap(EntryCentre(0, 4)); });
    Then([] {
        ASSERT_EQ(menus::OpenMenus().size(), 2u);
        // The point must lie outside both open menus, so this step depends on where Track places
        // them by default and on how wide they are.
        Tap(POINT{230, 310});
    });
    EXPECT_EQ(Track(menu), 0u);
    EXPECT_FALSE(Log().scriptRanOut);
    DestroyMenu(menu);
}

TEST_F(MenuTest, AMenuTallerThanTheScreenScrollsToKeepTheHighlightInView) {
    HMENU menu = CreatePopupMenu();
    for (int i = 0; i < 100; ++i)
        AppendMenuW(menu, MF_STRING, 1000 + i, (u"Entry " + Utf8ToWide(std::to_string(i))).c_str());
    Then([] {
        const auto level = menus::OpenMenus().at(0);
        // The menu is limited to the full screen height, so only part of the 100 entries can be
        // visible at once.
        EXPECT_EQ(Height(level.rect), 320);
        EXPECT_TRUE(level.entries[0].visible);
        EXPECT_FALSE(level.entries[99].visible);
        // Up wraps from no highlight to entry 99, which forces a scroll from the very top to the
        // very bottom.
        Press(VK_UP);
    });
    Then([] {
        const auto level = menus::OpenMenus().at(0);
        EXPECT_EQ(level.highlighted, 99);
        EXPECT_TRUE(level.entries[99].visible);
        EXPECT_FALSE(level.entries[0].visible);
        // The upper arrow strip scrolls back.
        Tap(POINT{(level.rect.left + level.rect.right) / 2, level.rect.top + 3});
    });
    Then([] {
        const auto level = menus::OpenMenus().at(0);
        EXPECT_FALSE(level.entries[99].visible);
        // Tapping a visible entry chooses it.
        for (std::size_t i = 0; i < level.entries.size(); ++i) {
            if (level.entries[i].visible) {
                // The entry after the first visible one is tapped, so the chosen id is at least
                // 1001 even if the list were back at the top. Entry 99 has just been scrolled out
                // of view, so 1099 cannot be the answer either. The strict bounds after Track rest
                // on both.
                Tap(EntryCentre(0, i + 1));
                break;
            }
        }
    });
    const UINT_PTR chosen = Track(menu);
    EXPECT_GT(chosen, 1000u);
    EXPECT_LT(chosen, 1099u);
    DestroyMenu(menu);
}

TEST_F(MenuTest, TrackingRefusesBadArgumentsAndASecondMenuOnTheSameThread) {
    HMENU menu = TextMenu({u"Alpha"});
    HMENU empty = CreatePopupMenu();
    EXPECT_EQ(TrackPopupMenuEx(menu, TPM_RETURNCMD, 0, 0, nullptr, nullptr), 0u);
    EXPECT_EQ(
        TrackPopupMenuEx(reinterpret_cast<HMENU>(0x1234), TPM_RETURNCMD, 0, 0, owner, nullptr), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_MENU_HANDLE);
    // The result here is FALSE, whereas a menu that was shown and then cancelled gives TRUE with
    // the same flags.
    EXPECT_EQ(Track(empty, 0), FALSE) << "an empty menu shows nothing";
    Then([&] {
        // The step runs inside Track on the same thread, so this call is nested in an active one.
        // It must be refused at once, leaving the first menu open for the escape that follows.
        // GetLastError is read straight after, before another call can change it.
        EXPECT_EQ(TrackPopupMenuEx(menu, TPM_RETURNCMD, 0, 0, owner, nullptr), 0u);
        EXPECT_EQ(GetLastError(), ERROR_POPUP_ALREADY_ACTIVE);
        Press(VK_ESCAPE);
    });
    EXPECT_EQ(Track(menu), 0u);
    DestroyMenu(menu);
    DestroyMenu(empty);
}

TEST_F(MenuTest, ChangesToAnOpenMenuShowAndADestroyedMenuCloses) {
    HMENU menu = TextMenu({u"Alpha", u"Beta"});
    ThenPress({VK_DOWN});
    Then([&] {
        // Entry 0 is highlighted at this moment. Graying it must not trap the highlight there: the
        // next down moves on to Beta at 1.
        EnableMenuItem(menu, 100, MF_GRAYED);
        Press(VK_DOWN);
    });
    Then([&] {
        const auto level = menus::OpenMenus().at(0);
        EXPECT_TRUE(level.entries[0].grayed);
        EXPECT_EQ(level.highlighted, 1);
        // The menu is destroyed while it is being tracked, which must end tracking with 0. The
        // test therefore has no DestroyMenu at its end.
        DestroyMenu(menu);
    });
    EXPECT_EQ(Track(menu), 0u);
    EXPECT_FALSE(Log().scriptRanOut);
}

TEST_F(MenuTest, TheDumpTextListsEachLevelAndEntry) {
    HMENU sub = TextMenu({u"Mail"}, 200);
    HMENU menu = TextMenu({u"&Preview", u"-", u"!Say \"hi\""});
    AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), u"Other");
    CheckMenuItem(menu, 100, MF_CHECKED);
    std::string text;
    ThenPress({VK_UP, VK_RIGHT});
    Then([&] {
        text = menus::FormatOpenMenus();
        Press(VK_ESCAPE);
        Press(VK_ESCAPE);
    });
    Track(menu, TPM_RETURNCMD, 10, 10);
    // Splits the text at newlines and keeps only terminated lines; characters after the last
    // newline would be dropped.
    const auto lines = [&] {
        std::vector<std::string> result;
        std::size_t start = 0;
        for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
            result.push_back(text.substr(start, end - start));
        return result;
    }();
    // Seven lines: a heading for each of the two levels, four entries in the first and one in the
    // second.
    ASSERT_EQ(lines.size(), 7u) << text;
    // rfind with position 0 looks only at the start of the line, so a result of 0 means that the
    // line begins with this text. The prefixes stop before sizes and handle values, which may
    // vary.
    EXPECT_EQ(lines[0].rfind("level 0 x=10 y=10 ", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1].rfind("  0 string \"&Preview\" id=100 x=11 y=11 ", 0), 0u) << lines[1];
    EXPECT_NE(lines[1].find(" checked"), std::string::npos);
    EXPECT_EQ(lines[2].rfind("  1 separator x=11 ", 0), 0u) << lines[2];
    // The "!" mark is not part of the text, and the quotes inside it are escaped, so a quoted
    // label in the dump stays unambiguous.
    EXPECT_EQ(lines[3].rfind("  2 string \"Say \\\"hi\\\"\" id=102 ", 0), 0u) << lines[3];
    EXPECT_NE(lines[3].find(" grayed"), std::string::npos);
    EXPECT_EQ(lines[4].rfind("  3 popup \"Other\" id=0x", 0), 0u) << lines[4];
    EXPECT_NE(lines[4].find(" highlighted open"), std::string::npos) << lines[4];
    EXPECT_EQ(lines[5].rfind("level 1 ", 0), 0u) << lines[5];
    EXPECT_EQ(lines[6].rfind("  0 string \"Mail\" id=200 ", 0), 0u) << lines[6];
    EXPECT_NE(lines[6].find(" highlighted"), std::string::npos);
    DestroyMenu(menu);
}

// A menu ended from inside one of its owner's handlers stays on screen until the handler
// returns, but it is closed: inspection, and so the device's dump, no longer lists it.
TEST_F(MenuTest, AnEndedMenuIsNotListedWhileItsOwnerIsStillBusy) {
    // Both ways of ending are tried with a submenu open. WM_CANCELMODE goes to the window of level
    // 0 only, yet both levels must go.
    const struct {
        const char* name;
        std::function<void()> end;
    } cases[] = {
        {"EndMenu", [] { EndMenu(); }},
        {"WM_CANCELMODE",
         [] { SendMessageW(menus::OpenMenus().at(0).window, WM_CANCELMODE, 0, 0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HMENU sub = TextMenu({u"Mail"}, 200);
        HMENU menu = TextMenu({u"Alpha"});
        AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), u"Other");
        std::size_t before = 0;
        // The starting values differ from the expected 0 and empty text, so the checks cannot pass
        // if the step never ran.
        std::size_t after = 99;
        std::string text = "unread";
        ThenPress({VK_UP, VK_RIGHT});
        Then([&] {
            before = menus::OpenMenus().size();
            // Nothing else in the script closes the menu. The list and the text are read again
            // right after this call, while the step is still running inside Track.
            c.end();
            after = menus::OpenMenus().size();
            text = menus::FormatOpenMenus();
        });
        EXPECT_EQ(Track(menu), 0u);
        EXPECT_EQ(before, 2u);
        EXPECT_EQ(after, 0u);
        EXPECT_EQ(text, "");
        EXPECT_FALSE(Log().scriptRanOut);
        DestroyMenu(menu);
    }
}

} // namespace
} // namespace menus_test
