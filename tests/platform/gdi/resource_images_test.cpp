// Tests of icons and bitmaps loaded from a module's pixel-art resources.
#include "platform/gdi/resource_images.h"

#include <gtest/gtest.h>

#include "platform/gdi/icon.h"
#include "platform/kernel/process.h"
#include "platform/kernel/resources.h"
#include "tests/platform/gdi/canvas.h"

namespace {

using namespace gdi_test;
using Rows = std::vector<std::string>;

// The pictures use the canvas letters for their colours ('w' for white) and '-' for transparent,
// so that drawn on magenta a transparent pixel reads 'm' and a white one '.'.
constexpr gdi::PixelArtColour kColours[] = {{'#', 0x000000}, {'w', 0xFFFFFF}, {'r', 0xFF0000},
                                            {'g', 0x00FF00}, {'b', 0x0000FF}, {'y', 0xFFFF00}};

// Drawn on magenta this reads "r#" over ".m".
constexpr const char* kSmallRows[] = {"r#", "w-"};
// This is not an enlarged copy of the small picture, so the result tells which one was used:
// halved to 2 x 2 by taking columns and rows 0 and 2, it would read "rb" over "#-".
constexpr const char* kLargeRows[] = {"rgby", "#--w", "#--w", "byrg"};
// The larger version comes first so that the choice cannot rely on the order.
constexpr gdi::PixelArtImage kTwoSizes[] = {{4, 4, kLargeRows}, {2, 2, kSmallRows}};
// Holds the images and their count, the palette and its count, and the letter that stands for
// transparent. The counts must match the arrays, which are passed as pointers.
constexpr gdi::PixelArt kIcon{kTwoSizes, 2, kColours, std::size(kColours), '-'};

constexpr const char* kBitmapRows[] = {"r-g", "#wb"};
constexpr gdi::PixelArtImage kBitmapImage[] = {{3, 2, kBitmapRows}};
constexpr gdi::PixelArt kBitmap{kBitmapImage, 1, kColours, std::size(kColours), '-'};

// The second row has one letter where the image declares a width of two.
constexpr const char* kShortRows[] = {"r#", "w"};
// The letter Z is neither in the palette nor the transparent one.
constexpr const char* kStrangeRows[] = {"r#", "wZ"};
constexpr gdi::PixelArtImage kShortImage[] = {{2, 2, kShortRows}};
constexpr gdi::PixelArtImage kStrangeImage[] = {{2, 2, kStrangeRows}};
constexpr gdi::PixelArt kShort{kShortImage, 1, kColours, std::size(kColours), '-'};
constexpr gdi::PixelArt kStrange{kStrangeImage, 1, kColours, std::size(kColours), '-'};
constexpr gdi::PixelArt kNoImages{nullptr, 0, kColours, std::size(kColours), '-'};
// Checked while compiling, so the tests below start from pictures known to be well formed or
// malformed, as each needs.
static_assert(gdi::IsWellFormed(kIcon) && gdi::IsWellFormed(kBitmap));
static_assert(!gdi::IsWellFormed(kShort) && !gdi::IsWellFormed(kStrange) &&
              !gdi::IsWellFormed(kNoImages));

constexpr UINT kIconId = 7;
constexpr UINT kBitmapId = 8;
constexpr UINT kShortId = 20;
constexpr UINT kStrangeId = 21;
constexpr UINT kNoImagesId = 22;

// A resource is found by its type and id together. The strange picture is therefore listed twice
// under one id, to reach both the icon and the bitmap path.
constexpr kernel::Resource kResources[] = {
    {kernel::ResourceType::Icon, kIconId, &kIcon},
    {kernel::ResourceType::Bitmap, kBitmapId, &kBitmap},
    {kernel::ResourceType::Icon, kShortId, &kShort},
    {kernel::ResourceType::Icon, kStrangeId, &kStrange},
    {kernel::ResourceType::Bitmap, kStrangeId, &kStrange},
    {kernel::ResourceType::Icon, kNoImagesId, &kNoImages},
};
constexpr kernel::ResourceTable kTable{nullptr, 0, kResources, std::size(kResources)};

// The fixture is built anew for each test, but a name is registered once. If the name is already
// known, the table passed in is ignored, so one name must not be used with two different tables.
const kernel::ProgramImage* Image(const char* name, const kernel::ResourceTable* table) {
    if (!kernel::FindProgramImage(name))
        kernel::RegisterProgramImage({name, nullptr, table});
    return kernel::FindProgramImage(name);
}

class ResourceImagesTest : public ::testing::Test {
protected:
    // Runs even when an ASSERT leaves the test early, so a changed DPI does not reach the tests
    // that follow.
    void TearDown() override { gdi::SetDeviceDpi(96); }

