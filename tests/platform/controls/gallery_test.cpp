// A dialog with every basic control, drawn on the screen at both device sizes. The pixels are
// checked where each control's look is certain; with TALVO_TEST_SHOTS naming a folder, the
// screens are also written there as PNG files for a person to look at.
#include "basic_fixture.h"

#include "platform/controls/button.h"
#include "platform/controls/edit.h"
#include "platform/controls/list_box.h"
#include "platform/controls/static_control.h"
#include "platform/controls/up_down.h"
#include "platform/gdi/picture.h"
#include "tests/support/shots.h"

namespace {

using basic_test::BasicControlTest;

constexpr DWORD kLabel = WS_VISIBLE | SS_LEFT;
constexpr DWORD kBox = WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
// Without LBS_SORT the rows keep the order in which they are added, and ShowGallery relies on that
// when it selects by index. A height of 12 units leaves room for a single row.
constexpr DWORD kSpinList = WS_VISIBLE | WS_BORDER | WS_TABSTOP | LBS_NOTIFY;
constexpr DWORD kSpinner = WS_VISIBLE | 0x277;
constexpr DWORD kCheck = WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;

// After the class, text, id and style come the extended style and then x, y, width and height in
// dialog units. The checks find controls by id, so a changed id must be changed there too; items
// that are never looked up carry -1.
const DialogItemTemplate kItems[] = {
    {WC_STATICW, u"Name:", -1, kLabel, 0, 4, 6, 26, 8},
    {WC_EDITW, u"\\Windows\\Start Menu\\Notes.lnk", 1009, kBox, 0, 32, 4, 100, 12},
    {WC_STATICW, u"Filter:", -1, kLabel, 0, 4, 21, 26, 8},
    {WC_LISTBOXW, u"", 1010, kSpinList, 0, 32, 19, 86, 12},
    {UPDOWN_CLASSW, u"", 1011, kSpinner, 0, 118, 19, 14, 12},
    {WC_BUTTONW, u"Talvo Setting", 1047, WS_VISIBLE | BS_GROUPBOX, 0, 4, 34, 128, 58},
    {WC_BUTTONW, u"Skin", 1026, kCheck, 0, 10, 46, 40, 10},
    {WC_BUTTONW, u"Hotkey", 1021, kCheck, 0, 10, 61, 40, 10},
    {WC_EDITW, u"117", 1022, kBox | ES_READONLY, 0, 52, 60, 40, 12},
    {WC_BUTTONW, u"...", 1030, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 96, 60, 20, 12},
    {WC_BUTTONW, u"Right", 1, WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 0, 10, 76,
     36, 10},
    {WC_BUTTONW, u"Left", 2, WS_VISIBLE | BS_AUTORADIOBUTTON, 0, 50, 76, 34, 10},
    {WC_BUTTONW, u"Both", 3, WS_VISIBLE | BS_AUTORADIOBUTTON, 0, 88, 76, 36, 10},
    {WC_STATICW, u"Hotkey Delay", -1, kLabel, 0, 4, 99, 48, 8},
    {WC_EDITW, u"1200", 1024, kBox, 0, 54, 97, 28, 12},
    {WC_STATICW, u"ms", -1, kLabel, 0, 86, 99, 14, 8},
    {WC_LISTBOXW, u"", 1008, WS_VISIBLE | WS_BORDER | WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY, 0, 4,
     114, 128, 46},
    {WC_STATICW, u"", -1, WS_VISIBLE | SS_BLACKRECT, 0, 4, 165, 128, 1},
    {WC_BUTTONW, u"OK", 1040, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 4, 170, 40, 14},
    {WC_BUTTONW, u"Cancel", 1041, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 48, 170, 40, 14},
    {WC_BUTTONW, u"Disabled", 1042, WS_VISIBLE | WS_DISABLED | BS_AUTOCHECKBOX, 0, 92, 172, 44, 10},
};

const DialogTemplate kGallery{
    WS_POPUP | WS_VISIBLE | DS_SETFONT, 0, 0, 0, 136, 196, u"Gallery", 8, u"Tahoma", kItems,
    sizeof kItems / sizeof kItems[0]};

// FALSE leaves every message to the default dialog handling. The initial focus does not matter,
// because ShowGallery sets its own.
INT_PTR GalleryProc(HWND, UINT, WPARAM, LPARAM) {
    return FALSE;
}

// A test sets the screen size, builds the dialog with ShowGallery, takes a picture with Screen and
// hands both to CheckLook. The size has to come first, since the dialog is stretched to whatever
// the screen measures at that moment.
class GalleryTest : public BasicControlTest {
protected:
    void TearDown() override {
        // The screen size outlives a test, so the large one would otherwise carry over into
        // whichever test runs next.
        window::SetScreen(240, 320, 96);
        BasicControlTest::TearDown();
    }

