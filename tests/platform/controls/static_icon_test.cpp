// Icon statics of dialog templates: the text "#n" names icon n of the dialog's module, which the
// control loads at the large icon size, takes the size of, and destroys with itself.
#include "platform/controls/controls.h"
#include "platform/controls/static_control.h"
#include "platform/gdi/icon.h"
#include "platform/kernel/process.h"
#include "platform/kernel/resources.h"
#include "platform/kernel/scheduler.h"
#include "platform/window/dialog.h"
#include "platform/window/window_manager.h"

#include <gtest/gtest.h>

#include <iterator>

namespace {

// Maps the letters used in the pixel rows below to 0xRRGGBB colours, red for 'r' and blue for 'b'.
// The '.' is not listed here because kIcon names it separately.
constexpr gdi::PixelArtColour kColours[] = {{'r', 0xFF0000}, {'b', 0x0000FF}};
constexpr const char* kRows16[] = {
    "................", ".rrrrrrrrrrrrrr.", ".rbbbbbbbbbbbbr.", ".rbbbbbbbbbbbbr.",
    ".rbbbbbbbbbbbbr.", ".rbbbbbbbbbbbbr.", ".rbbbbbbbbbbbbr.", ".rbbbbbbbbbbbbr.",
    ".rbbbbbbbbbbbbr.", ".rbbbbbbbbbbbbr.", ".rbbbbbbbbbbbbr.", ".rbbbbbbbbbbbbr.",
    ".rbbbbbbbbbbbbr.", ".rbbbbbbbbbbbbr.", ".rrrrrrrrrrrrrr.", "................",
};
constexpr gdi::PixelArtImage kImages[] = {{16, 16, kRows16}};
// The icon holds a single 16 by 16 image, while the test expects the control to be 32 or 64 pixels
// wide. A control that took its size from the picture instead of from the system's icon metric
// would therefore be noticed.
constexpr gdi::PixelArt kIcon{kImages, 1, kColours, std::size(kColours), '.'};

constexpr UINT kIconId = 5;
constexpr UINT kDialogId = 9;
constexpr int kNamedIcon = 100;
constexpr int kMissingIcon = 101;
constexpr int kPlainText = 102;
constexpr int kLabelId = 103;

constexpr DWORD kShown = WS_CHILD | WS_VISIBLE;
// Each row after the first breaks one condition for loading an icon. "#6" is well formed but names
// no icon in kResources, "5" lacks the '#', and the last has the right text but the style SS_LEFT.
constexpr DialogItemTemplate kIconItems[] = {
    {WC_STATICW, u"#5", kNamedIcon, kShown | SS_ICON, 0, 4, 4, 20, 20},
    {WC_STATICW, u"#6", kMissingIcon, kShown | SS_ICON, 0, 30, 4, 20, 20},
    {WC_STATICW, u"5", kPlainText, kShown | SS_ICON, 0, 56, 4, 20, 20},
    {WC_STATICW, u"#5", kLabelId, kShown | SS_LEFT, 0, 4, 30, 40, 10},
};
constexpr DialogTemplate kDialog{
    DS_SETFONT | WS_POPUP, 0, 0, 0, 120, 60, u"Icons", 9, u"Tahoma", kIconItems,
    std::size(kIconItems)};

constexpr kernel::Resource kResources[] = {
    {kernel::ResourceType::Icon, kIconId, &kIcon},
    {kernel::ResourceType::Dialog, kDialogId, &kDialog},
};
constexpr kernel::ResourceTable kTable{nullptr, 0, kResources, std::size(kResources)};

// Looks the image up by name before registering it, because every test builds a new fixture that
// calls this again and the registration outlasts the fixture.
const kernel::ProgramImage* Image() {
    if (!kernel::FindProgramImage("controls-test-icons"))
        kernel::RegisterProgramImage({"controls-test-icons", nullptr, &kTable});
    return kernel::FindProgramImage("controls-test-icons");
}

// Returning FALSE leaves each message to the dialog manager's default handling, so the controls
// behave as the template alone makes them.
INT_PTR QuietProc(HWND, UINT, WPARAM, LPARAM) {
    return FALSE;
}

class StaticIconTest : public ::testing::Test {
protected:
    void SetUp() override {
        kernel::SetClockMode(kernel::ClockMode::Virtual);
        controls::RegisterControlClasses();
    }
    // The screen is shared by all tests, so the size and density changed by the loop over dpi are
    // put back here.
    void TearDown() override { window::SetScreen(240, 320, 96); }

