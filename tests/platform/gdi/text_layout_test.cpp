// Tests of DrawText's layout: prefixes, lines, wrapping, alignment, ellipsis and clipping.
#include "platform/gdi/text_layout.h"

#include <climits>
#include <string>

#include <gtest/gtest.h>

namespace gdi::text {
namespace {

// Draws short strings into a small white buffer, or only measures them with DT_CALCRECT, and
// checks the ink, the rect and the returned height. Expected widths and heights come from the same
// font through MeasureText and Metrics, so the tests hold no glyph sizes of their own. Calc takes
// the measuring path with no buffer, Draw takes the painting path with a fresh one, and
// FindLayoutInk reduces a painted buffer to a pixel count and a box that can be compared.
constexpr std::uint32_t kLayoutWhite = 0xFFFFFF;
constexpr std::uint32_t kLayoutBlack = 0x000000;

// The box is half-open and starts inverted, so the first pixel sets all four edges: ink at (12,
// 15) alone gives {12, 15, 13, 16}. With a count of 0 the box keeps its extreme start values and
// must not be used in arithmetic.
struct LayoutInk {
    int count = 0;
    IntRect box{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
};

// Any pixel that is not pure white counts, so blended glyph edges are ink too. The area is scanned
// as given, without cutting it to the buffer; an empty or inverted one runs no iterations and
// yields a count of 0.
LayoutInk FindLayoutInk(const PixelBuffer& buffer, const IntRect& area) {
    LayoutInk ink;
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            if (buffer.At(x, y) == kLayoutWhite) {
                continue;
            }
            ++ink.count;
            ink.box = {std::min(ink.box.left, x), std::min(ink.box.top, y),
                       std::max(ink.box.right, x + 1), std::max(ink.box.bottom, y + 1)};
        }
    }
    return ink;
}

// Members initialise in declaration order: metrics reads font and lineHeight reads metrics, so
// they must stay in this sequence.
class TextLayout : public testing::Test {
protected:
    std::shared_ptr<Font> font = OpenFont({u"Tahoma", -13, 400, false, false});
    FontMetrics metrics = Metrics(*font);
    int lineHeight = metrics.height;

    // Expects the text as it finally appears: an & is measured as a character here, so callers
    // strip prefixes, breaks and tabs themselves.
    int Width(std::u16string_view text) { return MeasureText(*font, text, nullptr); }

    // The rect DT_CALCRECT gives for text laid out from (10, 10) in a rect of the given width.
    IntRect Calc(std::u16string_view text, unsigned format, int width = 1000) {
        // The rect starts with no height, so whatever height comes back was put there by the call.
        IntRect rect{10, 10, 10 + width, 10};
        DrawTextInto(nullptr, {}, *font, kLayoutBlack, text, rect, format | DT_CALCRECT);
        return rect;
    }