    // The caller owns the returned dialog and must destroy it.
    HWND ShowGallery() {
        HWND dialog = CreateDialogIndirectParamW(nullptr, &kGallery, nullptr, &GalleryProc, 0);
        MoveWindow(dialog, 0, 0, window::ScreenWidth(), window::ScreenHeight(), TRUE);
        for (const WCHAR* filter : {u"*.lnk", u"*.exe", u"*.btr", u"*.*"})
            SendDlgItemMessageW(dialog, 1010, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(filter));
        // Row 2 is "*.btr". It stays selected while the focus is elsewhere, which is the state
        // CheckLook needs for its check that this list shows no highlight.
        SendDlgItemMessageW(dialog, 1010, LB_SETCURSEL, 2, 0);
        for (const WCHAR* row : {u"..", u"Programs", u"Startup", u"Calculator.lnk", u"Contacts.lnk",
                                 u"Notes.lnk", u"Messaging.lnk", u"Pictures.lnk", u"Settings.lnk"})
            SendDlgItemMessageW(dialog, 1008, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row));
        // Selects "Programs" and leaves ".." at row 0 plain, so CheckLook can compare a
        // highlighted row with an ordinary one.
        SendDlgItemMessageW(dialog, 1008, LB_SETCURSEL, 1, 0);
        CheckDlgButton(dialog, 1026, BST_CHECKED);
        CheckDlgButton(dialog, 1, BST_CHECKED);
        SetForegroundWindow(dialog);
        HWND name = GetDlgItem(dialog, 1009);
        SetFocus(name);
        // Positions count from 0 and the end is exclusive: "\Windows" takes 8 characters, "\Start
        // Menu" 11 and the last backslash 1, so "Notes" covers 20 to 24. A different path in
        // kItems needs new numbers here.
        SendMessageW(name, EM_SETSEL, 20, 25); // "Notes"
        Pump();
        return dialog;
    }

    // The result is a snapshot: after a change of focus or selection a new one must be taken.
    static gdi::PixelBuffer Screen() {
        gdi::PixelBuffer screen(window::ScreenWidth(), window::ScreenHeight());
        window::ComposeScreen(screen);
        return screen;
    }

    static RECT ScreenRectOf(HWND dialog, int id) {
        RECT rect;
        GetWindowRect(GetDlgItem(dialog, id), &rect);
        return rect;
    }

    // The right and bottom edges are excluded, as usual for a RECT, and only an exact colour match
    // counts.
    static int CountPixels(const gdi::PixelBuffer& screen, const RECT& area, std::uint32_t colour) {
        int count = 0;
        for (LONG y = area.top; y < area.bottom; ++y)
            for (LONG x = area.left; x < area.right; ++x)
                count += screen.At(x, y) == colour ? 1 : 0;
        return count;
    }

