// Benchmarks of the owner-drawn renderer: measuring and drawing one 20-row page of a skinned menu
// with a background picture, as a menu does each time it opens.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/controls/controls.h"
#include "platform/gdi/icon.h"
#include "platform/gdi/resource_images.h"
#include "platform/gdi/surface_dc.h"
#include "platform/kernel/process.h"
#include "platform/kernel/resources.h"
#include "platform/window/window_manager.h"
#include "talvo/base/display_scale.h"
#include "talvo/menu/menu_item.h"
#include "talvo/res/resource_ids.h"
#include "talvo/res/resources.h"
#include "talvo/skin/menu_renderer.h"
#include "talvo/util/util.h"

namespace {

// 18 items, a separator and the "More" entry: one full page.
constexpr int kRows = 20;
// Counted from zero: nine items stand above the separator (rows 0 to 8), nine below it (rows 10 to
// 18), and row 19 is the "More" entry.
constexpr int kSeparatorRow = 9;
// MakeEntries takes one caption per item row with no bounds check, so this needs at least kRows -
// 2 = 18 entries.
constexpr const char16_t* kCaptions[] = {
    u"Contacts",  u"Messaging", u"Calendar",      u"Notes",     u"Calculator", u"Internet",
    u"Pictures",  u"Games",     u"Settings",      u"Backlight", u"Copy",       u"Paste",
    u"Shut Down", u"Restart",   u"File Explorer", u"Tasks",     u"Alarms",     u"Word Mobile",
};
// The order here gives the image-list indexes 0 to 7. MakeEntries picks an image with caption % 8,
// so a change in the number of icons has to be matched there.
constexpr UINT kIcons[] = {IDI_DOCUMENT, IDI_PROGRAM_SMALL, IDI_POWER, IDI_KEY,
                           IDI_COPY,     IDI_PASTE,         IDI_BATCH, IDI_LIGHT_BULB};

// The registration sits in the initializer of a static, so it happens on the first call only;
// later benchmarks in the same process get the same pointer back.
const kernel::ProgramImage* TalvoImage() {
    static const kernel::ProgramImage* image = [] {
        kernel::RegisterProgramImage({"bench-skin-talvo", nullptr, &TalvoResources()});
        return kernel::FindProgramImage("bench-skin-talvo");
    }();
    return image;
}

LRESULT ParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(window, message, wParam, lParam);
}

// One page of a menu on one screen: the tree its entries come from, the skin, the icons and a
// bitmap of the menu's size to draw into.
class Page {
public:
    // The order matters: the screen is set before the scale is computed and before anything is
    // sized from it, and the entries exist before Measure reads them. GetModuleHandleW(nullptr)
    // asks for the calling process's own module, so the caller attaches its process before making
    // a Page.
    Page(int width, int height, int dpi, bool picture) {
        window::StartWindowSystem();
        window::SetScreen(width, height, dpi);
        ComputeDisplayScale();
        SetProgramInstance(GetModuleHandleW(nullptr));
        controls::RegisterControlClasses();
        // A new Page is made for every benchmark run, but a window class name can be registered
        // only once, hence the static.
        static const bool registered = [] {
            WNDCLASSW windowClass{};
            windowClass.lpfnWndProc = &ParentProc;
            windowClass.lpszClassName = u"BenchSkinParent";
            return RegisterClassW(&windowClass) != 0;
        }();
        (void)registered;
        parent_ = CreateWindowExW(0, u"BenchSkinParent", u"", 0, 0, 0, width, height, nullptr,
                                  nullptr, nullptr, nullptr);
        tree = CreateWindowExW(0, u"SysTreeView32", u"", WS_CHILD, 0, 0, width, height, parent_,
                               nullptr, nullptr, nullptr);
        MakeIcons();
        MakeEntries();
        if (picture)
            MakeSkin();
        // The bitmap takes its size from this first measuring. Later calls to Measure update the
        // rectangles but leave the bitmap as it is.
        Measure();
        canvas_ = CreateCompatibleDC(nullptr);
        bitmap_ = CreateCompatibleBitmap(canvas_, menuWidth, menuHeight);
        previousBitmap_ = SelectObject(canvas_, bitmap_);
        SelectObject(canvas_, GetStockObject(SYSTEM_FONT));
    }
    ~Page() {
        // The bitmap has to be out of the DC before it is deleted. Destroying the parent window
        // takes the child tree view with it, while items_, which the tree's entries point into, is
        // released only after this body ends.
        SelectObject(canvas_, previousBitmap_);
        DeleteDC(canvas_);
        DeleteObject(bitmap_);
        DestroyWindow(parent_);
        ImageList_Destroy(icons);
        // Screen and scale are global state, so they are put back to 240x320 at 96 dpi for
        // whatever runs next.
        window::SetScreen(240, 320, 96);
        ComputeDisplayScale();
    }
    Page(const Page&) = delete;
    Page& operator=(const Page&) = delete;

