// The single-line edit box: typing, the caret and selection, the clipboard, the limit, the
// read-only style, sideways scrolling, the input-mode hint and its notifications.
#include "basic_fixture.h"

#include "platform/controls/clipboard.h"
#include "platform/controls/control_support.h"
#include "platform/controls/edit.h"

#include <atomic>
#include <functional>

namespace {

using basic_test::BasicControlTest;

// The expected notification lines spell this number out as "1001", so the two must change
// together.
constexpr int kEditId = 1001;

// Helpers for tests that drive the box through window messages and queued input, then compare its
// text, its selection and the notifications its parent heard.
class EditTest : public BasicControlTest {
protected:
    // A style passed in replaces the default one entirely, so a test that wants sideways scrolling
    // or a border has to name it again. WS_TABSTOP is added in either case.
    HWND MakeEdit(const WCHAR* text = u"", DWORD style = ES_AUTOHSCROLL | WS_BORDER,
                  int width = 200) {
        HWND edit = Make(WC_EDITW, text, style | WS_TABSTOP, kEditId, 10, 10, width, 20);
        SetFocus(edit);
        Pump();
        // Cleared last, so notifications caused by creating and focusing the box don't count in
        // the test.
        heard.Clear();
        return edit;
    }

    // Gives the lower index first whichever way the selection was made; equal values mean a bare
    // caret.
    static std::pair<DWORD, DWORD> Selection(HWND edit) {
        DWORD start = 0;
        DWORD end = 0;
        SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                     reinterpret_cast<LPARAM>(&end));
        return {start, end};
    }

    // The message packs both coordinates into one result. GET_X_LPARAM keeps the sign, which
    // matters for text scrolled out on the left, where x is negative.
    static int XOf(HWND edit, std::size_t index) {
        return GET_X_LPARAM(SendMessageW(edit, EM_POSFROMCHAR, index, 0));
    }

    // "<empty>" stands for a clipboard without text, which keeps that case apart from a text of no
    // characters.
    static std::string Clipboard() {
        auto text = controls::GetClipboardText();
        return text ? WideToUtf8(*text) : "<empty>";
    }
};

TEST_F(EditTest, TypedCharactersAreInsertedAtTheCaretAndReportedAsChanges) {
    HWND edit = MakeEdit();
    Type(u"Hllo");
    // Home and Right put the caret at 1, between "H" and "llo"; the "e" goes in there and leaves
    // the caret at 2.
    Press(VK_HOME);
    Press(VK_RIGHT);
    Type(u"e");
    Pump();
    EXPECT_EQ(TextOf(edit), "Hello");
    EXPECT_EQ(Selection(edit), std::make_pair(DWORD{2}, DWORD{2}));
    // Each change is announced as update, then change.
    const std::vector<std::string> one{"command 1001 1024", "command 1001 768"};
    auto lines = Heard("command 1001");
    // Five typed characters with two notifications each; the caret keys add none. The assertion
    // also guards the step back by two from the end below.
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(std::vector<std::string>(lines.end() - 2, lines.end()), one);
    EXPECT_TRUE(SendMessageW(edit, EM_GETMODIFY, 0, 0));
}

TEST_F(EditTest, SettingTheTextResetsTheCaretAndIsReadBackCut) {
    HWND edit = MakeEdit();
    SetWindowTextW(edit, u"\\Program Files\\x\\a.btr");
    EXPECT_EQ(Heard(), (std::vector<std::string>{"command 1001 1024", "command 1001 768"}));
    EXPECT_EQ(Selection(edit), std::make_pair(DWORD{0}, DWORD{0}));
    // Text set by the program doesn't count as modified, unlike the typing in the test above.
    EXPECT_FALSE(SendMessageW(edit, EM_GETMODIFY, 0, 0));
    WCHAR cut[5];
    // A buffer of five holds four characters and the terminator, and the result leaves the
    // terminator out. The length query still gives all 22.
    EXPECT_EQ(GetWindowTextW(edit, cut, 5), 4);
    EXPECT_EQ(WideStr(cut), u"\\Pro");
    EXPECT_EQ(GetWindowTextLengthW(edit), 22);
}

