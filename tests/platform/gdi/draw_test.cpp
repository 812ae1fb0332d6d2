// Pixel tests of drawing: fills, rectangles, lines, pixels, blits and raster operations.
#include <gtest/gtest.h>

#include "tests/platform/gdi/canvas.h"

namespace {

using namespace gdi_test;
using Rows = std::vector<std::string>;

// Draws with GDI calls on small in-memory surfaces and compares the outcome as rows of text, one
// character per pixel. Tests with several inputs loop over a table and make fresh canvases for
// each case, so no pixels or DC state carry over. Objects selected into a DC are swapped out again
// before they are deleted, since GDI requires that order. The brush class here ties a solid brush
// to a scope, so a test must select the old brush back before that scope ends.
class Brush {
public:
    explicit Brush(COLORREF colour) : brush_(CreateSolidBrush(colour)) {}
    ~Brush() { DeleteObject(brush_); }
    // A copy would hold the same handle, and both destructors would delete it.
    Brush(const Brush&) = delete;
    Brush& operator=(const Brush&) = delete;
    // The implicit conversion lets a brush be passed straight to SelectObject, which keeps no tie
    // to this object's lifetime.
    operator HBRUSH() const { return brush_; }

private:
    HBRUSH brush_;
};

// The right and bottom edges are exclusive: {1, 1, 4, 3} paints columns 1 to 3 of rows 1 and 2,
// six pixels. Rectangles that are empty, inverted or partly outside must not paint a stray pixel.
TEST(FillRect, CoversLeftAndTopButNotRightAndBottom) {
    struct Case {
        RECT rect;
        Rows expected;
    };
    const Case cases[] = {
        {{1, 1, 4, 3}, {"......", ".###..", ".###..", "......"}},
        {{0, 0, 1, 1}, {"#.....", "......", "......", "......"}},
        {{2, 1, 2, 3}, {"......", "......", "......", "......"}},   // empty
        {{4, 3, 1, 1}, {"......", "......", "......", "......"}},   // inverted
        {{-3, -3, 2, 2}, {"##....", "##....", "......", "......"}}, // clipped at the top left
        {{4, 2, 99, 99}, {"......", "......", "....##", "....##"}}, // clipped at the bottom right
    };
    for (const Case& c : cases) {
        Canvas canvas(6, 4);
        // The result is 1 for the empty and inverted rectangles too, so success does not mean that
        // pixels changed.
        EXPECT_EQ(FillRect(canvas.Dc(), &c.rect, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))),
                  1);
        EXPECT_EQ(canvas.Art(), c.expected)
            << c.rect.left << "," << c.rect.top << "," << c.rect.right << "," << c.rect.bottom;
    }
}

// Because the end point is left out, direction matters: (0,1) to (4,1) paints columns 0 to 3,
// while the reverse paints columns 4 to 1. A line from a point to itself therefore paints nothing.
TEST(LineTo, LeavesTheEndPointOutAndMovesThePosition) {
    struct Case {
        POINT from, to;
        Rows expected;
    };
    // In the shallow case (0,0) to (3,1), the exact height is 1/3 at column 1 and 2/3 at column 2.
    // These round to rows 0 and 1, which gives "##..." over "..#..".
    const Case cases[] = {
        {{0, 1}, {4, 1}, {".....", "####.", ".....", "....."}},
        {{4, 1}, {0, 1}, {".....", ".####", ".....", "....."}},
        {{2, 0}, {2, 3}, {"..#..", "..#..", "..#..", "....."}},
        {{0, 0}, {3, 3}, {"#....", ".#...", "..#..", "....."}},
        {{4, 3}, {1, 0}, {".....", "..#..", "...#.", "....#"}},
        {{0, 0}, {3, 1}, {"##...", "..#..", ".....", "....."}},
        {{2, 2}, {2, 2}, {".....", ".....", ".....", "....."}},
    };
    for (const Case& c : cases) {
        Canvas canvas(5, 4);
        MoveToEx(canvas.Dc(), c.from.x, c.from.y, nullptr);
        EXPECT_TRUE(LineTo(canvas.Dc(), c.to.x, c.to.y));
        EXPECT_EQ(canvas.Art(), c.expected)
            << c.from.x << "," << c.from.y << " to " << c.to.x << "," << c.to.y;
        POINT position{};
        // MoveToEx reports the position it replaces, so this move serves to read where LineTo
        // stopped. The new position (0,0) is not used.
        MoveToEx(canvas.Dc(), 0, 0, &position);
        EXPECT_EQ(position.x, c.to.x);
        EXPECT_EQ(position.y, c.to.y);
    }
}

