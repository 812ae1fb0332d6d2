// Tests of GDI objects: selection, deletion, queries, stock objects and bad handles.
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/platform/gdi/canvas.h"

namespace {

using namespace gdi_test;
using Rows = std::vector<std::string>;

// GetObjectW returns the number of bytes it wrote, so a result of the full structure size shows
// that the handle names a bitmap. On failure the expectation is recorded and the zeroed structure
// is returned, so the caller's own checks still run.
BITMAP InfoOf(HGDIOBJ bitmap) {
    BITMAP info{};
    EXPECT_EQ(GetObjectW(bitmap, sizeof info, &info), static_cast<int>(sizeof info));
    return info;
}

TEST(DeviceContext, StartsWithTheDefaultObjects) {
    HDC dc = CreateCompatibleDC(nullptr);
    // These are the handles a later SelectObject hands back, so the other tests rely on them when
    // they put the old object back.
    const BITMAP bitmap = InfoOf(GetCurrentObject(dc, OBJ_BITMAP));
    EXPECT_EQ(bitmap.bmWidth, 1);
    EXPECT_EQ(bitmap.bmHeight, 1);
    EXPECT_EQ(bitmap.bmBitsPixel, 1);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), GetStockObject(BLACK_PEN));
    EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), GetStockObject(SYSTEM_FONT));
    EXPECT_EQ(GetTextColor(dc), kBlack);
    EXPECT_EQ(GetBkColor(dc), kWhite);
    EXPECT_EQ(GetBkMode(dc), OPAQUE);
    DeleteDC(dc);
}

TEST(SelectObject, ReturnsTheObjectItReplaced) {
    HDC dc = CreateCompatibleDC(nullptr);
    HBRUSH red = CreateSolidBrush(kRed), blue = CreateSolidBrush(kBlue);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, 2, 2);
    // The default bitmap is not a stock object, so its handle has to be read before another bitmap
    // takes its place.
    HGDIOBJ defaultBitmap = GetCurrentObject(dc, OBJ_BITMAP);
    EXPECT_EQ(SelectObject(dc, red), GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(SelectObject(dc, blue), red);
    // The pen slot is separate from the brush slot: after two brush changes the first pen change
    // still returns the black pen.
    EXPECT_EQ(SelectObject(dc, GetStockObject(NULL_PEN)), GetStockObject(BLACK_PEN));
    EXPECT_EQ(SelectObject(dc, bitmap), defaultBitmap);
    // Selecting a pen and a bitmap in between must leave the brush as it was.
    EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), blue);
    EXPECT_EQ(SelectObject(dc, defaultBitmap), bitmap);
    // The blue brush is still selected here, so the DC goes first. DeleteObject then meets a brush
    // that no DC holds.
    DeleteDC(dc);
    DeleteObject(red);
    DeleteObject(blue);
    DeleteObject(bitmap);
}

TEST(SelectObject, ABitmapDrawsInOneDcAtATime) {
    HDC first = CreateCompatibleDC(nullptr), second = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(first, 2, 2);
    HGDIOBJ old = SelectObject(first, bitmap);
    // The bitmap is still in the first DC, so the second DC refuses it and returns null.
    EXPECT_EQ(SelectObject(second, bitmap), nullptr);
    // Putting the old bitmap back frees this one for the next call, which then returns the second
    // DC's own default bitmap rather than null.
    SelectObject(first, old);
    EXPECT_NE(SelectObject(second, bitmap), nullptr);
    // The second DC still holds the bitmap, so both DCs are deleted before it.
    DeleteDC(first);
    DeleteDC(second);
    DeleteObject(bitmap);
}

TEST(DeleteObject, ASelectedObjectLastsUntilItIsDeselected) {
    Canvas canvas(2, 1);
    HBRUSH red = CreateSolidBrush(kRed);
    HGDIOBJ old = SelectObject(canvas.Dc(), red);
    // Deleting a selected brush reports success at once, but the brush itself has to stay usable
    // while the DC holds it.
    EXPECT_TRUE(DeleteObject(red));
    // PATCOPY paints with the DC's current brush, so two red pixels show that the deleted brush
    // still works.
    EXPECT_TRUE(PatBlt(canvas.Dc(), 0, 0, 2, 1, PATCOPY));
    EXPECT_EQ(canvas.Art(), (Rows{"rr"}));
    // Deselecting the brush is what ends its life. The order matters, because the next two checks
    // expect a dead handle.
    SelectObject(canvas.Dc(), old);
    // With a null buffer GetObjectW returns the size needed for a live object, so 0 means the
    // handle no longer names one.
    EXPECT_EQ(GetObjectW(red, 0, nullptr), 0);
    EXPECT_FALSE(DeleteObject(red));
}