TEST_F(EditTest, SetSelectionFollowsTheDeviceRules) {
    HWND edit = MakeEdit(u"abcdef");
    // Signed and pointer-wide, so that -1 keeps its meaning when it is cast to WPARAM.
    struct Case {
        INT_PTR start, end;
        DWORD selStart, selEnd;
    } cases[] = {
        {0, -1, 0, 6},  // everything
        {4, 1, 1, 4},   // either order
        {2, 100, 2, 6}, // cut to the text
        {50, 60, 6, 6}, {3, 3, 3, 3},
    };
    for (const Case& c : cases) {
        SendMessageW(edit, EM_SETSEL, static_cast<WPARAM>(c.start), c.end);
        EXPECT_EQ(Selection(edit), std::make_pair(c.selStart, c.selEnd)) << c.start << "," << c.end;
    }
    // -1 as the start drops the selection and keeps the caret.
    SendMessageW(edit, EM_SETSEL, 1, 4);
    // The caret was at 4, the end of the selection, so both ends become 4, not 1.
    SendMessageW(edit, EM_SETSEL, static_cast<WPARAM>(-1), 0);
    EXPECT_EQ(Selection(edit), std::make_pair(DWORD{4}, DWORD{4}));
}

TEST_F(EditTest, ShiftArrowsSelectAndCopyTakesTheSelection) {
    HWND edit = MakeEdit(u"Hello world");
    // Emptied first, so "Hel" can only come from the copy below.
    controls::ClearClipboard();
    // Shift and arrow presses queued together before the box handles any, as a program that
    // simulates them sends them.
    for (int i = 0; i < 3; ++i)
        PressShifted(VK_RIGHT);
    Pump();
    EXPECT_EQ(Selection(edit), std::make_pair(DWORD{0}, DWORD{3}));
    SendMessageW(edit, WM_COPY, 0, 0);
    EXPECT_EQ(Clipboard(), "Hel");

    // Without Shift an arrow collapses the selection to its end.
    Press(VK_RIGHT);
    Pump();
    // The arrow only drops the selection: the caret stays at 3 and does not go on to 4.
    EXPECT_EQ(Selection(edit), std::make_pair(DWORD{3}, DWORD{3}));
    PressShifted(VK_END);
    PressShifted(VK_LEFT);
    Pump();
    // Shift+End extends from 3 to the end at 11, then Shift+Left draws the moving end back to 10.
    // The anchor stays at 3 throughout.
    EXPECT_EQ(Selection(edit), std::make_pair(DWORD{3}, DWORD{10}));

    SendMessageW(edit, EM_SETSEL, 0, -1);
    SendMessageW(edit, WM_COPY, 0, 0);
    EXPECT_EQ(Clipboard(), "Hello world");
    // Copying nothing leaves the clipboard as it was.
    SendMessageW(edit, EM_SETSEL, 2, 2);
    // Had the empty selection been copied as an empty text, "Hello world" would be lost.
    SendMessageW(edit, WM_COPY, 0, 0);
    EXPECT_EQ(Clipboard(), "Hello world");
}

