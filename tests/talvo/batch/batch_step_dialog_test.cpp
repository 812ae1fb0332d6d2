// The batch step dialog as a user meets it: the fields each kind shows, which texts are split
// into two fields, what OK keeps, the notice for a missing field, browsing, the key capture
// behind the key kinds' button, and pictures of it on both screens.
#include "talvo/batch/batch_dialogs.h"

#include "tests/talvo/menu/editor_dialog_fixture.h"

#include "platform/controls/button.h"
#include "platform/controls/list_box.h"
#include "platform/kernel/journal.h"
#include "talvo/res/batch_step_dialogs.h"
#include "tests/support/journal_reader.h"

#include <string>
#include <vector>

namespace {

using dialog_test::Browser;
using dialog_test::EditorDialogTest;

constexpr int kOk = 0;     // the left soft key
constexpr int kCancel = 1; // the right one

const struct { int width, height, dpi; } kScreens[] = {{240, 320, 96}, {480, 640, 192}};

// A step as the batch editor hands it in and reads it back.
struct Step {
    WCHAR kind = u'r';
    WCHAR text[520] = {0};

    Step(WCHAR stepKind, const WCHAR* stepText) : kind(stepKind) {
        WideCopy(text, std::size(text), stepText);
    }
    std::string Text() const { return WideToUtf8(text); }
};

// How many message boxes with those fields were shown since the journal was last cleared.
int MessageBoxes(const nlohmann::json& fields) {
    return static_cast<int>(testing_support::CountEvents(
        testing_support::ParseJournal(journal::Recent()), "message.box", fields));
}

class BatchStepDialogTest : public EditorDialogTest {
protected:
    void SetUp() override {
        EditorDialogTest::SetUp();
        journal::ClearRecent();
    }

    INT_PTR Show(Step& step) {
        return Scripted([&] { return ShowBatchStepDialog(owner, &step.kind, step.text); });
    }

    static void ThenSelectKind(int index) {
        Then([index] {
            SendMessageW(Control(IDC_STEP_KIND_LIST), LB_SETCURSEL, static_cast<WPARAM>(index), 0);
            SendMessageW(Open(), WM_COMMAND, MAKEWPARAM(IDC_STEP_KIND_LIST, LBN_SELCHANGE),
                         reinterpret_cast<LPARAM>(Control(IDC_STEP_KIND_LIST)));
        });
    }
    static void ThenTypeInto(int id, WideStr text) {
        ThenClear(id);
        ThenType(std::move(text));
    }
    // A tap on a button: its click arrives as a message, so that what it opens runs its own
    // loop while the script goes on.
    static void ThenClick(int id) {
        Then([id] {
            PostMessageW(Open(), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                         reinterpret_cast<LPARAM>(Control(id)));
        });
    }
    static bool Enabled(int id) { return IsWindowEnabled(Control(id)) != FALSE; }
    static int SelectedKind() {
        return static_cast<int>(SendMessageW(Control(IDC_STEP_KIND_LIST), LB_GETCURSEL, 0, 0));
    }
};

TEST_F(BatchStepDialogTest, EachKindShowsItsOwnFields) {
    const struct {
        WCHAR letter;
        int index;
        const char* firstLabel; // null: label and box hidden
        bool firstEnabled;
        bool firstButton;
        const char* secondLabel; // null: label and box hidden
        bool secondButton;
    } cases[] = {
        {u'r', 0, "Path", true, true, "Parameter", false},
        {u'k', 1, "Key Value", false, true, nullptr, false},
        {u'd', 2, "Key Value", false, true, nullptr, false},
        {u'u', 3, "Key Value", false, true, nullptr, false},
        {u's', 4, "Time(ms)", true, false, nullptr, false},
        {u'x', 5, "Path", true, true, nullptr, false},
        {u'c', 6, "Path", true, true, "Path", true},
        {u'b', 7, nullptr, true, false, nullptr, false},
        {u'C', 6, "Path", true, true, "Path", true},       // a letter is taken in either case
        {u'q', 0, "Path", true, true, "Parameter", false}, // an unknown letter is a Run step
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(1, static_cast<char>(c.letter)));
        Step step(c.letter, u"");
        Then([&] {
            EXPECT_EQ(Title(), "Edit Batch");
            EXPECT_EQ(SelectedKind(), c.index);
            EXPECT_EQ(Shown(IDC_STEP_FIRST_LABEL), c.firstLabel != nullptr);
            EXPECT_EQ(Shown(IDC_STEP_FIRST_BOX), c.firstLabel != nullptr);
            if (c.firstLabel) {
                EXPECT_EQ(BoxText(IDC_STEP_FIRST_LABEL), c.firstLabel);
            }
            EXPECT_EQ(Enabled(IDC_STEP_FIRST_BOX), c.firstEnabled);
            EXPECT_EQ(Shown(IDC_STEP_FIRST_BROWSE), c.firstButton);
            EXPECT_EQ(Shown(IDC_STEP_SECOND_LABEL), c.secondLabel != nullptr);
            EXPECT_EQ(Shown(IDC_STEP_SECOND_BOX), c.secondLabel != nullptr);
            if (c.secondLabel) {
                EXPECT_EQ(BoxText(IDC_STEP_SECOND_LABEL), c.secondLabel);
            }
            EXPECT_EQ(Shown(IDC_STEP_SECOND_BROWSE), c.secondButton);
        });
        ThenSoftKey(kCancel);
        EXPECT_EQ(Show(step), 2);
        EXPECT_EQ(step.kind, c.letter) << "Cancel changes nothing";
    }
}

