// Talvo's icons and its bitmap of batch steps, loaded through the program image's resources.
//
// The picture docs/icons.png is this file's sheet test writing its sheet, which
// scripts/screenshots.sh runs (CTest leaves out the tests named DocPictures..., which only make
// pictures):
//   TALVO_TEST_SHOTS=docs build/tests/res_tests --gtest_filter='*.DocPictures*'
#include "talvo/res/resource_ids.h"
#include "talvo/res/resources.h"

#include "platform/gdi/icon.h"
#include "platform/gdi/image_list.h"
#include "platform/gdi/picture.h"
#include "platform/gdi/resource_images.h"
#include "platform/gdi/surface_dc.h"
#include "platform/kernel/process.h"
#include "platform/kernel/resources.h"
#include "platform/window/window.h"
#include "tests/support/shots.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

// Loads Talvo's icons and its strip of batch steps from a registered program image and judges them
// by their pixels. Each test runs as an attached process whose module handle serves as the
// resource instance. PartsOf splits an icon into mask and colour buffers, which OpaqueCount and
// PixelsOf turn into a coverage figure and a comparable list. The last test draws the pictures
// onto one sheet, looks for the marks they leave and writes a PNG when a path is given.
constexpr UINT kIcons[] = {IDI_PROGRAM,   IDI_DOCUMENT, IDI_PARENT_FOLDER, IDI_PROGRAM_SMALL,
                           IDI_SEPARATOR, IDI_KEY,      IDI_POWER,         IDI_LIGHT_BULB,
                           IDI_COPY,      IDI_PASTE,    IDI_BATCH};
constexpr int kSizes[] = {16, 32};
constexpr int kStepCount = 8;

// The static runs the registration once, however many tests ask, and keeps the pointer found.
const kernel::ProgramImage* TalvoImage() {
    static const kernel::ProgramImage* image = [] {
        kernel::RegisterProgramImage({"res-icons-talvo", nullptr, &TalvoResources()});
        return kernel::FindProgramImage("res-icons-talvo");
    }();
    return image;
}

class IconsTest : public ::testing::Test {
protected:
    // Null when there is no such icon. A loaded icon is the caller's to destroy.
    HICON Load(UINT id, int size) const {
        return static_cast<HICON>(
            LoadImageW(instance, MAKEINTRESOURCEW(id), IMAGE_ICON, size, size, 0));
    }

    kernel::AttachedProcess self{u"\\Program Files\\Talvo\\talvo.exe", {}, TalvoImage()};
    // Must stay below self: members are built in the order declared, and this one reads self.
    HINSTANCE instance = self.Get().Module();
};

// An icon's parts as pixels: its mask (white where transparent) and its colour image.
struct Parts {
    gdi::PixelBuffer mask;
    gdi::PixelBuffer image;
};

// GetIconInfo hands over new bitmaps that the caller must delete, so both are read into buffers
// first and then freed. The icon itself stays with the caller.
Parts PartsOf(HICON icon) {
    ICONINFO info{};
    EXPECT_TRUE(GetIconInfo(icon, &info));
    Parts parts{*gdi::BitmapPixels(info.hbmMask), *gdi::BitmapPixels(info.hbmColor)};
    DeleteObject(info.hbmMask);
    DeleteObject(info.hbmColor);
    return parts;
}

int OpaqueCount(const gdi::PixelBuffer& mask) {
    int count = 0;
    for (int y = 0; y < mask.Height(); ++y) {
        for (int x = 0; x < mask.Width(); ++x)
            count += mask.At(x, y) == 0 ? 1 : 0;
    }
    return count;
}

// Copies the pixels into a vector because vectors can be ordered, which the std::set in the tests
// relies on.
std::vector<std::uint32_t> PixelsOf(const gdi::PixelBuffer& buffer) {
    return {buffer.Data(), buffer.Data() + buffer.Width() * buffer.Height()};
}

TEST_F(IconsTest, EveryIconLoadsAtBothSizesWithADrawingAndClearCorners) {
    for (UINT id : kIcons) {
        for (int size : kSizes) {
            SCOPED_TRACE(testing::Message() << "icon " << id << " at " << size);
            HICON icon = Load(id, size);
            ASSERT_NE(icon, nullptr) << GetLastError();
            const Parts parts = PartsOf(icon);
            ASSERT_EQ(parts.mask.Width(), size);
            ASSERT_EQ(parts.mask.Height(), size);
            // Even the thinnest drawing, the separator line, covers a tenth of the square.
            const int opaque = OpaqueCount(parts.mask);
            // With whole division the drawing needs more than 25 of 256 pixels at size 16 and more
            // than 102 of 1024 at 32.
            EXPECT_GT(opaque, size * size / 10);
            EXPECT_LT(opaque, size * size);
            for (auto [x, y] :
                 {std::pair{0, 0}, {size - 1, 0}, {0, size - 1}, {size - 1, size - 1}})
                EXPECT_EQ(parts.mask.At(x, y), 0xFFFFFFu) << "corner " << x << "," << y;
            EXPECT_TRUE(DestroyIcon(icon));
        }
    }
}

