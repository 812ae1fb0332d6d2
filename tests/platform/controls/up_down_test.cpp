// The up-down control: the spinner of a one-row list (its automatic buddy, its place on the
// list's edge, wrapping steps by stylus and arrow keys), and stepping a number buddy.
#include "basic_fixture.h"

#include "platform/controls/edit.h"
#include "platform/controls/list_box.h"
#include "platform/controls/up_down.h"

namespace {

using basic_test::BasicControlTest;

// Drives up-down controls with messages, taps and key presses, then checks the buddy's selection
// or text, window rectangles and what the parent was told. The list tests start from
// MakeSpinnerDialog, which leaves row 0 selected, the list focused and the record in heard empty,
// so their counts cover only the steps they make. The number and width tests create bare windows
// with Make instead. In both setups a buddy found by UDS_AUTOBUDDY must be created just before its
// spinner.
constexpr int kKindListId = 1014;
constexpr int kSpinId = 1013;
constexpr int kBoxId = 1002;
// UDS_WRAP is bit 0x001 here, so clearing it gives 0x276, the non-wrapping variant used below.
constexpr DWORD kSpinnerStyle = 0x277; // wrapping, side arrows, arrow keys, the list as buddy

class UpDownTest : public BasicControlTest {
protected:
    // A dialog with a one-row list and its spinner above a text box, as a step kind is chosen.
    HWND MakeSpinnerDialog(DWORD spinnerStyle = kSpinnerStyle) {
        // Order matters: UDS_AUTOBUDDY takes the window just before the spinner, so the list has
        // to come directly ahead of it and the text box after it.
        items[0] = {WC_LISTBOXW, u"", kKindListId, WS_VISIBLE | WS_BORDER | WS_TABSTOP | LBS_NOTIFY,
                    0,           10,  10,          100,
                    12};
        items[1] = {UPDOWN_CLASSW, u"", kSpinId, WS_VISIBLE | spinnerStyle, 0, 110, 10, 20, 12};
        items[2] = {WC_EDITW, u"", kBoxId, WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL,
                    0,        10,  30,     100,
                    12};
        dialogTemplate = DialogTemplate{WS_POPUP | WS_VISIBLE | DS_SETFONT,
                                        0,
                                        0,
                                        0,
                                        160,
                                        60,
                                        u"Edit Batch",
                                        8,
                                        u"Tahoma",
                                        items,
                                        3};
        HWND dialog = heard.CreateDialog(dialogTemplate, parent);
        HWND list = GetDlgItem(dialog, kKindListId);
        for (const WCHAR* kind : {u"Run", u"Press Key", u"Key Down"})
            SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kind));
        SendMessageW(list, LB_SETCURSEL, 0, 0);
        SetForegroundWindow(dialog);
        // The arrow-key test presses keys without setting focus itself, so it relies on the list
        // having it here.
        SetFocus(list);
        PumpDialog(dialog);
        // Filling, selecting and focusing may already have been recorded; clearing last keeps
        // those entries out of the tests' exact counts.
        heard.Clear();
        return dialog;
    }

    // Gives a window's rectangle in its parent's client coordinates. Only the top-left corner is
    // converted; right and bottom are rebuilt from the unchanged width and height.
    static RECT RectIn(HWND window) {
        RECT rect;
        GetWindowRect(window, &rect);
        POINT origin{rect.left, rect.top};
        ScreenToClient(GetParent(window), &origin);
        return RECT{origin.x, origin.y, origin.x + rect.right - rect.left,
                    origin.y + rect.bottom - rect.top};
    }

    // Taps the middle of one side arrow: a client width of 20 gives x = 5 for the first half and
    // 15 for the second. It splits the width, so it suits only a horizontal spinner.
    static void TapHalf(HWND upDown, bool second) {
        RECT client;
        GetClientRect(upDown, &client);
        Tap(upDown, second ? client.right * 3 / 4 : client.right / 4, client.bottom / 2);
    }

    static LRESULT Selected(HWND dialog) {
        return SendDlgItemMessageW(dialog, kKindListId, LB_GETCURSEL, 0, 0);
    }

    // dialogTemplate is given this array, so both are fixture members and outlive the call that
    // fills them.
    DialogItemTemplate items[3];
    DialogTemplate dialogTemplate{};
};