// Each line starts on the point the one before left out. The first paints columns 0 to 3 of the
// top row, and the second supplies the corner (4,0). The last stops before (0,0), which the first
// line has already painted, so the outline closes without a gap.
TEST(LineTo, JoinedLinesDrawEachCornerOnce) {
    Canvas canvas(5, 4);
    SetBkMode(canvas.Dc(), TRANSPARENT);
    HPEN pen = CreatePen(PS_SOLID, 1, kRed);
    HGDIOBJ old = SelectObject(canvas.Dc(), pen);
    MoveToEx(canvas.Dc(), 0, 0, nullptr);
    LineTo(canvas.Dc(), 4, 0);
    LineTo(canvas.Dc(), 4, 3);
    LineTo(canvas.Dc(), 0, 3);
    LineTo(canvas.Dc(), 0, 0);
    EXPECT_EQ(canvas.Art(), (Rows{"rrrrr", "r...r", "r...r", "rrrrr"}));
    // The old pen goes back first, so the red one is no longer selected when it is deleted.
    SelectObject(canvas.Dc(), old);
    DeleteObject(pen);
}

// The rectangle (1,1)-(7,6) has exclusive right and bottom edges, so a thin outline runs along
// columns 1 and 6 and rows 1 and 5, with the fill in columns 2 to 5 of rows 2 to 4. A pen 3 wide
// adds one pixel on both sides of that outline, which leaves just columns 3 and 4 of row 3 red.
TEST(Rectangle, OutlinesWithThePenAndFillsWithTheBrush) {
    struct Case {
        int pen;
        int penWidth;
        Rows expected;
    };
    const Case cases[] = {
        {BLACK_PEN,
         1,
         {"........", ".######.", ".#rrrr#.", ".#rrrr#.", ".#rrrr#.", ".######.", "........"}},
        // Without a pen, the fill is one pixel smaller in each direction.
        {NULL_PEN,
         1,
         {"........", ".rrrrr..", ".rrrrr..", ".rrrrr..", ".rrrrr..", "........", "........"}},
        // A wide pen is centred on the outline.
        {-1,
         3,
         {"########", "########", "########", "###rr###", "########", "########", "########"}},
    };
    for (const Case& c : cases) {
        Canvas canvas(8, 7);
        Brush red(kRed);
        // A negative pen value marks the case that needs a pen of its own. The other values are
        // stock object numbers, for which penWidth is not used.
        HPEN wide = c.pen < 0 ? CreatePen(PS_SOLID, c.penWidth, kBlack) : nullptr;
        HGDIOBJ oldPen = SelectObject(canvas.Dc(), wide ? wide : GetStockObject(c.pen));
        HGDIOBJ oldBrush = SelectObject(canvas.Dc(), red);
        EXPECT_TRUE(Rectangle(canvas.Dc(), 1, 1, 7, 6));
        EXPECT_EQ(canvas.Art(), c.expected) << c.pen;
        SelectObject(canvas.Dc(), oldPen);
        SelectObject(canvas.Dc(), oldBrush);
        // Only the created pen belongs to the test; stock pens are left alone.
        if (wide)
            DeleteObject(wide);
    }
}

TEST(Pixels, OutsideTheBitmapOrTheClipAreInvalid) {
    Canvas canvas(4, 3);
    EXPECT_EQ(SetPixel(canvas.Dc(), 3, 2, kRed), kRed);
    EXPECT_EQ(GetPixel(canvas.Dc(), 3, 2), kRed);
    // In a 4 by 3 bitmap, (4,0) and (0,3) lie just one pixel past the last column and row, so they
    // catch an off-by-one in the bounds check.
    const POINT outside[] = {{-1, 0}, {0, -1}, {4, 0}, {0, 3}, {100000, 100000}};
    for (POINT p : outside) {
        EXPECT_EQ(GetPixel(canvas.Dc(), p.x, p.y), CLR_INVALID) << p.x << "," << p.y;
        EXPECT_EQ(SetPixel(canvas.Dc(), p.x, p.y, kRed), CLR_INVALID) << p.x << "," << p.y;
    }
    EXPECT_EQ(GetPixel(nullptr, 0, 0), CLR_INVALID);
}