TEST_F(IconsTest, EachIconIsItsOwnPictureAndTheProgramHasOneInTwoSizes) {
    std::set<std::vector<std::uint32_t>> seen;
    for (UINT id : kIcons) {
        // This one shows the same picture as IDI_PROGRAM, as the end of the test checks, so it
        // would fail the insert below.
        if (id == IDI_PROGRAM_SMALL)
            continue;
        HICON icon = Load(id, 16);
        ASSERT_NE(icon, nullptr) << id;
        // The insert reports false when an earlier icon has the same colour image; masks are not
        // compared.
        EXPECT_TRUE(seen.insert(PixelsOf(PartsOf(icon).image)).second) << "icon " << id;
        DestroyIcon(icon);
    }
    HICON large = Load(IDI_PROGRAM, 32);
    HICON small = Load(IDI_PROGRAM_SMALL, 32);
    EXPECT_EQ(PixelsOf(PartsOf(large).image), PixelsOf(PartsOf(small).image));
    DestroyIcon(large);
    DestroyIcon(small);
}

TEST_F(IconsTest, TheLoadersDefaultsAndTheMissingIcon120) {
    HICON standard = LoadIconW(instance, MAKEINTRESOURCEW(IDI_PROGRAM));
    ASSERT_NE(standard, nullptr);
    EXPECT_EQ(PartsOf(standard).mask.Width(), GetSystemMetrics(SM_CXICON));
    DestroyIcon(standard);
    // The icon cache asks for 120 between the key and the light bulb; there is none.
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(Load(120, 16), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
    // Ids are looked up by resource type: IDI_BATCH names an icon, so no bitmap is found under it.
    EXPECT_EQ(LoadBitmapW(instance, MAKEINTRESOURCEW(IDI_BATCH)), nullptr);
}

TEST_F(IconsTest, BatchStepStripSplitsIntoEightDistinctMaskedImages) {
    HBITMAP strip = LoadBitmapW(instance, MAKEINTRESOURCEW(IDB_BATCH_STEPS));
    ASSERT_NE(strip, nullptr);
    BITMAP info{};
    ASSERT_EQ(GetObjectW(strip, sizeof info, &info), static_cast<int>(sizeof info));
    EXPECT_EQ(info.bmWidth, 16 * kStepCount);
    EXPECT_EQ(info.bmHeight, 16);

    HIMAGELIST list = ImageList_Create(16, 16, ILC_MASK | ILC_COLOR, 1, 2);
    // Cuts the strip by the list's width, 128 / 16 = 8 images, turns white into clear and returns
    // the index of the first, 0. The list starts with room for one image and has to grow.
    ASSERT_EQ(ImageList_AddMasked(list, strip, RGB(255, 255, 255)), 0);
    ASSERT_EQ(ImageList_GetImageCount(list), kStepCount);
    std::set<std::vector<std::uint32_t>> seen;
    for (int i = 0; i < kStepCount; ++i) {
        SCOPED_TRACE(testing::Message() << "step image " << i);
        HICON icon = ImageList_GetIcon(list, i, ILD_NORMAL);
        ASSERT_NE(icon, nullptr);
        const Parts parts = PartsOf(icon);
        EXPECT_GT(OpaqueCount(parts.mask), 16 * 16 / 8);
        EXPECT_LT(OpaqueCount(parts.mask), 16 * 16);
        EXPECT_TRUE(seen.insert(PixelsOf(parts.image)).second);
        DestroyIcon(icon);
    }
    // The list has its own copy of the pixels, so strip is still to be deleted here.
    ImageList_Destroy(list);
    DeleteObject(strip);
}

// The sheet: every icon at 16 and 32 pixels on the window colour and on the highlight, the
// step strip through an image list as the batch editor draws it, and the same three times
// larger below.
TEST_F(IconsTest, DocPicturesOfEveryIconOnBothBackgrounds) {
    constexpr int kCell = 40, kLabel = 14, kTop = 4;
    const int columns = static_cast<int>(std::size(kIcons));
    // Eleven icons give a width of 11 * 40 + 8 = 448, and the height is 14 + 2 * 60 + 16 + 24 =
    // 174: the labels, two bands of icons and room for the step strip.
    const int width = columns * kCell + 8, height = kLabel + 2 * (16 + 32 + 12) + 16 + 24;
    gdi::PixelBuffer sheet(width, height, 0xFFFFFF);
    // Draws straight into sheet, which lets inked read the result at once and means sheet must
    // outlive dc.
    HDC dc = gdi::CreateSurfaceDC(&sheet, {0, 0}, sheet.Bounds());
    HBRUSH highlight = CreateSolidBrush(GetSysColor(COLOR_HIGHLIGHT));
    const RECT lower{0, kLabel + 16 + 32 + 8, width, kLabel + 2 * (16 + 32 + 12)};
    FillRect(dc, &lower, highlight);
    SetBkMode(dc, TRANSPARENT);

    auto inked = [&](int x, int y, int size, std::uint32_t background) {
        for (int dy = 0; dy < size; ++dy) {
            for (int dx = 0; dx < size; ++dx) {
                if (sheet.At(x + dx, y + dy) != background)
                    return true;
            }
        }
        return false;
    };
    // GetSysColor gives a COLORREF, converted here to the buffer's pixel form. With any other
    // value inked would be true of the bare band.
    const std::uint32_t highlightPixel =
        gdi::Rgb(GetRValue(GetSysColor(COLOR_HIGHLIGHT)), GetGValue(GetSysColor(COLOR_HIGHLIGHT)),
                 GetBValue(GetSysColor(COLOR_HIGHLIGHT)));
    for (int column = 0; column < columns; ++column) {
        const UINT id = kIcons[static_cast<std::size_t>(column)];
        const int x = 4 + column * kCell;
        const std::u16string label = Utf8ToWide(std::to_string(id));
        RECT labelRect{x, 0, x + kCell, kLabel};
        DrawTextW(dc, label.c_str(), -1, &labelRect, DT_SINGLELINE | DT_LEFT | DT_NOPREFIX);
        // From y = 18 the icons go at 18 and 36 on white, then at 78 and 96 on the highlight band,
        // which runs from 70 to 134.
        int y = kLabel + kTop;
        for (std::uint32_t background : {0xFFFFFFu, highlightPixel}) {
            for (int size : kSizes) {
                HICON icon = Load(id, size);
                ASSERT_NE(icon, nullptr) << id;
                // Width and height of 0 without DI_DEFAULTSIZE draw the icon at its own size.
                EXPECT_TRUE(DrawIconEx(dc, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL));
                EXPECT_TRUE(inked(x, y, size, background)) << id << " at " << size;
                DestroyIcon(icon);
                y += size + 2;
            }
            y += 8;
        }
    }
    HBITMAP strip = LoadBitmapW(instance, MAKEINTRESOURCEW(IDB_BATCH_STEPS));
    HIMAGELIST list = ImageList_Create(16, 16, ILC_MASK | ILC_COLOR, 1, 2);
    ImageList_AddMasked(list, strip, RGB(255, 255, 255));
    const int stripTop = kLabel + 2 * (16 + 32 + 12) + 4;
    // The second copy of the strip runs from x = 168 to 324, inside this band from 164 to 328.
    const RECT stripBand{4 + kStepCount * 20, stripTop - 2, 8 + 2 * kStepCount * 20, stripTop + 18};
    FillRect(dc, &stripBand, highlight);
    for (int i = 0; i < kStepCount; ++i) {
        const int x = 4 + i * 20;
        EXPECT_TRUE(ImageList_Draw(list, i, dc, x, stripTop, ILD_TRANSPARENT));
        EXPECT_TRUE(inked(x, stripTop, 16, 0xFFFFFF)) << "step image " << i;
        EXPECT_TRUE(
            ImageList_Draw(list, i, dc, x + 4 + kStepCount * 20, stripTop, ILD_TRANSPARENT));
    }
    ImageList_Destroy(list);
    DeleteObject(strip);

    // The same picture three times larger, pixel for pixel, below.
    HDC copy = CreateCompatibleDC(nullptr);
    HBITMAP topBitmap = gdi::CreateBitmapFromPixels(sheet);
    HGDIOBJ old = SelectObject(copy, topBitmap);
    // One sheet height for the plain copy and three for the enlarged one: 1344 by 696 pixels.
    gdi::PixelBuffer result(width * 3, height * 4, 0xFFFFFF);
    HDC resultDc = gdi::CreateSurfaceDC(&result, {0, 0}, result.Bounds());
    BitBlt(resultDc, 0, 0, width, height, copy, 0, 0, SRCCOPY);
    StretchBlt(resultDc, 0, height, width * 3, height * 3, copy, 0, 0, width, height, SRCCOPY);
    // A bitmap cannot be deleted while a DC has it selected, so the old one goes back first.
    SelectObject(copy, old);
    DeleteObject(topBitmap);
    DeleteDC(copy);
    DeleteDC(resultDc);
    DeleteObject(highlight);
    DeleteDC(dc);

    if (const auto path = testing_support::ShotPath("icons.png"); !path.empty()) {
        std::string png;
        ASSERT_TRUE(gdi::EncodePng(result, png));
        std::ofstream(path, std::ios::binary) << png;
    }
}

} // namespace
