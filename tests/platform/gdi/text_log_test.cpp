// Tests of a DC's text log: which text calls it records, with what boxes, and when it stops.
#include <gtest/gtest.h>

#include <string_view>

#include "platform/gdi/text_log.h"
#include "tests/platform/gdi/canvas.h"

namespace {

using namespace gdi_test;

SIZE ExtentOf(HDC dc, std::u16string_view text) {
    SIZE size{};
    GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &size);
    return size;
}

bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST(TextLog, RecordsTheDrawnTextsInOrderWithTheBoxesTheyWereLaidOutIn) {
    Canvas canvas(200, 60);
    HDC dc = canvas.Dc();
    const SIZE one = ExtentOf(dc, u"1");
    const SIZE calculator = ExtentOf(dc, u"&Calculator");
    gdi::TextLog log;
    ASSERT_TRUE(gdi::SetTextLog(dc, &log));

    RECT row{10, 20, 190, 50};
    DrawTextW(dc, u"1", -1, &row, DT_SINGLELINE | DT_VCENTER);
    // Measuring draws nothing, and neither does an empty text.
    RECT measured = row;
    DrawTextW(dc, u"Measured", -1, &measured, DT_CALCRECT);
    DrawTextW(dc, u"", 0, &row, DT_SINGLELINE);
    ExtTextOutW(dc, 30, 22, 0, nullptr, u"", 0, nullptr);
    // The text is kept as it was passed, prefix and all, and a count cuts it.
    ExtTextOutW(dc, 30, 22, 0, nullptr, u"&Calculator and more", 11, nullptr);

    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].text, u"1");
    const int centredTop = 20 + (30 - one.cy) / 2;
    EXPECT_TRUE(SameRect(log[0].box, RECT{10, centredTop, 10 + one.cx, centredTop + one.cy}))
        << log[0].box.left << "," << log[0].box.top << "," << log[0].box.right << ","
        << log[0].box.bottom;
    EXPECT_EQ(log[1].text, u"&Calculator");
    EXPECT_TRUE(SameRect(log[1].box, RECT{30, 22, 30 + calculator.cx, 22 + calculator.cy}));

    // Without the log the DC records nothing more.
    ASSERT_TRUE(gdi::SetTextLog(dc, nullptr));
    DrawTextW(dc, u"After", -1, &row, DT_SINGLELINE);
    EXPECT_EQ(log.size(), 2u);
}

TEST(TextLog, BoxesAreInTheCoordinatesOfTheDcEvenWhenItsTextIsClippedAway) {
    // A surface DC whose origin lies inside its buffer, clipped to a corner of it.
    gdi::PixelBuffer surface(100, 50);
    HDC dc = gdi::CreateSurfaceDC(&surface, {20, 10}, {20, 10, 30, 20});
    gdi::TextLog log;
    ASSERT_TRUE(gdi::SetTextLog(dc, &log));
    RECT rect{40, 5, 80, 30};
    DrawTextW(dc, u"Far", -1, &rect, DT_SINGLELINE);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].box.left, 40);
    EXPECT_EQ(log[0].box.top, 5);
    DeleteDC(dc);
}

TEST(TextLog, OnlyADcTakesALog) {
    gdi::TextLog log;
    Canvas canvas(4, 4);
    SetLastError(0);
    EXPECT_FALSE(gdi::SetTextLog(reinterpret_cast<HDC>(canvas.Bitmap()), &log));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(gdi::SetTextLog(nullptr, &log));
}

} // namespace
