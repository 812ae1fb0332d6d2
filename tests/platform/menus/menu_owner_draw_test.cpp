// The owner-draw protocol: measuring, drawing into the menu's bitmap, menu characters, and how a
// drawn menu looks on the screen.
#include "menu_fixture.h"

#include "platform/gdi/picture.h"
#include "tests/support/shots.h"

namespace menus_test {
namespace {

// Owner-drawn entries with item data 0x11, 0x22, ...; grayed at the positions given.
HMENU OwnerDrawnMenu(int count, std::initializer_list<int> grayed = {}) {
    // Entry i gets identifier 100 + i and item data 0x11 * (i + 1), so the tests can tell from
    // either value which entry a message is about. Positions in `grayed` count from 0.
    HMENU menu = CreatePopupMenu();
    for (int i = 0; i < count; ++i) {
        UINT flags = MF_OWNERDRAW;
        if (std::find(grayed.begin(), grayed.end(), i) != grayed.end())
            flags |= MF_GRAYED;
        // With MF_OWNERDRAW the last argument is item data instead of a caption: the third entry
        // is command 102 with data 0x33, and nothing may read it as a text.
        AppendMenuW(menu, flags, 100 + i,
                    reinterpret_cast<LPCWSTR>(static_cast<UINT_PTR>(0x11 * (i + 1))));
    }
    return menu;
}

// Keeps the order of measuring and repeats. The tests below count on the log growing from one
// Track call to the next, so an entry measured twice shows up twice.
std::vector<ULONG_PTR> MeasuredData() {
    std::vector<ULONG_PTR> data;
    for (const Measured& m : Log().MeasuredItems())
        data.push_back(m.itemData);
    return data;
}

TEST_F(MenuTest, OwnerDrawnEntriesAreMeasuredUntilTheMenuChangesAndDrawnWithRectsAndStates) {
    HMENU menu = OwnerDrawnMenu(3, {1});
    // The steps run inside Track, one per wait for input, so they are queued before it is called.
    // They may hold references to locals because Track returns before those go out of scope.
    Then([&] {
        EXPECT_EQ(MeasuredData(), (std::vector<ULONG_PTR>{0x11, 0x22, 0x33}));
        EXPECT_EQ(Log().MeasuredItems()[0].itemID, 100u);
        ASSERT_EQ(Log().DrawnItems().size(), 3u);
        for (int i = 0; i < 3; ++i) {
            const Drawn d = Log().DrawnItems()[static_cast<std::size_t>(i)];
            EXPECT_EQ(d.itemData, 0x11u * static_cast<unsigned>(i + 1));
            EXPECT_EQ(d.action, ODA_DRAWENTIRE);
            EXPECT_EQ(d.menu, menu);
            EXPECT_EQ(d.rect.left, 0);
            // The rectangles are relative to the menu's bitmap, not to the screen: with a measured
            // height of 22 the third entry spans 44 to 66, and the bitmap is 3 * 22 = 66 high.
            EXPECT_EQ(d.rect.top, 22 * i);
            EXPECT_EQ(d.rect.right, 80);
            EXPECT_EQ(d.rect.bottom, 22 * i + 22);
            // The DC holds a bitmap of the whole menu.
            EXPECT_EQ(d.bitmap.cx, 80);
            EXPECT_EQ(d.bitmap.cy, 66);
        }
        EXPECT_EQ(Log().DrawnItems()[0].state, 0u);
        EXPECT_EQ(Log().DrawnItems()[1].state, ODS_GRAYED);
        // Emptied before the key press, so that the next step sees just the drawing the key
        // caused.
        Log().ClearDrawn();
        Press(VK_DOWN);
    });
    Then([&] {
        // Nothing was highlighted before, so the first Down has no old highlight to take away and
        // draws a single entry.
        ASSERT_EQ(Log().DrawnItems().size(), 1u);
        EXPECT_EQ(Log().DrawnItems()[0].itemData, 0x11u);
        EXPECT_EQ(Log().DrawnItems()[0].state, ODS_SELECTED);
        EXPECT_EQ(Log().DrawnItems()[0].action, ODA_SELECT);
        Log().ClearDrawn();
        Press(VK_DOWN); // past the grayed entry
    });
    Then([&] {
        // Moving the highlight draws two entries, the one that loses it first and then the one
        // that gains it. The grayed entry between them is neither highlighted nor drawn.
        ASSERT_EQ(Log().DrawnItems().size(), 2u);
        EXPECT_EQ(Log().DrawnItems()[0].itemData, 0x11u);
        EXPECT_EQ(Log().DrawnItems()[0].state, 0u);
        EXPECT_EQ(Log().DrawnItems()[1].itemData, 0x33u);
        EXPECT_EQ(Log().DrawnItems()[1].state, ODS_SELECTED);
        EXPECT_EQ(Log().MeasuredItems().size(), 3u) << "drawing again measures nothing";
        Press(VK_RETURN);
    });
    // Return chooses the entry at position 2, hence 100 + 2. The steps above also show that
    // TPM_NONOTIFY does not hold back the measuring and drawing messages.
    EXPECT_EQ(Track(menu, TPM_RETURNCMD | TPM_NONOTIFY), 102u);

    // The next showing keeps what was measured; a change to the menu measures it afresh, and
    // the menu is laid out by the new sizes.
    ThenPress({VK_ESCAPE});
    Track(menu);
    // The log still holds the three measurements of the first showing; a total of 3 means this
    // showing added none.
    EXPECT_EQ(Log().MeasuredItems().size(), 3u);
    // A check mark alone counts as a change to the menu, although it says nothing about an entry's
    // size.
    CheckMenuItem(menu, 0, MF_BYPOSITION | MF_CHECKED);
    // The owner's new answer has an effect only because the menu changed just before; an unchanged
    // menu would keep its height of 22.
    Log().measureHeight = 30;
    LONG height = 0;
    Then([&] {
        height = menus::OpenMenus().at(0).entries[2].rect.bottom -
                 menus::OpenMenus().at(0).entries[2].rect.top;
        Press(VK_ESCAPE);
    });
    Track(menu);
    // Three measurements from the first showing and three from this one: one changed entry makes
    // the whole menu be measured again.
    EXPECT_EQ(Log().MeasuredItems().size(), 6u);
    EXPECT_EQ(height, 30);
    DestroyMenu(menu);
}

TEST_F(MenuTest, ASubmenuIsMeasuredWhenItFirstOpensAndAgainOnlyOnceItChanged) {
    HMENU sub = OwnerDrawnMenu(2);
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_POPUP | MF_OWNERDRAW, reinterpret_cast<UINT_PTR>(sub),
                reinterpret_cast<LPCWSTR>(0x77));
    // Down highlights the single entry and Right opens its submenu. The next two steps close and
    // reopen it, and the last needs two Escapes, one for each open level.
    ThenPress({VK_DOWN, VK_RIGHT});
    ThenPress({VK_LEFT});
    ThenPress({VK_RIGHT});
    ThenPress({VK_ESCAPE, VK_ESCAPE});
    Track(menu);
    // The submenu was opened twice in this tracking but measured once, after its parent, at its
    // first opening.
    EXPECT_EQ(MeasuredData(), (std::vector<ULONG_PTR>{0x77, 0x11, 0x22}));