    // Every entry measured, as the menu does before it opens.
    void Measure() {
        // Rows are stacked from the top: heights of 20 and 6 would give 0 to 20 and 20 to 26. The
        // width is that of the widest entry, known only after the last row, so the right edges are
        // filled in by a second loop. Starting the width at 1 keeps it from ever being zero.
        int top = 0;
        menuWidth = 1;
        for (int row = 0; row < kRows; ++row) {
            MEASUREITEMSTRUCT measure{ODT_MENU, 0, 0, 0, 20, data_[row]};
            MeasureMenuItem(styles, tree, &measure);
            rects_[row] = RECT{0, top, 0, top + static_cast<LONG>(measure.itemHeight)};
            top += static_cast<int>(measure.itemHeight);
            menuWidth = std::max(menuWidth, static_cast<int>(measure.itemWidth));
        }
        menuHeight = top;
        for (RECT& rect : rects_)
            rect.right = menuWidth;
    }
    // Every entry drawn, the third one selected.
    void Draw() {
        for (int row = 0; row < kRows; ++row) {
            // For ODT_MENU the window field carries a menu handle. No menu exists here, so a
            // constant fills it.
            DRAWITEMSTRUCT draw{ODT_MENU,
                                0,
                                0,
                                ODA_DRAWENTIRE,
                                row == 2 ? ODS_SELECTED : 0u,
                                reinterpret_cast<HWND>(static_cast<UINT_PTR>(0xC00000)),
                                canvas_,
                                rects_[row],
                                data_[row]};
            DrawMenuItem(styles, currentMenuSize, tree, icons, &draw);
        }
    }

    // MakeSkin fills only the first style; the second, and both without a picture, stay as
    // constructed.
    SkinStyle styles[2];
    MenuSize currentMenuSize;
    HWND tree = nullptr;
    HIMAGELIST icons = nullptr;
    int menuWidth = 1;
    int menuHeight = 1;

private:
    void MakeIcons() {
        const int size = GetSystemMetrics(SM_CXSMICON);
        icons = ImageList_Create(size, size, ILC_MASK | ILC_COLOR32, 8, 4);
        for (UINT id : kIcons) {
            HICON icon = static_cast<HICON>(
                LoadImageW(nullptr, MAKEINTRESOURCEW(id), IMAGE_ICON, size, size, 0));
            // The image list keeps its own copy of the picture, so the icon can be destroyed at
            // once.
            ImageList_AddIcon(icons, icon);
            DestroyIcon(icon);
        }
    }
    void MakeEntries() {
        // Advances on item rows only, so it falls one behind the row after the separator: row 10
        // takes caption 9, "Backlight", with image 9 % 8 = 1 and position 10.
        int caption = 0;
        for (int row = 0; row < kRows; ++row) {
            if (row == kSeparatorRow) {
                // The separator and "More" rows have no tree node; a plain number stands in data_
                // where the other rows hold their tree handle.
                data_.push_back(0x801);
                continue;
            }
            if (row == kRows - 1) {
                data_.push_back(1);
                continue;
            }
            auto item = std::make_unique<MenuItem>(kCaptions[caption], u"\\Windows\\x.exe", u"",
                                                   MenuItemKind::Command);
            item->Stamp(MenuIndex::Right, true);
            item->SetPosition(caption + 1);
            TVINSERTSTRUCTW insert{};
            insert.hParent = TVI_ROOT;
            insert.hInsertAfter = TVI_LAST;
            insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_PARAM;
            insert.item.pszText = const_cast<LPWSTR>(kCaptions[caption]);
            insert.item.iImage = caption % 8;
            // The tree stores a bare pointer and items_ owns the object. Moving the unique_ptr, or
            // growing the vector, does not move the MenuItem itself, so the pointer stays good.
            insert.item.lParam = reinterpret_cast<LPARAM>(item.get());
            data_.push_back(reinterpret_cast<ULONG_PTR>(TreeView_InsertItem(tree, &insert)));
            items_.push_back(std::move(item));
            ++caption;
        }
    }
    // A picture of 128 x 256 centred in the menu, a skin font and colours, as a sample skin has.
    void MakeSkin() {
        SkinStyle& style = styles[0];
        // A soft gradient: red runs from 200 to 231 across and green from 220 to 235 down, so
        // neither overflows its byte.
        gdi::PixelBuffer pixels(128, 256);
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 128; ++x)
                pixels.Set(x, y,
                           gdi::Rgb(static_cast<std::uint8_t>(200 + x / 4),
                                    static_cast<std::uint8_t>(220 + y / 16), 250));
        style.image[0] = gdi::CreateBitmapFromPixels(std::move(pixels));
        // Kept by hand in step with the size of the pixel buffer above.
        style.imageWidth[0] = 128;
        style.imageHeight[0] = 256;
        style.option = 2560;
        style.offset[0] = 14;
        style.BackGroundColor = RGB(226, 239, 251);
        style.BackGroundSelectedColor = RGB(46, 98, 164);
        style.TextColor = RGB(20, 44, 84);
        style.TextSelectedColor = RGB(255, 255, 255);
        style.textFont = CreateSkinFont(9, 0);
        style.selectFont = CreateSkinFont(9, 1);
    }

    HWND parent_ = nullptr;
    HDC canvas_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ previousBitmap_ = nullptr;
    std::vector<std::unique_ptr<MenuItem>> items_;
    std::vector<ULONG_PTR> data_;
    RECT rects_[kRows]{};
};