TEST_F(EditTest, CutAndPasteGoThroughTheClipboard) {
    HWND edit = MakeEdit(u"one two");
    SendMessageW(edit, EM_SETSEL, 0, 4);
    SendMessageW(edit, WM_CUT, 0, 0);
    EXPECT_EQ(TextOf(edit), "two");
    EXPECT_EQ(Clipboard(), "one ");
    // "two" has three characters, so this puts the caret at the end and the paste appends.
    SendMessageW(edit, EM_SETSEL, 3, 3);
    SendMessageW(edit, WM_PASTE, 0, 0);
    EXPECT_EQ(TextOf(edit), "twoone ");
    // A pasted text stops at its first line break: the box has one line.
    controls::SetClipboardText(u"A\r\nB");
    SendMessageW(edit, EM_SETSEL, 0, -1);
    SendMessageW(edit, WM_PASTE, 0, 0);
    EXPECT_EQ(TextOf(edit), "A");
    // One undo takes back the whole paste, including the text it replaced, not just the inserted
    // letter.
    EXPECT_TRUE(SendMessageW(edit, EM_UNDO, 0, 0));
    EXPECT_EQ(TextOf(edit), "twoone ");
}

TEST_F(EditTest, TheLimitStopsTypingAndPastingButNotSettingTheText) {
    HWND edit = MakeEdit();
    SendMessageW(edit, EM_LIMITTEXT, 4, 0);
    EXPECT_EQ(SendMessageW(edit, EM_GETLIMITTEXT, 0, 0), 4);
    Type(u"50000");
    Pump();
    // Four of the five digits fit; the fifth is dropped and announced once.
    EXPECT_EQ(TextOf(edit), "5000");
    EXPECT_EQ(Heard("command 1001 1281").size(), 1u); // EN_MAXTEXT for the refused digit

    controls::SetClipboardText(u"123456");
    SendMessageW(edit, EM_SETSEL, 1, 3);
    SendMessageW(edit, WM_PASTE, 0, 0);
    // Replacing two of four characters leaves room for two, so "12" goes in between the first "5"
    // and the last "0".
    EXPECT_EQ(TextOf(edit), "5120"); // the selection's two places, no more

    // The limit of 4 holds for the user's input only, so all nine digits are kept.
    SetWindowTextW(edit, u"123456789");
    EXPECT_EQ(TextOf(edit), "123456789");
}

TEST_F(EditTest, ReadOnlyBoxRefusesChangesButCopies) {
    HWND edit = MakeEdit(u"117", ES_READONLY | ES_AUTOHSCROLL);
    controls::SetClipboardText(u"9");
    Type(u"4");
    Press(VK_DELETE);
    // The queued keys are handled before the paste is sent, so each way of changing the text is
    // tried on its own.
    Pump();
    SendMessageW(edit, WM_PASTE, 0, 0);
    SendMessageW(edit, WM_CHAR, VK_BACK, 0);
    EXPECT_EQ(TextOf(edit), "117");
    // A refused change must not be announced as one either.
    EXPECT_TRUE(Heard("command 1001 768").empty());
    SendMessageW(edit, EM_SETSEL, 0, -1);
    SendMessageW(edit, WM_COPY, 0, 0);
    EXPECT_EQ(Clipboard(), "117");
    // The program's own changes still apply.
    SetWindowTextW(edit, u"120");
    EXPECT_EQ(TextOf(edit), "120");
    SendMessageW(edit, EM_SETREADONLY, FALSE, 0);
    // Setting the text put the caret back to 0; without this the digit would land in front and
    // give "5120".
    SendMessageW(edit, EM_SETSEL, 3, 3);
    Type(u"5");
    Pump();
    EXPECT_EQ(TextOf(edit), "1205");
}

TEST_F(EditTest, BackspaceAndArrowsTreatASurrogatePairAsOneCharacter) {
    HWND edit = MakeEdit(u"a\U0001F600b");
    // The text is four units: "a", the two halves of the pair, and "b". From 4 the first Left goes
    // to 3 and the second jumps over both halves to 1.
    SendMessageW(edit, EM_SETSEL, 4, 4);
    Press(VK_LEFT);
    Press(VK_LEFT);
    Pump();
    EXPECT_EQ(Selection(edit), std::make_pair(DWORD{1}, DWORD{1}));
    SendMessageW(edit, EM_SETSEL, 2, 2); // inside the pair: moved before it
    EXPECT_EQ(Selection(edit), std::make_pair(DWORD{1}, DWORD{1}));
    SendMessageW(edit, EM_SETSEL, 3, 3);
    // From 3, just behind the pair, one Backspace removes units 1 and 2 together. Removing only
    // one would leave half a character.
    Press(VK_BACK);
    Pump();
    EXPECT_EQ(TextOf(edit), "ab");
}