TEST(DeleteObject, LeavesStockObjectsAlone) {
    for (int index : {WHITE_BRUSH, BLACK_BRUSH, NULL_BRUSH, WHITE_PEN, BLACK_PEN, NULL_PEN,
                      SYSTEM_FONT, DEFAULT_GUI_FONT}) {
        HGDIOBJ stock = GetStockObject(index);
        ASSERT_NE(stock, nullptr) << index;
        // Deleting a stock object reports success yet does nothing: the next line must get the
        // same handle again.
        EXPECT_TRUE(DeleteObject(stock)) << index;
        EXPECT_EQ(GetStockObject(index), stock) << index;
    }
    // An unchanged handle does not show that the object behind it survived, so the black brush is
    // also used to draw after its deletion.
    Canvas canvas(1, 1);
    RECT one{0, 0, 1, 1};
    EXPECT_EQ(FillRect(canvas.Dc(), &one, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))), 1);
    EXPECT_EQ(canvas.Art(), (Rows{"#"}));
}

TEST(Bitmaps, ReportTheirSizeAndDepth) {
    struct Case {
        HBITMAP bitmap;
        LONG width, height;
        WORD bitsPixel;
    };
    // The handles are made while this array is filled, and the loop deletes each after its checks.
    // A side of zero is not an error: 0 x 5 gives a 1 x 1 bitmap of one bit a pixel. Without a DC
    // to follow, a compatible bitmap has 32 bits a pixel.
    const Case cases[] = {
        {CreateCompatibleBitmap(nullptr, 3, 2), 3, 2, 32},
        {CreateCompatibleBitmap(nullptr, 0, 5), 1, 1, 1},
        {CreateBitmap(9, 2, 1, 1, nullptr), 9, 2, 1},
        {CreateBitmap(4, 4, 1, 32, nullptr), 4, 4, 32},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.bitmap, nullptr);
        const BITMAP info = InfoOf(c.bitmap);
        EXPECT_EQ(info.bmWidth, c.width);
        EXPECT_EQ(info.bmHeight, c.height);
        EXPECT_EQ(info.bmBitsPixel, c.bitsPixel);
        DeleteObject(c.bitmap);
    }
    // A depth of 24 is refused, though 1 and 32 are accepted above.
    EXPECT_EQ(CreateBitmap(4, 4, 1, 24, nullptr), nullptr);
    EXPECT_EQ(CreateCompatibleBitmap(nullptr, -1, 4), nullptr);
    // 2^20 x 2^20 is 2^40 pixels. A product kept in 32 bits would wrap to 0 and look small enough
    // to allocate.
    EXPECT_EQ(CreateCompatibleBitmap(nullptr, 1 << 20, 1 << 20), nullptr);
}

TEST(Bitmaps, MonochromeBitsArePaddedTo16BitRows) {
    // Nine pixels need two bytes a row, so six bytes make three rows. The highest bit is the
    // leftmost pixel, and a set bit is white: FF 80 gives nine white pixels, and 55 00 is 01010101
    // 0, which alternates from black. The seven low bits of each second byte are padding.
    const BYTE bits[] = {0xFF, 0x80, 0x00, 0x00, 0x55, 0x00};
    HBITMAP bitmap = CreateBitmap(9, 3, 1, 1, bits);
    EXPECT_EQ(Art(*gdi::BitmapPixels(bitmap)), (Rows{".........", "#########", "#.#.#.#.#"}));
    DeleteObject(bitmap);
}

TEST(DeviceCaps, ReportTheDeviceDpi) {
    HDC dc = CreateCompatibleDC(nullptr);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 96);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 96);
    LOGFONTW font{};
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
    const LONG heightAt96 = font.lfHeight;
    gdi::SetDeviceDpi(192);
    // The DC was made before the change, so it must look up the current DPI rather than keep the
    // one it started with.
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 192);
    // The stock font is fetched again because its height follows the DPI too.
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
    // Rounding at each DPI may put the doubled height off by one. Doubling holds whether lfHeight
    // is positive or negative.
    EXPECT_NEAR(font.lfHeight, 2 * heightAt96, 1);
    // The DPI is not tied to this DC and would carry over into later tests, so it is set back to
    // 96.
    gdi::SetDeviceDpi(96);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 96);
    DeleteDC(dc);
}

