// Tests of DrawTextW through a DC with captions in scripts the primary sans face lacks.
#include <climits>
#include <string>

#include <gtest/gtest.h>

#include "tests/platform/gdi/canvas.h"

namespace {

using namespace gdi_test;

struct ScriptInk {
    int count = 0;
    RECT box{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
};

ScriptInk InkOf(const gdi::PixelBuffer& pixels) {
    ScriptInk ink;
    for (int y = 0; y < pixels.Height(); ++y) {
        for (int x = 0; x < pixels.Width(); ++x) {
            if (pixels.At(x, y) == 0xFFFFFF)
                continue;
            ++ink.count;
            ink.box = {std::min<LONG>(ink.box.left, x), std::min<LONG>(ink.box.top, y),
                       std::max<LONG>(ink.box.right, x + 1), std::max<LONG>(ink.box.bottom, y + 1)};
        }
    }
    return ink;
}

// A menu caption as the program draws one: the dialog face at 9 points, one line, centred
// vertically in a row.
class Caption {
public:
    explicit Caption(const std::u16string& text) : canvas_(160, 24) {
        LOGFONTW logical{};
        logical.lfHeight = -12;
        logical.lfWeight = FW_NORMAL;
        const std::u16string face = u"MS Sans Serif";
        face.copy(logical.lfFaceName, face.size());
        font_ = CreateFontIndirectW(&logical);
        previous_ = SelectObject(canvas_.Dc(), font_);
        SetBkMode(canvas_.Dc(), TRANSPARENT);
        SetTextColor(canvas_.Dc(), kBlack);
        RECT row{4, 0, 156, 24};
        height_ = DrawTextW(canvas_.Dc(), text.c_str(), -1, &row,
                            DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
        RECT measured{0, 0, 0, 0};
        DrawTextW(canvas_.Dc(), text.c_str(), -1, &measured, DT_SINGLELINE | DT_CALCRECT);
        measuredWidth_ = measured.right - measured.left;
    }
    ~Caption() {
        SelectObject(canvas_.Dc(), previous_);
        DeleteObject(font_);
    }
    Caption(const Caption&) = delete;
    Caption& operator=(const Caption&) = delete;

    const gdi::PixelBuffer& Pixels() const { return canvas_.Pixels(); }
    int Height() const { return height_; }
    int MeasuredWidth() const { return measuredWidth_; }

private:
    Canvas canvas_;
    HFONT font_ = nullptr;
    HGDIOBJ previous_ = nullptr;
    int height_ = 0;
    int measuredWidth_ = 0;
};

bool SameScriptPixels(const gdi::PixelBuffer& a, const gdi::PixelBuffer& b) {
    return std::equal(a.Data(), a.Data() + a.Width() * a.Height(), b.Data());
}

TEST(DrawTextW, ChineseAndGreekCaptionsDrawRealGlyphsInTheRow) {
    struct Case {
        const char* name;
        std::u16string caption;
        std::u16string first;
        std::u16string second;
    };
    const Case cases[] = {
        {"Chinese", u"\u4E2D\u6587\u83DC\u5355", u"\u4E2D", u"\u6587"},
        {"Greek", u"\u0395\u03BB\u03BB\u03B7\u03BD\u03B9\u03BA\u03AC", u"\u0395", u"\u03BB"},
    };
    const Caption latin(u"Programs");
    const int latinInk = InkOf(latin.Pixels()).count;
    ASSERT_GT(latinInk, 20);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Caption caption(c.caption);
        const ScriptInk ink = InkOf(caption.Pixels());
        EXPECT_GT(caption.Height(), 0);
        EXPECT_GT(ink.count, latinInk / 3);
        EXPECT_LT(ink.count, latinInk * 8);
        // The ink stays in the row, starts at its left edge and is as wide as DT_CALCRECT says.
        EXPECT_GE(ink.box.left, 4);
        EXPECT_LE(ink.box.left, 6);
        EXPECT_GT(ink.box.top, 0);
        EXPECT_LT(ink.box.bottom, 24);
        EXPECT_GT(caption.MeasuredWidth(), 0);
        EXPECT_NEAR(ink.box.right - ink.box.left, caption.MeasuredWidth(), 3);
        // Missing-glyph boxes all look alike (U+E000 has no glyph in any face); real glyphs of
        // different characters do not.
        const Caption boxes(std::u16string(c.caption.size(), u'\uE000'));
        EXPECT_FALSE(SameScriptPixels(caption.Pixels(), boxes.Pixels()));
        EXPECT_FALSE(SameScriptPixels(Caption(c.first).Pixels(), Caption(c.second).Pixels()));
    }
}

} // namespace
