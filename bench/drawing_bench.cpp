// Benchmarks of drawing through the window system: a full-screen repaint composed onto the screen,
// and DrawTextW of menu captions through a DC.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/gdi/gdi.h"
#include "platform/gdi/icon.h"
#include "platform/gdi/image_list.h"
#include "platform/gdi/resource_images.h"
#include "platform/kernel/process.h"
#include "platform/kernel/resources.h"
#include "platform/window/window.h"
#include "platform/window/window_manager.h"
#include "talvo/res/resource_ids.h"
#include "talvo/res/resources.h"

namespace {

constexpr int kLines = 20;
constexpr UINT kCaptionFormat = DT_SINGLELINE | DT_VCENTER | DT_LEFT;
constexpr const char16_t* kCaptions[] = {
    u"Programs",
    u"Settings and Options",
    u"Contacts",
    u"New SMS",
    u"Switch Backlight",
    u"\u4E2D\u6587\u83DC\u5355",
    u"Copy",
    u"Paste",
    u"Shut Down",
    u"Restart",
};
constexpr UINT kLineIcons[] = {IDI_DOCUMENT, IDI_PROGRAM_SMALL, IDI_POWER, IDI_KEY,
                               IDI_COPY,     IDI_PASTE,         IDI_BATCH, IDI_LIGHT_BULB};

const kernel::ProgramImage* TalvoImage() {
    static const kernel::ProgramImage* image = [] {
        kernel::RegisterProgramImage({"bench-drawing-talvo", nullptr, &TalvoResources()});
        return kernel::FindProgramImage("bench-drawing-talvo");
    }();
    return image;
}

// The dialog face at 9 points for the device's dpi, as the menus use it.
HFONT CaptionFont(int dpi) {
    LOGFONTW logical{};
    logical.lfHeight = -12 * dpi / 96;
    logical.lfWeight = FW_NORMAL;
    const std::u16string face = u"MS Sans Serif";
    face.copy(logical.lfFaceName, face.size());
    return CreateFontIndirectW(&logical);
}

// What the repainted window draws with, made once per screen size.
struct Scene {
    HFONT font = nullptr;
    HBRUSH background = nullptr;
    HIMAGELIST icons = nullptr;
    int iconSize = 16;
};
Scene* scene = nullptr;

// A full-screen list of twenty rows, each an icon and a caption, as a menu or the editor's tree
// paints itself.
LRESULT ListProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_PAINT || !scene)
        return DefWindowProcW(window, message, wParam, lParam);
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    RECT client;
    GetClientRect(window, &client);
    FillRect(dc, &client, scene->background);
    HGDIOBJ oldFont = SelectObject(dc, scene->font);
    SetBkMode(dc, TRANSPARENT);
    const int rowHeight = client.bottom / kLines;
    for (int line = 0; line < kLines; ++line) {
        const int top = line * rowHeight;
        ImageList_Draw(scene->icons, line % ImageList_GetImageCount(scene->icons), dc, 2,
                       top + (rowHeight - scene->iconSize) / 2, ILD_TRANSPARENT);
        RECT row{scene->iconSize + 6, top, client.right - 2, top + rowHeight};
        DrawTextW(dc, kCaptions[line % std::size(kCaptions)], -1, &row, kCaptionFormat);
    }
    SelectObject(dc, oldFont);
    EndPaint(window, &paint);
    return 0;
}

// A top-level window covering the screen; without a scene it paints nothing.
HWND CreateListWindow(int width, int height) {
    static const bool registered = [] {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = &ListProc;
        windowClass.lpszClassName = u"BenchList";
        return RegisterClassW(&windowClass) != 0;
    }();
    if (!registered)
        return nullptr;
    return CreateWindowExW(0, u"BenchList", u"list", WS_POPUP | WS_VISIBLE, 0, 0, width, height,
                           nullptr, nullptr, nullptr, nullptr);
}