TEST_F(EditTest, LongTextScrollsSidewaysToKeepTheCaretInView) {
    HWND scrolling = MakeEdit(u"", ES_AUTOHSCROLL | WS_BORDER, 60);
    Type(u"\\Windows\\Start Menu\\Programs\\Notes.lnk");
    Pump();
    RECT client;
    GetClientRect(scrolling, &client);
    // The text has 38 characters, so index 38 is the boundary after the last one, where typing
    // left the caret.
    const int caretX = XOf(scrolling, 38);
    EXPECT_GT(caretX, 0);
    EXPECT_LE(caretX, client.right);
    EXPECT_LT(XOf(scrolling, 0), 0); // the start has scrolled out on the left
    Press(VK_HOME);
    Pump();
    EXPECT_GE(XOf(scrolling, 0), 0);

    // Without sideways scrolling typing stops once the box is full.
    HWND fixed = MakeEdit(u"", WS_BORDER, 60);
    Type(u"\\Windows\\Start Menu\\Programs\\Notes.lnk");
    Pump();
    // The exact count depends on the font, so only a range is checked: some characters fit, but
    // not all 38.
    const int length = GetWindowTextLengthW(fixed);
    EXPECT_GT(length, 3);
    EXPECT_LT(length, 38);
    // Both boxes share one id, but MakeEdit cleared the log when it made this one, so these
    // refusals are not left over from the first box.
    EXPECT_FALSE(Heard("command 1001 1281").empty());
}

// A long text as a note has it, with characters the box may not measure apart: an accent on
// its own, a surrogate pair, CJK.
WideStr LongNote(std::size_t length) {
    // Whole phrases are added until the length is reached and nothing is cut off, so no pair is
    // split and the result may be longer: asking for 2500 gives 2507 units.
    WideStr text;
    for (int i = 0; text.size() < length; ++i)
        text += i % 7 == 3 ? u"cafe\u0301 \U0001F600 \u4E2D\u6587, " : u"milk and bread, ";
    return text;
}

