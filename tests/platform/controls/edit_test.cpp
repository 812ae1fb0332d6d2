// The single-line edit box: typing, the caret and selection, the clipboard, the limit, the
// read-only style, sideways scrolling, the input-mode hint and its notifications.
#include "basic_fixture.h"

#include "platform/controls/clipboard.h"
#include "platform/controls/control_support.h"
#include "platform/controls/edit.h"
#include "platform/controls/static_control.h"
#include "platform/gdi/pixel_buffer.h"
#include "tests/support/shots.h"

#include <atomic>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

using basic_test::BasicControlTest;

// Drives a live edit box in the parent window and checks its text, selection, notification lines
// and, in some tests, its pixels. Keys, characters and stylus events are put in first and take
// effect when Pump dispatches them, while SendMessageW acts at once, so a test must pump before it
// reads a result or sends a message that relies on earlier input. The clipboard and the screen
// size are shared state that a test sets before relying on them. The tests of the caret's and the
// selection's looks run on a dialog, once for each of two screen sizes.
constexpr int kEditId = 1001;

// Adds to the parent fixture an edit box that is ready for input and short ways to read it. Boxes
// from MakeEdit share one id, so two of them in a test report with the same "command 1001" lines.
class EditTest : public BasicControlTest {
protected:
    // Returns a box with the focus and an empty record. The order matters: the focus change is
    // pumped through before the record is cleared, so a test counts just the notifications that it
    // causes itself.
    HWND MakeEdit(const WCHAR* text = u"", DWORD style = ES_AUTOHSCROLL | WS_BORDER,
                  int width = 200) {
        HWND edit = Make(WC_EDITW, text, style | WS_TABSTOP, kEditId, 10, 10, width, 20);
        SetFocus(edit);
        Pump();
        heard.Clear();
        return edit;
    }

    // The start is inclusive and the end exclusive, so equal values mean a bare caret. The pair is
    // in text order and does not tell at which end the caret stands.
    static std::pair<DWORD, DWORD> Selection(HWND edit) {
        DWORD start = 0;
        DWORD end = 0;
        // The positions are fetched through pointers because the message's own result packs each
        // into 16 bits.
        SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                     reinterpret_cast<LPARAM>(&end));
        return {start, end};
    }

    // An index equal to the text's length is allowed and gives the right end of the text. The
    // result is negative for a boundary that has scrolled out on the left.
    static int XOf(HWND edit, std::size_t index) { return BoundaryX(edit, index); }

    // "<empty>" stands for a clipboard without text, which keeps it apart from one that holds an
    // empty string.
    static std::string Clipboard() {
        auto text = controls::GetClipboardText();
        return text ? WideToUtf8(*text) : "<empty>";
    }

    // Puts back the screen that EditScreenTest changes, since the setting would otherwise last
    // into the next test.
    void TearDown() override {
        window::SetScreen(240, 320, 96);
        BasicControlTest::TearDown();
    }

    // The stylus goes down, moves or comes up at a client point of a control, and the box
    // handles it.
    static void StylusAt(void (*stylus)(int, int), HWND control, int x, int y) {
        POINT point{x, y};
        ClientToScreen(control, &point);
        stylus(point.x, point.y);
        // Handling each event before the next keeps the moves apart: moves still waiting in the
        // queue are merged into one.
        Pump();
    }
};

TEST_F(EditTest, TypedCharactersAreInsertedAtTheCaretAndReportedAsChanges) {
    HWND edit = MakeEdit();
    // Home and Right leave the caret at 1, between "H" and "llo", so the "e" makes "Hello" and the
    // caret ends at 2. Characters and keys wait together for one Pump, so the result also depends
    // on their being handled in the order they were sent.
    Type(u"Hllo");
    Press(VK_HOME);
    Press(VK_RIGHT);
    Type(u"e");
    Pump();
    EXPECT_EQ(TextOf(edit), "Hello");
    EXPECT_EQ(Selection(edit), std::make_pair(DWORD{2}, DWORD{2}));
    // Each change is announced as update, then change.
    const std::vector<std::string> one{"command 1001 1024", "command 1001 768"};
    auto lines = Heard("command 1001");
    // Five typed characters with two notifications each make ten; the Home and Right presses add
    // none. Stopping here on a mismatch also keeps the "end() - 2" below inside the vector.
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(std::vector<std::string>(lines.end() - 2, lines.end()), one);
    EXPECT_TRUE(SendMessageW(edit, EM_GETMODIFY, 0, 0));
}

TEST_F(EditTest, SettingTheTextResetsTheCaretAndIsReadBackCut) {
    HWND edit = MakeEdit();
    // A text set by the program is announced with the same two notifications as typing, but it
    // leaves the modified flag clear and the caret at 0.
    SetWindowTextW(edit, u"\\Program Files\\x\\a.btr");
    EXPECT_EQ(Heard(), (std::vector<std::string>{"command 1001 1024", "command 1001 768"}));
    EXPECT_EQ(Selection(edit), std::make_pair(DWORD{0}, DWORD{0}));
    EXPECT_FALSE(SendMessageW(edit, EM_GETMODIFY, 0, 0));
    WCHAR cut[5];
    // Five units hold four characters and the terminator, so the copy is cut to "\Pro" and its
    // count is 4. The full length, 22, is still reported below.
    EXPECT_EQ(GetWindowTextW(edit, cut, 5), 4);
    EXPECT_EQ(WideStr(cut), u"\\Pro");
    EXPECT_EQ(GetWindowTextLengthW(edit), 22);
}

