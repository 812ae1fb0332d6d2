// Tests of the text engine: fonts by request, fallback faces, measuring and drawing pixels.
#include "platform/gdi/text_engine.h"

#include <climits>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gdi/text_layout.h"

namespace gdi::text {
namespace {

constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kBlack = 0x000000;

// The box starts inside out, so that the first pixel sets all four sides. If nothing is found it
// stays that way, so the count has to be looked at first.
struct Ink {
    int count = 0;
    IntRect box{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
};

// Counts each pixel that differs from the background, including faint edge pixels. The right and
// bottom sides lie one past the last pixel: a single one at (5, 3) gives the box 5, 3, 6, 4.
Ink FindInk(const PixelBuffer& buffer, std::uint32_t background) {
    Ink ink;
    for (int y = 0; y < buffer.Height(); ++y) {
        for (int x = 0; x < buffer.Width(); ++x) {
            if (buffer.At(x, y) == background) {
                continue;
            }
            ++ink.count;
            ink.box = {std::min(ink.box.left, x), std::min(ink.box.top, y),
                       std::max(ink.box.right, x + 1), std::max(ink.box.bottom, y + 1)};
        }
    }
    return ink;
}

// A positive height asks for the height of the character cell, a negative one for the em height,
// as in a LOGFONT.
std::shared_ptr<Font> Sans(int height, int weight = 400) {
    return OpenFont({u"Tahoma", height, weight, false, false});
}

// The line starts at (4, 4) on a white buffer 40 pixels high. What runs past the width is cut off,
// so ink counts cover the visible part.
PixelBuffer DrawLine(const Font& font, std::u16string_view text, int width = 200) {
    PixelBuffer buffer(width, 40, kWhite);
    DrawTextLine(buffer, buffer.Bounds(), font, kBlack, 4, 4, text);
    return buffer;
}

// The length comes from the first buffer alone, so both must have the same size. The callers
// compare lines drawn at the default width.
bool SamePixels(const PixelBuffer& a, const PixelBuffer& b) {
    return std::equal(a.Data(), a.Data() + a.Width() * a.Height(), b.Data());
}

TEST(TextEngine, CharactersTheSansFaceLacksDrawRealGlyphsNotBoxes) {
    const auto font = Sans(-16);
    const int latinInk = FindInk(DrawLine(*font, u"Ab"), kWhite).count;
    // Makes sure that the Latin ink is a usable measure before the limits below are built on it.
    ASSERT_GT(latinInk, 20);
    // U+E000 has a glyph in no installed face, so it draws the missing-glyph box.
    const PixelBuffer boxes = DrawLine(*font, u"\uE000\uE000");
    struct Case {
        const char* name;
        std::u16string first;
        std::u16string second;
    };
    const Case cases[] = {
        {"Chinese", u"\u4E2D", u"\u6587"},
        {"Greek", u"\u0395", u"\u03BB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PixelBuffer both = DrawLine(*font, c.first + c.second);
        const int ink = FindInk(both, kWhite).count;
        // The limits are loose because scripts differ in density. With a Latin count of 60, the
        // ink has to lie between 21 and 359 pixels.
        EXPECT_GT(ink, latinInk / 3);
        EXPECT_LT(ink, latinInk * 6);
        EXPECT_FALSE(SamePixels(both, boxes));
        // Boxes all look alike; real glyphs of different characters do not.
        EXPECT_FALSE(SamePixels(DrawLine(*font, c.first), DrawLine(*font, c.second)));
    }
}

TEST(TextEngine, BoldIsWiderAndDarkerThanRegular) {
    const auto regular = Sans(-13, 400);
    const auto bold = Sans(-13, 700);
    // The fallback face has no bold of its own, so its bold is made from the regular outlines.
    for (std::u16string_view text : {u"Programs and Settings", u"\u4E2D\u6587\u83DC\u5355"}) {
        SCOPED_TRACE(testing::PrintToString(std::u16string(text)));
        // Width and ink are checked apart: a bold drawn darker but measured with the regular
        // widths would fail here.
        EXPECT_GT(MeasureText(*bold, text, nullptr), MeasureText(*regular, text, nullptr));
        EXPECT_GT(FindInk(DrawLine(*bold, text), kWhite).count,
                  FindInk(DrawLine(*regular, text), kWhite).count);
    }
    // Bold starts at weight 600.
    EXPECT_EQ(Sans(-13, 599).get(), regular.get());
    // The pointers are compared because equal requests share one font object. The regular and bold
    // fonts are still held, so a new object cannot reuse their addresses.
    EXPECT_EQ(Sans(-13, 600).get(), bold.get());
}

TEST(TextEngine, HeightFollowsTheLogicalFontRule) {
    struct Case {
        int height;
        int cell;     // Expected cell height, or 0 to skip.
        int emHeight; // Expected cell less internal leading, or 0 to skip.
    };
    // A height of 0 stands for the default, a cell of 12 pixels. For 20 the whole cell is 20,
    // while for -20 the cell without its internal leading is 20.
    const Case cases[] = {
        {12, 12, 0}, {0, 12, 0}, {20, 20, 0}, {-12, 0, 12}, {-20, 0, 20}, {1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        const FontMetrics metrics = Metrics(*Sans(c.height));
        EXPECT_EQ(metrics.height, metrics.ascent + metrics.descent);
        EXPECT_GT(metrics.averageCharWidth, 0);
        EXPECT_GE(metrics.maxCharWidth, metrics.averageCharWidth);
        if (c.cell != 0) {
            EXPECT_EQ(metrics.height, c.cell);
        }
        if (c.emHeight != 0) {
            EXPECT_EQ(metrics.height - metrics.internalLeading, c.emHeight);
        }
    }
    // An em of 12 pixels needs a taller cell than a cell of 12 pixels.
    EXPECT_GT(Metrics(*Sans(-12)).height, Metrics(*Sans(12)).height);
    EXPECT_GT(MeasureText(*Sans(-12), u"Height", nullptr),
              MeasureText(*Sans(12), u"Height", nullptr));
    // INT_MIN cannot be negated in an int, so the height has to be limited without overflowing.
    // These requests still give a usable font, with a cell of 1 to 4000 pixels.
    for (int hostile : {INT_MIN, INT_MAX, -100000}) {
        const FontMetrics metrics = Metrics(*Sans(hostile));
        EXPECT_GT(metrics.height, 0);
        EXPECT_LE(metrics.height, 4000);
    }
}

TEST(TextEngine, DeviceFaceNamesAndUnknownNamesShareTheSansFace) {
    const std::u16string_view text = u"Settings";
    const auto reference = OpenFont({u"MS Sans Serif", -11, 400, false, false});
    // Covers another device name, the face itself, an empty name, an unknown one and a different
    // letter case. Each must give the same object and not merely an equal one, so fonts are shared
    // by the face that a name resolves to.
    for (std::u16string face : {u"System", u"Tahoma", u"", u"No Such Face", u"tahoma"}) {
        const auto font = OpenFont({face, -11, 400, false, false});
        EXPECT_EQ(font.get(), reference.get());
    }
    const int width = MeasureText(*reference, text, nullptr);
    EXPECT_GT(width, 20);
    EXPECT_EQ(OpenFont({u"MS Sans Serif", -11, 400, false, false}).get(), reference.get());
}

TEST(TextEngine, CumulativeWidthsAreMonotoneAndMatchPrefixes) {
    const auto font = Sans(-12);
    // These mix fallback characters, surrogate pairs, combining marks, control characters and
    // surrogates without a partner, where one code unit is not simply one glyph.
    const std::u16string texts[] = {
        u"Hello, World",
        u"File \u4E2D\u6587 Greek \u03B1\u03B2",
        u"Face \U0001F600 and \U00020000!",
        u"Cafe\u0301 cre\u0300me",
        u"Tab\there\r\n",
        u"\xD800 lone \xDC00",
    };
    for (const std::u16string& text : texts) {
        // Printed as numbers, since a lone surrogate is not valid text.
        SCOPED_TRACE(testing::PrintToString(std::vector<int>(text.begin(), text.end())));
        std::vector<int> cumulative;
        // Entry i holds the width of the first i + 1 code units, so the last entry is the total.
        const int total = MeasureText(*font, text, &cumulative);
        ASSERT_EQ(cumulative.size(), text.size());
        EXPECT_EQ(cumulative.back(), total);
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (i > 0) {
                EXPECT_GE(cumulative[i], cumulative[i - 1]);
            }
            // A high surrogate followed by a low one is a single character, and both entries hold
            // the width up to its end. In "Face " plus an emoji these are entries 5 and 6. A
            // prefix that ends between the two would measure a lone surrogate, so it is not
            // compared.
            const bool pairStart = text[i] >= 0xD800 && text[i] < 0xDC00 && i + 1 < text.size() &&
                                   text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000;
            if (pairStart) {
                EXPECT_EQ(cumulative[i], cumulative[i + 1]);
                continue;
            }
            EXPECT_EQ(MeasureText(*font, std::u16string_view(text).substr(0, i + 1), nullptr),
                      cumulative[i])
                << "prefix of " << i + 1;
        }
    }
    // Starts with old values to show that empty text clears the vector.
    std::vector<int> none{1, 2, 3};
    EXPECT_EQ(MeasureText(*font, u"", &none), 0);
    EXPECT_TRUE(none.empty());
}

// Text of simple characters is measured from their advances without shaping; what is drawn is
// always shaped. Each text is measured, then drawn, and so is each prefix of a short one.
TEST(TextEngine, MeasuringWithoutShapingGivesTheWidthThatIsDrawn) {
    std::vector<std::u16string> texts = {
        u"Program 1234",
        u"&Settings and Options",
        u"AVATAR Toyota WAVE fi ffl office",
        u"Caf\u00E9 cr\u00E8me \u00C5ngstr\u00F6m \u00DF \u0141\u00F3d\u017A \u0219",
        u"\u0391\u03B8\u03AE\u03BD\u03B1 \u041C\u043E\u0441\u043A\u0432\u0430",
        u"Vi\u1EC7t Nam \u2013 \u201Cquoted\u201D \u2026 \u2022 \u20AC5",
        u"\u8BB0\u4E8B\u672C 17",
        u"\u3053\u3093\u306B\u3061\u306F \u30AB\u30BF\u30AB\u30CA \uD55C\uAD6D\uC5B4",
        u"\uFF21\uFF22\uFF23 \u3001\u3002",
    };
    // These need shaping, and are measured by it; joined scripts change their shapes with what
    // follows, so only the whole text is compared.
    const std::vector<std::u16string> shapedTexts = {
        u"Cafe\u0301 cre\u0300me",
        u"\u05E9\u05DC\u05D5\u05DD \u0645\u0631\u062D\u0628\u0627",
        u"Face \U0001F600",
        u"Tab\there",
        u"1\u20442",
    };
    // Every pair of printable ASCII characters, and random texts of the simple scripts.
    for (char16_t a = 0x20; a < 0x7F; ++a) {
        // One string for each first character, with all 95 second ones: 95 times three units makes
        // 285. That is over the prefix limit below, so these strings are compared as a whole.
        std::u16string pairs;
        for (char16_t b = 0x20; b < 0x7F; ++b) {
            pairs += a;
            pairs += b;
            pairs += u' ';
        }
        texts.push_back(pairs);
    }
    const std::u16string alphabet = u"aeiouftlrnkxyzAVWTYLPFJ0123456789 .,;:-'\"&()[]/"
                                    u"\u00E9\u00FC\u00F1\u0107\u03B1\u0436\u4E2D\u6587\u3042";
    // The seed is fixed and the standard defines this generator's output, so the same texts come
    // up on each platform and a failure can be repeated.
    std::mt19937 random(7);
    for (int i = 0; i < 300; ++i) {
        std::u16string text;
        // Lengths run from 1 to 24, below the limit of 30, so each prefix of these texts is
        // checked too.
        for (std::size_t n = 1 + random() % 24; n > 0; --n) {
            text += alphabet[random() % alphabet.size()];
        }
        texts.push_back(text);
    }
    for (const int height : {-11, -12, -24}) {
        for (const int weight : {400, 700}) {
            for (const bool italic : {false, true}) {
                const auto font = OpenFont({u"Tahoma", height, weight, italic, false});
                // The buffer can be tiny because just the returned width is compared, and that
                // does not depend on how much of the line fits.
                PixelBuffer buffer(8, 8);
                for (const std::u16string& text : shapedTexts) {
                    EXPECT_EQ(MeasureText(*font, text, nullptr),
                              DrawTextLine(buffer, buffer.Bounds(), *font, kBlack, 0, 0, text));
                }
                for (const std::u16string& text : texts) {
                    SCOPED_TRACE(
                        testing::PrintToString(std::vector<int>(text.begin(), text.end())));
                    std::vector<int> measured;
                    const int width = MeasureText(*font, text, &measured);
                    EXPECT_EQ(width,
                              DrawTextLine(buffer, buffer.Bounds(), *font, kBlack, 0, 0, text))
                        << "height " << height << ", weight " << weight << ", italic " << italic;
                    // Each prefix of a short text takes what the measure gave it, drawn.
                    if (text.size() > 30) {
                        continue;
                    }
                    for (std::size_t i = 0; i < text.size(); ++i) {
                        EXPECT_EQ(measured[i],
                                  DrawTextLine(buffer, buffer.Bounds(), *font, kBlack, 0, 0,
                                               std::u16string_view(text).substr(0, i + 1)))
                            << "prefix of " << i + 1;
                    }
                }
            }
        }
    }
}

TEST(TextEngine, DrawingBlendsTheColourOverWhatIsThereWithinTheClip) {
    const auto font = Sans(-14);
    constexpr std::uint32_t kBlue = 0x0000C0;
    PixelBuffer buffer(120, 30, kBlue);
    // The text starts at x = 0, left of the clip, and runs on past its right side, so it is cut at
    // both ends.
    const IntRect clip{10, 0, 60, 30};
    const int width = DrawTextLine(buffer, clip, *font, 0xFF0000, 0, 5, u"Wide Caption Text");
    // The returned width is that of the whole text, not of the 50 columns inside the clip.
    EXPECT_GT(width, 60);
    bool partial = false;
    for (int y = 0; y < buffer.Height(); ++y) {
        for (int x = 0; x < buffer.Width(); ++x) {
            const std::uint32_t pixel = buffer.At(x, y);
            if (pixel == kBlue) {
                continue;
            }
            EXPECT_TRUE(clip.Contains(x, y)) << x << "," << y;
            // Neither the text colour nor the background has any green, so a blend of the two
            // cannot have any either.
            EXPECT_EQ(pixel & 0x00FF00u, 0u);
            const std::uint32_t red = pixel >> 16 & 0xFF;
            const std::uint32_t blue = pixel & 0xFF;
            // A pixel that changed must have taken on some of the text's red. Having blue left as
            // well marks a partly covered one.
            EXPECT_GT(red, 0u);
            partial = partial || (red < 0xFF && blue > 0);
        }
    }
    // Anti-aliased edges mix the text colour with the background.
    EXPECT_TRUE(partial);
}

TEST(TextEngine, ManyThreadsDrawAndMeasureAsOneDoes) {
    const std::vector<std::u16string> texts = {
        u"Start", u"Programs", u"\u4E2D\u6587\u5B57", u"Settings \u03A9", u"Today", u"Help &About"};
    // Measured on this thread before the others start and just read afterwards, so the threads can
    // share it without a lock.
    std::vector<int> expected;
    for (const std::u16string& text : texts) {
        expected.push_back(MeasureText(*Sans(-11), text, nullptr));
    }
    std::vector<std::thread> threads;
    // One count for each thread, so that no two write the same element. The counts are read after
    // the joins.
    std::vector<int> failures(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            PixelBuffer buffer(100, 20);
            // The heights run through -9 to -16. In round 0 the threads open -9, -10, -11 and -12,
            // and each moves on by one a round, so a size opened by one thread is soon asked for
            // by another.
            for (int round = 0; round < 40; ++round) {
                // Fresh sizes make the threads open fonts and fallback faces at the same time.
                const auto font = Sans(-(9 + (round + t) % 8));
                for (std::size_t i = 0; i < texts.size(); ++i) {
                    IntRect rect = buffer.Bounds();
                    DrawTextInto(&buffer, buffer.Bounds(), *font, kBlack, texts[i], rect,
                                 DT_SINGLELINE);
                    // The -11 font is requested again each time while the other sizes are being
                    // opened, and its widths must stay those measured by a single thread.
                    if (MeasureText(*Sans(-11), texts[i], nullptr) != expected[i]) {
                        ++failures[static_cast<std::size_t>(t)];
                    }
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(failures, std::vector<int>(4, 0));
}

} // namespace
} // namespace gdi::text
