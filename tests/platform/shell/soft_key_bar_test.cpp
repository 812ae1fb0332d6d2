// Tests of the soft-key bar's drawing and layout, and a full-screen dialog on the composed screen.
#include "platform/controls/controls.h"
#include "platform/gdi/picture.h"
#include "platform/gdi/surface_dc.h"
#include "platform/menus/menus.h"
#include "platform/shell/full_screen.h"
#include "platform/shell/menu_bar.h"
#include "platform/window/dialog.h"
#include "platform/window/window_manager.h"
#include "tests/platform/shell/shell_window_fixture.h"
#include "tests/support/shots.h"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>

namespace {

// Builds a dialog with a two-button soft-key bar from constant templates, composes the whole
// screen into a pixel buffer and checks it by pixels and rectangles. DialogProc creates bar 114
// from the fixture's resource table while the dialog is initialised. Screen then paints windows,
// taskbar strip and soft keys in that order, and CountBright looks for the captions. The drop-down
// is checked from inside its own wait for input, through dialogIdle, which DialogProc calls on
// WM_ENTERIDLE. Cell geometry and hit testing are checked separately, on bars that have no window.
constexpr MenuTemplateItem kBatchEditItems[] = {
    {u"New Batch Command", 40333, 0, nullptr, 0},
    {u"Copy Batch Command", 40335, 0, nullptr, 0},
    {u"Edit", 40338, 0, nullptr, 0},
    {u"Delete", 40334, MF_GRAYED, nullptr, 0},
};
constexpr MenuTemplateItem kMenuItems[] = {
    {u"Edit", 0, MF_POPUP, kBatchEditItems, std::size(kBatchEditItems)}};
constexpr MenuTemplate kMenu{kMenuItems, std::size(kMenuItems)};
// The second button's subMenu 0 is the position of the Edit popup in kMenuItems, so pressing it
// opens a drop-down.
constexpr MenuBarButtonTemplate kButtons[] = {
    {.command = 40032, .text = u"OK"},
    {.command = 40019, .text = u"Edit", .subMenu = 0},
};
constexpr MenuBarTemplate kBar{114, kButtons, std::size(kButtons)};
// The menu and the bar share the number 114 under different resource types, and DialogProc asks
// for the bar by that number. Change them together.
constexpr kernel::Resource kSoftKeyResources[] = {
    {kernel::ResourceType::Menu, 114, &kMenu},
    {kernel::ResourceType::MenuBar, 114, &kBar},
};
constexpr kernel::ResourceTable kSoftKeyTable{nullptr, 0, kSoftKeyResources,
                                              std::size(kSoftKeyResources)};

constexpr DialogItemTemplate kItems[] = {
    {u"STATIC", u"Name:", -1, WS_CHILD | WS_VISIBLE, 0, 4, 6, 30, 10},
    {u"EDIT", u"Morning", 1028, WS_CHILD | WS_VISIBLE | WS_BORDER, 0, 36, 4, 80, 12},
    {u"BUTTON", u"Start with the device", 1040,
     WS_CHILD | WS_VISIBLE | 0x0003 /* BS_AUTOCHECKBOX */, 0, 4, 22, 110, 12},
};
// The 120 by 100 size is only a start: the full-screen flag given to SHInitDialog makes the dialog
// fill the space between taskbar and soft keys.
constexpr DialogTemplate kSoftKeyDialog{WS_POPUP | WS_CAPTION | DS_SETFONT,
                                        0,
                                        0,
                                        0,
                                        120,
                                        100,
                                        u"Batch Command",
                                        9,
                                        u"Tahoma",
                                        kItems,
                                        std::size(kItems)};

// Called while a menu of the dialog waits for input.
std::function<void()> dialogIdle;

INT_PTR DialogProc(HWND dialog, UINT message, WPARAM, LPARAM) {
    // An open menu keeps control until it closes, so this message is where the test gets to run
    // code meanwhile. The hook is empty at other times, hence the second check.
    if (message == WM_ENTERIDLE && dialogIdle)
        dialogIdle();
    if (message != WM_INITDIALOG)
        return FALSE;
    SHMENUBARINFO bar{};
    bar.cbSize = kShMenuBarInfoDeviceSize;
    bar.hwndParent = dialog;
    bar.nToolBarId = 114;
    SHCreateMenuBar(&bar);
    SHINITDLGINFO info{SHIDIM_FLAGS, dialog, SHIDIF_DONEBUTTON | SHIDIF_SIZEDLGFULLSCREEN};
    SHInitDialog(&info);
    // TRUE leaves it to the dialog manager to set the first focus.
    return TRUE;
}

// The screen as the device would show it: the windows, a plain taskbar strip, and the soft keys.
gdi::PixelBuffer Screen(HWND foreground) {
    // The grey ground is neither white nor bright enough for CountBright (0x80 is 128, below 200),
    // so a spot nobody painted cannot pass for dialog or caption.
    gdi::PixelBuffer screen(window::ScreenWidth(), window::ScreenHeight(), 0x808080);
    window::ComposeScreen(screen);
    HDC dc = gdi::CreateSurfaceDC(&screen, POINT{0, 0}, screen.Bounds());
    HBRUSH taskbar = CreateSolidBrush(RGB(0, 0, 0));
    // The strip is painted after the windows, so it covers whatever they drew there.
    const RECT top{0, 0, window::ScreenWidth(), shell::TaskbarHeight()};
    FillRect(dc, &top, taskbar);
    DeleteObject(taskbar);
    shell::DrawSoftKeyBar(SHFindMenuBar(foreground), dc, shell::SoftKeyBarRect());
    // The DC draws into the local buffer, so it goes before the buffer is returned.
    DeleteDC(dc);
    return screen;
}

// Counts pixels whose red, green and blue are each above 200: 0xFFFFFF counts, 0xFFFF00 does not
// because its blue is 0. The right and bottom edges are excluded.
int CountBright(const gdi::PixelBuffer& pixels, const RECT& area) {
    int count = 0;
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            const std::uint32_t p = pixels.At(x, y);
            if (((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) > 200 && (p & 0xFF) > 200)
                ++count;
        }
    }
    return count;
}