TEST_F(EditTest, SetSelectionFollowsTheDeviceRules) {
    HWND edit = MakeEdit(u"abcdef");
    // The first pair is what EM_SETSEL is given, the second what EM_GETSEL must answer for the six
    // letters. In {50, 60} both ends lie past the text, so both become 6 and a bare caret is left
    // at the end.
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
    // The selection 1 to 4 was made with its end at 4, so that is where the caret stays.
    SendMessageW(edit, EM_SETSEL, static_cast<WPARAM>(-1), 0);
    EXPECT_EQ(Selection(edit), std::make_pair(DWORD{4}, DWORD{4}));
}

TEST_F(EditTest, ShiftArrowsSelectAndCopyTakesTheSelection) {
    HWND edit = MakeEdit(u"Hello world");
    controls::ClearClipboard();
    // Shift and arrow presses queued together before the box handles any, as a program that
    // simulates them sends them.
    for (int i = 0; i < 3; ++i)
        PressShifted(VK_RIGHT);
    Pump();
    // By the time the box handles the arrows, Shift has already been released again. The three
    // steps select 0 to 3 only if each arrow is judged by the Shift state at its press, not by the
    // state at the time of handling.
    EXPECT_EQ(Selection(edit), std::make_pair(DWORD{0}, DWORD{3}));
    SendMessageW(edit, WM_COPY, 0, 0);
    EXPECT_EQ(Clipboard(), "Hel");

    // Without Shift an arrow collapses the selection to its end.
    Press(VK_RIGHT);
    Pump();
    EXPECT_EQ(Selection(edit), std::make_pair(DWORD{3}, DWORD{3}));
    // The anchor stays at 3: Shift+End stretches the selection to 11, the text's length, and
    // Shift+Left takes it back to 10.
    PressShifted(VK_END);
    PressShifted(VK_LEFT);
    Pump();
    EXPECT_EQ(Selection(edit), std::make_pair(DWORD{3}, DWORD{10}));

    SendMessageW(edit, EM_SETSEL, 0, -1);
    SendMessageW(edit, WM_COPY, 0, 0);
    EXPECT_EQ(Clipboard(), "Hello world");
    // Copying nothing leaves the clipboard as it was.
    SendMessageW(edit, EM_SETSEL, 2, 2);
    SendMessageW(edit, WM_COPY, 0, 0);
    EXPECT_EQ(Clipboard(), "Hello world");
}

TEST_F(EditTest, CutAndPasteGoThroughTheClipboard) {
    HWND edit = MakeEdit(u"one two");
    // Characters 0 to 4 are "one " with its space, so "two" is left. Pasting at 3, the end of
    // that, gives "twoone ".
    SendMessageW(edit, EM_SETSEL, 0, 4);
    SendMessageW(edit, WM_CUT, 0, 0);
    EXPECT_EQ(TextOf(edit), "two");
    EXPECT_EQ(Clipboard(), "one ");
    SendMessageW(edit, EM_SETSEL, 3, 3);
    SendMessageW(edit, WM_PASTE, 0, 0);
    EXPECT_EQ(TextOf(edit), "twoone ");
    // A pasted text stops at its first line break: the box has one line.
    controls::SetClipboardText(u"A\r\nB");
    SendMessageW(edit, EM_SETSEL, 0, -1);
    SendMessageW(edit, WM_PASTE, 0, 0);
    EXPECT_EQ(TextOf(edit), "A");
    // One undo takes back the whole paste: the "A" goes and the text it replaced returns in the
    // same step.
    EXPECT_TRUE(SendMessageW(edit, EM_UNDO, 0, 0));
    EXPECT_EQ(TextOf(edit), "twoone ");
}

TEST_F(EditTest, TheLimitStopsTypingAndPastingButNotSettingTheText) {
    HWND edit = MakeEdit();
    SendMessageW(edit, EM_LIMITTEXT, 4, 0);
    EXPECT_EQ(SendMessageW(edit, EM_GETLIMITTEXT, 0, 0), 4);
    // Four of the five digits fit, and the fifth is dropped with a single notification.
    Type(u"50000");
    Pump();
    EXPECT_EQ(TextOf(edit), "5000");
    EXPECT_EQ(Heard("command 1001 1281").size(), 1u); // EN_MAXTEXT for the refused digit

    controls::SetClipboardText(u"123456");
    // Without the selected "00" the text has two characters, so the limit of 4 leaves room for two
    // of the six on the clipboard: "12" goes between "5" and "0".
    SendMessageW(edit, EM_SETSEL, 1, 3);
    SendMessageW(edit, WM_PASTE, 0, 0);
    EXPECT_EQ(TextOf(edit), "5120"); // the selection's two places, no more

    SetWindowTextW(edit, u"123456789");
    EXPECT_EQ(TextOf(edit), "123456789");
}