// range(0): screen width, 240 (96 dpi) or 480 (192 dpi); range(1): 1 with the picture and skin
// fonts, 0 for the default look.
std::unique_ptr<Page> MakePage(const benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    // The height follows from the width, 240 giving 320 and 480 giving 640. A width other than 240
    // is taken as 192 dpi.
    return std::make_unique<Page>(width, width * 4 / 3, width == 240 ? 96 : 192,
                                  state.range(1) != 0);
}

std::string Label(const benchmark::State& state) {
    return std::to_string(state.range(0)) + "x" + std::to_string(state.range(0) * 4 / 3) +
           (state.range(1) ? " skinned" : " default look");
}

// The twenty WM_MEASUREITEM answers of one opening.
void BM_MeasureSkinnedPage(benchmark::State& state) {
    // Declared before the page so that it is also destroyed after it, and the page's windows and
    // GDI objects go while the process is still attached.
    kernel::AttachedProcess self{u"\\Program Files\\Talvo\\talvo.exe", {}, TalvoImage()};
    auto page = MakePage(state);
    // The size cache is not cleared between iterations, and the constructor has already measured
    // once.
    for (auto _ : state)
        page->Measure();
    state.SetLabel(Label(state));
}
BENCHMARK(BM_MeasureSkinnedPage)->Args({240, 1})->Args({480, 1})->Unit(benchmark::kMicrosecond);

// The twenty WM_DRAWITEM answers that fill the menu's bitmap.
void BM_DrawSkinnedPage(benchmark::State& state) {
    kernel::AttachedProcess self{u"\\Program Files\\Talvo\\talvo.exe", {}, TalvoImage()};
    auto page = MakePage(state);
    // One draw before the timed loop keeps first-time work out of the result.
    page->Draw();
    for (auto _ : state)
        page->Draw();
    state.SetLabel(Label(state));
}
BENCHMARK(BM_DrawSkinnedPage)
    ->Args({240, 1})
    ->Args({480, 1})
    ->Args({240, 0})
    ->Args({480, 0})
    ->Unit(benchmark::kMicrosecond);

// One whole opening: the size cache cleared as a showing does, every entry measured, then drawn.
void BM_MeasureAndDrawSkinnedPage(benchmark::State& state) {
    kernel::AttachedProcess self{u"\\Program Files\\Talvo\\talvo.exe", {}, TalvoImage()};
    auto page = MakePage(state);
    for (auto _ : state) {
        // Without this, iterations after the first could reuse the sizes kept from the one before
        // and would not stand for a fresh opening.
        page->styles[0].ClearMenuSizes();
        page->Measure();
        page->Draw();
    }
    state.SetLabel(Label(state));
}
BENCHMARK(BM_MeasureAndDrawSkinnedPage)
    ->Args({240, 1})
    ->Args({480, 1})
    ->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
