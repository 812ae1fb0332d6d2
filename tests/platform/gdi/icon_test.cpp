// Tests of icons and image lists: masks keep the background, images XOR over it.
#include "platform/gdi/icon.h"

#include <gtest/gtest.h>

#include "platform/gdi/image_list.h"
#include "tests/platform/gdi/canvas.h"

namespace {

using namespace gdi_test;
using Rows = std::vector<std::string>;

// A monochrome bitmap from rows of '.' (white, a set bit) and '#' (black).
HBITMAP MonoFromArt(const Rows& rows) {
    const int width = static_cast<int>(rows.at(0).size());
    // Rows are padded to whole 16-bit words: a width of 4 takes 2 bytes, and a width of 17 takes
    // 4.
    const int stride = (width + 15) / 16 * 2;
    std::vector<BYTE> bits(static_cast<std::size_t>(stride) * rows.size(), 0);
    for (std::size_t y = 0; y < rows.size(); ++y) {
        for (int x = 0; x < width; ++x) {
            // The leftmost pixel is the highest bit of its byte, so x = 9 sets 0x40 in the second
            // byte. Black pixels keep the zero from the vector.
            if (rows[y][static_cast<std::size_t>(x)] == '.')
                bits[y * static_cast<std::size_t>(stride) + static_cast<std::size_t>(x / 8)] |=
                    static_cast<BYTE>(0x80 >> (x % 8));
        }
    }
    return CreateBitmap(width, static_cast<int>(rows.size()), 1, 1, bits.data());
}

// An icon from a colour image and a mask ('.' keeps the background); without an image, the
// mask holds the AND rows over the XOR rows.
HICON IconFromArt(const Rows& image, const Rows& mask) {
    HBITMAP colour = image.empty() ? nullptr : BitmapFromArt(image);
    HBITMAP maskBitmap = MonoFromArt(mask);
    ICONINFO info{TRUE, 0, 0, maskBitmap, colour};
    HICON icon = CreateIconIndirect(&info);
    // The icon does not depend on these bitmaps any more, so both can go here, and the caller owns
    // just the icon.
    DeleteObject(maskBitmap);
    if (colour)
        DeleteObject(colour);
    return icon;
}

TEST(DrawIconEx, AndsTheMaskThenXorsTheImage) {
    struct Case {
        UINT flags;
        Rows expected;
    };
    // A white image pixel over a transparent mask pixel inverts the background, as on the device.
    const Case cases[] = {
        {DI_NORMAL, {"rgby"}},
        {DI_MASK, {"##.."}},
        {DI_IMAGE, {"rg#."}},
    };
    // Black mask pixels clear the background and white ones keep it; then the image is XORed in.
    // Over blue, the first two pixels become plain red and green, the third is blue XOR black and
    // stays blue, and the fourth is blue XOR white, which is yellow.
    HICON icon = IconFromArt({"rg#."}, {"##.."});
    ASSERT_NE(icon, nullptr);
    for (const Case& c : cases) {
        Canvas canvas(Rows{"bbbb"});
        SetTextColor(canvas.Dc(), kMagenta); // must not colour the mask
        // A width and height of 0 draw the icon at its own size.
        EXPECT_TRUE(DrawIconEx(canvas.Dc(), 0, 0, icon, 0, 0, 0, nullptr, c.flags));
        EXPECT_EQ(canvas.Art(), c.expected) << c.flags;
    }
    EXPECT_TRUE(DestroyIcon(icon));
    // The handle is dead after the first call, so destroying it again must report failure.
    EXPECT_FALSE(DestroyIcon(icon));
}

TEST(DrawIconEx, ScalesAndDrawsMonochromeIcons) {
    HICON colour = IconFromArt({"r#"}, {"#."});
    Canvas scaled(Rows{"bbbb", "bbbb"});
    // The 2 by 1 icon is stretched to 4 by 2, so each of its pixels covers a 2 by 2 block.
    EXPECT_TRUE(DrawIconEx(scaled.Dc(), 0, 0, colour, 4, 2, 0, nullptr, DI_NORMAL));
    EXPECT_EQ(scaled.Art(), (Rows{"rrbb", "rrbb"}));

    // The icon is one row high, half of its mask. The first pixel keeps the blue and XORs white,
    // giving yellow; the second clears it and XORs white, giving white.
    HICON mono = IconFromArt({}, {".#", ".."}); // AND row over XOR row
    ASSERT_NE(mono, nullptr);
    Canvas canvas(Rows{"bb"});
    EXPECT_TRUE(DrawIcon(canvas.Dc(), 0, 0, mono));
    EXPECT_EQ(canvas.Art(), (Rows{"y."}));

    ICONINFO info{};
    // GetIconInfo hands out bitmaps that the caller must delete, apart from the icon itself.
    ASSERT_TRUE(GetIconInfo(colour, &info));
    BITMAP mask{}, image{};
    GetObjectW(info.hbmMask, sizeof mask, &mask);
    GetObjectW(info.hbmColor, sizeof image, &image);
    EXPECT_EQ(mask.bmBitsPixel, 1);
    EXPECT_EQ(image.bmBitsPixel, 32);
    EXPECT_EQ(Art(*gdi::BitmapPixels(info.hbmColor)), (Rows{"r#"}));
    DeleteObject(info.hbmMask);
    DeleteObject(info.hbmColor);
    DestroyIcon(colour);
    DestroyIcon(mono);
    EXPECT_FALSE(DrawIcon(canvas.Dc(), 0, 0, mono));
}

TEST(ImageList, AddMaskedTakesEveryImageOfTheStrip) {
    HIMAGELIST list = ImageList_Create(2, 2, ILC_MASK | ILC_COLOR32, 4, 4);
    HBITMAP strip = BitmapFromArt({"rmgmby", "mrgg#y"});
    // The strip is 6 wide and the images are 2, so one call adds three. The result is the index of
    // the first new image, hence 0 here and 3 for the second call.
    EXPECT_EQ(ImageList_AddMasked(list, strip, kMagenta), 0);
    EXPECT_EQ(ImageList_GetImageCount(list), 3);
    EXPECT_EQ(ImageList_AddMasked(list, strip, kMagenta), 3);
    DeleteObject(strip);

    struct Case {
        UINT style;
        COLORREF background;
        Rows expected;
    };
    // Image 1 is columns 2 and 3 of the strip, "gm" over "gg", with magenta as the transparent
    // colour. A background colour fills that pixel under ILD_NORMAL, while ILD_TRANSPARENT lets
    // the blue canvas show through.
    const Case cases[] = {
        {ILD_NORMAL, CLR_NONE, {"gb", "gg"}}, {ILD_TRANSPARENT, CLR_NONE, {"gb", "gg"}},
        {ILD_NORMAL, kYellow, {"gy", "gg"}},  {ILD_TRANSPARENT, kYellow, {"gb", "gg"}},
        {ILD_MASK, CLR_NONE, {"#.", "##"}},
    };
    for (const Case& c : cases) {
        ImageList_SetBkColor(list, c.background);
        Canvas canvas(Rows{"bbb", "bbb"});
        EXPECT_TRUE(ImageList_Draw(list, 1, canvas.Dc(), 0, 0, c.style));
        // The third canvas column lies outside the image and must stay blue.
        EXPECT_EQ(canvas.Art(), (Rows{c.expected[0] + "b", c.expected[1] + "b"})) << c.style;
    }
    ImageList_Destroy(list);
}

TEST(ImageList, AddTakesTheMaskBitmapOrDrawsOpaque) {
    HBITMAP image = BitmapFromArt({"rg"});
    HBITMAP mask = MonoFromArt({"#."});
    struct Case {
        UINT flags;
        HBITMAP mask;
        Rows expected;
    };
    // The mask counts only in a list created with ILC_MASK. Without a mask, or in a list without
    // that flag, the green pixel is drawn opaque.
    const Case cases[] = {
        {ILC_MASK, mask, {"rb"}},
        {ILC_MASK, nullptr, {"rg"}},
        {ILC_COLOR32, mask, {"rg"}},
    };
    for (const Case& c : cases) {
        HIMAGELIST list = ImageList_Create(2, 1, c.flags, 1, 1);
        EXPECT_EQ(ImageList_Add(list, image, c.mask), 0);
        Canvas canvas(Rows{"bb"});
        ImageList_Draw(list, 0, canvas.Dc(), 0, 0, ILD_TRANSPARENT);
        EXPECT_EQ(canvas.Art(), c.expected) << c.flags;
        ImageList_Destroy(list);
    }
    // The cases share both bitmaps, so they are deleted after the loop.
    DeleteObject(image);
    DeleteObject(mask);
}

TEST(ImageList, IconsGoInAndComeOutWithTheirMasks) {
    HIMAGELIST list = ImageList_Create(4, 1, ILC_MASK, 2, 2);
    HICON icon = IconFromArt({"rg#."}, {"##.."});
    EXPECT_EQ(ImageList_AddIcon(list, icon), 0);
    // Index -1 appends and returns the new index. An existing index is overwritten and returned,
    // so the count stays at 2, and an index past the end gives -1.
    EXPECT_EQ(ImageList_ReplaceIcon(list, -1, icon), 1);
    EXPECT_EQ(ImageList_ReplaceIcon(list, 0, icon), 0);
    EXPECT_EQ(ImageList_ReplaceIcon(list, 5, icon), -1);
    EXPECT_EQ(ImageList_GetImageCount(list), 2);

    Canvas drawn(Rows{"bbbb"});
    EXPECT_TRUE(ImageList_Draw(list, 1, drawn.Dc(), 0, 0, ILD_NORMAL));
    EXPECT_EQ(drawn.Art(), (Rows{"rgby"}));
    // This icon is separate from the list, so it needs its own DestroyIcon below.
    HICON back = ImageList_GetIcon(list, 1, ILD_NORMAL);
    Canvas again(Rows{"bbbb"});
    EXPECT_TRUE(DrawIcon(again.Dc(), 0, 0, back));
    EXPECT_EQ(again.Art(), (Rows{"rgby"}));

    // With two images, index 2 is the first one out of range.
    EXPECT_FALSE(ImageList_Draw(list, 2, drawn.Dc(), 0, 0, ILD_NORMAL));
    EXPECT_FALSE(ImageList_Remove(list, 2));
    EXPECT_TRUE(ImageList_Remove(list, 0));
    EXPECT_EQ(ImageList_GetImageCount(list), 1);
    // Index -1 removes all that is left, whereas 0 above took out a single image.
    EXPECT_TRUE(ImageList_Remove(list, -1));
    EXPECT_EQ(ImageList_GetImageCount(list), 0);
    EXPECT_TRUE(ImageList_Destroy(list));
    EXPECT_FALSE(ImageList_Destroy(list));
    // A destroyed list takes no more icons, and the call answers -1.
    EXPECT_EQ(ImageList_AddIcon(list, icon), -1);
    EXPECT_EQ(ImageList_Create(0, 16, ILC_MASK, 1, 1), nullptr);
    DestroyIcon(icon);
    DestroyIcon(back);
}

} // namespace