TEST_F(UpDownTest, SpinnerTakesTheListBeforeItAsBuddyAndSitsOnItsRightEdge) {
    HWND dialog = MakeSpinnerDialog();
    HWND list = GetDlgItem(dialog, kKindListId);
    HWND spin = GetDlgItem(dialog, kSpinId);
    EXPECT_EQ(reinterpret_cast<HWND>(SendMessageW(spin, UDM_GETBUDDY, 0, 0)), list);
    const RECT listRect = RectIn(list);
    const RECT spinRect = RectIn(spin);
    // RECT.right is exclusive, so right - 1 is the list's last pixel column, its border.
    EXPECT_EQ(spinRect.left, listRect.right - 1); // the two share the border line between them
    EXPECT_EQ(spinRect.top, listRect.top);
    EXPECT_EQ(spinRect.bottom, listRect.bottom);

    // After the list is widened, giving it again as buddy puts the spinner at its new edge.
    const LONG spinWidth = spinRect.right - spinRect.left;
    MoveWindow(list, listRect.left, listRect.top, 200, listRect.bottom - listRect.top, TRUE);
    // UDM_SETBUDDY returns the previous buddy, which is the same list here.
    EXPECT_EQ(
        reinterpret_cast<HWND>(SendMessageW(spin, UDM_SETBUDDY, reinterpret_cast<WPARAM>(list), 0)),
        list);
    EXPECT_EQ(RectIn(spin).right, listRect.left + 200);
    EXPECT_EQ(RectIn(spin).right - RectIn(spin).left, spinWidth);
    // The spinner is carved out of the list's 200 pixels, with one shared. At a spinner width of
    // 20 the list ends at left + 181 and the spinner spans left + 180 to left + 200.
    EXPECT_EQ(RectIn(list).right, listRect.left + 200 - spinWidth + 1);
    DestroyWindow(dialog);
}

TEST_F(UpDownTest, ArrowsWrapAroundTheListAndTheListsParentHearsEachStep) {
    HWND dialog = MakeSpinnerDialog();
    HWND spin = GetDlgItem(dialog, kSpinId);
    TapHalf(spin, true);
    EXPECT_EQ(Selected(dialog), 1);
    TapHalf(spin, false);
    TapHalf(spin, false); // from the first row to the last
    EXPECT_EQ(Selected(dialog), 2);
    TapHalf(spin, true); // and on from the last to the first
    EXPECT_EQ(Selected(dialog), 0);
    // The selection went 0, 1, 0, 2, 0. A wrapping step is reported once like the others, as code
    // 1 (LBN_SELCHANGE).
    EXPECT_EQ(Heard("command 1014"), std::vector<std::string>(4, "command 1014 1"));
    DestroyWindow(dialog);
}

TEST_F(UpDownTest, SideArrowKeysStepTheListAndUpAndDownMoveTheFocus) {
    HWND dialog = MakeSpinnerDialog();
    Press(VK_RIGHT);
    Press(VK_RIGHT);
    Press(VK_RIGHT);
    PumpDialog(dialog);
    // Three steps right from row 0 pass rows 1 and 2 and wrap to 0.
    EXPECT_EQ(Selected(dialog), 0);
    EXPECT_EQ(Heard("command 1014 1").size(), 3u);
    Press(VK_LEFT);
    PumpDialog(dialog);
    EXPECT_EQ(Selected(dialog), 2);
    Press(VK_DOWN);
    PumpDialog(dialog);
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, kBoxId));
    // Down would ordinarily move a list's selection; here it moves only the focus and row 2 stays
    // selected.
    EXPECT_EQ(Selected(dialog), 2);
    DestroyWindow(dialog);
}

TEST_F(UpDownTest, WithoutWrappingTheEndsStopTheSteps) {
    HWND dialog = MakeSpinnerDialog(kSpinnerStyle & ~UDS_WRAP);
    HWND spin = GetDlgItem(dialog, kSpinId);
    TapHalf(spin, false);
    EXPECT_EQ(Selected(dialog), 0);
    for (int i = 0; i < 3; ++i)
        TapHalf(spin, true);
    EXPECT_EQ(Selected(dialog), 2);
    // Of four taps, the first left and the last right hit an end; they change nothing and send no
    // notification.
    EXPECT_EQ(Heard("command 1014 1").size(), 2u);
    DestroyWindow(dialog);
}