class SoftKeyBarTest : public ShellWindowTest {
protected:
    // The dialog template names STATIC, EDIT and BUTTON, so their classes must be registered
    // before a test creates the dialog.
    SoftKeyBarTest() : ShellWindowTest(&kSoftKeyTable) { controls::RegisterControlClasses(); }
    // Puts back the 96 dpi screen even when an assertion ends the test during the 192 dpi round.
    void TearDown() override { window::SetScreen(240, 320, 96); }
};

TEST_F(SoftKeyBarTest, ButtonsShareTheBarAndHitTestingFollowsTheDrawing) {
    shell::SoftKeyBar two;
    two.buttons.resize(2);
    const RECT bar{0, 294, 240, 320};
    const RECT left = shell::SoftKeyButtonRect(two, bar, 0);
    const RECT right = shell::SoftKeyButtonRect(two, bar, 1);
    // 240 pixels over two buttons give 120 each. Right edges are exclusive, so the cells meet at
    // 120 without gap or overlap.
    EXPECT_EQ(left.right, 120);
    EXPECT_EQ(right.left, 120);
    EXPECT_EQ(right.right, 240);
    EXPECT_EQ(shell::SoftKeyAt(two, bar, POINT{10, 300}), 0);
    EXPECT_EQ(shell::SoftKeyAt(two, bar, POINT{239, 319}), 1);
    // The bar starts at y 294, so 293 is one row above it and hits nothing.
    EXPECT_EQ(shell::SoftKeyAt(two, bar, POINT{120, 293}), -1);
    // A single button keeps the left half: the right soft key has nothing.
    shell::SoftKeyBar one;
    one.buttons.resize(1);
    EXPECT_EQ(shell::SoftKeyButtonRect(one, bar, 0).right, 120);
    EXPECT_EQ(shell::SoftKeyAt(one, bar, POINT{200, 300}), -1);
}

TEST_F(SoftKeyBarTest, AFullScreenDialogAndItsSoftKeysOnTheScreen) {
    for (int dpi : {96, 192}) {
        SCOPED_TRACE(dpi);
        // At 192 dpi the screen becomes 480 by 640, twice the pixels for the same layout.
        window::SetScreen(240 * dpi / 96, 320 * dpi / 96, dpi);
        HWND dialog = CreateDialogIndirectParamW(nullptr, &kSoftKeyDialog, nullptr, &DialogProc, 0);
        ASSERT_NE(dialog, nullptr);
        ShowWindow(dialog, SW_SHOW);
        SetForegroundWindow(dialog);
        Pump();
        HWND bar = SHFindMenuBar(dialog);
        ASSERT_NE(bar, nullptr);

        gdi::PixelBuffer screen = Screen(dialog);
        testing_support::WriteShot(screen, "full_screen_dialog_" + std::to_string(dpi) + ".png");
        // This is a copy, so the cells can still be computed from it while the menu is open.
        shell::SoftKeyBar keys = *shell::SoftKeysOf(bar);
        const RECT strip = shell::SoftKeyBarRect();
        for (int i = 0; i < 2; ++i) {
            RECT cell = shell::SoftKeyButtonRect(keys, strip, i);
            // A low threshold shows that a caption was drawn without tying the test to glyph
            // shapes.
            EXPECT_GT(CountBright(screen, cell), 10) << "caption of button " << i;
        }
        // The dialog starts right under the taskbar and ends on the soft-key bar.
        EXPECT_EQ(screen.At(2, shell::TaskbarHeight()) & 0xFFFFFF, 0xFFFFFFu);
        EXPECT_EQ(screen.At(2, strip.top - 1) & 0xFFFFFF, 0xFFFFFFu);
        EXPECT_NE(screen.At(2, strip.top + 2) & 0xFFFFFF, 0xFFFFFFu);

        // With the drop-down open its button is lit and the menu stands on the bar.
        bool shot = false;
        dialogIdle = [&] {
            if (shot || menus::OpenMenus().empty())
                return;
            // Set before Pump, so that an idle message handled inside Pump returns at once instead
            // of starting the checks again.
            shot = true;
            Pump();
            gdi::PixelBuffer open = Screen(dialog);
            testing_support::WriteShot(open, "soft_key_drop_down_" + std::to_string(dpi) + ".png");
            const RECT right = shell::SoftKeyButtonRect(keys, strip, 1);
            // Compares the same spot near the button's corner with the earlier picture, so no
            // particular highlight colour is assumed.
            EXPECT_NE(open.At(right.left + 4, strip.top + 3),
                      screen.At(right.left + 4, strip.top + 3));
            EXPECT_EQ(menus::OpenMenus()[0].rect.bottom, strip.top) << "the menu ends on the bar";
            // Escape closes the menu; without it the menu would go on waiting for input.
            keybd_event(VK_ESCAPE, 0, 0, 0);
            keybd_event(VK_ESCAPE, 0, KEYEVENTF_KEYUP, 0);
        };
        shell::PressSoftKey(bar, 1);
        Pump();
        // The hook holds references to locals of this round, so it must be cleared before they go
        // out of scope.
        dialogIdle = nullptr;
        // Fails the test if the menu never opened and the checks above were therefore skipped.
        EXPECT_TRUE(shot);
        DestroyWindow(dialog);
    }
}

} // namespace