// The steps run in order on one box, each starting from the text the one before left. After each,
// the box is held against two references: a measurement of the whole text, and a second box given
// that text afresh.
TEST_F(EditTest, ChangesToALongTextMeasureAndPaintAsTheWholeTextWould) {
    // ES_NOHIDESEL keeps the selection drawn without the focus, which only one of the two boxes
    // can have. Both need it for their pixels to match.
    HWND edited = MakeEdit(LongNote(2500).c_str(), ES_AUTOHSCROLL | ES_NOHIDESEL | WS_BORDER);
    struct Step {
        const char* what;
        std::function<void()> act;
    } steps[] = {
        {"typing in the middle",
         [&] {
             // A sent message acts at once while typed keys wait for the Pump after the step, so
             // the caret is in place before the first letter arrives.
             SendMessageW(edited, EM_SETSEL, 1500, 1500);
             Type(u"eggs, ");
         }},
        {"erasing across many runs",
         [&] {
             SendMessageW(edited, EM_SETSEL, 1400, 1400);
             for (int i = 0; i < 150; ++i)
                 Press(VK_BACK);
         }},
        {"deleting a selection that ends inside an accented word",
         [&] {
             SendMessageW(edited, EM_SETSEL, 10, 2000);
             Press(VK_DELETE);
         }},
        {"a paste of many lines, which keeps its first",
         [&] {
             // Only the first line, a little over 1000 units, replaces the 20 selected ones, so a
             // long stretch of new text is measured in the middle of old runs.
             controls::SetClipboardText(LongNote(1000) + u"\r\nsecond line\r\nthird line");
             SendMessageW(edited, EM_SETSEL, 600, 620);
             SendMessageW(edited, WM_PASTE, 0, 0);
         }},
        {"undo of the paste", [&] { SendMessageW(edited, EM_UNDO, 0, 0); }},
        {"undo of the undo", [&] { SendMessageW(edited, EM_UNDO, 0, 0); }},
        {"typing at the end",
         [&] {
             Press(VK_END);
             Type(u" tea");
         }},
    };
    HWND fresh =
        Make(WC_EDITW, u"", ES_AUTOHSCROLL | ES_NOHIDESEL | WS_BORDER, 1002, 10, 40, 200, 20);
    // Uses the box's own font; extents taken in another could not be compared with its positions.
    controls::support::MeasuringDC dc(controls::support::FontOf(edited));
    for (const Step& step : steps) {
        step.act();
        Pump();
        const int length = GetWindowTextLengthW(edited);
        // One extra place for the terminator that GetWindowTextW writes; the resize below takes it
        // off again.
        WideStr text(static_cast<std::size_t>(length) + 1, u'\0');
        GetWindowTextW(edited, text.data(), length + 1);
        text.resize(static_cast<std::size_t>(length));

        // Each boundary sits where measuring the whole text puts it.
        std::vector<int> extents(text.size());
        // Without a pointer for the fitting count the limit of 0 is ignored, so all extents are
        // filled in. Entry i is the width of the first i + 1 units, hence i - 1 below.
        GetTextExtentExPointW(dc.Get(), text.c_str(), length, 0, nullptr, extents.data(), nullptr);
        ASSERT_LT(extents.back(), 0x7FFF) << step.what; // positions come back as 16-bit values
        // Brings the start of the text into view. Subtracting the x of index 0 below then removes
        // the box's inner margin.
        SendMessageW(edited, EM_SETSEL, 0, 0);
        for (std::size_t i = 1; i <= text.size(); i += 37)
            ASSERT_EQ(XOf(edited, i) - XOf(edited, 0), extents[i - 1]) << step.what << " at " << i;

        // Shown as a box that measured the same text afresh shows it, selection included.
        SetWindowTextW(fresh, text.c_str());
        for (HWND box : {edited, fresh}) {
            // How far a box scrolls can depend on where its view was, so both go to the start
            // before the jump to the same selection.
            SendMessageW(box, EM_SETSEL, 0, 0);
            SendMessageW(box, EM_SETSEL, 300, 320);
        }
        gdi::PixelBuffer screen(window::ScreenWidth(), window::ScreenHeight());
        // Painting has to be finished before the screen is composed, or old content would be
        // compared.
        Pump();
        window::ComposeScreen(screen);
        // Covers the full 200 by 20 pixels of each box. They share the same left edge and lie 30
        // rows apart, so equal offsets mean equal places in both.
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 200; ++x)
                ASSERT_EQ(screen.At(10 + x, 10 + y), screen.At(10 + x, 40 + y))
                    << step.what << " at " << x << "," << y;
        SendMessageW(edited, EM_SETSEL, 0, 0);
    }
}

TEST_F(EditTest, InputModeIsAHintOnly) {
    HWND edit = MakeEdit();
    EXPECT_EQ(SendMessageW(edit, EM_GETINPUTMODE, 0, 0), EIM_SPELL);
    SendMessageW(edit, EM_SETINPUTMODE, 0, EIM_NUMBERS);
    EXPECT_EQ(SendMessageW(edit, EM_GETINPUTMODE, 0, 0), EIM_NUMBERS);
    // The plus sign and the space are no digits, yet they go in unchanged in the numbers mode.
    Type(u"+1 555");
    Pump();
    EXPECT_EQ(TextOf(edit), "+1 555");
    SendMessageW(edit, EM_SETINPUTMODE, 0, EIM_TEXT);
    EXPECT_EQ(SendMessageW(edit, EM_GETINPUTMODE, 0, 0), EIM_TEXT);
}

