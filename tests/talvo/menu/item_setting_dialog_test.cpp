// The Setting dialog of a menu item: the fields it shows, what OK and Cancel hand back, the
// "..." browser's request, and its layout on both screens.
#include "talvo/menu/item_setting_dialog.h"

#include "tests/talvo/menu/editor_dialog_fixture.h"

#include "platform/kernel/journal.h"
#include "tests/support/journal_reader.h"

#include <string>
#include <vector>

namespace {

using dialog_test::Browser;
using dialog_test::EditorDialogTest;

// The ids by which the steps find the dialog's controls; they have to agree with the ids the
// dialog gives them.
constexpr int kCaptionBox = 1001;
constexpr int kPathBox = 1002;
constexpr int kBrowseButton = 1003;
constexpr int kParameterBox = 1012;
constexpr int kCaptionLabel = 1018;
constexpr int kPathLabel = 1019;
constexpr int kParameterLabel = 1020;
// The controls that appear or vanish together, depending on whether the item has a path the user
// may edit.
constexpr int kPathFields[] = {kPathLabel, kPathBox, kBrowseButton, kParameterLabel, kParameterBox};

constexpr int kOk = 0;     // the left soft key
constexpr int kCancel = 1; // the right one

// Show does not return until the dialog ends, so a test queues its steps with the Then functions
// first and calls Show last. The steps run in the order in which they were queued, while the
// dialog is open.
class ItemSettingDialogTest : public EditorDialogTest {
protected:
    // Gives 1 when OK was accepted and 2 when the dialog was cancelled or closed.
    INT_PTR Show(ItemSettingDialog& dialog) {
        return Scripted([&] { return dialog.Show(owner); });
    }