    kernel::AttachedProcess self{
        u"\\Windows\\pictures.exe", {}, Image("gdi-test-pictures", &kTable)};
    // Members are initialized in the order they are declared, so this must stay below self, from
    // which it is read.
    HINSTANCE instance = self.Get().Module();
};

// Measures the colour bitmap. GetIconInfo creates new bitmaps that the caller owns, so both are
// deleted here. A bad icon gives 0 x 0.
SIZE IconSize(HICON icon) {
    ICONINFO info{};
    if (!GetIconInfo(icon, &info))
        return {0, 0};
    BITMAP bitmap{};
    GetObjectW(info.hbmColor, sizeof bitmap, &bitmap);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    return {bitmap.bmWidth, bitmap.bmHeight};
}

// The icon drawn at its own size over magenta.
Rows DrawnOnMagenta(HICON icon) {
    const SIZE size = IconSize(icon);
    // One row of 'm' for each pixel of height, so the places that the icon leaves transparent stay
    // magenta.
    Canvas canvas(Rows(static_cast<std::size_t>(size.cy), std::string(size.cx, 'm')));
    // With a width and height of 0 and no DI_DEFAULTSIZE, the icon is drawn at its actual size.
    // DI_NORMAL applies both the mask and the colours.
    EXPECT_TRUE(DrawIconEx(canvas.Dc(), 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL));
    return canvas.Art();
}

TEST_F(ResourceImagesTest, IconsUseTheVersionOfTheSizeOrScaleTheNextLarger) {
    struct Case {
        int cx, cy;
        UINT flags;
        Rows expected;
    };
    // An exact size uses its own version. 3 x 3 has none, so the 4 x 4 one is scaled: column x is
    // taken from x * 4 / 3, giving 0, 1 and 2. For a width of 6 the sources are 0, 0, 1, 2, 2 and
    // 3, hence "rrgbby". 8 x 8 exceeds both versions and doubles the larger. With one side 0 the
    // other decides, so 0 x 2 gives 2 x 2.
    const Case cases[] = {
        {2, 2, 0, {"r#", ".m"}},
        {4, 4, 0, {"rgby", "#mm.", "#mm.", "byrg"}},
        {0, 2, 0, {"r#", ".m"}},
        {0, 0, 0, {"rgby", "#mm.", "#mm.", "byrg"}},
        {3, 3, 0, {"rgb", "#mm", "#mm"}},
        {1, 1, 0, {"r"}},
        {6, 3, 0, {"rrgbby", "##mmm.", "##mmm."}},
        {8,
         8,
         0,
         {"rrggbbyy", "rrggbbyy", "##mmmm..", "##mmmm..", "##mmmm..", "##mmmm..", "bbyyrrgg",
          "bbyyrrgg"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cx << "x" << c.cy << " flags " << c.flags);
        HICON icon = static_cast<HICON>(
            LoadImageW(instance, MAKEINTRESOURCEW(kIconId), IMAGE_ICON, c.cx, c.cy, c.flags));
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(DrawnOnMagenta(icon), c.expected);
        EXPECT_TRUE(DestroyIcon(icon));
    }
}

TEST_F(ResourceImagesTest, DefaultSizeIsTheLargeIconSizeOfTheDeviceDpi) {
    for (int dpi : {96, 192}) {
        gdi::SetDeviceDpi(dpi);
        // 96 / 3 is 32 and 192 / 3 is 64.
        const LONG expected = dpi / 3;
        HICON loaded = LoadIconW(instance, MAKEINTRESOURCEW(kIconId));
        HICON image = static_cast<HICON>(
            LoadImageW(instance, MAKEINTRESOURCEW(kIconId), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE));
        // LoadIconW and LoadImageW with LR_DEFAULTSIZE must agree. Without that flag, a size of 0
        // x 0 gives the 4 x 4 version, as the test above shows.
        for (HICON icon : {loaded, image}) {
            ASSERT_NE(icon, nullptr) << dpi;
            EXPECT_EQ(IconSize(icon).cx, expected) << dpi;
            EXPECT_EQ(IconSize(icon).cy, expected) << dpi;
            DestroyIcon(icon);
        }
    }
}

TEST_F(ResourceImagesTest, BitmapsKeepTheirSizeUnlessAskedAndTurnTransparentWhite) {
    HBITMAP own = LoadBitmapW(instance, MAKEINTRESOURCEW(kBitmapId));
    ASSERT_NE(own, nullptr);
    // A bitmap has no mask, so its transparent pixels are filled with white, shown as '.'.
    EXPECT_EQ(Art(*gdi::BitmapPixels(own)), (Rows{"r.g", "#.b"}));
    DeleteObject(own);

    struct Case {
        int cx, cy;
        Rows expected;
    };
    // A side of 0 keeps the resource's own length, and the other side is scaled by itself: 6 x 0
    // becomes 6 x 2 with each column doubled, and 0 x 4 becomes 3 x 4 with each row doubled.
    const Case cases[] = {
        {0, 0, {"r.g", "#.b"}},
        {6, 0, {"rr..gg", "##..bb"}},
        {0, 4, {"r.g", "r.g", "#.b", "#.b"}},
    };
    for (const Case& c : cases) {
        HBITMAP bitmap = static_cast<HBITMAP>(
            LoadImageW(instance, MAKEINTRESOURCEW(kBitmapId), IMAGE_BITMAP, c.cx, c.cy, 0));
        ASSERT_NE(bitmap, nullptr) << c.cx << "x" << c.cy;
        EXPECT_EQ(Art(*gdi::BitmapPixels(bitmap)), c.expected) << c.cx << "x" << c.cy;
        DeleteObject(bitmap);
    }
}

TEST_F(ResourceImagesTest, UnknownNamesBadRequestsAndDamagedPicturesGiveNullWithTheReason) {
    struct Case {
        const char* what;
        // MAKEINTRESOURCEW stores a number in the pointer, so this may not point to text and must
        // not be printed. The messages use the description above instead.
        LPCWSTR name;
        UINT type;
        int cx, cy;
        UINT flags;
        DWORD error;
    };
    // The three codes separate the causes: nothing with that type and id, a request that cannot be
    // met, and a resource that exists but is malformed. The wide bitmap is refused for 5000 x 1,
    // although that is few pixels.
    const Case cases[] = {
        {"unknown id", MAKEINTRESOURCEW(999), IMAGE_ICON, 16, 16, 0, ERROR_RESOURCE_NAME_NOT_FOUND},
        {"name that is no id", u"icon", IMAGE_ICON, 16, 16, 0, ERROR_RESOURCE_NAME_NOT_FOUND},
        {"bitmap asked as icon", MAKEINTRESOURCEW(kBitmapId), IMAGE_ICON, 16, 16, 0,
         ERROR_RESOURCE_NAME_NOT_FOUND},
        {"icon asked as bitmap", MAKEINTRESOURCEW(kIconId), IMAGE_BITMAP, 0, 0, 0,
         ERROR_RESOURCE_NAME_NOT_FOUND},
        {"negative size", MAKEINTRESOURCEW(kIconId), IMAGE_ICON, -16, 16, 0,
         ERROR_INVALID_PARAMETER},
        {"huge size", MAKEINTRESOURCEW(kIconId), IMAGE_ICON, 100000, 100000, 0,
         ERROR_INVALID_PARAMETER},
        {"huge bitmap", MAKEINTRESOURCEW(kBitmapId), IMAGE_BITMAP, 5000, 1, 0,
         ERROR_INVALID_PARAMETER},
        {"cursor", MAKEINTRESOURCEW(kIconId), IMAGE_CURSOR, 16, 16, 0, ERROR_INVALID_PARAMETER},
        {"file", u"\\Windows\\a.ico", IMAGE_ICON, 16, 16, LR_LOADFROMFILE, ERROR_INVALID_PARAMETER},
        {"short row", MAKEINTRESOURCEW(kShortId), IMAGE_ICON, 2, 2, 0, ERROR_INVALID_DATA},
        {"colour not in palette", MAKEINTRESOURCEW(kStrangeId), IMAGE_ICON, 0, 0, 0,
         ERROR_INVALID_DATA},
        {"bitmap colour not in palette", MAKEINTRESOURCEW(kStrangeId), IMAGE_BITMAP, 0, 0, 0,
         ERROR_INVALID_DATA},
        {"no images", MAKEINTRESOURCEW(kNoImagesId), IMAGE_ICON, 0, 0, 0, ERROR_INVALID_DATA},
    };
    for (const Case& c : cases) {
        // Cleared before each call so that a code left by the case before cannot pass for this
        // one.
        SetLastError(ERROR_SUCCESS);
        EXPECT_EQ(LoadImageW(instance, c.name, c.type, c.cx, c.cy, c.flags), nullptr) << c.what;
        EXPECT_EQ(GetLastError(), c.error) << c.what;
    }
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(LoadIconW(instance, MAKEINTRESOURCEW(999)), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
    // The last error is not cleared here, but the code expected next differs from the one just
    // checked, so a stale value would fail.
    EXPECT_EQ(LoadBitmapW(instance, MAKEINTRESOURCEW(kStrangeId)), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA);
}

TEST(ResourceImages, AModuleWithoutResourcesFindsNothing) {
    // A process of its own instead of the fixture, whose module has a resource table. Here the
    // table is null.
    kernel::AttachedProcess bare{u"\\Windows\\bare.exe", {}, Image("gdi-test-bare", nullptr)};
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(LoadIconW(nullptr, MAKEINTRESOURCEW(kIconId)), nullptr);
    // The code differs from that for an unknown id: there is no table to search at all.
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
}

} // namespace
