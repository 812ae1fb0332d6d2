// The owner-drawn renderer driven directly: measures, number hints, backgrounds with pictures,
// separators, fonts, the menu-size cache and the digit keys.
#include "renderer_test_support.h"

#include <climits>
#include <string>

namespace skin_test {
namespace {

// What an entry should look like, drawn with plain GDI calls at the places given.
struct Expected {
    COLORREF background;
    COLORREF text;
    int iconX;
    int iconTop;
    int icon;
    const char16_t* hint; // null for none
    int hintX;
    const char16_t* caption;
    int captionX;
    int captionTop;
};

void DrawExpected(Canvas& canvas, HIMAGELIST icons, const RECT& rect, const Expected& e) {
    HDC dc = canvas.Dc();
    HBRUSH brush = CreateSolidBrush(e.background);
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
    ImageList_Draw(icons, e.icon, dc, e.iconX, e.iconTop, ILD_TRANSPARENT);
    SetTextColor(dc, e.text);
    SetBkMode(dc, TRANSPARENT);
    if (e.hint) {
        RECT hint{e.hintX, rect.top, rect.right, rect.bottom};
        DrawTextW(dc, e.hint, -1, &hint, DT_VCENTER);
    }
    RECT caption{e.captionX, e.captionTop, rect.right, rect.bottom};
    DrawTextW(dc, e.caption, -1, &caption, DT_VCENTER);
}

// The first pixel where two canvases differ inside rect, as text, or empty.
std::string FirstDifference(const Canvas& a, const Canvas& b, const RECT& rect) {
    for (int y = rect.top; y < rect.bottom; ++y)
        for (int x = rect.left; x < rect.right; ++x)
            if (a.At(x, y) != b.At(x, y))
                return "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
    return {};
}

TEST_F(RendererFixture, AnOrdinaryItemMeasuresCaptionIconGapsAndMargin) {
    HTREEITEM settings = AddItem(u"Settings", 1);
    HTREEITEM nested = AddItem(u"Settings", 1, 0, false);
    HTREEITEM left = AddItem(u"Settings", 1, 1, true);
    styles[1].offset[0] = 30;

    HDC screen = GetDC(nullptr);
    SIZE caption{};
    GetTextExtentExPointW(screen, u"Settings", 8, 0, nullptr, nullptr, &caption);
    ReleaseDC(nullptr, screen);
    ASSERT_EQ(caption.cx, 50) << "the example needs a caption 50 pixels wide";

    MEASUREITEMSTRUCT measure = Measure(Data(settings));
    EXPECT_EQ(measure.itemWidth, 97u); // 50 + 16 + 15 + 3 x 2 + 10
    EXPECT_EQ(measure.itemHeight, 20u);
    // Below the top level the margin is Offset2, whether or not a second picture exists.
    styles[0].offset[1] = 3;
    EXPECT_EQ(Measure(Data(nested)).itemWidth, 90u);
    // The left soft-key menu's items take its own style.
    EXPECT_EQ(Measure(Data(left)).itemWidth, 117u);

    // Separators and "More" entries get a height and keep the width they were given.
    for (ULONG_PTR data : {0x800u, 0x801u, 0x802u, 0x803u}) {
        measure = Measure(data);
        EXPECT_EQ(measure.itemHeight, 10u);
        EXPECT_EQ(measure.itemWidth, 55u);
    }
    for (ULONG_PTR data : {0u, 1u, 2u, 3u}) {
        measure = Measure(data);
        EXPECT_EQ(measure.itemHeight, 20u);
        EXPECT_EQ(measure.itemWidth, 55u);
    }
}

TEST_F(RendererFixture, AtTwiceTheDpiEveryFixedSizeDoubles) {
    SetDpi(192);
    for (SkinStyle& style : styles)
        style.SetDefaults();
    HTREEITEM settings = AddItem(u"Settings", 1);
    HDC screen = GetDC(nullptr);
    SIZE caption{};
    GetTextExtentExPointW(screen, u"Settings", 8, 0, nullptr, nullptr, &caption);
    ReleaseDC(nullptr, screen);

    const MEASUREITEMSTRUCT measure = Measure(Data(settings));
    EXPECT_EQ(measure.itemWidth, static_cast<UINT>(caption.cx + 94)); // 32 + 30 + 3 x 4 + 20
    EXPECT_EQ(measure.itemHeight, 40u);
    EXPECT_EQ(Measure(0x800).itemHeight, 20u);
    EXPECT_EQ(Measure(1).itemHeight, 40u);
}

TEST_F(RendererFixture, MarginsBeyondAnyScreenNeitherOverflowNorGoNegative) {
    HTREEITEM item = AddItem(u"Settings", 1);
    styles[0].offset[0] = INT32_MAX;
    EXPECT_EQ(Measure(Data(item)).itemWidth, static_cast<UINT>(INT_MAX));
    styles[0].offset[0] = INT32_MIN;
    EXPECT_EQ(Measure(Data(item)).itemWidth, 0u);
    Canvas canvas(120, 40);
    SetPicture(styles[0], 0, 120, 40, Gradient);
    for (LONG margin : {INT32_MAX, INT32_MIN}) {
        styles[0].offset[0] = margin;
        Draw(canvas, Data(item), RECT{0, 0, 120, 20}, false);
        Draw(canvas, Data(item), RECT{0, 20, 120, 40}, true);
        // A margin past the item's right edge, or before its left one, keeps the picture
        // across the selected item.
        EXPECT_EQ(canvas.At(119, 39), Gradient(119, 39)) << margin;
    }
}

struct HintCase {
    const char* name;
    int dpi;
    int position; // -1: the "More" entry
    DWORD option;
    const char16_t* hint;
};

TEST_F(RendererFixture, NumberHintsShowRowsZeroToTenAndTheMoreEntry) {
    const HintCase cases[] = {
        {"row 3", 96, 3, 0, u"3"},
        {"row 1", 96, 1, 0, u"1"},
        {"row 9", 96, 9, 0, u"9"},
        {"an uncounted item", 96, 0, 0, u"0"},
        {"row 10 is 0", 96, 10, 0, u"0"},
        {"row 11 has none", 96, 11, 0, nullptr},
        {"row 31 has none", 96, 31, 0, nullptr},
        {"bit 2 hides it", 96, 3, 4, nullptr},
        {"bit 2 hides row 10 too", 96, 10, 4, nullptr},
        {"More", 96, -1, 0, u"0"},
        {"More keeps it under bit 2", 96, -1, 4, u"0"},
        {"row 3 at 192 dpi", 192, 3, 0, u"3"},
        {"row 11 at 192 dpi", 192, 11, 0, nullptr},
        {"More at 192 dpi", 192, -1, 4, u"0"},
    };
    for (const HintCase& c : cases) {
        SetDpi(c.dpi);
        MakeIcons();
        styles[0].SetDefaults();
        styles[0].option = c.option;
        const int s = c.dpi / 96;
        const bool more = c.position < 0;
        const ULONG_PTR data = more ? 1 : Data(AddItem(u"Mail", c.position));
        const RECT rect{0, 0, 120 * s, 20 * s};
        Canvas drawn(120 * s, 20 * s);
        Draw(drawn, data, rect);

        // Margin 10, icon 2 further, hint 2 after the icon, caption 10 after the hint; the icon
        // is centred in the row, and text without a hint starts at the icon's top.
        const int iconX = 12 * s, textX = 30 * s;
        Expected e{GetSysColor(COLOR_MENU),
                   GetSysColor(COLOR_MENUTEXT),
                   iconX,
                   2 * s,
                   more ? 1 : 2,
                   c.hint,
                   textX,
                   more ? u"More" : u"Mail",
                   c.hint ? textX + 10 * s : textX,
                   c.hint ? 0 : 2 * s};
        Canvas expected(120 * s, 20 * s);
        DrawExpected(expected, icons, rect, e);
        EXPECT_EQ(FirstDifference(drawn, expected, rect), "") << c.name;
        // The hint is really there: the same entry without one differs.
        if (c.hint) {
            Canvas bare(120 * s, 20 * s);
            e.hint = nullptr;
            e.captionX = textX;
            e.captionTop = 2 * s;
            DrawExpected(bare, icons, rect, e);
            EXPECT_NE(FirstDifference(drawn, bare, rect), "") << c.name;
        }
    }
}

TEST_F(RendererFixture, ASelectedItemOverAPictureKeepsItOnlyInItsMarginStrip) {
    SkinStyle& style = styles[0];
    style.BackGroundSelectedColor = RGB(0, 0, 128);
    HTREEITEM item = AddItem(u"Mail", 3);
    const RECT rect{0, 40, 120, 60};

    // Left-aligned and as wide as the menu: the strip shows the picture, the rest is the colour.
    SetPicture(style, 0, 120, 200, Gradient);
    Canvas canvas(120, 200);
    Draw(canvas, Data(item), rect, true);
    for (int y = 40; y < 60; ++y) {
        for (int x = 0; x < 10; ++x)
            ASSERT_EQ(canvas.At(x, y), Gradient(x, y)) << x << "," << y;
        for (int x : {10, 11, 100, 119})
            ASSERT_EQ(canvas.At(x, y), Pixel(RGB(0, 0, 128))) << x << "," << y;
    }
    // The selected text colour: some caption pixels are exactly it.
    bool textSeen = false;
    for (int y = 40; y < 60; ++y)
        for (int x = 40; x < 70; ++x)
            textSeen = textSeen || canvas.At(x, y) == Pixel(style.TextSelectedColor);
    EXPECT_TRUE(textSeen);

    // Centred and 4 pixels narrower: 2 columns of colour, then the picture up to the margin.
    SetPicture(style, 0, 116, 200, Gradient);
    style.option = 2 << 8;
    Canvas centred(120, 200);
    Draw(centred, Data(item), rect, true);
    for (int y = 40; y < 60; ++y) {
        for (int x = 0; x < 2; ++x)
            ASSERT_EQ(centred.At(x, y), Pixel(RGB(0, 0, 128))) << x << "," << y;
        for (int x = 2; x < 10; ++x)
            ASSERT_EQ(centred.At(x, y), Gradient(x - 2, y)) << x << "," << y;
        ASSERT_EQ(centred.At(10, y), Pixel(RGB(0, 0, 128)));
        ASSERT_EQ(centred.At(119, y), Pixel(RGB(0, 0, 128)));
    }

    // Right-aligned and narrow, so it never reaches the strip: the picture stays where it is.
    SetPicture(style, 0, 30, 200, Gradient);
    style.option = 3 << 8;
    Canvas right(120, 200);
    Draw(right, Data(item), rect, true);
    for (int y = 40; y < 60; ++y) {
        ASSERT_EQ(right.At(0, y), Pixel(RGB(0, 0, 128)));
        ASSERT_EQ(right.At(89, y), Pixel(RGB(0, 0, 128)));
        for (int x = 90; x < 120; ++x)
            ASSERT_EQ(right.At(x, y), Gradient(x - 90, y)) << x << "," << y;
    }
}

TEST_F(RendererFixture, SelectedRowsThePictureDoesNotReachTakeTheSelectedColour) {
    SkinStyle& style = styles[0];
    style.BackGroundSelectedColor = RGB(0, 0, 128);
    // 30 rows at the top of a menu of 100: an item on rows 20 to 39 reaches 10 rows below it,
    // an item on rows 60 to 79 lies wholly below it.
    SetPicture(style, 0, 120, 30, Gradient);
    HTREEITEM item = AddItem(u"Mail", 3);
    Canvas canvas(120, 100);
    Draw(canvas, Data(item), RECT{0, 20, 120, 40}, true);
    Draw(canvas, Data(item), RECT{0, 60, 120, 80}, true);
    for (int x = 0; x < 10; ++x) {
        for (int y = 20; y < 30; ++y)
            ASSERT_EQ(canvas.At(x, y), Gradient(x, y)) << x << "," << y;
        for (int y : {30, 39, 60, 79})
            ASSERT_EQ(canvas.At(x, y), Pixel(RGB(0, 0, 128))) << x << "," << y;
    }
}

TEST_F(RendererFixture, RowsAboveAndBelowAShorterCentredPictureTakeItsEdgeRowColours) {
    SkinStyle& style = styles[0];
    // 60 rows centred in a menu of 200 rows: menu rows 70 to 129. Pixels (0, 0) and (0, 59)
    // differ from the rest of their rows, so the fills show which pixel they took.
    const std::uint32_t top = gdi::Rgb(250, 10, 10), bottom = gdi::Rgb(10, 10, 250);
    const auto picture = [&](int x, int y) {
        if (x == 0 && y == 0)
            return top;
        if (x == 0 && y == 59)
            return bottom;
        return Gradient(x, y);
    };
    SetPicture(style, 0, 120, 60, picture);
    style.option = 2 << 10;
    HTREEITEM item = AddItem(u"Mail", 3);
    Canvas canvas(120, 200);
    for (int row = 0; row < 10; ++row)
        Draw(canvas, Data(item), RECT{0, row * 20, 120, row * 20 + 20});

    // Columns 0 to 9 (the margin) and 100 to 119 hold no content.
    for (int y = 0; y < 200; ++y) {
        for (int x : {0, 5, 9, 100, 119}) {
            const std::uint32_t want = y < 70 ? top : y >= 130 ? bottom : picture(x, y - 70);
            ASSERT_EQ(canvas.At(x, y), want) << x << "," << y;
        }
    }
}

TEST_F(RendererFixture, ColumnsBesideANarrowerCentredPictureTakeTheBackgroundColour) {
    SkinStyle& style = styles[0];
    style.BackGroundColor = RGB(200, 220, 240);
    SetPicture(style, 0, 40, 200, Gradient);
    style.option = 2 << 8;
    HTREEITEM item = AddItem(u"Mail", 3);
    Canvas canvas(120, 200);
    const RECT rect{0, 60, 120, 80};
    Draw(canvas, Data(item), rect);
    for (int y = 60; y < 80; ++y) {
        for (int x : {0, 9})
            ASSERT_EQ(canvas.At(x, y), Pixel(style.BackGroundColor)) << x << "," << y;
        for (int x = 80; x < 120; ++x)
            ASSERT_EQ(canvas.At(x, y), Pixel(style.BackGroundColor)) << x << "," << y;
        // The picture spans columns 40 to 79; beyond the caption it is untouched.
        for (int x : {70, 79})
            ASSERT_EQ(canvas.At(x, y), Gradient(x - 40, y)) << x << "," << y;
    }
}

TEST_F(RendererFixture, AnInvalidSelectedColourKeepsThePictureWithTheSelectedTextAndFont) {
    HTREEITEM item = AddItem(u"Mail", 3);
    const RECT rect{0, 20, 120, 40};
    for (SkinStyle& style : styles) {
        SetPicture(style, 0, 120, 200, Gradient);
        style.BackGroundColor = RGB(250, 250, 250);
    }
    // Selected under an invalid selected colour...
    styles[0].BackGroundSelectedColor = SKIN_COLOR_NONE;
    styles[0].TextSelectedColor = RGB(200, 0, 0);
    styles[0].selectFont = CreateSkinFont(9, 3);
    Canvas selected(120, 200);
    Draw(selected, Data(item), rect, true);
    // ... looks like the unselected entry drawn in the selected colour and font.
    styles[0].TextColor = RGB(200, 0, 0);
    styles[0].textFont = CreateSkinFont(9, 3);
    Canvas unselected(120, 200);
    Draw(unselected, Data(item), rect, false);
    EXPECT_EQ(FirstDifference(selected, unselected, rect), "");

    // And differs from the entry in its normal text colour and font.
    styles[0].TextColor = GetSysColor(COLOR_MENUTEXT);
    DeleteObject(styles[0].textFont);
    styles[0].textFont = nullptr;
    Canvas normal(120, 200);
    Draw(normal, Data(item), rect, false);
    EXPECT_NE(FirstDifference(selected, normal, rect), "");
}

TEST_F(RendererFixture, SeparatorsDrawALineInLineColourAcrossTheItem) {
    SkinStyle& style = styles[0];
    style.LineColor = RGB(10, 200, 30);
    style.BackGroundColor = RGB(250, 250, 250);
    Canvas canvas(120, 40);
    HGDIOBJ penBefore = GetCurrentObject(canvas.Dc(), OBJ_PEN);
    // Without a picture the line runs from 8 to 8 before the right edge, in the middle row.
    Draw(canvas, 0x801, RECT{0, 10, 120, 20});
    EXPECT_EQ(canvas.At(7, 15), Pixel(style.BackGroundColor));
    EXPECT_EQ(canvas.At(8, 15), Pixel(style.LineColor));
    EXPECT_EQ(canvas.At(111, 15), Pixel(style.LineColor));
    EXPECT_EQ(canvas.At(112, 15), Pixel(style.BackGroundColor));
    EXPECT_EQ(canvas.At(50, 14), Pixel(style.BackGroundColor));
    EXPECT_EQ(canvas.At(50, 16), Pixel(style.BackGroundColor));
    EXPECT_EQ(GetCurrentObject(canvas.Dc(), OBJ_PEN), penBefore);

    // Over a picture it starts 8 after the margin.
    style.offset[0] = 20;
    SetPicture(style, 0, 120, 40, Gradient);
    Draw(canvas, 0x801, RECT{0, 20, 120, 30});
    EXPECT_EQ(canvas.At(27, 25), Gradient(27, 25));
    EXPECT_EQ(canvas.At(28, 25), Pixel(style.LineColor));
    EXPECT_EQ(canvas.At(111, 25), Pixel(style.LineColor));
}

TEST_F(RendererFixture, ItemsBelowTheTopLevelUseTheSecondPictureAndItsMarginWhenThereIsOne) {
    SkinStyle& style = styles[0];
    style.offset[0] = 30;
    style.offset[1] = 6;
    SetPicture(style, 0, 120, 40, [](int, int) { return gdi::Rgb(200, 0, 0); });
    HTREEITEM nested = AddItem(u"Mail", 3, 0, false);
    const RECT rect{0, 0, 120, 20};

    // No second picture: the first picture with its own margin; the icon sits 2 after it.
    Canvas first(120, 40);
    Draw(first, Data(nested), rect);
    EXPECT_EQ(first.At(30 + 2 + 5, 10), Pixel(IconColour(2)));
    EXPECT_EQ(first.At(30 + 1, 10), gdi::Rgb(200, 0, 0));

    SetPicture(style, 1, 120, 40, [](int, int) { return gdi::Rgb(0, 0, 200); });
    Canvas second(120, 40);
    Draw(second, Data(nested), rect);
    EXPECT_EQ(second.At(0, 10), gdi::Rgb(0, 0, 200));
    EXPECT_EQ(second.At(6 + 2 + 5, 10), Pixel(IconColour(2)));
    // Separators below the top level (data 0x800) take the second picture too.
    Draw(second, 0x800, RECT{0, 20, 120, 30});
    EXPECT_EQ(second.At(0, 25), gdi::Rgb(0, 0, 200));
    EXPECT_EQ(second.At(6 + 8, 25), Pixel(style.LineColor));
    // The top level keeps the first.
    Draw(second, 0x801, RECT{0, 30, 120, 40});
    EXPECT_EQ(second.At(0, 35), gdi::Rgb(200, 0, 0));
    EXPECT_EQ(second.At(30 + 8, 35), Pixel(style.LineColor));
}

TEST_F(RendererFixture, TheMenuSizeIsLearntOncePerMenuUntilTheSizesAreCleared) {
    SkinStyle& style = styles[0];
    // A picture of 20 rows, each its own green, at the bottom of the menu: the row an item
    // shows tells the menu size it was placed by.
    SetPicture(style, 0, 120, 20,
               [](int, int y) { return gdi::Rgb(0, static_cast<std::uint8_t>(100 + y), 0); });
    style.option = 3 << 10;
    HTREEITEM item = AddItem(u"Mail", 3);
    const std::uint32_t pictureRow10 = gdi::Rgb(0, 110, 0), topRow = gdi::Rgb(0, 100, 0);

    Canvas tall(120, 100);
    Draw(tall, Data(item), RECT{0, 80, 120, 100});
    EXPECT_EQ(tall.At(0, 90), pictureRow10);
    EXPECT_EQ(currentMenuSize.width, 120);
    EXPECT_EQ(currentMenuSize.height, 100);
    ASSERT_EQ(style.menuSizes.size(), 1u);

    // The same menu drawn into a smaller bitmap is still placed by the size it was first seen
    // at: rows 40 to 59 lie above the picture.
    Canvas small(120, 60);
    Draw(small, Data(item), RECT{0, 40, 120, 60});
    EXPECT_EQ(small.At(0, 50), topRow);
    EXPECT_EQ(currentMenuSize.height, 100);
    // Another menu is placed by its own bitmap.
    Draw(small, Data(item), RECT{0, 40, 120, 60}, false, 0xC00004);
    EXPECT_EQ(small.At(0, 50), pictureRow10);
    EXPECT_EQ(style.menuSizes.size(), 2u);

    style.ClearMenuSizes();
    Canvas again(120, 60);
    Draw(again, Data(item), RECT{0, 40, 120, 60});
    EXPECT_EQ(again.At(0, 50), pictureRow10);
    EXPECT_EQ(currentMenuSize.height, 60);
    // The left soft-key menu's sizes stay apart.
    EXPECT_TRUE(styles[1].menuSizes.empty());
}

TEST_F(RendererFixture, SkinFontsAreSelectedForTheDrawingOnlyAndTheItemKeepsTheDcState) {
    SkinStyle& style = styles[0];
    style.textFont = CreateSkinFont(9, 1);
    style.selectFont = CreateSkinFont(9, 2);
    HTREEITEM item = AddItem(u"Mail", 3);
    const RECT rect{0, 0, 120, 20};
    Canvas canvas(120, 20);
    HGDIOBJ fontBefore = GetCurrentObject(canvas.Dc(), OBJ_FONT);
    HGDIOBJ bitmapBefore = GetCurrentObject(canvas.Dc(), OBJ_BITMAP);
    for (bool selected : {false, true}) {
        Draw(canvas, Data(item), rect, selected);
        EXPECT_EQ(GetCurrentObject(canvas.Dc(), OBJ_FONT), fontBefore);
        EXPECT_EQ(GetCurrentObject(canvas.Dc(), OBJ_BITMAP), bitmapBefore);

        // The same entry drawn with the skin's font selected by hand.
        Canvas expected(120, 20);
        SelectObject(expected.Dc(), selected ? style.selectFont : style.textFont);
        DrawExpected(expected, icons, rect,
                     Expected{selected ? style.BackGroundSelectedColor : style.BackGroundColor,
                              selected ? style.TextSelectedColor : style.TextColor, 12, 2, 2, u"3",
                              30, u"Mail", 40, 0});
        SelectObject(expected.Dc(), GetStockObject(SYSTEM_FONT));
        EXPECT_EQ(FirstDifference(canvas, expected, rect), "") << selected;
    }
}

TEST_F(RendererFixture, TheInvalidColourDrawsAsDarkRedWhereverItIsUsed) {
    // Brushes: the background without a picture, selected or not.
    SkinStyle& style = styles[0];
    style.BackGroundColor = SKIN_COLOR_NONE;
    style.BackGroundSelectedColor = SKIN_COLOR_NONE;
    style.TextColor = RGB(255, 255, 255);
    style.LineColor = SKIN_COLOR_NONE;
    HTREEITEM item = AddItem(u"Mail", 3);
    Canvas canvas(120, 60);
    Draw(canvas, Data(item), RECT{0, 0, 120, 20});
    Draw(canvas, Data(item), RECT{0, 20, 120, 40}, true);
    EXPECT_EQ(canvas.At(0, 0), gdi::Rgb(100, 0, 0));
    EXPECT_EQ(canvas.At(0, 20), gdi::Rgb(100, 0, 0));
    // Pens: the separator over a white background.
    style.BackGroundColor = RGB(255, 255, 255);
    Draw(canvas, 0x801, RECT{0, 40, 120, 50});
    EXPECT_EQ(canvas.At(50, 45), gdi::Rgb(100, 0, 0));
    // Text colours: the darkest caption pixels.
    style.TextColor = SKIN_COLOR_NONE;
    Draw(canvas, Data(item), RECT{0, 0, 120, 20});
    bool textSeen = false;
    for (int y = 0; y < 20; ++y)
        for (int x = 40; x < 70; ++x)
            textSeen = textSeen || canvas.At(x, y) == gdi::Rgb(100, 0, 0);
    EXPECT_TRUE(textSeen);
}

TEST_F(RendererFixture, ANodeWithoutAnItemIsMeasuredAndDrawnEmpty) {
    HTREEITEM empty = AddNode(u"lost", 2, nullptr);
    const MEASUREITEMSTRUCT measure = Measure(Data(empty));
    EXPECT_EQ(measure.itemHeight, 20u);
    EXPECT_EQ(measure.itemWidth, 47u);
    styles[0].BackGroundColor = RGB(1, 2, 3);
    Canvas canvas(120, 20);
    Draw(canvas, Data(empty), RECT{0, 0, 120, 20});
    for (int x = 0; x < 120; ++x)
        ASSERT_EQ(canvas.At(x, 10), gdi::Rgb(1, 2, 3)) << x;
    // Item data that names no node at all, and a record of another kind of control.
    Draw(canvas, 0x1000, RECT{0, 0, 120, 20});
    DRAWITEMSTRUCT button{ODT_BUTTON,          0, 0, ODA_DRAWENTIRE, 0, nullptr, canvas.Dc(),
                          RECT{0, 0, 120, 20}, 0};
    EXPECT_FALSE(DrawMenuItem(styles, currentMenuSize, tree, icons, &button));
    MEASUREITEMSTRUCT listBox{ODT_LISTBOX, 0, 0, 0, 0, 0};
    EXPECT_FALSE(MeasureMenuItem(styles, tree, &listBox));
}

TEST_F(RendererFixture, ItemDataTellsMoreEntriesSeparatorsAndNodesApart) {
    HTREEITEM node = AddItem(u"Mail", 5, 1, true, 3);
    const struct {
        ULONG_PTR data;
        MenuEntryKind kind;
        int menuIndex;
        bool topLevel;
    } cases[] = {
        {0, MenuEntryKind::More, 0, false},          {1, MenuEntryKind::More, 0, true},
        {2, MenuEntryKind::More, 1, false},          {3, MenuEntryKind::More, 1, true},
        {0x800, MenuEntryKind::Separator, 0, false}, {0x801, MenuEntryKind::Separator, 0, true},
        {0x802, MenuEntryKind::Separator, 1, false}, {0x803, MenuEntryKind::Separator, 1, true},
        {Data(node), MenuEntryKind::Item, 1, true},  {4, MenuEntryKind::Item, 0, false},
        {0x804, MenuEntryKind::Item, 0, false},
    };
    for (const auto& c : cases) {
        const DecodedItemData decoded = DecodeItemData(c.data);
        EXPECT_EQ(decoded.kind, c.kind) << c.data;
        EXPECT_EQ(decoded.menuIndex, c.menuIndex) << c.data;
        EXPECT_EQ(decoded.topLevel, c.topLevel) << c.data;
    }
    const DecodedItemData decoded = DecodeItemData(Data(node));
    EXPECT_EQ(decoded.image, 3);
    ASSERT_NE(decoded.item, nullptr);
    EXPECT_EQ(WideStr(decoded.item->caption.Text()), u"Mail");
    EXPECT_EQ(DecodeItemData(4).item, nullptr);

    // The data of an entry whose item was destroyed since names nothing.
    auto gone = std::make_unique<MenuItem>(u"Gone", u"", u"", MenuItemKind::Command);
    const ULONG_PTR goneData = EntryItemData(*gone);
    EXPECT_EQ(DecodeItemData(goneData).item, gone.get());
    gone.reset();
    EXPECT_EQ(DecodeItemData(goneData).kind, MenuEntryKind::Item);
    EXPECT_EQ(DecodeItemData(goneData).item, nullptr);
}

TEST_F(RendererFixture, DigitKeysChooseTheEntryOfTheirRow) {
    // A page: separator, rows 1 and 2, a submenu item on row 7, row 10, an item without a
    // MenuItem, row 17, "More".
    HMENU page = CreatePopupMenu();
    HMENU sub = CreatePopupMenu();
    const auto add = [&](UINT flags, UINT_PTR id, ULONG_PTR data) {
        AppendMenuW(page, flags | MF_OWNERDRAW, id, reinterpret_cast<LPCWSTR>(data));
    };
    add(MF_SEPARATOR, 1, 0x801);
    add(MF_STRING, 2, Data(AddItem(u"One", 1)));
    add(MF_STRING, 3, Data(AddItem(u"Two", 2)));
    add(MF_POPUP, reinterpret_cast<UINT_PTR>(sub), Data(AddItem(u"Seven", 7)));
    add(MF_STRING, 5, Data(AddItem(u"Ten", 10)));
    add(MF_STRING, 6, Data(AddNode(u"lost", 2, nullptr)));
    add(MF_STRING, 7, Data(AddItem(u"Seventeen", 17)));
    add(MF_POPUP, reinterpret_cast<UINT_PTR>(CreatePopupMenu()), 1);
    const auto execute = [](int position) {
        return static_cast<LRESULT>((MNC_EXECUTE << 16) | position);
    };
    const struct {
        WCHAR c;
        LRESULT answer;
    } cases[] = {
        {u'1', execute(1)}, {u'2', execute(2)}, {u'7', execute(3)}, {u'0', execute(4)},
        {u':', execute(4)}, {u'A', execute(6)}, {u'3', 0},          {u'a', 0},
        {u'/', 0},          {u'9', 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MenuCharToItem(tree, c.c, MF_POPUP, page), c.answer) << char(c.c);
    EXPECT_EQ(MenuCharToItem(tree, u'1', 0, page), 0);
    EXPECT_EQ(MenuCharToItem(tree, u'1', MF_POPUP, nullptr), 0);

    // With no row 10 on the page, "0" reaches "More"; rows past 31 never occur, so nothing
    // else can take it.
    DeleteMenu(page, 4, MF_BYPOSITION);
    EXPECT_EQ(MenuCharToItem(tree, u'0', MF_POPUP, page), execute(6));
    DestroyMenu(page);
}

} // namespace
} // namespace skin_test