TEST_F(UpDownTest, NumberBuddyShowsThePositionWithinTheRange) {
    HWND box = Make(WC_EDITW, u"", WS_BORDER | ES_AUTOHSCROLL, kBoxId, 10, 10, 80, 20);
    // Without UDS_HORZ the arrows are stacked, so the taps below choose by height rather than
    // through TapHalf.
    HWND spin = Make(UPDOWN_CLASSW, u"", UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_AUTOBUDDY, kSpinId,
                     0, 0, 16, 0);
    SendMessageW(spin, UDM_SETRANGE32, 0, 5);
    SendMessageW(spin, UDM_SETPOS32, 0, 0);
    EXPECT_EQ(TextOf(box), "0");
    RECT client;
    GetClientRect(spin, &client);
    Tap(spin, client.right / 2, client.bottom / 4); // the upper arrow counts up
    EXPECT_EQ(TextOf(box), "1");
    SetWindowTextW(box, u"5"); // typed by hand, then stepped from
    Tap(spin, client.right / 2, client.bottom / 4);
    // The step starts from the typed 5, already the maximum. Starting from the stored position 1
    // would have shown 2.
    EXPECT_EQ(TextOf(box), "5");
    Tap(spin, client.right / 2, client.bottom * 3 / 4);
    EXPECT_EQ(TextOf(box), "4");
    EXPECT_EQ(LOWORD(SendMessageW(spin, UDM_GETPOS, 0, 0)), 4);
    // Three taps but two notifications, since the tap blocked at 5 sends none.
    EXPECT_EQ(Heard("notify 1013").size(), 2u); // each step is offered to the parent first
}

// Neither case has UDS_SETBUDDYINT, so the box's "3" is never read. The stored 40 still comes
// back, flagged as an error in the high word of UDM_GETPOS and through the BOOL of UDM_GETPOS32.
TEST_F(UpDownTest, WithoutANumberBuddyToReadThePositionComesWithAnError) {
    HWND box = Make(WC_EDITW, u"3", WS_BORDER, kBoxId, 10, 10, 80, 20);
    const struct {
        const char* what;
        DWORD style;
        bool buddy;
    } cases[] = {{"no buddy", 0, false}, {"a buddy it does not keep", 0, true}};
    for (const auto& test : cases) {
        HWND spin = Make(UPDOWN_CLASSW, u"", test.style, kSpinId, 100, 10, 16, 20);
        if (test.buddy)
            SendMessageW(spin, UDM_SETBUDDY, reinterpret_cast<WPARAM>(box), 0);
        SendMessageW(spin, UDM_SETRANGE32, 0, 100);
        SendMessageW(spin, UDM_SETPOS32, 0, 40);
        const LRESULT answer = SendMessageW(spin, UDM_GETPOS, 0, 0);
        EXPECT_EQ(LOWORD(answer), 40) << test.what;
        EXPECT_EQ(HIWORD(answer), 1) << test.what;
        BOOL failed = FALSE;
        EXPECT_EQ(SendMessageW(spin, UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(&failed)), 40)
            << test.what;
        EXPECT_TRUE(failed) << test.what;
        DestroyWindow(spin);
    }
}

TEST_F(UpDownTest, ABuddyTextThatIsNoNumberInTheRangeLeavesTheLastPosition) {
    HWND box = Make(WC_EDITW, u"", WS_BORDER, kBoxId, 10, 10, 80, 20);
    HWND spin = Make(UPDOWN_CLASSW, u"", UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_AUTOBUDDY, kSpinId,
                     0, 0, 16, 0);
    SendMessageW(spin, UDM_SETRANGE32, 0, 100);
    const struct {
        const WCHAR* text;
        WORD position;
        // "21st" is not cut down to 21, "900" is not clamped to 100 and empty text does not count
        // as 0: all three fall back to 40 with the error flag.
        WORD failed;
    } cases[] = {{u"21st", 40, 1}, {u"900", 40, 1}, {u"", 40, 1}, {u"21", 21, 0}};
    for (const auto& test : cases) {
        // Setting the position also writes "40" into the buddy, so it must precede SetWindowTextW
        // or it would overwrite the text under test. Repeating it gives every case the same
        // fallback.
        SendMessageW(spin, UDM_SETPOS32, 0, 40);
        SetWindowTextW(box, test.text);
        const LRESULT answer = SendMessageW(spin, UDM_GETPOS, 0, 0);
        EXPECT_EQ(LOWORD(answer), test.position) << WideToUtf8(test.text);
        EXPECT_EQ(HIWORD(answer), test.failed) << WideToUtf8(test.text);
    }
}

TEST_F(UpDownTest, AControlMadeWithNoWidthGetsTheDefaultWidth) {
    const struct {
        DWORD style;
        // A vertical control takes the system scroll bar width; a horizontal one takes twice its
        // height, 24 for the height of 12 passed below.
        int width;
    } cases[] = {{0, GetSystemMetrics(SM_CXVSCROLL)}, {UDS_HORZ, 2 * 12}};
    for (const auto& test : cases) {
        HWND spin = Make(UPDOWN_CLASSW, u"", test.style, kSpinId, 100, 10, 0, 12);
        RECT client;
        GetClientRect(spin, &client);
        EXPECT_EQ(client.right, test.width) << "style " << test.style;
        // The default width extends to the right, leaving the requested left edge in place.
        EXPECT_EQ(RectIn(spin).left, 100) << "style " << test.style;
        DestroyWindow(spin);
    }
}

} // namespace