TEST_F(BatchStepDialogTest, TheKindListHoldsTheEightKindsAndTheSpinnerStepsThroughThem) {
    Step step(u'b', u"");
    Then([] {
        HWND list = Control(IDC_STEP_KIND_LIST);
        std::vector<std::string> rows;
        for (int i = 0; i < static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0)); ++i) {
            WCHAR row[64] = {0};
            SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(row));
            rows.push_back(WideToUtf8(row));
        }
        EXPECT_EQ(rows, (std::vector<std::string>{"Run", "Press Key", "Key Down", "Key Up", "Sleep",
                                                  "Delete", "Copy file", "Beep"}));
        SetFocus(list);
    });
    // From Beep the spinner wraps round to Run, and its fields appear.
    ThenPress(VK_RIGHT);
    Then([] {
        EXPECT_EQ(SelectedKind(), 0);
        EXPECT_TRUE(Shown(IDC_STEP_SECOND_BOX));
        EXPECT_EQ(BoxText(IDC_STEP_FIRST_LABEL), "Path");
    });
    ThenPress(VK_RIGHT);
    Then([] {
        EXPECT_EQ(SelectedKind(), 1);
        EXPECT_EQ(BoxText(IDC_STEP_FIRST_LABEL), "Key Value");
        EXPECT_FALSE(Shown(IDC_STEP_SECOND_BOX));
    });
    ThenSoftKey(kCancel);
    EXPECT_EQ(Show(step), 2);
}

TEST_F(BatchStepDialogTest, OnlyRunAndCopyFileTextsAreSplitAtCommas) {
    const struct {
        WCHAR letter;
        const WCHAR* text;
        const char* first;
        const char* second;
    } cases[] = {
        {u'r', u"\\Windows\\pword.exe,\\My Documents\\a.txt", "\\Windows\\pword.exe",
         "\\My Documents\\a.txt"},
        {u'r', u",x", "x", ""}, // empty fields are skipped, as the interpreter skips them
        {u'c', u"\\a.txt,,\\b.txt,\\c.txt", "\\a.txt", "\\b.txt"},
        {u'x', u"\\tmp\\a,b.txt", "\\tmp\\a,b.txt", ""},
        {u's', u"1500,20", "1500,20", ""},
        {u'k', u"65", "65", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.text));
        Step step(c.letter, c.text);
        Then([&] {
            EXPECT_EQ(BoxText(IDC_STEP_FIRST_BOX), c.first);
            EXPECT_EQ(BoxText(IDC_STEP_SECOND_BOX), c.second);
        });
        ThenSoftKey(kCancel);
        EXPECT_EQ(Show(step), 2);
        EXPECT_EQ(WideToUtf8(step.text), WideToUtf8(c.text)) << "Cancel changes nothing";
    }
}