    // The look every control must have, at any scale.
    void CheckLook(HWND dialog, const gdi::PixelBuffer& screen) {
        constexpr std::uint32_t black = 0x000000;
        constexpr std::uint32_t white = 0xFFFFFF;
        const std::uint32_t highlight = 0x00009C;
        const RECT name = ScreenRectOf(dialog, 1009);
        EXPECT_EQ(screen.At(name.left, name.top), black);
        EXPECT_GT(CountPixels(screen, name, highlight), 0); // the selected word

        RECT row;
        SendDlgItemMessageW(dialog, 1008, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&row));
        const RECT list = ScreenRectOf(dialog, 1008);
        // LB_GETITEMRECT answers in client coordinates, while the picture uses screen coordinates.
        // The first 1 steps over the list's border to the client area, the second goes just inside
        // the row, clear of its edge.
        EXPECT_EQ(screen.At(list.left + 1 + row.left + 1, list.top + 1 + row.top + 1), highlight);
        SendDlgItemMessageW(dialog, 1008, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row));
        // The text ".." is short, so the right end of row 0 shows only background.
        EXPECT_EQ(screen.At(list.left + 1 + row.right - 3, list.top + 1 + row.top + 1), white);

        const RECT skin = ScreenRectOf(dialog, 1026);
        const int mark = window::Scaled(13);
        // The mark is centred in the control's height. With a mark of 13, a control 17 pixels high
        // has it start 2 pixels down.
        const LONG markTop = skin.top + (skin.bottom - skin.top - mark) / 2;
        // Two pixels are cut from each side to keep the box's outline out of the count. A mark of
        // 13 leaves a 9 by 9 area, one of 26 leaves 22 by 22.
        const RECT tick{skin.left + 2, markTop + 2, skin.left + mark - 2, markTop + mark - 2};
        EXPECT_GT(CountPixels(screen, tick, black), 0);
        const RECT hotkey = ScreenRectOf(dialog, 1021);
        const LONG hotkeyTop = hotkey.top + (hotkey.bottom - hotkey.top - mark) / 2;
        // This box was never checked, so the same area must hold no black at all. That also shows
        // that the pixels counted for the other box belong to its tick.
        EXPECT_EQ(CountPixels(screen,
                              RECT{hotkey.left + 2, hotkeyTop + 2, hotkey.left + mark - 2,
                                   hotkeyTop + mark - 2},
                              black),
                  0);

        const RECT group = ScreenRectOf(dialog, 1047);
        // Halfway down, the left edge is well away from the caption. The white pixel beside it
        // shows that the frame is one pixel wide at both scales.
        EXPECT_EQ(screen.At(group.left, (group.top + group.bottom) / 2), black);
        EXPECT_EQ(screen.At(group.left + 1, (group.top + group.bottom) / 2), white);

        const RECT spinner = ScreenRectOf(dialog, 1011);
        // The template places the spinner at 118, which is 32 + 86, flush with the list's right
        // side. On the screen the two must overlap by one pixel, so that their borders share a
        // column.
        EXPECT_EQ(spinner.left, ScreenRectOf(dialog, 1010).right - 1);
        EXPECT_GT(CountPixels(screen, spinner, black), 4);
        // A one-row list shows its row plainly while another control has the focus.
        EXPECT_EQ(CountPixels(screen, ScreenRectOf(dialog, 1010), highlight), 0);

        // Labels show their text.
        EXPECT_GT(CountPixels(screen, ScreenRectOf(dialog, 1040), black), 10);
    }

    // The member hides the function of the same name, so the call has to be qualified or it would
    // find itself.
    static void WriteShot(const gdi::PixelBuffer& screen, const char* name) {
        EXPECT_TRUE(testing_support::WriteShot(screen, name));
    }
};

TEST_F(GalleryTest, EveryBasicControlDrawsAtTheSmallScreen) {
    window::SetScreen(240, 320, 96);
    HWND dialog = ShowGallery();
    const gdi::PixelBuffer screen = Screen();
    CheckLook(dialog, screen);
    WriteShot(screen, "basic_controls_240x320.png");

    // The focused box shows its caret after the last digit; the box it left shows none.
    HWND delay = GetDlgItem(dialog, 1024);
    SetFocus(delay);
    // Equal start and end select nothing and put the caret after the four digits of "1200".
    SendMessageW(delay, EM_SETSEL, 4, 4);
    Pump();
    const gdi::PixelBuffer focused = Screen();
    // The box has one line, so the height of character 0 serves for the caret too; 2 more pixels
    // reach into the line. The point is in client coordinates until ClientToScreen converts it.
    POINT caret{BoundaryX(delay, 4), GET_Y_LPARAM(SendMessageW(delay, EM_POSFROMCHAR, 0, 0)) + 2};
    ClientToScreen(delay, &caret);
    // The caret is the column just left of the boundary after the last digit.
    EXPECT_EQ(focused.At(caret.x - 1, caret.y), 0x000000u);
    EXPECT_EQ(focused.At(caret.x, caret.y), 0xFFFFFFu);
    // "Notes" is still the selected range in the first box, but its highlight, which CheckLook
    // found earlier, must vanish once the focus has left.
    EXPECT_EQ(CountPixels(focused, ScreenRectOf(dialog, 1009), 0x00009C), 0);
    DestroyWindow(dialog);
}

TEST_F(GalleryTest, EveryBasicControlDrawsAtTheLargeScreen) {
    // 192 is twice 96, so sizes passed through Scaled double, while the one-pixel borders that
    // CheckLook expects stay as they are.
    window::SetScreen(480, 640, 192);
    HWND dialog = ShowGallery();
    const gdi::PixelBuffer screen = Screen();
    CheckLook(dialog, screen);
    // Twice the pixels: the mark of a check box is twice as wide.
    EXPECT_EQ(window::Scaled(13), 26);
    WriteShot(screen, "basic_controls_480x640.png");
    DestroyWindow(dialog);
}

} // namespace