TEST_F(EditTest, ReadOnlyBoxRefusesChangesButCopies) {
    HWND edit = MakeEdit(u"117", ES_READONLY | ES_AUTOHSCROLL);
    controls::SetClipboardText(u"9");
    Type(u"4");
    Press(VK_DELETE);
    // The refusal can be seen only after the queued character and Delete were handled; before that
    // the text would be unchanged anyway.
    Pump();
    SendMessageW(edit, WM_PASTE, 0, 0);
    // The backspace is sent as a character straight to the box, a different path from the Delete
    // key above.
    SendMessageW(edit, WM_CHAR, VK_BACK, 0);
    EXPECT_EQ(TextOf(edit), "117");
    EXPECT_TRUE(Heard("command 1001 768").empty());
    SendMessageW(edit, EM_SETSEL, 0, -1);
    SendMessageW(edit, WM_COPY, 0, 0);
    EXPECT_EQ(Clipboard(), "117");
    // The program's own changes still apply.
    SetWindowTextW(edit, u"120");
    EXPECT_EQ(TextOf(edit), "120");
    // The same box turns writable in place. The caret is then set to 3 explicitly, as setting the
    // text moved it to the start.
    SendMessageW(edit, EM_SETREADONLY, FALSE, 0);
    SendMessageW(edit, EM_SETSEL, 3, 3);
    Type(u"5");
    Pump();
    EXPECT_EQ(TextOf(edit), "1205");
}

TEST_F(EditTest, BackspaceAndArrowsTreatASurrogatePairAsOneCharacter) {
    // In UTF-16 units "a" is 0, the pair 1 and 2, and "b" 3, so the length is 4. Two Left presses
    // go from 4 to 3 and then over the whole pair to 1.
    HWND edit = MakeEdit(u"a\U0001F600b");
    SendMessageW(edit, EM_SETSEL, 4, 4);
    Press(VK_LEFT);
    Press(VK_LEFT);
    Pump();
    EXPECT_EQ(Selection(edit), std::make_pair(DWORD{1}, DWORD{1}));
    SendMessageW(edit, EM_SETSEL, 2, 2); // inside the pair: moved before it
    EXPECT_EQ(Selection(edit), std::make_pair(DWORD{1}, DWORD{1}));
    // From 3, just after the pair, one backspace must remove units 1 and 2 together. Removing one
    // unit would leave half a pair in the text.
    SendMessageW(edit, EM_SETSEL, 3, 3);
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
    // 38 is the text's length, where typing left the caret. That boundary is measured from the
    // first character, whose position is negative here, so it shows how far the text has scrolled.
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
    const int length = GetWindowTextLengthW(fixed);
    // The lower bound shows that some characters were accepted; a box that refused everything
    // would pass the other checks.
    EXPECT_GT(length, 3);
    EXPECT_LT(length, 38);
    EXPECT_FALSE(Heard("command 1001 1281").empty());
}

// A long text as a note has it, with characters the box may not measure apart: an accent on
// its own, a surrogate pair, CJK.
WideStr LongNote(std::size_t length) {
    // Whole phrases are added until the length is reached, so the result can be longer than asked:
    // LongNote(1000) has 1013 units. Seven phrases make 109 units, 6 of 16 and the accented one of
    // 13.
    WideStr text;
    for (int i = 0; text.size() < length; ++i)
        text += i % 7 == 3 ? u"cafe\u0301 \U0001F600 \u4E2D\u6587, " : u"milk and bread, ";
    return text;
}