TEST(BadHandles, FailCleanly) {
    HBRUSH brush = CreateSolidBrush(kRed);
    HDC deletedDc = CreateCompatibleDC(nullptr);
    DeleteDC(deletedDc);
    HBITMAP deletedBitmap = CreateCompatibleBitmap(nullptr, 1, 1);
    DeleteObject(deletedBitmap);
    // Four kinds of bad DC: null, one already deleted, a number that is no handle, and a live
    // handle of another kind. The brush passed to the calls below is valid, so a failure comes
    // from the DC.
    const HDC badDcs[] = {nullptr, deletedDc, reinterpret_cast<HDC>(0x1234),
                          reinterpret_cast<HDC>(brush)};
    RECT rect{0, 0, 1, 1};
    SIZE size{};
    for (HDC dc : badDcs) {
        EXPECT_EQ(SelectObject(dc, brush), nullptr);
        EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), nullptr);
        EXPECT_EQ(FillRect(dc, &rect, brush), 0);
        EXPECT_FALSE(Rectangle(dc, 0, 0, 1, 1));
        EXPECT_FALSE(LineTo(dc, 1, 1));
        // BLACKNESS reads no source, so the null source is allowed here and the bad destination
        // must cause the failure.
        EXPECT_FALSE(BitBlt(dc, 0, 0, 1, 1, nullptr, 0, 0, BLACKNESS));
        EXPECT_FALSE(DeleteDC(dc));
        EXPECT_EQ(SetTextColor(dc, kRed), CLR_INVALID);
        EXPECT_EQ(DrawTextW(dc, u"x", 1, &rect, 0), 0);
        EXPECT_FALSE(GetTextExtentPoint32W(dc, u"x", 1, &size));
        EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 0);
    }
    const HGDIOBJ badObjects[] = {nullptr, deletedBitmap, reinterpret_cast<HGDIOBJ>(0x1234)};
    // The canvas makes its bitmap after deletedBitmap is gone. If the old handle value were given
    // out again at once, the stale handle would name the canvas's bitmap and the checks below
    // would fail.
    Canvas canvas(1, 1);
    for (HGDIOBJ object : badObjects) {
        EXPECT_EQ(SelectObject(canvas.Dc(), object), nullptr);
        EXPECT_EQ(GetObjectW(object, 0, nullptr), 0);
        EXPECT_FALSE(DeleteObject(object));
        EXPECT_EQ(gdi::BitmapPixels(static_cast<HBITMAP>(object)), nullptr);
    }
    // A source DC is needed only by operations that read the source.
    EXPECT_FALSE(BitBlt(canvas.Dc(), 0, 0, 1, 1, nullptr, 0, 0, SRCCOPY));
    // A live handle of the wrong kind must be refused as a brush as well.
    EXPECT_EQ(FillRect(canvas.Dc(), &rect, reinterpret_cast<HBRUSH>(canvas.Bitmap())), 0);
    // The failed calls must not have touched the pixel, which is still white.
    EXPECT_EQ(canvas.Art(), (Rows{"."}));
    DeleteObject(brush);
}

TEST(Threads, DrawAndSwapObjectsAtTheSameTime) {
    constexpr int kThreads = 6, kRounds = 200;
    std::vector<std::thread> threads;
    // Each thread writes its own element and the vector keeps its size while they run, so the
    // counts need no lock. They are read after the joins.
    std::vector<int> wrong(kThreads, 0);
    for (int t = 0; t < kThreads; ++t) {
        // The loop variable is captured by value because it changes while the threads run. kRounds
        // is a constant and needs no capture.
        threads.emplace_back([t, &wrong] {
            // The colours differ by thread, from RGB(0, 255, 7) for thread 0 to RGB(200, 55, 7)
            // for thread 5. A pixel painted with another thread's brush would therefore be counted
            // as wrong.
            const COLORREF colour = RGB(t * 40, 255 - t * 40, 7);
            for (int round = 0; round < kRounds; ++round) {
                Canvas canvas(8, 8);
                HBRUSH brush = CreateSolidBrush(colour);
                HGDIOBJ old = SelectObject(canvas.Dc(), brush);
                DeleteObject(brush); // kept while selected
                PatBlt(canvas.Dc(), 0, 0, 8, 8, PATCOPY);
                if (GetPixel(canvas.Dc(), 7, 7) != colour)
                    ++wrong[static_cast<std::size_t>(t)];
                // This releases the brush that was deleted above, so each round ends the life of
                // one brush while other threads create theirs.
                SelectObject(canvas.Dc(), old);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong, std::vector<int>(kThreads, 0));
}

} // namespace
