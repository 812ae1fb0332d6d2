// Skinned menus through real tracking: the renderer answers the menu's measure, draw and
// menu-character requests, and the screen shows the skin.
#include "renderer_test_support.h"

#include "platform/gdi/picture.h"
#include "platform/shell/file_info.h"
#include "tests/support/message_recorder.h"
#include "tests/support/shots.h"

#include <cstdlib>
#include <deque>
#include <fstream>

namespace skin_test {
namespace {

// What the owner window hands the renderer, and the steps it runs each time the menu waits.
struct OwnerState {
    SkinStyle* styles = nullptr;
    MenuSize* currentMenuSize = nullptr;
    HWND tree = nullptr;
    HIMAGELIST icons = nullptr;
    std::deque<std::function<void()>> script;
    bool scriptRanOut = false;
};

// An entry of a test menu: a command, a separator (null caption) or a pop-up with children.
struct Entry {
    const char16_t* caption;
    int icon = 0;
    std::vector<Entry> children = {};
};

const std::vector<Entry> kEntries = {
    {u"Contacts", 3},
    {u"Messaging", 3},
    {u"Notes", 0},
    {u"Games", 1, {{u"Solitaire", 3}, {u"Bubbles", 3}, {u"Jawbreaker", 3}}},
    {nullptr, 0},
    {u"Calculator", 3},
    {u"Pictures", 1, {{u"Camera roll", 1}, {u"Holidays", 1}}},
    {u"Internet", 3},
    {u"Backlight", 0},
    {u"Copy", 0},
    {u"Paste", 0},
    {u"Shut Down", 0},
};

COLORREF GetPixelOfPicture(const SkinStyle& style, int x, int y) {
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = SelectObject(dc, style.image[0]);
    const COLORREF colour = GetPixel(dc, x, y);
    SelectObject(dc, previous);
    DeleteDC(dc);
    return colour;
}

class TrackingFixture : public RendererFixture {
protected:
    void SetUp() override {
        RendererFixture::SetUp();
        state.styles = styles;
        state.currentMenuSize = &currentMenuSize;
        state.tree = tree;
        AnswerAsTheMainWindow();
    }

    // The owner's answers, as the main window's dialog procedure answers the three requests.
    void AnswerAsTheMainWindow() {
        ownerHeard.Answer(WM_MEASUREITEM, [this](HWND, WPARAM, LPARAM lParam) {
            return LRESULT{MeasureMenuItem(state.styles, state.tree,
                                           reinterpret_cast<MEASUREITEMSTRUCT*>(lParam))};
        });
        ownerHeard.Answer(WM_DRAWITEM, [this](HWND, WPARAM, LPARAM lParam) {
            return LRESULT{DrawMenuItem(state.styles, *state.currentMenuSize, state.tree,
                                        state.icons,
                                        reinterpret_cast<const DRAWITEMSTRUCT*>(lParam))};
        });
        ownerHeard.Answer(WM_MENUCHAR, [this](HWND, WPARAM wParam, LPARAM lParam) {
            return LRESULT{MenuCharToItem(state.tree, static_cast<WCHAR>(LOWORD(wParam)),
                                          HIWORD(wParam), reinterpret_cast<HMENU>(lParam))};
        });
        ownerHeard.Answer(WM_ENTERIDLE, [this](HWND, WPARAM, LPARAM) {
            if (state.script.empty()) {
                state.scriptRanOut = true;
                EndMenu();
                return LRESULT{0};
            }
            auto step = std::move(state.script.front());
            state.script.pop_front();
            step();
            return LRESULT{0};
        });
        ownerHeard.Answer(WM_PAINT, [](HWND window, WPARAM, LPARAM) {
            PAINTSTRUCT paint;
            HDC dc = BeginPaint(window, &paint);
            RECT client;
            GetClientRect(window, &client);
            HBRUSH backdrop = CreateSolidBrush(RGB(236, 236, 236));
            FillRect(dc, &client, backdrop);
            DeleteObject(backdrop);
            EndPaint(window, &paint);
            return LRESULT{0};
        });
    }
    void TearDown() override {
        EXPECT_TRUE(state.script.empty()) << "script steps left over";
        EXPECT_FALSE(state.scriptRanOut);
        for (HMENU menu : built)
            DestroyMenu(menu);
        if (ownerWindow)
            DestroyWindow(ownerWindow);
        RendererFixture::TearDown();
    }