// Invalidating the whole window, painting it and composing the screen: what one frame of a
// full-screen window costs. The screen is 240x320 at 96 dpi or 480x640 at 192 dpi.
void BM_FullScreenRepaintComposed(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = width * 4 / 3;
    const int dpi = width == 240 ? 96 : 192;
    kernel::AttachedProcess self{u"\\Program Files\\Talvo\\talvo.exe", {}, TalvoImage()};
    window::SetScreen(width, height, dpi);

    Scene made;
    made.font = CaptionFont(dpi);
    made.background = CreateSolidBrush(GetSysColor(COLOR_MENU));
    made.iconSize = GetSystemMetrics(SM_CXSMICON);
    made.icons = ImageList_Create(made.iconSize, made.iconSize, ILC_MASK | ILC_COLOR32, 8, 4);
    for (UINT id : kLineIcons) {
        HICON icon = static_cast<HICON>(
            LoadImageW(nullptr, MAKEINTRESOURCEW(id), IMAGE_ICON, made.iconSize, made.iconSize, 0));
        ImageList_AddIcon(made.icons, icon);
        DestroyIcon(icon);
    }
    scene = &made;

    HWND window = CreateListWindow(width, height);
    UpdateWindow(window);
    gdi::PixelBuffer screen(width, height);
    for (auto _ : state) {
        InvalidateRect(window, nullptr, TRUE);
        UpdateWindow(window);
        window::ComposeScreen(screen);
        benchmark::DoNotOptimize(screen.Data());
    }
    state.SetLabel(std::to_string(width) + "x" + std::to_string(height));

    DestroyWindow(window);
    scene = nullptr;
    ImageList_Destroy(made.icons);
    DeleteObject(made.background);
    DeleteObject(made.font);
    window::SetScreen(240, 320, 96);
}
BENCHMARK(BM_FullScreenRepaintComposed)->Arg(240)->Arg(480)->Unit(benchmark::kMicrosecond);

// Composing alone, with nothing left to paint: the share of a frame that the screen copy takes.
void BM_ComposeScreenOnly(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = width * 4 / 3;
    kernel::AttachedProcess self{u"\\Program Files\\Talvo\\talvo.exe", {}, TalvoImage()};
    window::SetScreen(width, height, width == 240 ? 96 : 192);
    HWND window = CreateListWindow(width, height);
    UpdateWindow(window);
    gdi::PixelBuffer screen(width, height);
    for (auto _ : state) {
        window::ComposeScreen(screen);
        benchmark::DoNotOptimize(screen.Data());
    }
    DestroyWindow(window);
    window::SetScreen(240, 320, 96);
}
BENCHMARK(BM_ComposeScreenOnly)->Arg(240)->Arg(480)->Unit(benchmark::kMicrosecond);

// One menu caption drawn through a memory DC with the menu font selected, warm: the face and
// its glyphs are cached by the first draw before the timing starts.
void DrawCaption(benchmark::State& state, const char16_t* caption, UINT format) {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, 240, 26);
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    HFONT font = CaptionFont(96);
    HGDIOBJ oldFont = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    RECT row{22, 0, 236, 26};
    DrawTextW(dc, caption, -1, &row, format);
    for (auto _ : state) {
        row = {22, 0, 236, 26};
        benchmark::DoNotOptimize(DrawTextW(dc, caption, -1, &row, format));
    }
    SelectObject(dc, oldFont);
    SelectObject(dc, oldBitmap);
    DeleteObject(font);
    DeleteObject(bitmap);
    DeleteDC(dc);
}

void BM_DrawTextW_MenuCaption(benchmark::State& state) {
    DrawCaption(state, u"Settings and Options", kCaptionFormat);
}
BENCHMARK(BM_DrawTextW_MenuCaption);

void BM_DrawTextW_MenuCaptionWithPrefix(benchmark::State& state) {
    DrawCaption(state, u"&Settings and Options", kCaptionFormat);
}
BENCHMARK(BM_DrawTextW_MenuCaptionWithPrefix);

void BM_DrawTextW_ChineseCaption(benchmark::State& state) {
    DrawCaption(state, u"\u4E2D\u6587\u83DC\u5355", kCaptionFormat);
}
BENCHMARK(BM_DrawTextW_ChineseCaption);

// Measuring a caption as a menu does for each item before it opens.
void BM_DrawTextW_MeasureCaption(benchmark::State& state) {
    DrawCaption(state, u"Settings and Options", kCaptionFormat | DT_CALCRECT);
}
BENCHMARK(BM_DrawTextW_MeasureCaption);

} // namespace

BENCHMARK_MAIN();