TEST(SurfaceDc, DrawsFromItsOriginWithinItsClip) {
    gdi::PixelBuffer surface(6, 4, 0xFFFFFF);
    // The origin and the clip are both given in surface coordinates. Point (0,0) of the DC is
    // surface pixel (2,1), yet the clip still begins at column 1, left of the origin.
    HDC dc = gdi::CreateSurfaceDC(&surface, {2, 1}, {1, 1, 5, 3});
    // Larger than the surface on every side, so only the clip decides what is painted.
    RECT all{-10, -10, 10, 10};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(Art(surface), (Rows{"......", ".####.", ".####.", "......"}));
    SetPixel(dc, 0, 0, kRed);
    // The surface stores red in the high byte (0xRRGGBB), whereas a COLORREF has it in the low
    // byte, so drawing must swap the two.
    EXPECT_EQ(surface.At(2, 1), 0xFF0000u);
    EXPECT_EQ(GetPixel(dc, -2, -1), CLR_INVALID); // surface (0, 0), outside the clip

    // The new clip replaces the old one and leaves row 3 alone within the surface. That row is
    // already white, so the white fill must show no change: rows 1 and 2 stay black around the red
    // pixel.
    gdi::SetSurfaceDCClip(dc, {0, 3, 99, 99});
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    EXPECT_EQ(Art(surface), (Rows{"......", ".#r##.", ".####.", "......"}));
    HBITMAP bitmap = CreateCompatibleBitmap(nullptr, 2, 2);
    // A surface DC refuses a bitmap and returns null. The bitmap was never selected, so it can be
    // deleted at once.
    EXPECT_EQ(SelectObject(dc, bitmap), nullptr);
    DeleteObject(bitmap);
    DeleteDC(dc);
}

TEST(BitBlt, CopiesAtOffsetsAndClipsAtTheEdges) {
    const Rows source = {"rgb", "ym#"};
    struct Case {
        int x, y, sourceX, sourceY, width, height;
        Rows expected;
    };
    // Clipping on one side must shift the other side with it. At target (-1,-1), target pixel
    // (0,0) takes source pixel (1,1), the 'm'. With source x at -1, the first target column is
    // skipped and 'r' lands in column 3.
    const Case cases[] = {
        {1, 1, 0, 0, 3, 2, {".....", ".rgb.", ".ym#.", "....."}},
        {-1, -1, 0, 0, 3, 2, {"m#...", ".....", ".....", "....."}},
        {3, 3, 0, 0, 3, 2, {".....", ".....", ".....", "...rg"}},
        {0, 0, 1, 1, 3, 2, {"m#...", ".....", ".....", "....."}}, // beyond the source: left out
        {2, 0, -1, 0, 3, 1, {"...rg", ".....", ".....", "....."}},
        {0, 0, 0, 0, 0, 2, {".....", ".....", ".....", "....."}},
    };
    for (const Case& c : cases) {
        Canvas from(source);
        Canvas to(5, 4);
        EXPECT_TRUE(
            BitBlt(to.Dc(), c.x, c.y, c.width, c.height, from.Dc(), c.sourceX, c.sourceY, SRCCOPY));
        EXPECT_EQ(to.Art(), c.expected)
            << c.x << "," << c.y << " from " << c.sourceX << "," << c.sourceY;
    }
}

TEST(BitBlt, WithinOneBitmapReadsThePixelsAsTheyWere) {
    Canvas canvas(Rows{"rgb..", "....."});
    // Source and target overlap by two pixels. Copying in place from left to right would read
    // pixels already overwritten and give "rrrr.".
    BitBlt(canvas.Dc(), 1, 0, 3, 1, canvas.Dc(), 0, 0, SRCCOPY);
    EXPECT_EQ(canvas.Art(), (Rows{"rrgb.", "....."}));
    BitBlt(canvas.Dc(), 0, 1, 4, 1, canvas.Dc(), 1, 0, SRCCOPY);
    EXPECT_EQ(canvas.Art(), (Rows{"rrgb.", "rgb.."}));
}