    // An entry added to the submenu: only the submenu is measured again.
    AppendMenuW(sub, MF_OWNERDRAW, 200, reinterpret_cast<LPCWSTR>(0x99));
    ThenPress({VK_DOWN, VK_RIGHT});
    ThenPress({VK_ESCAPE, VK_ESCAPE});
    Track(menu);
    // The first three values are left from the first tracking. Adding 0x99 measures the submenu's
    // old entries again too, while the parent's 0x77 does not come a second time.
    EXPECT_EQ(MeasuredData(), (std::vector<ULONG_PTR>{0x77, 0x11, 0x22, 0x11, 0x22, 0x99}));
    // The submenu belongs to the menu it was appended to, and by the Win32 rules goes with it, so
    // `sub` is not destroyed separately.
    DestroyMenu(menu);
}

TEST_F(MenuTest, TheOwnerReadsItsDrawingBackFromTheMenuBitmapAndTheScreenShowsIt) {
    HMENU menu = OwnerDrawnMenu(3);
    // Each drawn entry adds two pixels: index 2 * i is its own colour and 2 * i + 1 the first
    // entry's. Three entries give the six values checked below, and index 5 is the first entry as
    // seen while the third is drawn.
    std::vector<COLORREF> readBack;
    Log().draw = [&](const DRAWITEMSTRUCT& draw) {
        // What this entry just drew, and what the first entry drew before it.
        readBack.push_back(GetPixel(draw.hDC, draw.rcItem.left + 1, draw.rcItem.top + 1));
        readBack.push_back(GetPixel(draw.hDC, 1, 1));
    };
    RECT entry{};
    std::uint32_t onScreen = 0;
    Then([&] {
        // The rectangle and the screen must be taken before Escape is pressed, while the menu is
        // still open.
        entry = menus::OpenMenus().at(0).entries[2].rect;
        gdi::PixelBuffer screen(240, 320);
        window::ComposeScreen(screen);
        onScreen = screen.At(entry.left + 3, entry.top + 3);
        Press(VK_ESCAPE);
    });
    Track(menu, TPM_RETURNCMD, 20, 30);
    ASSERT_EQ(readBack.size(), 6u);
    // The red part of the colour is the entry's item data, so a pixel tells which entry painted
    // it.
    EXPECT_EQ(readBack[0], RGB(0x11, 0x40, 0));
    EXPECT_EQ(readBack[4], RGB(0x33, 0x40, 0));
    EXPECT_EQ(readBack[5], RGB(0x11, 0x40, 0)) << "the bitmap keeps the entries drawn before";
    EXPECT_EQ(entry.left, 21);
    // Entry rectangles of an open menu are in screen coordinates: 30 for the menu's top, 1 for the
    // border and 2 * 22 for the two entries above, 75 in all.
    EXPECT_EQ(entry.top, 31 + 44);
    EXPECT_EQ(onScreen, gdi::Rgb(0x33, 0x40, 0));
    DestroyMenu(menu);
}

TEST_F(MenuTest, OnlyEntriesInViewAreDrawnInATallOwnerDrawnMenu) {
    HMENU menu = OwnerDrawnMenu(100);
    std::size_t drawnAtFirst = 0;
    Then([&] {
        drawnAtFirst = Log().DrawnItems().size();
        // With nothing highlighted, Up goes to the last entry, which scrolls the menu to its end.
        Press(VK_UP);
    });
    Then([&] {
        EXPECT_EQ(Log().DrawnItems().back().itemData, 0x11u * 100);
        EXPECT_EQ(Log().DrawnItems().back().state, ODS_SELECTED);
        // The bitmap has the height of the whole menu, 100 * 22, although just a part of it is in
        // view.
        EXPECT_EQ(Log().DrawnItems().back().bitmap.cy, 2200);
        Press(VK_ESCAPE);
    });
    Track(menu);
    // Every entry is measured, in view or not, because the menu's height depends on all of them;
    // drawing is what is limited to the view.
    EXPECT_EQ(Log().MeasuredItems().size(), 100u);
    // 320 pixels less the border and the two arrow strips show 13 entries of 22 and part of a 14th.
    EXPECT_EQ(drawnAtFirst, 14u);
    DestroyMenu(menu);
}

TEST_F(MenuTest, AMenuTallerThanTheTallestBitmapIsDrawnThroughAPartOfIt) {
    HMENU menu = OwnerDrawnMenu(1000); // 22000 pixels
    Then([&] {
        // The menu needs 22000 pixels, so the bitmap stops at 16384 and holds one stretch of it at
        // a time.
        EXPECT_EQ(Log().DrawnItems().front().bitmap.cy, 16384);
        Log().ClearDrawn();
        Press(VK_UP);
    });
    Then([&] {
        const Drawn last = Log().DrawnItems().back();
        EXPECT_EQ(last.itemData, 0x11u * 1000);
        // In the menu the last entry ends at 22000. With the bitmap moved to the end it starts
        // 22000 - 16384 = 5616 pixels down, so the same edge lies at 16384 in the bitmap.
        EXPECT_EQ(last.rect.bottom, 16384) << "the bitmap moved to the menu's end";
        EXPECT_TRUE(menus::OpenMenus().at(0).entries[999].visible);
        Press(VK_RETURN);
    });
    EXPECT_EQ(Track(menu), 1099u);
    DestroyMenu(menu);
}

// The lines of a text, without their line ends.
std::vector<std::string> TextLines(const std::string& text) {
    // A line counts only once its line end is found: "a\nb" gives just "a", and an empty text
    // gives no lines.
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

TEST_F(MenuTest, TheInspectionNamesTheTextsEachOwnerDrawnEntryLastDrewInItsBox) {
    HMENU menu = OwnerDrawnMenu(3);
    AppendMenuW(menu, MF_STRING, 200, u"Plain");
    Log().draw = [](const DRAWITEMSTRUCT& draw) {
        // DrawTextW takes a rectangle it may write to, and the owner's structure is const here, so
        // the drawing works on a copy.
        RECT box = draw.rcItem;
        switch (draw.itemData) {
        case 0x11: {
            // Both text calls count; the highlighted entry draws another caption.
            DrawTextW(draw.hDC, u"1", -1, &box, DT_SINGLELINE | DT_VCENTER);
            const std::u16string_view caption =
                (draw.itemState & ODS_SELECTED) ? u"Calculator!" : u"Calculator";
            // The text starts inside the entry's box, 20 to the right and 2 down, so it is
            // credited to this entry after the "1".
            ExtTextOutW(draw.hDC, box.left + 20, box.top + 2, 0, nullptr, caption.data(),
                        static_cast<UINT>(caption.size()), nullptr);
            break;
        }
        // The stray text lands in the third entry's box (46 to 64, where that entry spans 44 to
        // 66) while the second is being drawn. It must be credited to neither of them.
        case 0x22: {
            // Text in the next entry's box and a measurement are not this entry's.
            RECT below{box.left, box.bottom + 2, box.right, box.bottom + 20};
            DrawTextW(draw.hDC, u"Stray", -1, &below, DT_SINGLELINE);
            // DT_CALCRECT writes the measured size into its rectangle; a separate copy keeps `box`
            // whole for the real drawing that follows.
            RECT measured = box;
            DrawTextW(draw.hDC, u"Measured", -1, &measured, DT_CALCRECT);
            DrawTextW(draw.hDC, u"Say \"hi\"", -1, &box, DT_SINGLELINE);
            break;
        }
        default:
            break; // no text at all
        }
    };
    Then([&] {
        const auto level = menus::OpenMenus().at(0);
        // The menu opens without a highlight, so the first entry still has the caption without the
        // exclamation mark.
        EXPECT_EQ(level.entries[0].drawnTexts, (std::vector<WideStr>{u"1", u"Calculator"}));
        EXPECT_EQ(level.entries[1].drawnTexts, (std::vector<WideStr>{u"Say \"hi\""}));
        EXPECT_TRUE(level.entries[2].drawnTexts.empty());
        EXPECT_TRUE(level.entries[3].drawnTexts.empty()) << "a text entry";
        Press(VK_DOWN);
    });
    std::string text;
    Then([&] {
        EXPECT_EQ(menus::OpenMenus().at(0).entries[0].drawnTexts,
                  (std::vector<WideStr>{u"1", u"Calculator!"}))
            << "the highlight's drawing replaces the first";
        // The text is formatted while the menu is open and split up only after Track has returned.
        text = menus::FormatOpenMenus();
        Press(VK_ESCAPE);
    });
    Track(menu);
    const std::vector<std::string> lines = TextLines(text);
    // One line for the open level and one for each of the four entries, so entry i is on line i +
    // 1.
    ASSERT_EQ(lines.size(), 5u) << text;
    // Several texts of one entry are joined by a space. Quotes inside a text are escaped, and an
    // owner-drawn entry without text still gets an empty `drawn`, which a plain text entry lacks.
    EXPECT_TRUE(lines[1].ends_with(" highlighted drawn=\"1 Calculator!\"")) << lines[1];
    EXPECT_TRUE(lines[2].ends_with(" drawn=\"Say \\\"hi\\\"\"")) << lines[2];
    EXPECT_TRUE(lines[3].ends_with(" drawn=\"\"")) << lines[3];
    EXPECT_EQ(lines[4].find("drawn="), std::string::npos) << lines[4];
    DestroyMenu(menu);
}

// One key, the owner's answer to it and what must follow. The answer holds an entry's position in
// its low word and the MNC_ action in its high word: position 1 with MNC_EXECUTE returns command
// 101. A highlight of -1 means no entry.
struct MenuCharCase {
    BYTE key;
    LRESULT answer;
    UINT_PTR returned;  // 0: still open after the key, then closed with Escape
    std::size_t levels; // open levels after the key
    int highlighted;    // on the innermost level after the key
};

TEST_F(MenuTest, MenuCharactersAskTheOwnerAndFollowItsAnswer) {
    // 0 and 1 commands, 2 opens a submenu.
    const MenuCharCase cases[] = {
        {'1', MAKELPARAM(1, MNC_EXECUTE), 101, 0, -1},
        {'2', MAKELPARAM(2, MNC_EXECUTE), 0, 2, 0},
        {'3', MAKELPARAM(1, MNC_SELECT), 0, 1, 1},
        {'4', MAKELPARAM(0, MNC_CLOSE), 0, 0, -1},
        {'5', MNC_IGNORE, 0, 1, -1},
        {'6', MAKELPARAM(9, MNC_EXECUTE), 0, 1, -1}, // no such entry
    };
    for (const MenuCharCase& c : cases) {
        // The check on the first event below must see this case's own, not one left by the case
        // before.
        Log().ClearEvents();
        HMENU sub = OwnerDrawnMenu(1);
        HMENU menu = OwnerDrawnMenu(2);
        AppendMenuW(menu, MF_POPUP | MF_OWNERDRAW, reinterpret_cast<UINT_PTR>(sub),
                    reinterpret_cast<LPCWSTR>(0x99));
        Log().menuChar = [&](WCHAR) { return c.answer; };
        // Starting values that no case expects, so a step that never ran fails the comparison
        // instead of passing by chance.
        std::size_t levels = 99;
        int highlighted = -2;
        ThenPress({c.key});
        // A second step is queued only for cases that leave the menu open. It reads the state and
        // then presses Escape once per open level, twice for key '2', whose submenu is open.
        if (c.returned == 0 && c.levels > 0) {
            Then([&] {
                const auto open = menus::OpenMenus();
                levels = open.size();
                highlighted = open.back().highlighted;
                for (std::size_t i = 0; i < levels; ++i)
                    Press(VK_ESCAPE);
            });
        }
        const UINT_PTR result = Track(menu, TPM_RETURNCMD | TPM_NONOTIFY);
        EXPECT_EQ(result, c.returned) << "key " << c.key;
        if (c.returned == 0 && c.levels > 0) {
            EXPECT_EQ(levels, c.levels) << "key " << c.key;
            EXPECT_EQ(highlighted, c.highlighted) << "key " << c.key;
        }
        // Under TPM_NONOTIFY the menu character is the first event heard. For key '1' it reads
        // "menuchar 1 16": the character, then the flags.
        EXPECT_EQ(Log().Events().at(0),
                  std::string("menuchar ") + static_cast<char>(c.key) + " 16");
        // The owner is told of the menu the key was typed in, even for key '2', whose answer opens
        // the submenu afterwards.
        EXPECT_EQ(Log().MenuCharMenus().back(), menu);
        EXPECT_FALSE(Log().scriptRanOut);
        DestroyMenu(menu);
    }
}

TEST_F(MenuTest, TypedCharactersReachTheOwnerAndMnemonicsChooseInTextMenus) {
    // A colon typed as a character reaches the owner like a digit key.
    HMENU drawn = OwnerDrawnMenu(2);
    // Any other character is answered with 0, the same as ignoring it. The colon executes position
    // 1, so Track returns 101.
    Log().menuChar = [](WCHAR c) { return c == u':' ? MAKELPARAM(1, MNC_EXECUTE) : 0; };
    Then([] { window::TypeCharacter(u':'); });
    EXPECT_EQ(Track(drawn), 101u);
    DestroyMenu(drawn);

    // A text menu answers its own mnemonics and never asks the owner.
    Log().ClearEvents();
    // The identifiers are 100 to 103. P and X each belong to one entry, while H is shared by
    // positions 1 and 3.
    HMENU text = TextMenu({u"&Preview", u"&Hide", u"E&xit", u"&Help"});
    // A mnemonic that belongs to one entry chooses it at once, without Return.
    ThenPress({'X'});
    EXPECT_EQ(Track(text), 102u);
    // Z matches no entry and leaves the menu open, so the next step can still type H.
    ThenPress({'Z'});
    ThenPress({'H'});
    Then([] {
        EXPECT_EQ(menus::OpenMenus().at(0).highlighted, 1) << "a shared mnemonic only highlights";
        // The second H moves on to the next entry with that mnemonic, position 3, and it takes
        // Return to choose it.
        Press('H');
    });
    Then([] {
        EXPECT_EQ(menus::OpenMenus().at(0).highlighted, 3);
        Press(VK_RETURN);
    });
    EXPECT_EQ(Track(text), 103u);
    // The colon above did ask the owner, so this holds only because the events were cleared after
    // that menu. `rfind` from position 0 tests whether an event starts with the word.
    const std::vector<std::string> events = Log().Events();
    EXPECT_TRUE(std::none_of(events.begin(), events.end(),
                             [](const std::string& e) { return e.rfind("menuchar", 0) == 0; }));
    DestroyMenu(text);
}

// Draws an entry as a skin would: a coloured band, a digit hint and the caption.
void DrawSkinnedEntry(const DRAWITEMSTRUCT& draw) {
    // Expects the item data to point to a caption that ends with a null. It must not be used with
    // the menus of OwnerDrawnMenu, whose item data are small numbers.
    const bool selected = (draw.itemState & ODS_SELECTED) != 0;
    HBRUSH brush = CreateSolidBrush(selected ? RGB(0x30, 0x60, 0xC0) : RGB(0xF0, 0xF0, 0xE0));
    FillRect(draw.hDC, &draw.rcItem, brush);
    // FillRect takes the brush as an argument without leaving it selected in the DC, so it can be
    // deleted right away.
    DeleteObject(brush);
    const auto* caption = reinterpret_cast<const char16_t*>(draw.itemData);
    RECT text = draw.rcItem;
    text.left += window::Scaled(8);
    // Without this the text would paint its own background colour over the band just filled.
    SetBkMode(draw.hDC, TRANSPARENT);
    SetTextColor(draw.hDC, selected ? RGB(255, 255, 255) : RGB(0x20, 0x20, 0x20));
    DrawTextW(draw.hDC, caption, -1, &text, DT_SINGLELINE | DT_VCENTER);
}

// Renders an owner-drawn menu with a submenu open beside a plain one at both screen sizes; with
// TALVO_TEST_SHOTS naming a folder, the screens are also written there as PNG files.
TEST_F(MenuTest, AnOwnerDrawnMenuWithItsSubmenuOpenLooksRightAtBothScales) {
    // The menu entries hold pointers to these captions as item data, so the texts must outlive the
    // menus.
    static const char16_t* captions[] = {u"1 Contacts", u"2 Notes", u"3 Messages", u"4 Tools"};
    static const char16_t* tools[] = {u"Backlight", u"Copy", u"Paste"};
    struct Scale {
        int width, height, dpi;
    };
    for (const Scale& scale : {Scale{240, 320, 96}, Scale{480, 640, 192}}) {
        window::SetScreen(scale.width, scale.height, scale.dpi);
        SetWindowPos(owner, nullptr, 0, 0, scale.width, scale.height, SWP_NOZORDER);
        // Scaled sizes are worked out after SetScreen, so that they follow the scale of this
        // round's screen.
        Log().measureWidth = static_cast<UINT>(window::Scaled(100));
        Log().measureHeight = static_cast<UINT>(window::Scaled(20));
        Log().draw = DrawSkinnedEntry;
        // The commands share identifier 300 because the test closes the menu with Escape and never
        // looks at a chosen command.
        HMENU sub = CreatePopupMenu();
        for (const char16_t* caption : tools)
            AppendMenuW(sub, MF_STRING, 300, caption);
        AppendMenuW(sub, MF_SEPARATOR, 0, nullptr);
        AppendMenuW(sub, MF_STRING | MF_GRAYED, 301, u"Shift");
        HMENU menu = CreatePopupMenu();
        for (int i = 0; i < 3; ++i)
            AppendMenuW(menu, MF_OWNERDRAW, 200 + i, reinterpret_cast<LPCWSTR>(captions[i]));
        AppendMenuW(menu, MF_POPUP | MF_OWNERDRAW, reinterpret_cast<UINT_PTR>(sub),
                    reinterpret_cast<LPCWSTR>(captions[3]));

        gdi::PixelBuffer screen(scale.width, scale.height);
        std::vector<menus::OpenLevel> levels;
        // Up goes to the last entry, "4 Tools". Right opens its submenu with the first entry
        // highlighted, and Down moves on to "Copy", which is read as entry 1 below.
        ThenPress({VK_UP, VK_RIGHT, VK_DOWN});
        Then([&] {
            levels = menus::OpenMenus();
            window::ComposeScreen(screen);
            Press(VK_ESCAPE);
            Press(VK_ESCAPE);
        });
        // With both alignment flags the point given is the menu's bottom right corner: the right
        // screen edge, one scaled 20 above the bottom.
        Track(menu, TPM_RETURNCMD | TPM_RIGHTALIGN | TPM_BOTTOMALIGN, scale.width,
              scale.height - window::Scaled(20));
        // Stops here when the submenu did not open, since the checks below index both levels.
        ASSERT_EQ(levels.size(), 2u);
        const RECT root = levels[0].rect;
        const RECT child = levels[1].rect;
        EXPECT_EQ(root.right, scale.width);
        EXPECT_EQ(root.bottom, scale.height - window::Scaled(20));
        EXPECT_EQ(child.right, root.left) << "no room on the right: the submenu opens on the left";
        // The border, the owner's band, the selected entry of the submenu in the highlight colour.
        EXPECT_EQ(screen.At(root.left, root.top + 2), 0x000000u);
        EXPECT_EQ(screen.At(root.left + 2, root.top + 2), gdi::Rgb(0xF0, 0xF0, 0xE0));
        const RECT selected = levels[1].entries[1].rect;
        EXPECT_EQ(screen.At(selected.left + 1, selected.top + 1), gdi::Rgb(0, 0, 156));
        // The separator counts as an entry, so "Shift" is at index 4. Being grayed and not
        // highlighted, it keeps the white background.
        const RECT grayed = levels[1].entries[4].rect;
        EXPECT_EQ(screen.At(grayed.left + 1, grayed.top + 1), 0xFFFFFFu);
        EXPECT_EQ(levels[1].entries[0].rect.bottom - levels[1].entries[0].rect.top,
                  window::Scaled(20));

        ASSERT_TRUE(testing_support::WriteShot(screen, "popup_menu_" + std::to_string(scale.width) +
                                                           "x" + std::to_string(scale.height) +
                                                           ".png"));
        DestroyMenu(menu);
    }
}

// A text menu draws itself: highlight, grayed text, a check mark, separators and submenu arrows.
TEST_F(MenuTest, ATextMenuDrawsArrowsChecksAndSeparatorsInTheMenuColours) {
    for (int dpi : {96, 192}) {
        const int width = dpi == 96 ? 240 : 480;
        const int height = dpi == 96 ? 320 : 640;
        window::SetScreen(width, height, dpi);
        SetWindowPos(owner, nullptr, 0, 0, width, height, SWP_NOZORDER);
        HMENU other = TextMenu({u"Cut[4]", u"Paste[6]", u"-", u"Up[2]", u"!Down[8]"}, 300);
        // Separators use up an identifier too: 200 to 204, with 201 for "Insert Popup". "Other",
        // added next, is at position 5.
        HMENU menu =
            TextMenu({u"Insert Shortcut", u"Insert Popup", u"-", u"!Delete", u"Edit"}, 200);
        AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(other), u"Other");
        CheckMenuItem(menu, 201, MF_CHECKED);
        gdi::PixelBuffer screen(width, height);
        std::vector<menus::OpenLevel> levels;
        // Up highlights "Other", the last entry, and Right opens its submenu beside it.
        ThenPress({VK_UP, VK_RIGHT});
        Then([&] {
            levels = menus::OpenMenus();
            window::ComposeScreen(screen);
            Press(VK_ESCAPE);
            Press(VK_ESCAPE);
        });
        Track(menu, TPM_RETURNCMD, window::Scaled(20), window::Scaled(40));
        ASSERT_EQ(levels.size(), 2u);
        const RECT entry = levels[0].entries[0].rect;
        EXPECT_EQ(entry.bottom - entry.top, window::Scaled(20));
        // The separator's line runs through its middle in the shadow colour.
        const RECT separator = levels[0].entries[2].rect;
        EXPECT_EQ(screen.At((separator.left + separator.right) / 2,
                            (separator.top + separator.bottom) / 2),
                  gdi::Rgb(132, 130, 132));
        // The open pop-up is highlighted, with its arrow in the highlight text colour.
        const RECT popup = levels[0].entries[5].rect;
        EXPECT_EQ(screen.At(popup.left + 1, popup.top + 1), gdi::Rgb(0, 0, 156));
        bool arrow = false;
        // Looks for one white pixel in the middle row of the entry's last scaled 20 pixels, so the
        // test does not depend on the arrow's exact shape.
        for (int x = popup.right - window::Scaled(20); x < popup.right; ++x)
            arrow = arrow || screen.At(x, (popup.top + popup.bottom) / 2) == 0xFFFFFFu;
        EXPECT_TRUE(arrow);
        // The check mark sits left of the checked entry's text.
        const RECT checked = levels[0].entries[1].rect;
        // Any black pixel in the scaled 16 pixels at the entry's left edge counts as the mark; the
        // strip is kept that narrow so that the black caption to its right is not taken for it.
        bool mark = false;
        for (int y = checked.top; y < checked.bottom; ++y)
            for (int x = checked.left; x < checked.left + window::Scaled(16); ++x)
                mark = mark || screen.At(x, y) == 0x000000u;
        EXPECT_TRUE(mark);
        ASSERT_TRUE(
            testing_support::WriteShot(screen, "text_menu_" + std::to_string(dpi) + ".png"));
        DestroyMenu(menu);
    }
}

} // namespace
} // namespace menus_test