    // The rect is a copy, so any change the call makes to it is lost; tests that need the adjusted
    // rect or the return value call DrawTextInto directly.
    PixelBuffer Draw(std::u16string_view text, IntRect rect, unsigned format) {
        PixelBuffer buffer(240, 120, kLayoutWhite);
        DrawTextInto(&buffer, buffer.Bounds(), *font, kLayoutBlack, text, rect, format);
        return buffer;
    }
};

TEST_F(TextLayout, InkStaysInsideTheRectUnlessNoClipAndAlwaysInsideTheClip) {
    struct Case {
        const char* name;
        IntRect rect;
        IntRect clip;
        unsigned format;
        IntRect inkArea; // Where ink may be.
    };
    const IntRect all{0, 0, 240, 120};
    const Case cases[] = {
        {"rect", {20, 20, 70, 28}, all, DT_SINGLELINE, {20, 20, 70, 28}},
        {"clip inside rect", {20, 20, 200, 60}, {30, 22, 60, 30}, DT_WORDBREAK, {30, 22, 60, 30}},
        {"no clip", {20, 20, 70, 28}, all, DT_SINGLELINE | DT_NOCLIP, all},
        {"no clip, clipped", {20, 20, 70, 28}, {0, 0, 120, 120}, DT_NOCLIP, {0, 0, 120, 120}},
        {"inverted rect", {70, 28, 20, 20}, all, DT_SINGLELINE, {0, 0, 0, 0}},
    };
    const std::u16string_view text = u"A caption far wider than its rectangle";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PixelBuffer buffer(240, 120, kLayoutWhite);
        IntRect rect = c.rect;
        DrawTextInto(&buffer, c.clip, *font, kLayoutBlack, text, rect, c.format);
        // An ink area may reach past the buffer or be empty; the intersection keeps the scan
        // within real pixels.
        const LayoutInk inside = FindLayoutInk(buffer, c.inkArea.Intersect(all));
        // Equal counts for the whole buffer and the permitted area mean no pixel fell outside it.
        // The next check demands some ink wherever it is permitted, so drawing nothing cannot
        // pass.
        EXPECT_EQ(FindLayoutInk(buffer, all).count, inside.count);
        EXPECT_EQ(inside.count > 0, !c.inkArea.Empty());
    }
    // For the plain no-clip case the permitted area is the whole buffer, which makes the count
    // comparison trivially true. This checks separately that ink really passes the rect's right
    // edge at 70.
    PixelBuffer buffer(240, 120, kLayoutWhite);
    IntRect noClip{20, 20, 70, 28};
    DrawTextInto(&buffer, all, *font, kLayoutBlack, text, noClip, DT_SINGLELINE | DT_NOCLIP);
    EXPECT_GT(FindLayoutInk(buffer, all).box.right, 70);
}

TEST_F(TextLayout, PrefixUnderlinesTheNextCharacterAndIsNotDrawn) {
    EXPECT_EQ(Calc(u"&File", DT_SINGLELINE).right, 10 + Width(u"File"));
    EXPECT_EQ(Calc(u"A&&B", DT_SINGLELINE).right, 10 + Width(u"A&B"));
    EXPECT_EQ(Calc(u"&File", DT_SINGLELINE | DT_NOPREFIX).right, 10 + Width(u"&File"));
    EXPECT_EQ(Calc(u"Trailing&", DT_SINGLELINE).right, 10 + Width(u"Trailing"));

    const IntRect rect{10, 10, 200, 40};
    const PixelBuffer prefixed = Draw(u"&File", rect, DT_SINGLELINE);
    const PixelBuffer plain = Draw(u"File", rect, DT_SINGLELINE);
    // The two differ only by a solid underline under the F, below the baseline.
    LayoutInk difference;
    for (int y = 0; y < prefixed.Height(); ++y) {
        for (int x = 0; x < prefixed.Width(); ++x) {
            if (prefixed.At(x, y) != plain.At(x, y)) {
                ++difference.count;
                difference.box = {std::min(difference.box.left, x), std::min(difference.box.top, y),
                                  std::max(difference.box.right, x + 1),
                                  std::max(difference.box.bottom, y + 1)};
                EXPECT_EQ(prefixed.At(x, y), kLayoutBlack);
            }
        }
    }
    const int widthOfF = Width(u"F");
    EXPECT_EQ(difference.box.left, 10);
    EXPECT_EQ(difference.box.right, 10 + widthOfF);
    EXPECT_GE(difference.box.top, 10 + metrics.ascent);
    EXPECT_LE(difference.box.bottom, 10 + metrics.height);
    EXPECT_EQ(FindLayoutInk(prefixed, difference.box).count, widthOfF * difference.box.Height());
    // "File" has no descenders, so the rightmost ink in this band under the baseline belongs to
    // the underline.
    const IntRect below{0, 10 + metrics.ascent, 240, 10 + metrics.height};

    // An underlined font underlines the whole line.
    const auto underlined = OpenFont({u"Tahoma", -13, 400, false, true});
    PixelBuffer buffer(240, 120, kLayoutWhite);
    IntRect line = rect;
    DrawTextInto(&buffer, buffer.Bounds(), *underlined, kLayoutBlack, u"File", line, DT_SINGLELINE);
    EXPECT_EQ(FindLayoutInk(buffer, below).box.right, 10 + Width(u"File"));
}