TEST_F(BatchStepDialogTest, OkKeepsWhatTheFinalKindUses) {
    const struct {
        const char* name;
        WCHAR letter;
        const WCHAR* text;
        std::function<void()> edit;
        WCHAR kind;
        const char* text2;
    } cases[] = {
        {"a Delete File path with a comma comes back whole", u'x', u"\\tmp\\a,b.txt", [] {}, u'x',
         "\\tmp\\a,b.txt"},
        {"a Run step with its parameter emptied keeps the path alone", u'r',
         u"\\Windows\\pword.exe,\\a.txt", [] { ThenClear(IDC_STEP_SECOND_BOX); }, u'r',
         "\\Windows\\pword.exe"},
        {"a Run step with a parameter", u'r', u"\\Windows\\calc.exe",
         [] { ThenTypeInto(IDC_STEP_SECOND_BOX, u"-x"); }, u'r', "\\Windows\\calc.exe,-x"},
        {"a Run step changed to Sleep keeps the first box alone", u'r', u"300,\\b.txt",
         [] { ThenSelectKind(4); }, u's', "300"},
        {"a Copy File step keeps both paths", u'c', u"\\a.txt,\\b.txt", [] {}, u'c',
         "\\a.txt,\\b.txt"},
        {"Beep ends at once and keeps no text", u'r', u"\\Windows\\calc.exe,-x",
         [] { ThenSelectKind(7); }, u'b', ""},
        {"a Sleep time is not checked", u's', u"", [] { ThenTypeInto(IDC_STEP_FIRST_BOX, u"1s"); },
         u's', "1s"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Step step(c.letter, c.text);
        c.edit();
        ThenSoftKey(kOk);
        EXPECT_EQ(Show(step), 1);
        EXPECT_EQ(step.kind, c.kind);
        EXPECT_EQ(step.Text(), c.text2);
    }
}

TEST_F(BatchStepDialogTest, AMissingFieldIsToldOfAndTheDialogStays) {
    const struct {
        const char* name;
        WCHAR letter;
        const WCHAR* text;
    } cases[] = {
        {"an empty path", u'r', u""},
        {"a Copy File step without a destination", u'c', u"\\a.txt"},
        {"a key step without a key", u'k', u""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        journal::ClearRecent();
        Step step(c.letter, c.text);
        ThenSoftKey(kOk);
        // The notice waits in front of the dialog until it is answered.
        Then([] {
            HWND box = FindWindowW(u"MessageBox", nullptr);
            ASSERT_NE(box, nullptr);
            PostMessageW(box, WM_CLOSE, 0, 0);
        });
        Then([] { EXPECT_NE(Open(), nullptr) << "OK ended the dialog"; });
        ThenSoftKey(kCancel);
        EXPECT_EQ(Show(step), 2);
        EXPECT_EQ(MessageBoxes({{"text", "Please input content!"}}), 1);
        EXPECT_EQ(MessageBoxes({{"caption", "Warning"}}), 1);
        EXPECT_EQ(WideToUtf8(step.text), WideToUtf8(c.text));
    }
}

TEST_F(BatchStepDialogTest, TheDoneButtonAndBackDoNotEndTheDialog) {
    Step step(u'r', u"");
    ThenDone();
    Then([] { EXPECT_NE(Open(), nullptr) << "Done ended the dialog"; });
    ThenTypeInto(IDC_STEP_FIRST_BOX, u"\\a.exe");
    ThenPress(VK_ESCAPE);
    Then([] { EXPECT_EQ(BoxText(IDC_STEP_FIRST_BOX), "\\a.ex") << "Back deletes a character"; });
    ThenSoftKey(kCancel);
    EXPECT_EQ(Show(step), 2);
}

TEST_F(BatchStepDialogTest, BrowsingStartsFromTheFirstBoxsPathAndFillsTheButtonsBox) {
    const struct {
        const char* name;
        WCHAR letter;
        const WCHAR* text;
        int button;
        const char* folder;
        const char* filter;
        const char* first;
        const char* second;
    } cases[] = {
        {"an empty box starts in the Start Menu", u'r', u"", IDC_STEP_FIRST_BROWSE,
         "\\Windows\\Start Menu", "", "\\Picked.lnk", ""},
        {"a program's folder and extension", u'x', u"\\Windows\\calc.exe", IDC_STEP_FIRST_BROWSE,
         "\\Windows\\", "*.exe", "\\Picked.lnk", ""},
        {"the destination starts from the source", u'c', u"\\Data\\a.txt,\\b.txt",
         IDC_STEP_SECOND_BROWSE, "\\Data\\", "*.txt", "\\Data\\a.txt", "\\Picked.lnk"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Browser() = dialog_test::FakeBrowser{};
        Browser().answer = WideStr(u"\\Picked.lnk");
        Step step(c.letter, c.text);
        ThenClick(c.button);
        Then([&] {
            EXPECT_EQ(BoxText(IDC_STEP_FIRST_BOX), c.first);
            EXPECT_EQ(BoxText(IDC_STEP_SECOND_BOX), c.second);
        });
        ThenSoftKey(kCancel);
        EXPECT_EQ(Show(step), 2);
        ASSERT_EQ(Browser().calls.size(), 1u);
        const auto& call = Browser().calls[0];
        EXPECT_EQ(call.size, 40);
        EXPECT_EQ(call.openMode, 1);
        EXPECT_EQ(call.confirmOverwrite, 0);
        EXPECT_EQ(call.mustExist, 1);
        EXPECT_EQ(call.selectFolder, 0);
        EXPECT_TRUE(call.hasPath);
        EXPECT_FALSE(call.hasTitle);
        EXPECT_EQ(WideToUtf8(call.initialFolder.value_or(u"(null)")), c.folder);
        EXPECT_EQ(WideToUtf8(call.initialFilter.value_or(u"(null)")), c.filter);
        EXPECT_EQ(call.filters, (std::vector<WideStr>{u"*.lnk", u"*.exe", u"*.*"}));
    }
}

TEST_F(BatchStepDialogTest, ACancelledBrowserLeavesTheBoxAsItWas) {
    Step step(u'r', u"\\Windows\\calc.exe");
    ThenClick(IDC_STEP_FIRST_BROWSE);
    Then([] { EXPECT_EQ(BoxText(IDC_STEP_FIRST_BOX), "\\Windows\\calc.exe"); });
    ThenSoftKey(kOk);
    EXPECT_EQ(Show(step), 1);
    EXPECT_EQ(step.Text(), "\\Windows\\calc.exe");
}

TEST_F(BatchStepDialogTest, TheKeyButtonCapturesAButtonTheShellKeepsAndIgnoresTheWindowsKey) {
    // The right soft key is held as the shell holds it.
    HWND holder = CreateWindowExW(0, u"STATIC", u"Tray", 0, 0, 0, 1, 1, nullptr, nullptr,
                                  ProgramInstance(), nullptr);
    ASSERT_TRUE(RegisterHotKey(holder, 1, MOD_KEYUP, VK_TSOFT2));
    Step step(u'd', u"65");
    ThenClick(IDC_STEP_FIRST_BROWSE);
    ThenPress(VK_LWIN);
    Then([] {
        EXPECT_EQ(BoxText(IDC_STEP_FIRST_BOX), "65") << "the Windows key ended the capture";
    });
    ThenPress(VK_TSOFT2);
    Then([] { EXPECT_EQ(BoxText(IDC_STEP_FIRST_BOX), "113"); });
    ThenSoftKey(kOk);
    EXPECT_EQ(Show(step), 1);
    EXPECT_EQ(step.kind, u'd');
    EXPECT_EQ(step.Text(), "113");
    EXPECT_TRUE(Browser().calls.empty()) << "a key kind's button does not browse";
    UnregisterHotKey(holder, 1);
    DestroyWindow(holder);
}

TEST_F(BatchStepDialogTest, PicturesOfRunCopyFileAKeyStepAndTheKeyCaptureOnBothScreens) {
    const struct {
        const char* name;
        WCHAR letter;
        const WCHAR* text;
    } steps[] = {
        {"run", u'r', u"\\Windows\\pword.exe,\\My Documents\\notes.txt"},
        {"copy", u'c', u"\\My Documents\\notes.txt,\\Storage Card\\notes.txt"},
        {"key", u'k', u"113"},
    };
    for (const auto& screen : kScreens) {
        const std::string size = std::to_string(screen.width) + "x" + std::to_string(screen.height);
        Screen(screen.width, screen.height, screen.dpi);
        for (const auto& s : steps) {
            SCOPED_TRACE(size + " " + s.name);
            Step step(s.letter, s.text);
            Then([&] {
                // Every shown control lies inside the dialog.
                for (int id : {IDC_STEP_KIND_LIST, IDC_STEP_FIRST_BOX, IDC_STEP_SECOND_BOX,
                               IDC_STEP_FIRST_BROWSE, IDC_STEP_SECOND_BROWSE}) {
                    if (Shown(id)) {
                        EXPECT_LE(RectOf(Control(id)).right, ClientWidth()) << id;
                    }
                }
                Shot(std::string("batch_step_") + s.name + "_" + size + ".png");
            });
            // The key step's button opens the key capture over the dialog.
            if (s.letter == u'k') {
                ThenClick(IDC_STEP_FIRST_BROWSE);
                Then([&] { Shot("key_capture_" + size + ".png"); });
                ThenPress('A');
                Then([] { EXPECT_EQ(BoxText(IDC_STEP_FIRST_BOX), "65"); });
            }
            ThenSoftKey(kCancel);
            EXPECT_EQ(Show(step), 2);
        }
    }
}

} // namespace