TEST_F(EditTest, StylusPlacesTheCaretAndAStrokeSelects) {
    HWND edit = MakeEdit(u"Notes.lnk");
    HWND other = Make(WC_EDITW, u"", WS_BORDER, 1002, 10, 40, 100, 20);
    // The focus moves away first, so that the tap has to bring it back and cause the one focus
    // notification checked below.
    SetFocus(other);
    Pump();
    heard.Clear();
    const int y = 10;
    // One pixel right of boundary 5 is nearer to it than to boundary 6, so the caret snaps to 5.
    Tap(edit, XOf(edit, 5) + 1, y);
    EXPECT_EQ(GetFocus(), edit);
    EXPECT_EQ(Selection(edit), std::make_pair(DWORD{5}, DWORD{5}));
    EXPECT_EQ(Heard("command 1001 256").size(), 1u); // EN_SETFOCUS
    // The stroke runs backwards, from 9 to 6, and the selection is still reported with the lower
    // index first.
    Stroke(edit, POINT{XOf(edit, 9), y}, POINT{XOf(edit, 6), y});
    EXPECT_EQ(Selection(edit), std::make_pair(DWORD{6}, DWORD{9}));
}

TEST_F(EditTest, AnotherThreadCopiesFromTheBoxAndReadsItsText) {
    HWND edit = MakeEdit();
    Type(u"call me");
    Pump();
    controls::ClearClipboard();
    // Static because the thread's function must be a lambda without captures to convert to a plain
    // function pointer. Statics outlive one run of the test, so done is set back to false before
    // the thread starts.
    static HWND target;
    static std::atomic<int> length{0};
    static std::atomic<bool> done{false};
    target = edit;
    done = false;
    // As a launcher copies from the focused box of the program in front: the sends are
    // handled on the box's own thread while it waits in its loop.
    HANDLE worker = CreateThread(
        nullptr, 0,
        [](LPVOID) -> DWORD {
            WCHAR text[32];
            length = GetWindowTextW(target, text, 32);
            SendMessageW(target, EM_SETSEL, 0, -1);
            SendMessageW(target, WM_COPY, 0, 0);
            done = true;
            // Posted after done is set, to wake the loop below. In the other order the loop could
            // take the message, still see done as false and then wait for good.
            PostMessageW(target, WM_NULL, 0, 0);
            return 0;
        },
        nullptr, 0, nullptr);
    MSG msg;
    while (!done && GetMessageW(&msg, nullptr, 0, 0))
        DispatchMessageW(&msg);
    // Only after the loop: the worker's sends need this thread to handle them, so waiting here
    // first would block both.
    WaitForSingleObject(worker, INFINITE);
    CloseHandle(worker);
    EXPECT_EQ(length.load(), 7);
    EXPECT_EQ(Clipboard(), "call me");
}

// Kept outside the test because a window procedure is a plain function and has nowhere else to
// find the one it replaced.
WNDPROC editProc = nullptr;
// Swallows a typed "x" and hands everything else to the box's own procedure, without which the box
// would neither edit nor paint.
LRESULT DropLetterX(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CHAR && wParam == u'x')
        return 0;
    return CallWindowProcW(editProc, window, message, wParam, lParam);
}

TEST_F(EditTest, SubclassSeesCharactersBeforeTheBox) {
    HWND edit = MakeEdit();
    // The call returns the procedure that was in place, which DropLetterX needs before the first
    // message reaches it. The typing therefore comes after.
    editProc = reinterpret_cast<WNDPROC>(
        SetWindowLongW(edit, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&DropLetterX)));
    Type(u"axbx");
    Pump();
    EXPECT_EQ(TextOf(edit), "ab");
}

} // namespace