TEST_F(TextLayout, HorizontalAlignmentPlacesEachLine) {
    const IntRect rect{20, 10, 220, 100};
    struct Case {
        unsigned format;
        int expectedLeft;
    };
    // In the rect from 20 to 220, a text 40 wide would start at 20 + 160 / 2 = 100 when centred
    // and at 180 when right-aligned.
    const int width = Width(u"Centre");
    const Case cases[] = {
        {DT_LEFT, 20},
        {DT_CENTER, 20 + (200 - width) / 2},
        {DT_RIGHT, 220 - width},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        const PixelBuffer left = Draw(u"Centre", {20, 10, 220, 100}, DT_LEFT);
        const PixelBuffer placed = Draw(u"Centre", rect, c.format);
        // Glyph ink need not begin at the text's origin. Subtracting the left-aligned drawing
        // cancels that gap, leaving the distance the origin moved.
        const int shift = FindLayoutInk(placed, placed.Bounds()).box.left -
                          FindLayoutInk(left, left.Bounds()).box.left;
        EXPECT_EQ(20 + shift, c.expectedLeft);
    }
    // Lines of a multi-line text are centred one by one.
    const PixelBuffer two = Draw(u"W\nWWWWW", rect, DT_CENTER);
    const LayoutInk first = FindLayoutInk(two, {0, 10, 240, 10 + lineHeight});
    const LayoutInk second = FindLayoutInk(two, {0, 10 + lineHeight, 240, 10 + 2 * lineHeight});
    // Left plus right is twice a line's centre, so a tolerance of 3 lets the centres differ by one
    // and a half pixels, for rounding and uneven glyph margins.
    EXPECT_NEAR(first.box.left + first.box.right, second.box.left + second.box.right, 3);
}

TEST_F(TextLayout, VerticalPlacementActsOnlyOnASingleLine) {
    const IntRect rect{10, 10, 230, 110};
    // Ink top for a cell starting at 10; subtracting it below cancels the blank rows above the
    // letters.
    const int topInk = FindLayoutInk(Draw(u"Mid", rect, DT_TOP), {0, 0, 240, 120}).box.top;
    struct Case {
        const char* name;
        unsigned format;
        int expectedCellTop;
    };
    const Case cases[] = {
        {"vcenter alone", DT_VCENTER, 10},
        {"bottom alone", DT_BOTTOM, 10},
        {"vcenter with word break", DT_VCENTER | DT_WORDBREAK, 10},
        {"single line vcenter", DT_SINGLELINE | DT_VCENTER, 10 + (100 - lineHeight) / 2},
        {"single line bottom", DT_SINGLELINE | DT_BOTTOM, 110 - lineHeight},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IntRect placed = rect;
        PixelBuffer buffer(240, 120, kLayoutWhite);
        const int returned =
            DrawTextInto(&buffer, buffer.Bounds(), *font, kLayoutBlack, u"Mid", placed, c.format);
        EXPECT_EQ(FindLayoutInk(buffer, buffer.Bounds()).box.top - topInk, c.expectedCellTop - 10);
        // With DT_SINGLELINE the result is the text's bottom measured from the rect's top, not
        // just its height. For a line height of 16, centring puts the cell at 52 and returns 58,
        // while bottom alignment puts it at 94 and returns 100.
        const bool offset = (c.format & DT_SINGLELINE) != 0;
        EXPECT_EQ(returned, offset ? c.expectedCellTop - 10 + lineHeight : lineHeight);
    }
}