    void OpenOwner() {
        if (ownerWindow)
            DestroyWindow(ownerWindow);
        ownerWindow = ownerHeard.Create(u"owner", WS_VISIBLE,
                                        RECT{0, 0, window::ScreenWidth(), window::ScreenHeight()});
        SetForegroundWindow(ownerWindow);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
    }

    // Builds the entries as the menu builder does with paging on: rows count from 1, separators
    // and empty pop-ups take none, and a page of rowsNum - 1 rows ends in "More".
    HMENU BuildLevel(const std::vector<Entry>& entries, int menuIndex, bool topLevel, int rowsNum) {
        HMENU page = CreatePopupMenu();
        HMENU first = page;
        int row = 1;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const Entry& entry = entries[i];
            if (row == rowsNum && i + 1 < entries.size()) {
                HMENU next = CreatePopupMenu();
                AppendMenuW(page, MF_POPUP | MF_OWNERDRAW, reinterpret_cast<UINT_PTR>(next),
                            reinterpret_cast<LPCWSTR>(
                                static_cast<ULONG_PTR>(2 * menuIndex + (topLevel ? 1 : 0))));
                page = next;
                row = 1;
            }
            if (!entry.caption) {
                AppendMenuW(page, MF_SEPARATOR | MF_OWNERDRAW, 0,
                            reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(0x800 + 2 * menuIndex +
                                                                             (topLevel ? 1 : 0))));
                continue;
            }
            HTREEITEM node = AddItem(entry.caption, row++, menuIndex, topLevel, entry.icon);
            MenuItem* item = items.back().get();
            if (entry.children.empty()) {
                AppendMenuW(page, MF_STRING | MF_OWNERDRAW, reinterpret_cast<UINT_PTR>(item),
                            reinterpret_cast<LPCWSTR>(Data(node)));
                continue;
            }
            HMENU sub = BuildLevel(entry.children, menuIndex, false, rowsNum);
            AppendMenuW(page, MF_POPUP | MF_OWNERDRAW, reinterpret_cast<UINT_PTR>(sub),
                        reinterpret_cast<LPCWSTR>(Data(node)));
        }
        return first;
    }
    HMENU BuildMenu(int menuIndex, int rowsNum = 9) {
        HMENU menu = BuildLevel(kEntries, menuIndex, true, rowsNum);
        built.push_back(menu);
        return menu;
    }

    // Tracks menu over the soft key of its side, as the menu tracker places it.
    UINT_PTR Track(HMENU menu, int menuIndex) {
        const UINT flags = TPM_RETURNCMD | TPM_NONOTIFY | TPM_BOTTOMALIGN |
                           (menuIndex == 0 ? TPM_RIGHTALIGN : TPM_LEFTALIGN);
        const int x = menuIndex == 0 ? window::ScreenWidth() : 0;
        const int y = window::ScreenHeight() - px(20);
        return TrackPopupMenuEx(menu, flags, x, y, ownerWindow, nullptr);
    }
    void Then(std::function<void()> step) { state.script.push_back(std::move(step)); }
    static void Press(BYTE key) {
        keybd_event(key, 0, 0, 0);
        keybd_event(key, 0, KEYEVENTF_KEYUP, 0);
    }
    static gdi::PixelBuffer Screen() {
        gdi::PixelBuffer screen(window::ScreenWidth(), window::ScreenHeight());
        window::ComposeScreen(screen);
        return screen;
    }
    // Copies a sample skin of res/skins into the device's skins folder; returns its path.
    WideStr InstallSampleSkin(const std::string& title) {
        const auto samples = testing_support::TestDataPath("../talvo/res/skins");
        for (const auto& file : std::filesystem::directory_iterator(samples)) {
            const std::string name = file.path().filename().string();
            if (name.rfind(title, 0) == 0)
                std::filesystem::copy_file(file.path(), folder.Path() / kSkins / name,
                                           std::filesystem::copy_options::overwrite_existing);
        }
        return SkinPath(title + ".cfg");
    }

    OwnerState state;
    testing_support::MessageRecorder ownerHeard;
    HWND ownerWindow = nullptr;
    std::vector<HMENU> built;
};

