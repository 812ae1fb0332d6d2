// Benchmarks of the text engine: the first caption of a fresh process, warm drawing, measuring.
#include <chrono>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/gdi/text_engine.h"
#include "platform/gdi/text_layout.h"

namespace {

using gdi::IntRect;
using gdi::PixelBuffer;
using namespace gdi::text;

constexpr std::u16string_view kCaption = u"Settings and Options"; // 20 characters.
constexpr unsigned kCaptionFormat = DT_SINGLELINE | DT_VCENTER | DT_LEFT;

bool engineUsed = false;

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// What the first menu frame pays for text: the library, the face, the first shaping and glyphs.
// It is cold only as the first benchmark of the process, which it is when run in order or alone.
void BM_ColdFirstDraw(benchmark::State& state) {
    if (engineUsed) {
        state.SkipWithError("not cold: run it alone with --benchmark_filter=ColdFirstDraw");
        return;
    }
    engineUsed = true;
    PixelBuffer buffer(240, 26, 0xFFFFFF);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const auto font = OpenFont({u"Tahoma", -11, 400, false, false});
        IntRect rect{4, 0, 236, 26};
        DrawTextInto(&buffer, buffer.Bounds(), *font, 0, u"Programs", rect, kCaptionFormat);
        state.SetIterationTime(SecondsSince(start));
    }
}
BENCHMARK(BM_ColdFirstDraw)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The first caption that needs a fallback face: fontconfig starts here, after the first frame.
void BM_FirstFallbackDraw(benchmark::State& state) {
    engineUsed = true;
    PixelBuffer buffer(240, 26, 0xFFFFFF);
    const auto font = OpenFont({u"Tahoma", -11, 400, false, false});
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        IntRect rect{4, 0, 236, 26};
        DrawTextInto(&buffer, buffer.Bounds(), *font, 0, u"\u4E2D\u6587\u83DC\u5355", rect,
                     kCaptionFormat);
        state.SetIterationTime(SecondsSince(start));
    }
}
BENCHMARK(BM_FirstFallbackDraw)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

// A second font of the process: its size is new, the library and files are not.
void BM_NewSizeFirstDraw(benchmark::State& state) {
    engineUsed = true;
    PixelBuffer buffer(240, 26, 0xFFFFFF);
    int height = -14;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const auto font = OpenFont({u"Tahoma", height--, 700, false, false});
        IntRect rect{4, 0, 236, 26};
        DrawTextInto(&buffer, buffer.Bounds(), *font, 0, kCaption, rect, kCaptionFormat);
        state.SetIterationTime(SecondsSince(start));
    }
}
BENCHMARK(BM_NewSizeFirstDraw)->Iterations(20)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_WarmDrawCaption(benchmark::State& state) {
    engineUsed = true;
    PixelBuffer buffer(240, 26, 0xFFFFFF);
    const auto font = OpenFont({u"Tahoma", -11, 400, false, false});
    for (auto _ : state) {
        IntRect rect{4, 0, 236, 26};
        benchmark::DoNotOptimize(
            DrawTextInto(&buffer, buffer.Bounds(), *font, 0, kCaption, rect, kCaptionFormat));
    }
}
BENCHMARK(BM_WarmDrawCaption);

void BM_WarmDrawWithPrefix(benchmark::State& state) {
    engineUsed = true;
    PixelBuffer buffer(240, 26, 0xFFFFFF);
    const auto font = OpenFont({u"Tahoma", -11, 400, false, false});
    for (auto _ : state) {
        IntRect rect{4, 0, 236, 26};
        benchmark::DoNotOptimize(DrawTextInto(&buffer, buffer.Bounds(), *font, 0,
                                              u"&Settings and Options", rect, kCaptionFormat));
    }
}
BENCHMARK(BM_WarmDrawWithPrefix);

void BM_MeasureText(benchmark::State& state) {
    engineUsed = true;
    const auto font = OpenFont({u"Tahoma", -11, 400, false, false});
    std::vector<int> cumulative;
    for (auto _ : state) {
        benchmark::DoNotOptimize(MeasureText(*font, kCaption, &cumulative));
    }
}
BENCHMARK(BM_MeasureText);

void BM_WordBreakParagraph(benchmark::State& state) {
    engineUsed = true;
    PixelBuffer buffer(240, 320, 0xFFFFFF);
    const auto font = OpenFont({u"Tahoma", -11, 400, false, false});
    const std::u16string text =
        u"Choose the programs that start when the device starts, the order of the menu, and the "
        u"skin that draws it. Changes take effect the next time the menu opens.";
    for (auto _ : state) {
        IntRect rect{4, 4, 236, 316};
        benchmark::DoNotOptimize(
            DrawTextInto(&buffer, buffer.Bounds(), *font, 0, text, rect, DT_WORDBREAK));
    }
}
BENCHMARK(BM_WordBreakParagraph);

} // namespace

BENCHMARK_MAIN();