    // A tap in the middle of a control of the open dialog.
    static void ThenTap(int id) {
        // The id is captured by value because the step runs after ThenTap has returned. The
        // rectangle is read inside the step, when the dialog exists and has been laid out.
        Then([id] {
            RECT rect{};
            GetWindowRect(Control(id), &rect);
            const int x = (rect.left + rect.right) / 2;
            const int y = (rect.top + rect.bottom) / 2;
            window::StylusDown(x, y);
            window::StylusUp(x, y);
        });
    }
    static void ThenTypeInto(int id, WideStr text) {
        // The focus has to be queued before the text, since typing goes to whichever box has the
        // focus at that moment.
        ThenFocus(id);
        ThenType(std::move(text));
    }
};

std::string Utf8(const WCHAR* text) {
    return WideToUtf8(text);
}

// Parses the recent entries afresh on each call, so inside a step it answers for the moment at
// which the step runs.
bool JournalHas(const std::string& event) {
    return testing_support::HasEvent(testing_support::ParseJournal(journal::Recent()), event);
}

TEST_F(ItemSettingDialogTest, TitleAndFieldsFollowTheKindAndThePath) {
    // A value outside the named kinds, cast in as a number read from a file would be. The last
    // case expects it to be treated as a command.
    const auto kUnknownKind = static_cast<MenuItemKind>(7);
    // The root flag outweighs the kind: a root stored as a command is shown as a pop-up. A path
    // that begins with a bar hides the path fields even for a command, and a separator shows its
    // caption but does not let it be edited.
    const struct {
        const char* name;
        const WCHAR* caption;
        const WCHAR* path;
        MenuItemKind kind;
        bool isRoot;
        const char* title;
        bool pathFields;
        bool captionEditable;
    } cases[] = {
        {"new command", u"", u"", MenuItemKind::Command, false, "Insert Shortcut", true, true},
        {"new pop-up", u"", u"", MenuItemKind::Popup, false, "Insert Popup", false, true},
        {"command", u"Notes", u"\\Windows\\notes.exe", MenuItemKind::Command, false,
         "Insert Shortcut", true, true},
        {"root stored as a command", u"Talvo", u"", MenuItemKind::Command, true, "Insert Popup",
         false, true},
        {"built-in command", u"Shut Down", u"|1", MenuItemKind::Command, false, "Insert Shortcut",
         false, true},
        {"pop-up with a built-in path", u"Odd", u"|3", MenuItemKind::Popup, false, "Insert Popup",
         false, true},
        {"separator", u"[--]", u"", MenuItemKind::Separator, false, "Setting", false, false},
        {"kind a file may hold", u"Odd", u"\\odd.exe", kUnknownKind, false, "Insert Shortcut", true,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ItemSettingDialog dialog(c.caption, c.path, u"-p", c.kind, c.isRoot);
        // Capturing by reference works because the step runs inside Show, while the case and the
        // dialog are still in scope.
        Then([&] {
            EXPECT_EQ(Title(), c.title);
            EXPECT_EQ(SoftKeys(), "OK|Cancel");
            EXPECT_TRUE(Shown(kCaptionLabel));
            EXPECT_TRUE(Shown(kCaptionBox));
            EXPECT_EQ(IsWindowEnabled(Control(kCaptionBox)) != FALSE, c.captionEditable);
            // Label, box and button must agree; a label left behind without its box would fail
            // here.
            for (int id : kPathFields)
                EXPECT_EQ(Shown(id), c.pathFields) << "control " << id;
            EXPECT_EQ(BoxText(kCaptionBox), Utf8(c.caption));
            // The boxes are filled even when they are hidden, so a built-in command's hidden path
            // box holds "|1".
            EXPECT_EQ(BoxText(kPathBox), Utf8(c.path));
            EXPECT_EQ(BoxText(kParameterBox), "-p");
            EXPECT_EQ(SendMessageW(Control(kPathBox), EM_GETINPUTMODE, 0, 0), EIM_TEXT);
        });
        ThenSoftKey(kCancel);
        EXPECT_EQ(Show(dialog), 2);
    }
}

TEST_F(ItemSettingDialogTest, OkHandsBackWhatTheShownFieldsHold) {
    // Each edit only queues its steps. The wanted values are those left in the dialog object after
    // OK.
    const struct {
        const char* name;
        const WCHAR* caption;
        const WCHAR* path;
        const WCHAR* parameter;
        MenuItemKind kind;
        bool isRoot;
        std::function<void()> edit;
        const char* wantCaption;
        const char* wantPath;
        const char* wantParameter;
        MenuItemKind wantKind;
    } cases[] = {
        {"new command", u"", u"", u"", MenuItemKind::Command, false,
         [] {
             ThenTypeInto(kCaptionBox, u"Notes");
             ThenTypeInto(kPathBox, u"\\Windows\\notes.exe");
             ThenTypeInto(kParameterBox, u"-new");
         },
         "Notes", "\\Windows\\notes.exe", "-new", MenuItemKind::Command},
        {"new pop-up", u"", u"", u"", MenuItemKind::Popup, false,
         [] { ThenTypeInto(kCaptionBox, u"Games"); }, "Games", "", "", MenuItemKind::Popup},
        {"root", u"Talvo", u"", u"", MenuItemKind::Command, true,
         [] {
             // Clearing leaves the focus in the box, so the text that follows replaces the old
             // caption.
             ThenClear(kCaptionBox);
             ThenType(u"Right Menu");
         },
         "Right Menu", "", "", MenuItemKind::Popup},
        // Only the caption of a built-in command changes, whatever its hidden boxes hold.
        {"built-in command", u"Shut Down", u"|1", u"", MenuItemKind::Command, false,
         [] {
             ThenClear(kCaptionBox);
             ThenType(u"Off");
             // Writes to the hidden box directly, since no user could reach it. The path must
             // still come back as "|1", which shows that OK does not read hidden boxes.
             Then([] { SetWindowTextW(Control(kPathBox), u"\\Windows\\other.exe"); });
         },
         "Off", "|1", "", MenuItemKind::Command},
        {"separator", u"[--]", u"\\Windows\\notes.exe", u"-new", MenuItemKind::Separator, false,
         [] { Then([] { SetWindowTextW(Control(kCaptionBox), u"Not read"); }); }, "[--]", "", "",
         MenuItemKind::Separator},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ItemSettingDialog dialog(c.caption, c.path, c.parameter, c.kind, c.isRoot);
        // The edits are queued before the soft key, so OK finds the boxes already changed.
        c.edit();
        ThenSoftKey(kOk);
        EXPECT_EQ(Show(dialog), 1);
        // The separator keeps its given caption although the box was overwritten, and its path and
        // parameter come back empty although it was given both.
        EXPECT_EQ(Utf8(dialog.caption), c.wantCaption);
        EXPECT_EQ(Utf8(dialog.path), c.wantPath);
        EXPECT_EQ(Utf8(dialog.parameter), c.wantParameter);
        // The root goes in as a command and comes back as a pop-up, so the kind is corrected on OK
        // and the caller has to take it from here.
        EXPECT_EQ(dialog.kind, c.wantKind);
        // Once the dialog has ended, the owner must be the current dialog again.
        EXPECT_EQ(CurrentDialog(), owner);
    }
}

TEST_F(ItemSettingDialogTest, AnEmptyCaptionKeepsItOpenSilentlyAndCancelKeepsEveryText) {
    ItemSettingDialog dialog(u"Notes", u"\\Windows\\notes.exe", u"-new", MenuItemKind::Command,
                             false);
    // Filled in by a step and used after Show, to check that the very window that was open is
    // gone.
    HWND open = nullptr;
    ThenClear(kCaptionBox);
    ThenTypeInto(kPathBox, u"\\x");
    ThenTypeInto(kParameterBox, u" -y");
    // The caption is empty at this point, so OK must be refused.
    ThenSoftKey(kOk);
    Then([&] {
        // The refusal is silent: the same window stays visible and in front, no message box stands
        // on the screen, and none has been noted in the journal.
        open = Open();
        EXPECT_NE(open, owner);
        EXPECT_TRUE(IsWindowVisible(open));
        EXPECT_EQ(GetForegroundWindow(), open);
        EXPECT_EQ(FindWindowW(u"MessageBox", nullptr), nullptr);
        EXPECT_FALSE(JournalHas("message.box"));
    });
    ThenSoftKey(kCancel);
    EXPECT_EQ(Show(dialog), 2);
    EXPECT_FALSE(IsWindow(open));
    // The path and parameter boxes had been changed when OK was refused, yet the members still
    // hold the given texts. So neither a refused OK nor Cancel writes anything back.
    EXPECT_EQ(Utf8(dialog.caption), "Notes");
    EXPECT_EQ(Utf8(dialog.path), "\\Windows\\notes.exe");
    EXPECT_EQ(Utf8(dialog.parameter), "-new");
}

TEST_F(ItemSettingDialogTest, AShortcutHoldingAPercentSignIsRefusedWithANoticeAndStaysOpen) {
    // The menu file would give \Windows\a%b.exe with parameter p back as \Windows\a with the
    // parameter b.exe%p.
    journal::ClearRecent();
    // The journal was cleared just before, so that the count of notices at the end covers this
    // dialog alone.
    ItemSettingDialog dialog(u"", u"", u"", MenuItemKind::Command, false);
    ThenTypeInto(kCaptionBox, u"Odd");
    ThenTypeInto(kPathBox, u"\\Windows\\a%b.exe");
    ThenTypeInto(kParameterBox, u"p");
    ThenSoftKey(kOk);
    // The notice waits in front of the dialog until it is answered.
    Then([] {
        HWND box = FindWindowW(u"MessageBox", nullptr);
        ASSERT_NE(box, nullptr);
        // Posted and not sent, so the step can finish first and the box closes from its own
        // message loop.
        PostMessageW(box, WM_CLOSE, 0, 0);
    });
    Then([] {
        EXPECT_NE(Open(), nullptr) << "OK ended the dialog";
        // The focus lands on the box that has to be mended and the rejected text is still there,
        // so the user can correct it in place.
        EXPECT_EQ(GetFocus(), Control(kPathBox));
        EXPECT_EQ(BoxText(kPathBox), "\\Windows\\a%b.exe");
    });
    // Mended, the path is taken.
    ThenClear(kPathBox);
    // No ThenFocus is needed, as the path box was cleared just before and has the focus.
    ThenType(u"\\Windows\\ab.exe");
    ThenSoftKey(kOk);
    EXPECT_EQ(Show(dialog), 1);
    EXPECT_EQ(Utf8(dialog.caption), "Odd");
    EXPECT_EQ(Utf8(dialog.path), "\\Windows\\ab.exe");
    EXPECT_EQ(Utf8(dialog.parameter), "p");
    // Counts only boxes with this title and this text, each comparison adding 0 or 1. Exactly one
    // is wanted: the first OK raises it and the second, with the mended path, does not.
    const auto boxes = testing_support::Events(journal::Recent(), "message.box");
    int notices = 0;
    for (const testing_support::JournalEvent& box : boxes)
        notices += testing_support::TextField(box, "caption") == "Warning" &&
                   testing_support::TextField(box, "text").find("The shortcut cannot hold") !=
                       std::string::npos;
    EXPECT_EQ(notices, 1) << testing_support::Describe(boxes);
}

TEST_F(ItemSettingDialogTest, OnlyItsMenuBarOrClosingTheWindowEndsIt) {
    // Both ways count as a cancel and make Show return 2.
    const struct {
        const char* name;
        std::function<void()> close;
    } ways[] = {
        {"Cancel", [] { ThenSoftKey(kCancel); }},
        {"closing the window", [] { Then([] { PostMessageW(Open(), WM_CLOSE, 0, 0); }); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        ItemSettingDialog dialog(u"Notes", u"", u"", MenuItemKind::Command, false);
        HWND open = nullptr;
        // Runs first, so that the later step can compare the window still open with the one that
        // was opened.
        Then([&] {
            open = Open();
            EXPECT_EQ(CurrentDialog(), open);
            EXPECT_TRUE(shell::HasDoneButton(open));
        });
        // Neither the Done button nor the action key, here VK_RETURN with the caption box focused,
        // may act as OK or Cancel. The caption is filled in, so an OK would not have been refused
        // for being empty.
        ThenDone();
        ThenFocus(kCaptionBox);
        ThenPress(VK_RETURN);
        Then([&] { EXPECT_EQ(Open(), open) << "Done and the action key leave it open"; });
        // Queued last, after the check that the dialog is still open.
        way.close();
        EXPECT_EQ(Show(dialog), 2);
        EXPECT_EQ(CurrentDialog(), owner);
    }
}

TEST_F(ItemSettingDialogTest, BackDeletesInTheFocusedBox) {
    ItemSettingDialog dialog(u"", u"", u"", MenuItemKind::Command, false);
    ThenTypeInto(kPathBox, u"ab");
    // The Back key arrives as VK_ESCAPE, which a dialog normally takes as Cancel. Here it must
    // remove the last character instead, turning "ab" into "a", and leave the dialog open.
    ThenPress(VK_ESCAPE);
    Then([] {
        EXPECT_EQ(BoxText(kPathBox), "a");
        EXPECT_NE(Open(), nullptr);
    });
    ThenSoftKey(kCancel);
    EXPECT_EQ(Show(dialog), 2);
}

TEST_F(ItemSettingDialogTest, TextsAreCutToTheirBuffers) {
    // Each text is longer than its field can take, and each uses a letter of its own, so text that
    // ran over into another field would show.
    const WideStr longCaption(200, u'c');
    const WideStr longPath(300, u'p');
    const WideStr longParameter(600, u'q');
    ItemSettingDialog given(longCaption.c_str(), longPath.c_str(), longParameter.c_str(),
                            MenuItemKind::Command, false);
    // The lengths leave out the closing null; counting it, the texts take up 128, 260 and 520
    // characters.
    EXPECT_EQ(WideLength(given.caption), 127u);
    EXPECT_EQ(WideLength(given.path), 259u);
    EXPECT_EQ(WideLength(given.parameter), 519u);

    // The same limits must hold for text that comes in through the boxes, not only for text given
    // to the constructor.
    ItemSettingDialog typed(u"", u"", u"", MenuItemKind::Command, false);
    ThenTypeInto(kCaptionBox, longCaption);
    ThenTypeInto(kPathBox, longPath);
    ThenTypeInto(kParameterBox, longParameter);
    ThenSoftKey(kOk);
    EXPECT_EQ(Show(typed), 1);
    // The front of the text is kept and the end is cut off; the long text is not refused.
    EXPECT_EQ(WideStr(typed.caption), longCaption.substr(0, 127));
    EXPECT_EQ(WideStr(typed.path), longPath.substr(0, 259));
    EXPECT_EQ(WideStr(typed.parameter), longParameter.substr(0, 519));
}

TEST_F(ItemSettingDialogTest, BrowsingStartsFromTheShortcutBoxAndFillsAnEmptyCaption) {
    const struct {
        const char* name;
        const WCHAR* caption;
        const WCHAR* path;
        std::optional<WideStr> answer;
        const char* folder;
        const char* filter;
        const char* wantPath;
        const char* wantCaption;
    } cases[] = {
        {"empty box", u"", u"", u"\\Windows\\Start Menu\\Notes.lnk", "\\Windows\\Start Menu", "",
         "\\Windows\\Start Menu\\Notes.lnk", "Notes"},
        {"batch file", u"Run", u"\\Program Files\\x\\a.btr", u"\\Program Files\\x\\b.btr",
         "\\Program Files\\x\\", "*.btr", "\\Program Files\\x\\b.btr", "Run"},
        {"title cut at its last dot", u"", u"\\Temp\\old.exe", u"\\Temp\\a.b.exe", "\\Temp\\",
         "*.exe", "\\Temp\\a.b.exe", "a.b"},
        {"no folder and no extension", u"", u"notes", std::nullopt, "\\", "", "notes", ""},
        {"dot in a folder's name", u"Read", u"\\My.Files\\readme", std::nullopt, "\\My.Files\\", "",
         "\\My.Files\\readme", "Read"},
        {"trailing backslash", u"", u"\\Windows\\Start Menu\\", std::nullopt, "\\Windows\\", "",
         "\\Windows\\Start Menu\\", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The fake browser is shared and collects its calls, so it is replaced for each case;
        // otherwise the count below would include those of earlier cases.
        Browser() = dialog_test::FakeBrowser{};
        Browser().answer = c.answer;
        ItemSettingDialog dialog(c.caption, c.path, u"", MenuItemKind::Command, false);
        HWND open = nullptr;
        Then([&] { open = Open(); });
        // The button is tapped as a user would do it, so the request is made by the dialog's own
        // handling of it.
        ThenTap(kBrowseButton);
        Then([&] {
            // The chosen file replaces the path, but its title goes only into an empty caption:
            // "Run" stays, while an empty one becomes "a.b" for \Temp\a.b.exe.
            EXPECT_EQ(BoxText(kPathBox), c.wantPath);
            EXPECT_EQ(BoxText(kCaptionBox), c.wantCaption);
        });
        ThenSoftKey(kCancel);
        EXPECT_EQ(Show(dialog), 2);
        // Stops the case here if there was no call, because the next line reads the first element.
        ASSERT_EQ(Browser().calls.size(), 1u);
        const dialog_test::BrowseCall& call = Browser().calls[0];
        EXPECT_EQ(call.parent, open);
        EXPECT_EQ(call.size, 40);
        EXPECT_EQ(call.openMode, 1);
        EXPECT_EQ(call.confirmOverwrite, 0);
        EXPECT_EQ(call.mustExist, 1);
        EXPECT_EQ(call.selectFolder, 0);
        EXPECT_TRUE(call.hasPath);
        EXPECT_EQ(call.initialFolder.value_or(u"<null>"), Utf8ToWide(c.folder));
        EXPECT_EQ(call.initialFilter.value_or(u"<null>"), Utf8ToWide(c.filter));
        // The list of filters and its order are the same in each case; only the initial filter
        // depends on the path.
        EXPECT_EQ(call.filters, (std::vector<WideStr>{u"*.lnk", u"*.exe", u"*.btr", u"*.*"}));
        EXPECT_FALSE(call.hasTitle);
    }
}

TEST_F(ItemSettingDialogTest, BoxesAndButtonFollowTheWidthOnBothScreens) {
    // Two screens of the same shape, the second with twice the pixels and twice the density.
    const struct { int width, height, dpi; } screens[] = {{240, 320, 96}, {480, 640, 192}};
    const struct {
        const char* name;
        const WCHAR* caption;
        const WCHAR* path;
        const WCHAR* parameter;
        MenuItemKind kind;
    } items[] = {
        {"command", u"Notes", u"\\Windows\\Start Menu\\Notes.lnk", u"-new", MenuItemKind::Command},
        {"popup", u"Games", u"", u"", MenuItemKind::Popup},
    };
    for (const auto& screen : screens) {
        const std::string size = std::to_string(screen.width) + "x" + std::to_string(screen.height);
        // Set before the dialog is made, so that the dialog is laid out for this screen from the
        // start.
        Screen(screen.width, screen.height, screen.dpi);
        for (const auto& item : items) {
            SCOPED_TRACE(size + " " + item.name);
            ItemSettingDialog dialog(item.caption, item.path, item.parameter, item.kind, false);
            // Used before and after the resize. It reads the current width on each call, so the
            // same rule is checked at both widths.
            const auto expectLayout = [] {
                const int width = ClientWidth();
                const RECT button = RectOf(Control(kBrowseButton));
                const int buttonWidth = button.right - button.left;
                EXPECT_GT(buttonWidth, 0);
                EXPECT_EQ(button.right, width - px(2));
                // With px(n) taken as n, a width of 240 and a button 20 wide, the button spans 218
                // to 238 and the boxes end at 214, a gap of px(6) - px(2). The boxes that a pop-up
                // hides are held to this too.
                for (int id : {kCaptionBox, kPathBox, kParameterBox})
                    EXPECT_EQ(RectOf(Control(id)).right, width - buttonWidth - px(6)) << id;
            };
            // Filled by the first step and read by the last, so it has to live outside both.
            RECT before[3] = {};
            Then([&] {
                expectLayout();
                // Every shown field lies inside the dialog, each label above its box.
                RECT client{};
                GetClientRect(Open(), &client);
                // The lowest edge so far. Each shown field must start at or below it, which proves
                // in one pass that the fields keep their order and do not overlap.
                int bottom = 0;
                for (int id : {kCaptionLabel, kCaptionBox, kPathLabel, kPathBox, kParameterLabel,
                               kParameterBox}) {
                    // A hidden field takes no part, so a pop-up is checked on its caption label
                    // and box alone.
                    if (!Shown(id))
                        continue;
                    const RECT rect = RectOf(Control(id));
                    EXPECT_GE(rect.top, bottom) << id;
                    EXPECT_GE(rect.left, 0) << id;
                    EXPECT_LE(rect.right, client.right) << id;
                    bottom = rect.bottom;
                }
                EXPECT_LE(bottom, client.bottom);
                const int ids[] = {kCaptionBox, kPathBox, kParameterBox};
                for (int i = 0; i < 3; ++i)
                    before[i] = RectOf(Control(ids[i]));
                Shot(std::string("dialog_setting_") + item.name + "_" + size + ".png");
            });
            Then([] {
                RECT frame{};
                GetWindowRect(Open(), &frame);
                // Keeps the corner and the height and takes px(40) off the width, so that any
                // change in the boxes is due to the width.
                MoveWindow(Open(), frame.left, frame.top, frame.right - frame.left - px(40),
                           frame.bottom - frame.top, TRUE);
            });
            Then([&] {
                expectLayout();
                // The boxes keep their left and top.
                const int ids[] = {kCaptionBox, kPathBox, kParameterBox};
                for (int i = 0; i < 3; ++i) {
                    const RECT rect = RectOf(Control(ids[i]));
                    EXPECT_EQ(rect.left, before[i].left) << ids[i];
                    EXPECT_EQ(rect.top, before[i].top) << ids[i];
                    // The right edge has to follow the window by the full px(40). With the left
                    // edge fixed, the box itself becomes narrower and is not merely moved.
                    EXPECT_EQ(rect.right, before[i].right - px(40)) << ids[i];
                }
            });
            ThenSoftKey(kCancel);
            EXPECT_EQ(Show(dialog), 2);
        }
    }
}

} // namespace