TEST_F(EditTest, ChangesToALongTextMeasureAndPaintAsTheWholeTextWould) {
    HWND edited = MakeEdit(LongNote(2500).c_str(), ES_AUTOHSCROLL | ES_NOHIDESEL | WS_BORDER);
    // The steps share one box and build on each other: each starts from the text that the one
    // before it left, and the two undo steps need the paste just ahead of them. Reordering them
    // changes what is tested.
    struct Step {
        const char* what;
        std::function<void()> act;
    } steps[] = {
        {"typing in the middle",
         [&] {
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
             // The paste ends before the first "\r\n", so the two short lines must not show up in
             // the text that is measured below.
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
    // The reference box has the same size and the same styles that affect its look, 30 pixels
    // lower. ES_NOHIDESEL lets it show its selection although the focus stays on the edited box.
    HWND fresh =
        Make(WC_EDITW, u"", ES_AUTOHSCROLL | ES_NOHIDESEL | WS_BORDER, 1002, 10, 40, 200, 20);
    controls::support::MeasuringDC dc(controls::support::FontOf(edited));
    for (const Step& step : steps) {
        step.act();
        Pump();
        const int length = GetWindowTextLengthW(edited);
        WideStr text(static_cast<std::size_t>(length) + 1, u'\0');
        GetWindowTextW(edited, text.data(), length + 1);
        // Drops the place for the terminator, so that the text and the extents have one entry per
        // unit.
        text.resize(static_cast<std::size_t>(length));

        // Each boundary sits where measuring the whole text puts it.
        std::vector<int> extents(text.size());
        // Each extent is the width from the start of the text through that unit, so extents[i - 1]
        // belongs to boundary i. With no fit count asked for, the maximum width of 0 does not cut
        // the measuring short.
        GetTextExtentExPointW(dc.Get(), text.c_str(), length, 0, nullptr, extents.data(), nullptr);
        // The last extent is the widest, so checking it covers the others.
        ASSERT_LT(extents.back(), 0x7FFF) << step.what; // positions come back as 16-bit values
        SendMessageW(edited, EM_SETSEL, 0, 0);
        // Comparing distances from boundary 0 cancels the box's margin and its scroll offset. One
        // boundary in 37 is sampled: 1, 38, 75 and so on.
        for (std::size_t i = 1; i <= text.size(); i += 37)
            ASSERT_EQ(XOf(edited, i) - XOf(edited, 0), extents[i - 1]) << step.what << " at " << i;

        // Shown as a box that measured the same text afresh shows it, selection included.
        SetWindowTextW(fresh, text.c_str());
        for (HWND box : {edited, fresh}) {
            // Both boxes go to the start first. How far a box scrolls to show 300 to 320 can
            // depend on where it was, and the pictures match only if both come from the same
            // place.
            SendMessageW(box, EM_SETSEL, 0, 0);
            SendMessageW(box, EM_SETSEL, 300, 320);
        }
        gdi::PixelBuffer screen(window::ScreenWidth(), window::ScreenHeight());
        // Painting still due is done here, before the screen is composed.
        Pump();
        window::ComposeScreen(screen);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 200; ++x)
                ASSERT_EQ(screen.At(10 + x, 10 + y), screen.At(10 + x, 40 + y))
                    << step.what << " at " << x << "," << y;
        // The next step begins with no selection and the caret at the start.
        SendMessageW(edited, EM_SETSEL, 0, 0);
    }
}

TEST_F(EditTest, InputModeIsAHintOnly) {
    HWND edit = MakeEdit();
    EXPECT_EQ(SendMessageW(edit, EM_GETINPUTMODE, 0, 0), EIM_SPELL);
    SendMessageW(edit, EM_SETINPUTMODE, 0, EIM_NUMBERS);
    EXPECT_EQ(SendMessageW(edit, EM_GETINPUTMODE, 0, 0), EIM_NUMBERS);
    // The plus sign and the space are typed in number mode and still arrive, since the mode does
    // not filter.
    Type(u"+1 555");
    Pump();
    EXPECT_EQ(TextOf(edit), "+1 555");
    SendMessageW(edit, EM_SETINPUTMODE, 0, EIM_TEXT);
    EXPECT_EQ(SendMessageW(edit, EM_GETINPUTMODE, 0, 0), EIM_TEXT);
}

TEST_F(EditTest, StylusPlacesTheCaretAndAStrokeSelects) {
    HWND edit = MakeEdit(u"Notes.lnk");
    HWND other = Make(WC_EDITW, u"", WS_BORDER, 1002, 10, 40, 100, 20);
    // The focus is moved away first, so the tap has to bring it back and the focus notification
    // can be counted.
    SetFocus(other);
    Pump();
    heard.Clear();
    const int y = 10;
    // One pixel right of boundary 5 is still nearest to 5, so the caret lands there.
    Tap(edit, XOf(edit, 5) + 1, y);
    EXPECT_EQ(GetFocus(), edit);
    EXPECT_EQ(Selection(edit), std::make_pair(DWORD{5}, DWORD{5}));
    EXPECT_EQ(Heard("command 1001 256").size(), 1u); // EN_SETFOCUS
    // Stroke sends no move between down and up, so lifting the stylus at another point must itself
    // extend the selection. It runs from right to left, and is still reported as 6 to 9.
    Stroke(edit, POINT{XOf(edit, 9), y}, POINT{XOf(edit, 6), y});
    EXPECT_EQ(Selection(edit), std::make_pair(DWORD{6}, DWORD{9}));
}

TEST_F(EditTest, AStylusDragSelectsFromWhereItWentDownToTheBoundaryUnderIt) {
    HWND edit = MakeEdit(u"New Batch Command");
    HWND below = Make(WC_EDITW, u"", WS_BORDER, 1002, 10, 40, 200, 20);
    testing_support::MessageRecorder moves;
    moves.Only({WM_MOUSEMOVE});
    // The recorder sits in front of the box's own procedure and keeps just the moves, so they can
    // be counted and their coordinates read.
    moves.Subclass(edit);
    controls::ClearClipboard();
    const int y = 10;
    StylusAt(&window::StylusDown, edit, XOf(edit, 4), y);
    EXPECT_EQ(GetCapture(), edit);
    EXPECT_EQ(Selection(edit), std::make_pair(DWORD{4}, DWORD{4}));
    // The selection grows with the stylus, to the boundary nearest to it.
    for (DWORD to : {5u, 7u, 9u}) {
        StylusAt(&window::StylusMove, edit, XOf(edit, to) + 1, y);
        EXPECT_EQ(Selection(edit), std::make_pair(DWORD{4}, to));
    }
    // Over another window the stylus still moves the box that has the capture, in the box's own
    // client coordinates.
    POINT over{XOf(edit, 9), 40};
    ClientToScreen(edit, &over);
    ASSERT_EQ(WindowFromPoint(over), below);
    StylusAt(&window::StylusMove, edit, XOf(edit, 9), 40);
    const auto moved = moves.Messages();
    // Three moves inside the box and one over its neighbour.
    ASSERT_EQ(moved.size(), 4u);
    EXPECT_EQ(moved.back().window, edit);
    EXPECT_EQ(moved.back().wParam, WPARAM{0x0001}); // MK_LBUTTON
    EXPECT_EQ(GET_X_LPARAM(moved.back().lParam), XOf(edit, 9));
    EXPECT_EQ(GET_Y_LPARAM(moved.back().lParam), 40);
    StylusAt(&window::StylusUp, edit, XOf(edit, 9), y);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(Selection(edit), std::make_pair(DWORD{4}, DWORD{9}));
    SendMessageW(edit, WM_COPY, 0, 0);
    EXPECT_EQ(Clipboard(), "Batch");
    // With the stylus up a move selects nothing.
    StylusAt(&window::StylusMove, edit, XOf(edit, 1), y);
    EXPECT_EQ(Selection(edit), std::make_pair(DWORD{4}, DWORD{9}));

    // Back past the anchor the selection turns round it. Moves the box has not taken yet are
    // one move, to where the stylus is now.
    StylusAt(&window::StylusDown, edit, XOf(edit, 9), y);
    // Cleared after the stylus went down, so the count below covers the queued moves alone.
    moves.Clear();
    for (std::size_t to : {6, 3, 0}) {
        POINT point{XOf(edit, to), y};
        ClientToScreen(edit, &point);
        // The moves are sent without a Pump between them, unlike with StylusAt, so all three are
        // waiting when the box gets its turn.
        window::StylusMove(point.x, point.y);
    }
    Pump();
    ASSERT_EQ(moves.Messages().size(), 1u);
    EXPECT_EQ(GET_X_LPARAM(moves.Messages()[0].lParam), XOf(edit, 0));
    StylusAt(&window::StylusUp, edit, XOf(edit, 0), y);
    // The anchor is 9, where the stylus went down, and the drag ends at 0.
    EXPECT_EQ(Selection(edit), std::make_pair(DWORD{0}, DWORD{9}));

    // A tap with Shift held moves the caret and keeps the anchor.
    Tap(edit, XOf(edit, 4), y);
    keybd_event(VK_LSHIFT, 0, 0, 0);
    Pump();
    // The plain tap set the anchor at 4; 17 is the end of the text.
    Tap(edit, XOf(edit, 17), y);
    keybd_event(VK_LSHIFT, 0, KEYEVENTF_KEYUP, 0);
    Pump();
    EXPECT_EQ(Selection(edit), std::make_pair(DWORD{4}, DWORD{17}));
}

TEST_F(EditTest, ADragPastTheEdgeOfAScrollingBoxScrollsItAndSelectsOn) {
    HWND edit =
        MakeEdit(u"\\Windows\\Start Menu\\Programs\\Notes.lnk", ES_AUTOHSCROLL | WS_BORDER, 60);
    RECT client;
    GetClientRect(edit, &client);
    const int y = 10;
    StylusAt(&window::StylusDown, edit, XOf(edit, 1), y);
    DWORD end = 1;
    for (int i = 0; i < 3; ++i) {
        // The point is the same each time, so a growing end shows that every one of these moves
        // scrolled the text a little further.
        StylusAt(&window::StylusMove, edit, client.right + 4, y);
        EXPECT_GT(Selection(edit).second, end) << "move " << i;
        end = Selection(edit).second;
    }
    EXPECT_LT(XOf(edit, 0), 0);
    // Held past the left edge it scrolls back to the start.
    for (int i = 0; i < 10; ++i)
        StylusAt(&window::StylusMove, edit, -4, y);
    StylusAt(&window::StylusUp, edit, -4, y);
    // The anchor is still 1. The drag first selected to its right, and after scrolling back it
    // selects the one character to its left.
    EXPECT_EQ(Selection(edit), std::make_pair(DWORD{0}, DWORD{1}));
    EXPECT_GE(XOf(edit, 0), 0);
}

// Two boxes as the Setting dialog lays them out: its font, its sizes.
constexpr DWORD kSettingBox = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
// Of the two boxes only the caption has ES_NOHIDESEL, so its selection stays visible when the
// focus goes to the parameter box. The tests find the boxes by 1001 and 1002.
const DialogItemTemplate kSettingLikeItems[] = {
    {WC_STATICW, u"Caption", -1, WS_CHILD | WS_VISIBLE | SS_LEFT, 0, 4, 4, 100, 9},
    {WC_EDITW, u"New Batch Command", 1001, kSettingBox | ES_NOHIDESEL, 0, 4, 14, 112, 12},
    {WC_STATICW, u"Parameter", -1, WS_CHILD | WS_VISIBLE | SS_LEFT, 0, 4, 31, 100, 9},
    {WC_EDITW, u"Left Menu", 1002, kSettingBox, 0, 4, 41, 112, 12},
};
const DialogTemplate kSettingLikeDialog{WS_POPUP | WS_VISIBLE | DS_SETFONT,
                                        0,
                                        0,
                                        0,
                                        124,
                                        90,
                                        u"Setting",
                                        9,
                                        u"MS Sans Serif",
                                        kSettingLikeItems,
                                        std::size(kSettingLikeItems)};

// FALSE leaves each message to the dialog manager. For WM_INITDIALOG it also means that no default
// focus is set, so the tests set the focus themselves.
INT_PTR SettingLikeProc(HWND, UINT, WPARAM, LPARAM) {
    return FALSE;
}

// The screen's pixels in a control's client area, row by row.
struct ClientPixels {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
    // Rows follow one another: with a width of 100 the point (3, 2) is entry 203. There is no
    // range check, so callers keep x and y inside the width and height.
    std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

// Cuts the control's client area out of a composed picture of the whole screen, so it shows what
// is visible there. Callers pump first, to have pending painting included.
ClientPixels PixelsOf(HWND control) {
    gdi::PixelBuffer screen(window::ScreenWidth(), window::ScreenHeight());
    window::ComposeScreen(screen);
    RECT client;
    GetClientRect(control, &client);
    POINT origin{0, 0};
    ClientToScreen(control, &origin);
    ClientPixels shown{static_cast<int>(client.right), static_cast<int>(client.bottom), {}};
    for (int y = 0; y < shown.height; ++y)
        for (int x = 0; x < shown.width; ++x)
            shown.pixels.push_back(screen.At(origin.x + x, origin.y + y));
    return shown;
}

// Shows the two-box dialog on the screen given by the parameter, a width and a dpi. The screen is
// set before the dialog is created, and the dialog then fills it; TearDown destroys the dialog
// before the parent that owns it.
class EditScreenTest : public EditTest, public ::testing::WithParamInterface<std::pair<int, int>> {
protected:
    void SetUp() override {
        EditTest::SetUp();
        const auto [width, dpi] = GetParam();
        // The height follows from the width: 240 gives 320 and 480 gives 640.
        window::SetScreen(width, width * 4 / 3, dpi);
        dialog =
            CreateDialogIndirectParamW(nullptr, &kSettingLikeDialog, parent, &SettingLikeProc, 0);
        ASSERT_NE(dialog, nullptr);
        MoveWindow(dialog, 0, 0, window::ScreenWidth(), window::ScreenHeight(), TRUE);
        SetForegroundWindow(dialog);
        caption = GetDlgItem(dialog, 1001);
        parameter = GetDlgItem(dialog, 1002);
        Pump();
    }
    void TearDown() override {
        DestroyWindow(dialog);
        EditTest::TearDown();
    }

    HWND dialog = nullptr;
    HWND caption = nullptr;
    HWND parameter = nullptr;
};

TEST_P(EditScreenTest, TheCaretIsDrawnInTheGapBeforeTheFirstLetter) {
    SetFocus(caption);
    Pump();
    // The parameter box is pictured without the focus and then with it, its selection dropped, so
    // the pixels that differ are the caret's.
    const ClientPixels plain = PixelsOf(parameter);
    SetFocus(parameter);
    SendMessageW(parameter, EM_SETSEL, 0, 0);
    Pump();
    const ClientPixels withCaret = PixelsOf(parameter);
    // The range starts reversed, so if no pixel differs, left stays greater than right and the
    // check after the loops fails.
    int caretLeft = plain.width, caretRight = -1, firstInk = plain.width;
    for (int x = 0; x < plain.width; ++x) {
        for (int y = 0; y < plain.height; ++y) {
            // The first column with ink is taken from the picture without the caret; otherwise the
            // caret itself would count as ink.
            if (plain.At(x, y) != 0xFFFFFF)
                firstInk = std::min(firstInk, x);
            if (withCaret.At(x, y) != plain.At(x, y)) {
                EXPECT_EQ(withCaret.At(x, y), 0x000000u) << x << "," << y;
                caretLeft = std::min(caretLeft, x);
                caretRight = std::max(caretRight, x);
            }
        }
    }
    ASSERT_LE(caretLeft, caretRight) << "no caret drawn";
    EXPECT_EQ(caretRight - caretLeft + 1, window::Scaled(1));
    // A clear column at least between the caret and the "L", so that they do not run together.
    EXPECT_LT(caretRight + 1, firstInk);
    // The caret takes up the columns just left of the boundary, not the ones that the first letter
    // starts in.
    EXPECT_EQ(XOf(parameter, 0), caretRight + 1) << "the caret ends at the boundary";
}

TEST_P(EditScreenTest, ADraggedSelectionIsHighlightedAcrossItsCharactersOnly) {
    SetFocus(caption);
    Pump();
    // The height is taken from the first character's position and moved down a little, so the drag
    // runs through the line of text at both scales.
    const int y = GET_Y_LPARAM(SendMessageW(caption, EM_POSFROMCHAR, 0, 0)) + window::Scaled(4);
    StylusAt(&window::StylusDown, caption, XOf(caption, 4), y);
    for (std::size_t to : {6, 8, 9})
        StylusAt(&window::StylusMove, caption, XOf(caption, to), y);
    StylusAt(&window::StylusUp, caption, XOf(caption, 9), y);
    EXPECT_EQ(Selection(caption), std::make_pair(DWORD{4}, DWORD{9}));
    // The focus goes on to the other box, which shows its caret; this one keeps its selection
    // shown, as it has ES_NOHIDESEL.
    SetFocus(parameter);
    SendMessageW(parameter, EM_SETSEL, 0, 0);
    Pump();
    const ClientPixels shown = PixelsOf(caption);
    int left = shown.width, right = -1;
    for (int x = 0; x < shown.width; ++x)
        for (int row = 0; row < shown.height; ++row)
            if (shown.At(x, row) == 0x00009C) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    EXPECT_EQ(left, XOf(caption, 4));
    // The last highlighted column is inclusive and a boundary is where the next character starts,
    // hence the 1.
    EXPECT_EQ(right + 1, XOf(caption, 9));

    gdi::PixelBuffer screen(window::ScreenWidth(), window::ScreenHeight());
    window::ComposeScreen(screen);
    // The screen size is part of the file name, so the two runs write separate pictures, such as
    // edit_selection_240x320.png.
    EXPECT_TRUE(testing_support::WriteShot(
        screen, "edit_selection_" + std::to_string(window::ScreenWidth()) + "x" +
                    std::to_string(window::ScreenHeight()) + ".png"));
}

INSTANTIATE_TEST_SUITE_P(BothSizes, EditScreenTest,
                         ::testing::Values(std::pair{240, 96}, std::pair{480, 192}),
                         [](const auto& size) {
                             // Gives names like "96dpi". Test names may hold just letters, digits
                             // and underscores, and must differ between the parameters.
                             return std::to_string(size.param.second) + "dpi";
                         });

TEST_F(EditTest, ASingleLineBoxWantsEveryArrowKeyWhateverKeyTheDialogAsksAbout) {
    HWND edit = MakeEdit(u"Notes");
    constexpr LRESULT kWanted = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    for (const UINT key : {UINT{VK_UP}, UINT{VK_DOWN}, UINT{VK_LEFT}, UINT{VK_RIGHT}, UINT{'A'}}) {
        // A dialog passes the key message along with its question, so a box could answer by key.
        // This one must give the same answer for arrows, for a letter and, below, for no message
        // at all.
        MSG msg{edit, WM_KEYDOWN, key, 0, 0, {}};
        EXPECT_EQ(SendMessageW(edit, WM_GETDLGCODE, key, reinterpret_cast<LPARAM>(&msg)), kWanted)
            << "key " << key;
    }
    EXPECT_EQ(SendMessageW(edit, WM_GETDLGCODE, 0, 0), kWanted);
}

// The answer is the same whether or not the character changes the text.
TEST_F(EditTest, ACharacterIsAnsweredWithOne) {
    HWND edit = MakeEdit(u"abc");
    // Typed, a command, a backspace, and one the box refuses.
    for (const WCHAR c : {u'x', WCHAR{0x01}, WCHAR{0x08}, WCHAR{0x1B}})
        EXPECT_EQ(SendMessageW(edit, WM_CHAR, c, 0), 1) << "character " << int{c};
}

TEST_F(EditTest, APasteFromAnEmptyClipboardEmptiesTheSelectionOfAPasswordBoxOnly) {
    const struct {
        DWORD style;
        const char* text;
    } cases[] = {{ES_PASSWORD, ""}, {0, "secret"}};
    for (const auto& test : cases) {
        HWND edit = MakeEdit(u"secret", test.style | ES_AUTOHSCROLL | WS_BORDER);
        controls::ClearClipboard();
        SendMessageW(edit, EM_SETSEL, 0, -1);
        // Ctrl+V goes in through the keyboard, so the box's own key handling is tested and not
        // just WM_PASTE.
        keybd_event(VK_CONTROL, 0, 0, 0);
        Press('V');
        keybd_event(VK_CONTROL, 0, KEYEVENTF_KEYUP, 0);
        Pump();
        EXPECT_EQ(TextOf(edit), test.text) << "style " << test.style;
        DestroyWindow(edit);
    }
}

// Index 3 of "abc" is the boundary after the last character and already has no position, just like
// index 0 of an empty box. BoundaryX measures the text for these cases.
TEST_F(EditTest, PosFromCharGivesPositionsForCharactersOnly) {
    HWND edit = MakeEdit(u"abc");
    HWND empty = MakeEdit(u"");
    const struct {
        HWND box;
        WPARAM index;
        bool has;
    } cases[] = {
        {edit, 0, true}, {edit, 2, true}, {edit, 3, false}, {edit, 9, false}, {empty, 0, false}};
    for (const auto& test : cases)
        EXPECT_EQ(SendMessageW(test.box, EM_POSFROMCHAR, test.index, 0) != -1, test.has)
            << "index " << test.index << " of " << GetWindowTextLengthW(test.box);
}

TEST_F(EditTest, APointFromTheMiddleOfACharacterOnMapsToTheBoundaryAfterIt) {
    HWND edit = MakeEdit(u"WW");
    const int first = XOf(edit, 0);
    const int second = XOf(edit, 1);
    ASSERT_GT(second - first, 2);
    // With a first letter 11 pixels wide the middle is 5 pixels in: offsets 0 to 4 map to 0, and 5
    // to 11 map to 1. The check above makes sure that both halves have pixels to test.
    const int middle = first + (second - first) / 2;
    for (int x = first; x <= second; ++x)
        EXPECT_EQ(LOWORD(SendMessageW(edit, EM_CHARFROMPOS, 0, MAKELPARAM(x, 5))),
                  x < middle ? 0 : 1)
            << "x " << x << " between " << first << " and " << second;
}

TEST_F(EditTest, UpAndDownMoveTheFocusBetweenTheBoxesOfADialogAndSelectTheirText) {
    HWND dialog =
        CreateDialogIndirectParamW(nullptr, &kSettingLikeDialog, parent, &SettingLikeProc, 0);
    ASSERT_NE(dialog, nullptr);
    SetForegroundWindow(dialog);
    HWND caption = GetDlgItem(dialog, 1001);
    HWND parameter = GetDlgItem(dialog, 1002);
    SetFocus(caption);
    // The caret starts inside the caption with nothing selected, so the whole selection seen on
    // the way back comes from the focus move.
    SendMessageW(caption, EM_SETSEL, 3, 3);
    PumpDialog(dialog);
    // The steps run in order from the caption box. Up and Down pass over the labels and wrap round
    // at the ends, while Right stays in the box and collapses the selection to 17, the caption's
    // length.
    const struct {
        BYTE key;
        HWND focus;
        std::pair<DWORD, DWORD> selection;
    } steps[] = {
        {VK_DOWN, parameter, {0, 9}}, // "Left Menu" whole
        {VK_DOWN, caption, {0, 17}},  // round to the first box again
        {VK_RIGHT, caption, {17, 17}},
        {VK_UP, parameter, {0, 9}},
    };
    for (const auto& step : steps) {
        Press(step.key);
        PumpDialog(dialog);
        EXPECT_EQ(GetFocus(), step.focus) << "key " << int{step.key};
        EXPECT_EQ(Selection(step.focus), step.selection) << "key " << int{step.key};
    }
    EXPECT_EQ(TextOf(caption), "New Batch Command");
    DestroyWindow(dialog);

    // Outside a dialog the keys change nothing.
    HWND plain = MakeEdit(u"abc");
    SendMessageW(plain, EM_SETSEL, 1, 1);
    Press(VK_DOWN);
    Press(VK_UP);
    Pump();
    EXPECT_EQ(GetFocus(), plain);
    EXPECT_EQ(Selection(plain), std::make_pair(DWORD{1}, DWORD{1}));
}

TEST_F(EditTest, AnotherThreadCopiesFromTheBoxAndReadsItsText) {
    HWND edit = MakeEdit();
    Type(u"call me");
    Pump();
    controls::ClearClipboard();
    // The thread's routine is a lambda without captures, as it must convert to a plain function
    // pointer, so what it shares with the test is static. Both flags of progress are atomic, and
    // done is reset before the thread starts.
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
            // The flag must be set before the empty message is posted. The other way round, the
            // loop could take the message, find the flag still false and wait in GetMessageW for
            // good.
            done = true;
            PostMessageW(target, WM_NULL, 0, 0);
            return 0;
        },
        nullptr, 0, nullptr);
    MSG msg;
    // Messages sent by the other thread are handled inside GetMessageW, so its calls return only
    // while this loop runs.
    while (!done && GetMessageW(&msg, nullptr, 0, 0))
        DispatchMessageW(&msg);
    // Waiting without a message loop cannot hang here: once the flag is set the thread sends
    // nothing more that this one must answer.
    WaitForSingleObject(worker, INFINITE);
    CloseHandle(worker);
    EXPECT_EQ(length.load(), 7);
    EXPECT_EQ(Clipboard(), "call me");
}

// Holds the box's own procedure for DropLetterX, which has no other way to reach it. It has to be
// set before the first message is passed on.
WNDPROC editProc = nullptr;
LRESULT DropLetterX(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Returning here keeps the "x" from the box; everything else must be passed on, or the box
    // would stop working.
    if (message == WM_CHAR && wParam == u'x')
        return 0;
    return CallWindowProcW(editProc, window, message, wParam, lParam);
}

TEST_F(EditTest, SubclassSeesCharactersBeforeTheBox) {
    HWND edit = MakeEdit();
    // SetWindowLongW returns the procedure it replaces. It is stored before any typing, so "axbx"
    // runs through the new one and "ab" arrives.
    editProc = reinterpret_cast<WNDPROC>(
        SetWindowLongW(edit, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&DropLetterX)));
    Type(u"axbx");
    Pump();
    EXPECT_EQ(TextOf(edit), "ab");
}

} // namespace