// The red bytes 0xF0 and 0xCC hold all four pairs of a target and a source bit, so AND, OR and XOR
// give different results: 0xC0, 0xFC and 0x3C.
TEST(BitBlt, RasterOperationsCombinePatternSourceAndDestination) {
    constexpr COLORREF kDest = RGB(0xF0, 0x0F, 0x33), kSource = RGB(0xCC, 0xAA, 0x55),
                       kBrush = RGB(0x12, 0x34, 0x56);
    struct Case {
        DWORD rop;
        COLORREF expected;
    };
    // Turns 0xRRGGBB into a COLORREF, so the expected values can be written as plain bit
    // arithmetic on the numbers below.
    auto rgb = [](DWORD v) { return RGB(v >> 16, (v >> 8) & 0xFF, v & 0xFF); };
    // The same three colours as above, as 0xRRGGBB. Inverting one sets the top eight bits of the
    // DWORD, and "& all" clears them again. For SRCERASE, s & ~d gives 0x0CA044.
    constexpr DWORD d = 0xF00F33, s = 0xCCAA55, p = 0x123456, all = 0xFFFFFF;
    const Case cases[] = {
        {SRCCOPY, rgb(s)},
        {SRCAND, rgb(s & d)},
        {SRCPAINT, rgb(s | d)},
        {SRCINVERT, rgb(s ^ d)},
        {SRCERASE, rgb(s & ~d & all)},
        {NOTSRCCOPY, rgb(~s & all)},
        {NOTSRCERASE, rgb(~(s | d) & all)},
        {MERGECOPY, rgb(p & s)},
        {MERGEPAINT, rgb((~s | d) & all)},
        {PATCOPY, rgb(p)},
        {PATINVERT, rgb(p ^ d)},
        {PATPAINT, rgb((p | ~s | d) & all)},
        {DSTINVERT, rgb(~d & all)},
        {BLACKNESS, kBlack},
        {WHITENESS, kWhite},
    };
    for (const Case& c : cases) {
        Canvas from(1, 1), to(1, 1);
        SetPixel(from.Dc(), 0, 0, kSource);
        SetPixel(to.Dc(), 0, 0, kDest);
        Brush brush(kBrush);
        // The pattern operand is the brush selected into the target DC, not the source DC.
        HGDIOBJ old = SelectObject(to.Dc(), brush);
        EXPECT_TRUE(BitBlt(to.Dc(), 0, 0, 1, 1, from.Dc(), 0, 0, c.rop));
        EXPECT_EQ(GetPixel(to.Dc(), 0, 0), c.expected) << std::hex << c.rop;
        SelectObject(to.Dc(), old);
    }
}

TEST(BitBlt, MonochromeSourceTakesTheTargetsTextAndBackgroundColours) {
    // Rows padded to 16 bits: ".#." over "#.#", with set bits white.
    const BYTE bits[] = {0xA0, 0x00, 0x40, 0x00};
    HBITMAP mono = CreateBitmap(3, 2, 1, 1, bits);
    HDC monoDc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(monoDc, mono);
    Canvas canvas(3, 2);
    // The two colours are set on the target DC, because that is where a monochrome source gets its
    // colours from.
    SetTextColor(canvas.Dc(), kRed);
    SetBkColor(canvas.Dc(), kBlue);
    BitBlt(canvas.Dc(), 0, 0, 3, 2, monoDc, 0, 0, SRCCOPY);
    // Set bits are white, so they take the background colour; clear bits the text colour.
    EXPECT_EQ(canvas.Art(), (Rows{"brb", "rbr"}));
    SelectObject(monoDc, old);
    DeleteObject(mono);
    DeleteDC(monoDc);
}

TEST(BitBlt, ColourToMonochromeMakesTheSourceBackgroundWhite) {
    Canvas colour(Rows{"gr", "bg"});
    // Here the source DC's background colour decides: pixels equal to it become white and the
    // others black, so "gr" over "bg" turns into ".#" over "#.".
    SetBkColor(colour.Dc(), kGreen);
    HBITMAP mono = CreateBitmap(2, 2, 1, 1, nullptr);
    HDC monoDc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(monoDc, mono);
    BitBlt(monoDc, 0, 0, 2, 2, colour.Dc(), 0, 0, SRCCOPY);
    EXPECT_EQ(Art(*gdi::BitmapPixels(mono)), (Rows{".#", "#."}));
    // Colours drawn into a monochrome bitmap become black or white.
    SetPixel(monoDc, 1, 0, kYellow);
    EXPECT_EQ(GetPixel(monoDc, 1, 0), kWhite);
    SelectObject(monoDc, old);
    DeleteObject(mono);
    DeleteDC(monoDc);
}

TEST(StretchBlt, ScalesByNearestNeighbourAndMirrors) {
    struct Case {
        int width, height, sourceWidth;
        Rows expected;
    };
    // Each target pixel takes the source pixel under its centre. From 3 to 4 pixels the centres
    // fall at 0.375, 1.125, 1.875 and 2.625, which gives "rggb"; from 3 to 2 they fall at 0.75 and
    // 2.25, which gives "rb".
    const Case cases[] = {
        {4, 2, 3, {"rggb", "rggb"}},
        {-4, 1, 3, {"bggr", "...."}},
        {2, 1, 3, {"rb..", "...."}},
    };
    for (const Case& c : cases) {
        Canvas from(Rows{"rgb"});
        Canvas to(4, 2);
        // A negative width draws leftwards from x, so the mirrored case starts at 4 to cover
        // columns 0 to 3.
        const int x = c.width < 0 ? -c.width : 0;
        EXPECT_TRUE(StretchBlt(to.Dc(), x, 0, c.width, c.height, from.Dc(), 0, 0, c.sourceWidth, 1,
                               SRCCOPY));
        EXPECT_EQ(to.Art(), c.expected) << c.width;
    }
}

} // namespace
