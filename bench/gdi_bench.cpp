// Benchmarks of the GDI paths a repaint takes: a full-screen fill and blit, and image-list icons.
#include <benchmark/benchmark.h>

#include "platform/gdi/gdi.h"
#include "platform/gdi/image_list.h"
#include "platform/gdi/surface_dc.h"

namespace {

constexpr int kScreenWidth = 240;
constexpr int kScreenHeight = 320;

// A full-screen repaint as a double-buffered window does it: clear the back buffer, then copy it
// to the screen.
void BM_FullScreenRepaint(benchmark::State& state) {
    gdi::PixelBuffer screen(kScreenWidth, kScreenHeight);
    HDC screenDc = gdi::CreateSurfaceDC(&screen, {0, 0}, screen.Bounds());
    HDC memoryDc = CreateCompatibleDC(screenDc);
    HBITMAP back = CreateCompatibleBitmap(screenDc, kScreenWidth, kScreenHeight);
    HGDIOBJ old = SelectObject(memoryDc, back);
    HBRUSH brush = CreateSolidBrush(RGB(0x20, 0x60, 0xA0));
    const RECT all{0, 0, kScreenWidth, kScreenHeight};
    for (auto _ : state) {
        FillRect(memoryDc, &all, brush);
        BitBlt(screenDc, 0, 0, kScreenWidth, kScreenHeight, memoryDc, 0, 0, SRCCOPY);
        benchmark::DoNotOptimize(screen.Data());
    }
    SelectObject(memoryDc, old);
    DeleteObject(brush);
    DeleteObject(back);
    DeleteDC(memoryDc);
    DeleteDC(screenDc);
}
BENCHMARK(BM_FullScreenRepaint);

// One masked 16x16 icon from an image list, as a tree view draws one per row.
void BM_ImageListDraw16(benchmark::State& state) {
    gdi::PixelBuffer icon(16, 16, 0xFF00FF);
    for (int y = 3; y < 13; ++y) {
        for (int x = 3; x < 13; ++x)
            icon.Set(x, y,
                     gdi::Rgb(static_cast<std::uint8_t>(x * 16), 0x80,
                              static_cast<std::uint8_t>(y * 16)));
    }
    HBITMAP strip = gdi::CreateBitmapFromPixels(std::move(icon));
    HIMAGELIST list = ImageList_Create(16, 16, ILC_MASK | ILC_COLOR32, 1, 1);
    ImageList_AddMasked(list, strip, RGB(0xFF, 0x00, 0xFF));
    DeleteObject(strip);
    gdi::PixelBuffer screen(kScreenWidth, kScreenHeight, 0xFFFFFF);
    HDC screenDc = gdi::CreateSurfaceDC(&screen, {0, 0}, screen.Bounds());
    int row = 0;
    for (auto _ : state) {
        ImageList_Draw(list, 0, screenDc, 4, (row++ % 18) * 17, ILD_TRANSPARENT);
        benchmark::DoNotOptimize(screen.Data());
    }
    DeleteDC(screenDc);
    ImageList_Destroy(list);
}
BENCHMARK(BM_ImageListDraw16);

} // namespace

BENCHMARK_MAIN();
