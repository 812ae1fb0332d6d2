// Tests of fonts and text through a DC: logical fonts, measuring, and background filling.
#include <climits>

#include <gtest/gtest.h>

#include "tests/platform/gdi/canvas.h"

namespace {

using namespace gdi_test;

// Selects fonts into DCs and checks that what is measured agrees with what is drawn. This helper
// fills the logical font that the measuring tests create their fonts from, and a second helper
// boxes the pixels of one colour, so that background and ink can be compared with measured
// extents. The checks are mostly relations between values, since glyph widths depend on the face
// that is found. Names too long for the structure are cut so that its last element stays zero.
LOGFONTW Font(const char16_t* face, LONG height, LONG weight, BYTE italic) {
    LOGFONTW font{};
    font.lfHeight = height;
    font.lfWeight = weight;
    font.lfItalic = italic;
    for (int i = 0; face[i] && i < LF_FACESIZE - 1; ++i)
        font.lfFaceName[i] = face[i];
    return font;
}

// The smallest rectangle holding every pixel of the colour, or an empty one.
RECT BoxOf(const gdi::PixelBuffer& pixels, std::uint32_t colour) {
    // Starts inside out, so the first matching pixel sets all four edges.
    RECT box{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    for (int y = 0; y < pixels.Height(); ++y) {
        for (int x = 0; x < pixels.Width(); ++x) {
            if (pixels.At(x, y) != colour)
                continue;
            // Right and bottom are exclusive: a single pixel at (3,5) gives {3, 5, 4, 6}, a box
            // one wide and one high.
            box = {std::min<LONG>(box.left, x), std::min<LONG>(box.top, y),
                   std::max<LONG>(box.right, x + 1), std::max<LONG>(box.bottom, y + 1)};
        }
    }
    // Without a match the inverted start values would give nonsense widths, so callers get zeros
    // and can test right against 0.
    return box.left == INT_MAX ? RECT{0, 0, 0, 0} : box;
}

TEST(CreateFontIndirectW, KeepsTheLogicalFont) {
    const LOGFONTW wanted = Font(u"Tahoma", -13, FW_BOLD, 1);
    HFONT font = CreateFontIndirectW(&wanted);
    LOGFONTW kept{};
    EXPECT_EQ(GetObjectW(font, sizeof kept, &kept), static_cast<int>(sizeof kept));
    EXPECT_EQ(kept.lfHeight, -13);
    EXPECT_EQ(kept.lfWeight, FW_BOLD);
    EXPECT_EQ(kept.lfItalic, 1);
    EXPECT_EQ(std::u16string(kept.lfFaceName), u"Tahoma");
    // A buffer too small for the whole structure yields 0, not a partial copy.
    EXPECT_EQ(GetObjectW(font, 4, &kept), 0);
    EXPECT_TRUE(DeleteObject(font));
}

TEST(TextMetrics, AgreeWithTheMeasuredText) {
    Canvas canvas(1, 1);
    const LOGFONTW wanted = Font(u"Tahoma", -16, FW_NORMAL, 0);
    HFONT font = CreateFontIndirectW(&wanted);
    HGDIOBJ old = SelectObject(canvas.Dc(), font);
    TEXTMETRICW metrics{};
    ASSERT_TRUE(GetTextMetricsW(canvas.Dc(), &metrics));
    EXPECT_EQ(metrics.tmHeight, metrics.tmAscent + metrics.tmDescent);
    // A negative height asks for a character height of 16 without internal leading, so the full
    // cell may be taller.
    EXPECT_GE(metrics.tmHeight, 16);
    EXPECT_GT(metrics.tmAveCharWidth, 0);

    const char16_t text[] = u"Menu";
    SIZE size{};
    ASSERT_TRUE(GetTextExtentPoint32W(canvas.Dc(), text, 4, &size));
    EXPECT_EQ(size.cy, metrics.tmHeight);
    EXPECT_GT(size.cx, 0);
    int fit = -1;
    int extents[4] = {};
    SIZE same{};
    // With a limit of 0 no character fits, yet the extents and the total size still cover the
    // whole string.
    ASSERT_TRUE(GetTextExtentExPointW(canvas.Dc(), text, 4, 0, &fit, extents, &same));
    EXPECT_EQ(fit, 0);
    EXPECT_EQ(same.cx, size.cx);
    EXPECT_EQ(extents[3], size.cx);
    for (int i = 1; i < 4; ++i)
        EXPECT_GT(extents[i], extents[i - 1]);
    // The limit is exactly the width of the first three characters, so it must count as fitting:
    // the answer is 3, not 2.
    ASSERT_TRUE(GetTextExtentExPointW(canvas.Dc(), text, 4, extents[2], &fit, nullptr, nullptr));
    EXPECT_EQ(fit, 3);
    SelectObject(canvas.Dc(), old);
    DeleteObject(font);
}

TEST(DrawTextW, OpaqueModeFillsBehindTheTextOnly) {
    struct Case {
        int mode;
        UINT format;
    };
    const Case cases[] = {
        {OPAQUE, DT_SINGLELINE},
        {OPAQUE, DT_SINGLELINE | DT_CENTER | DT_VCENTER},
        {TRANSPARENT, DT_SINGLELINE},
    };
    for (const Case& c : cases) {
        Canvas canvas(120, 40);
        SetBkMode(canvas.Dc(), c.mode);
        SetBkColor(canvas.Dc(), kRed);
        SetTextColor(canvas.Dc(), kBlack);
        RECT extent{0, 0, 120, 40};
        // DT_CALCRECT draws nothing and changes the rectangle to the text's size, which the red
        // box is measured against below.
        DrawTextW(canvas.Dc(), u"Hello", -1, &extent, c.format | DT_CALCRECT);
        RECT rect{0, 0, 120, 40};
        EXPECT_GT(DrawTextW(canvas.Dc(), u"Hello", -1, &rect, c.format), 0);
        const RECT red = BoxOf(canvas.Pixels(), 0xFF0000);
        if (c.mode == TRANSPARENT) {
            // No red pixel was found, so the box is all zeros.
            EXPECT_EQ(red.right, 0);
            continue;
        }
        EXPECT_EQ(red.right - red.left, extent.right - extent.left) << c.format;
        EXPECT_EQ(red.bottom - red.top, extent.bottom - extent.top) << c.format;
        const RECT ink = BoxOf(canvas.Pixels(), 0x000000);
        EXPECT_GE(ink.left, red.left);
        EXPECT_LE(ink.right, red.right);
        EXPECT_GE(ink.top, red.top);
        EXPECT_LE(ink.bottom, red.bottom);
        if (c.format & DT_CENTER) {
            // The sum of the edges is twice the centre, so 120 means centred at 60. An odd
            // remainder shifts it by one: a width of 31 from column 44 ends at 75 and sums to 119.
            EXPECT_NEAR(red.left + red.right, 120, 1);
        }
    }
}

TEST(ExtTextOutW, FillsItsRectangleAndClipsToIt) {
    Canvas canvas(60, 20);
    SetBkColor(canvas.Dc(), kBlue);
    SetTextColor(canvas.Dc(), kBlack);
    const RECT rect{2, 2, 12, 18};
    EXPECT_TRUE(
        ExtTextOutW(canvas.Dc(), 2, 2, ETO_OPAQUE | ETO_CLIPPED, &rect, u"WWWW", 4, nullptr));
    const RECT ink = BoxOf(canvas.Pixels(), 0x000000);
    EXPECT_GT(ink.right, 0);
    // The clip's right edge is exclusive, so ink may reach column 11 and the box may end at 12.
    EXPECT_LE(ink.right, 12);
    const RECT blue = BoxOf(canvas.Pixels(), 0x0000FF);
    EXPECT_EQ(blue.left, 2);
    EXPECT_EQ(blue.bottom, 18);
    // With no text and a count of 0, the call just fills the rectangle and still succeeds.
    EXPECT_TRUE(ExtTextOutW(canvas.Dc(), 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr));
}

TEST(DrawTextW, KeepsAMonochromeBitmapBlackAndWhite) {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP mono = CreateBitmap(60, 20, 1, 1, nullptr);
    HGDIOBJ old = SelectObject(dc, mono);
    // The bitmap was created without initial bits, so it is made white before black pixels are
    // counted.
    PatBlt(dc, 0, 0, 60, 20, WHITENESS);
    SetTextColor(dc, kBlack);
    RECT rect{0, 0, 60, 20};
    DrawTextW(dc, u"Ink", -1, &rect, DT_SINGLELINE);
    const gdi::PixelBuffer& pixels = *gdi::BitmapPixels(mono);
    int black = 0;
    for (int y = 0; y < pixels.Height(); ++y) {
        for (int x = 0; x < pixels.Width(); ++x) {
            // One bit per pixel leaves no room for shades, so glyph edges must come out fully
            // black or fully white.
            EXPECT_TRUE(pixels.At(x, y) == 0 || pixels.At(x, y) == 0xFFFFFF);
            black += pixels.At(x, y) == 0;
        }
    }
    EXPECT_GT(black, 0);
    SelectObject(dc, old);
    DeleteObject(mono);
    DeleteDC(dc);
}

} // namespace