TEST_F(TextLayout, CalcRectMeasuresAndDrawsNothing) {
    struct Case {
        const char* name;
        std::u16string text;
        unsigned format;
        int lines;
        std::u16string widest;
    };
    const Case cases[] = {
        {"one line", u"Caption", 0, 1, u"Caption"},
        {"line feeds", u"a\nbbbb\r\ncc", 0, 3, u"bbbb"},
        {"lone carriage return", u"aa\rb", 0, 2, u"aa"},
        {"break at the end starts no line", u"one\r\n", 0, 1, u"one"},
        {"blank line in between", u"a\n\na", 0, 3, u"a"},
        {"single line ignores breaks", u"a\nbbbb", DT_SINGLELINE, 1, u"abbbb"},
        {"tabs take no room", u"a\tb", DT_SINGLELINE, 1, u"ab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A real buffer is passed so that the absence of ink is due to DT_CALCRECT and not to
        // having nowhere to draw.
        PixelBuffer buffer(240, 120, kLayoutWhite);
        IntRect rect{10, 10, 200, 12};
        const int height = DrawTextInto(&buffer, buffer.Bounds(), *font, kLayoutBlack, c.text, rect,
                                        c.format | DT_CALCRECT);
        EXPECT_EQ(height, c.lines * lineHeight);
        EXPECT_EQ(rect.bottom, 10 + height);
        EXPECT_EQ(rect.right, 10 + Width(c.widest));
        EXPECT_EQ(FindLayoutInk(buffer, buffer.Bounds()).count, 0);
    }
    // Empty text has no lines, so the rect collapses onto its top left corner.
    IntRect empty{10, 10, 200, 50};
    EXPECT_EQ(DrawTextInto(nullptr, {}, *font, kLayoutBlack, u"", empty, DT_CALCRECT), 0);
    EXPECT_EQ(empty.right, 10);
    EXPECT_EQ(empty.bottom, 10);
    // A tab advances to the next stop, counted from the line's start, so the "a" before it adds
    // nothing to the total.
    const int tab = 8 * metrics.averageCharWidth;
    EXPECT_EQ(Calc(u"a\tb", DT_SINGLELINE | DT_EXPANDTABS).right, 10 + tab + Width(u"b"));
}

TEST_F(TextLayout, WordBreakWrapsAtSpacesToTheRectWidth) {
    struct Case {
        const char* name;
        std::u16string text;
        int width;
        int lines;
        int widestWidth;
    };
    // Used as the exact rect width below, so a line that just fits must not wrap.
    const int oneTwo = Width(u"one two");
    // The rect is 5 narrower than this word, which still stays whole on its own line and widens
    // the resulting rect.
    const int longWord = Width(u"extraordinarily");
    // Two fit on a line, so five ideographs without spaces split 2 + 2 + 1 into three lines.
    const int twoIdeographs = Width(u"\u4E2D\u6587");
    const Case cases[] = {
        {"fits", u"one two", oneTwo, 1, oneTwo},
        {"wraps", u"one two three", oneTwo, 2, oneTwo},
        {"spaces at the break vanish", u"one two   three", oneTwo, 2, oneTwo},
        {"one word a line", u"one two three", 1, 3, Width(u"three")},
        {"long word overflows alone", u"a extraordinarily b", longWord - 5, 3, longWord},
        {"paragraphs wrap apart", u"one two\none two", oneTwo, 2, oneTwo},
        {"ideographs wrap anywhere", u"\u4E2D\u6587\u4E2D\u6587\u4E2D", twoIdeographs, 3,
         twoIdeographs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const IntRect rect = Calc(c.text, DT_WORDBREAK, c.width);
        EXPECT_EQ(rect.Height(), c.lines * lineHeight);
        EXPECT_EQ(rect.Width(), c.widestWidth);
    }
    // Without DT_WORDBREAK a long line stays one line.
    EXPECT_EQ(Calc(u"one two three", 0, oneTwo).Height(), lineHeight);
}

TEST_F(TextLayout, EndEllipsisCutsALineThatDoesNotFit) {
    const std::u16string_view text = u"Programs and Settings";
    const int width = Width(u"Programs") + 2;
    const IntRect cut = Calc(text, DT_SINGLELINE | DT_END_ELLIPSIS, width);
    EXPECT_LE(cut.Width(), width);
    std::u16string expected;
    // Tries every cut and keeps the last that fits, giving an expected text found independently of
    // the layout code.
    for (std::size_t keep = 0; keep <= text.size(); ++keep) {
        std::u16string candidate = std::u16string(text.substr(0, keep)) + u"...";
        if (Width(candidate) <= width) {
            expected = candidate;
        }
    }
    EXPECT_EQ(cut.Width(), Width(expected));
    EXPECT_EQ(Calc(text, DT_SINGLELINE | DT_END_ELLIPSIS, 1000).Width(), Width(text));
    // A rect too narrow even for the dots still draws them rather than failing.
    EXPECT_EQ(Calc(text, DT_SINGLELINE | DT_END_ELLIPSIS, 2).Width(), Width(u"..."));
    const PixelBuffer drawn = Draw(text, {10, 10, 10 + width, 40}, DT_SINGLELINE | DT_END_ELLIPSIS);
    const PixelBuffer clipped = Draw(text, {10, 10, 10 + width, 40}, DT_SINGLELINE);
    // Both drawings have the same rect, so differing pixels show that the flag replaced letters
    // with dots instead of merely clipping.
    EXPECT_FALSE(std::equal(drawn.Data(), drawn.Data() + 240 * 120, clipped.Data()));
}

TEST_F(TextLayout, HostileInputEndsQuickly) {
    // The last break starts no line, so 20000 breaks make 20000 lines and not 20001.
    std::u16string many(20000, u'\n');
    IntRect rect{0, 0, 10, 10};
    EXPECT_EQ(DrawTextInto(nullptr, {}, *font, kLayoutBlack, many, rect, DT_CALCRECT),
              20000 * lineHeight);
    std::u16string words;
    for (int i = 0; i < 5000; ++i) {
        words += u"word &";
    }
    PixelBuffer buffer(240, 120, kLayoutWhite);
    // The measuring call above rewrote the rect, so it is set afresh. The height returned below
    // exceeds 120 because lines past the rect's bottom still count.
    rect = {0, 0, 240, 120};
    EXPECT_GT(DrawTextInto(&buffer, buffer.Bounds(), *font, kLayoutBlack, words, rect,
                           DT_WORDBREAK | DT_EXPANDTABS),
              120);
    for (unsigned format : {DT_CENTER | DT_VCENTER | DT_SINGLELINE, DT_RIGHT | DT_WORDBREAK,
                            DT_BOTTOM | DT_SINGLELINE | DT_CALCRECT}) {
        // The width and height of this rect do not fit in an int, so computing either in plain int
        // would overflow. It is declared inside the loop because a call may change it.
        IntRect huge{INT_MIN, INT_MIN, INT_MAX, INT_MAX};
        DrawTextInto(&buffer, buffer.Bounds(), *font, kLayoutBlack, u"Far away\ttext", huge,
                     format);
        // Only 5 units remain before INT_MAX, so adding a text width or line height to the origin
        // would leave the int range. These calls have no expectations beyond returning.
        IntRect far{INT_MAX - 5, INT_MAX - 5, INT_MAX, INT_MAX};
        DrawTextInto(&buffer, buffer.Bounds(), *font, kLayoutBlack, u"Far away", far, format);
    }
    DrawTextLine(buffer, buffer.Bounds(), *font, kLayoutBlack, INT_MAX, INT_MIN, u"Far away");
    // High surrogates with no low halves form no valid pair, so the ellipsis has to find its cut
    // in text without a single complete character.
    std::u16string surrogates(101, u'\xD83D');
    rect = {0, 0, 30, 20};
    EXPECT_GT(DrawTextInto(&buffer, buffer.Bounds(), *font, kLayoutBlack, surrogates, rect,
                           DT_SINGLELINE | DT_END_ELLIPSIS),
              0);
}

} // namespace
} // namespace gdi::text