TEST_F(TrackingFixture, ASkinnedMenuIsDrawnByTheRendererAndAnsweredByDigitKeys) {
    styles[0].Load(InstallSampleSkin("Glacier").c_str());
    ASSERT_NE(styles[0].image[0], nullptr);
    state.icons = icons;
    OpenOwner();
    HMENU menu = BuildMenu(0);
    styles[0].ClearMenuSizes();

    RECT first{};
    std::uint32_t firstMargin = 0;
    std::size_t pageTwoLevels = 0;
    Then([&] {
        const auto open = menus::OpenMenus();
        ASSERT_EQ(open.size(), 1u);
        // Eight numbered rows, the separator and "More": 8 x 20 + 10 + 20 pixels.
        ASSERT_EQ(open[0].entries.size(), 10u);
        first = open[0].entries[0].rect;
        EXPECT_EQ(first.bottom - first.top, 20);
        EXPECT_EQ(open[0].entries[4].rect.bottom - open[0].entries[4].rect.top, 10);
        // The menu stands on the soft-key bar at the right edge.
        EXPECT_EQ(open[0].rect.right, 240);
        EXPECT_EQ(open[0].rect.bottom, 300);
        firstMargin = Screen().At(first.left + 1, first.top + 1);
        Press('0');
    });
    Then([&] {
        pageTwoLevels = menus::OpenMenus().size();
        Press('2');
    });
    const UINT_PTR chosen = Track(menu, 0);
    // The skin's size cache learnt the two menus it drew.
    EXPECT_EQ(styles[0].menuSizes.size(), 2u);
    EXPECT_EQ(pageTwoLevels, 2u);
    // Page 2 begins with Copy (row 1), then Paste (row 2).
    ASSERT_NE(chosen, 0u);
    EXPECT_EQ(WideStr(reinterpret_cast<MenuItem*>(chosen)->caption.Text()), u"Paste");
    // The first row lies above the picture, which is centred in the taller menu: the margin
    // shows the colour of the picture's top row, not the system's menu colour.
    EXPECT_NE(firstMargin, Pixel(GetSysColor(COLOR_MENU)));
    EXPECT_EQ(firstMargin, Pixel(GetPixelOfPicture(styles[0], 0, 0)));
}

// Pictures of the default look and of each sample skin for the documentation: the right
// soft-key menu with a submenu open and the left one on its "More" page, at both screen sizes.
// Written only when TALVO_TEST_SHOTS names a folder. A test named DocPictures... only makes
// pictures: CTest leaves it out, and scripts/screenshots.sh runs it.
TEST_F(TrackingFixture, DocPicturesOfTheSampleSkins) {
    const char* shots = testing_support::ShotFolder();
    if (!shots)
        GTEST_SKIP() << "set TALVO_TEST_SHOTS to a folder to write the pictures";
    for (const char* skin : {"Default", "Glacier", "Ember", "Ledger"}) {
        for (int dpi : {96, 192}) {
            SetDpi(dpi);
            state.icons = shell::SystemImageList(true);
            const WideStr path =
                std::string(skin) == "Default" ? WideStr() : InstallSampleSkin(skin);
            for (int menuIndex : {0, 1}) {
                styles[menuIndex].Load(path.c_str());
                styles[menuIndex].ClearMenuSizes();
                OpenOwner();
                HMENU menu = BuildMenu(menuIndex);
                const std::string name = std::string(shots) + "/" + skin + "_" +
                                         (menuIndex == 0 ? "right_submenu_" : "left_more_") +
                                         std::to_string(window::ScreenWidth()) + "x" +
                                         std::to_string(window::ScreenHeight()) + ".png";
                if (menuIndex == 0) {
                    Then([] {
                        for (int i = 0; i < 4; ++i)
                            Press(VK_DOWN);
                        Press(VK_RIGHT);
                        Press(VK_DOWN);
                    });
                } else {
                    Then([] { Press('0'); });
                }
                Then([name] {
                    std::string png;
                    ASSERT_TRUE(gdi::EncodePng(Screen(), png));
                    std::ofstream(name, std::ios::binary) << png;
                    Press(VK_ESCAPE);
                    Press(VK_ESCAPE);
                });
                EXPECT_EQ(Track(menu, menuIndex), 0u);
            }
        }
    }
}

} // namespace
} // namespace skin_test