    HWND MakeDialog() {
        return CreateDialogParamW(self.Get().Module(), MAKEINTRESOURCEW(kDialogId), nullptr,
                                  &QuietProc, 0);
    }
    static HICON IconOf(HWND control) {
        return reinterpret_cast<HICON>(SendMessageW(control, STM_GETICON, 0, 0));
    }
    static SIZE SizeOf(HWND control) {
        RECT rect{};
        GetWindowRect(control, &rect);
        return SIZE{rect.right - rect.left, rect.bottom - rect.top};
    }

    // Owns the module that both the dialog and the icon are loaded from. As a fixture member it is
    // built before SetUp runs, so the process is attached by the time the control classes are
    // registered.
    kernel::AttachedProcess self{u"\\Windows\\icons.exe", {}, Image()};
};

TEST_F(StaticIconTest, TheNamedIconShowsAtTheLargeIconSizeOnEveryScreen) {
    for (int dpi : {96, 192}) {
        SCOPED_TRACE(dpi);
        // The screen is set before the dialog is created because the icon is loaded during
        // creation. At 192 dpi this gives 480 by 640 pixels and an expected icon size of 32 * 192
        // / 96 = 64.
        window::SetScreen(240 * dpi / 96, 320 * dpi / 96, dpi);
        HWND dialog = MakeDialog();
        ASSERT_NE(dialog, nullptr);
        HWND named = GetDlgItem(dialog, kNamedIcon);
        ASSERT_NE(IconOf(named), nullptr);
        const int large = GetSystemMetrics(SM_CXICON);
        EXPECT_EQ(large, 32 * dpi / 96);
        EXPECT_EQ(SizeOf(named).cx, large);
        EXPECT_EQ(SizeOf(named).cy, large);
        DestroyWindow(dialog);
    }
}

TEST_F(StaticIconTest, OtherTextsLoadNothingAndKeepTheTemplatesSize) {
    HWND dialog = MakeDialog();
    ASSERT_NE(dialog, nullptr);
    // Both icon statics compared here ask for 20 by 20 dialog units, so they must come out equally
    // wide if neither takes a size from an icon.
    const SIZE templateSize = SizeOf(GetDlgItem(dialog, kMissingIcon));
    for (int id : {kMissingIcon, kPlainText, kLabelId}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(IconOf(GetDlgItem(dialog, id)), nullptr);
    }
    EXPECT_EQ(SizeOf(GetDlgItem(dialog, kPlainText)).cx, templateSize.cx);
    WCHAR text[8] = {0};
    GetWindowTextW(GetDlgItem(dialog, kLabelId), text, 8);
    EXPECT_EQ(WideStr(text), u"#5");
    DestroyWindow(dialog);
}

TEST_F(StaticIconTest, TheControlDestroysTheIconItLoadedButNotOneItWasGiven) {
    HWND dialog = MakeDialog();
    ASSERT_NE(dialog, nullptr);
    HICON loaded = IconOf(GetDlgItem(dialog, kNamedIcon));
    ASSERT_NE(loaded, nullptr);
    DestroyWindow(dialog);
    // DestroyIcon fails on a handle that no longer names an icon, which shows that the icon went
    // with the window.
    EXPECT_FALSE(DestroyIcon(loaded)) << "the control destroys what it loaded";

    dialog = MakeDialog();
    HWND named = GetDlgItem(dialog, kNamedIcon);
    HICON given = static_cast<HICON>(
        LoadImageW(self.Get().Module(), MAKEINTRESOURCEW(kIconId), IMAGE_ICON, 16, 16, 0));
    // STM_SETICON returns the icon shown before, here the one the control loaded itself, and with
    // it the duty to destroy it.
    HICON replaced = reinterpret_cast<HICON>(
        SendMessageW(named, STM_SETICON, reinterpret_cast<WPARAM>(given), 0));
    ASSERT_NE(replaced, nullptr);
    DestroyWindow(dialog);
    // Both now belong to this caller: the replaced one came back, the given one was lent.
    EXPECT_TRUE(DestroyIcon(replaced));
    EXPECT_TRUE(DestroyIcon(given));
}

} // namespace
