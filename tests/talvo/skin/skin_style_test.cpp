// Loading a skin into a SkinStyle: defaults, fields from the file, fonts and pictures by name.
#include "skin_test_support.h"

#include "talvo/skin/skin_file.h"

#include <climits>
#include <optional>
#include <vector>

namespace skin_test {
namespace {

std::optional<SIZE> PictureSize(HBITMAP picture) {
    BITMAP description{};
    if (!picture || !GetObjectW(picture, sizeof description, &description))
        return std::nullopt;
    return SIZE{description.bmWidth, description.bmHeight};
}

LOGFONTW FontOf(HFONT font) {
    LOGFONTW description{};
    EXPECT_TRUE(GetObjectW(font, sizeof description, &description));
    return description;
}

void ExpectDefaultColours(const SkinStyle& style) {
    EXPECT_EQ(style.BackGroundColor, GetSysColor(COLOR_MENU));
    EXPECT_EQ(style.BackGroundSelectedColor, GetSysColor(COLOR_HIGHLIGHT));
    EXPECT_EQ(style.TextColor, GetSysColor(COLOR_MENUTEXT));
    EXPECT_EQ(style.TextSelectedColor, GetSysColor(COLOR_HIGHLIGHTTEXT));
    EXPECT_EQ(style.LineColor, GetSysColor(COLOR_MENUTEXT));
}

TEST_F(SkinFixture, TheExampleSkinFillsEveryField) {
    CopyData("example.cfg");
    SkinStyle style;
    style.Load(SkinPath("example.cfg").c_str());
    EXPECT_EQ(style.TextColor, RGB(0, 0, 0));
    EXPECT_EQ(style.TextSelectedColor, RGB(255, 255, 255));
    EXPECT_EQ(style.BackGroundColor, RGB(230, 230, 255));
    EXPECT_EQ(style.BackGroundSelectedColor, RGB(0, 0, 128));
    EXPECT_EQ(style.LineColor, RGB(128, 128, 128));
    EXPECT_EQ(style.offset[0], 24);
    EXPECT_EQ(style.offset[1], 10);
    EXPECT_EQ(style.option, 513u);
    ASSERT_NE(style.textFont, nullptr);
    ASSERT_NE(style.selectFont, nullptr);
    EXPECT_EQ(FontOf(style.textFont).lfWeight, FW_NORMAL);
    EXPECT_EQ(FontOf(style.selectFont).lfWeight, FW_BOLD);
    EXPECT_EQ(style.image[0], nullptr);
    EXPECT_EQ(style.image[1], nullptr);
}

TEST_F(SkinFixture, OnlyTheFirstTalvoSectionCountsAndInvalidColoursAreMarked) {
    CopyData("mixed.cfg");
    SkinStyle style;
    style.Load(SkinPath("mixed.cfg").c_str());
    // Before the header, in another section, commented out or with a space before "=": unread.
    EXPECT_EQ(style.TextColor, GetSysColor(COLOR_MENUTEXT));
    // The first of two lines counts.
    EXPECT_EQ(style.LineColor, RGB(9, 8, 7));
    // Invalid colours do not fall back to the defaults.
    EXPECT_EQ(style.BackGroundColor, SKIN_COLOR_NONE);
    EXPECT_EQ(style.BackGroundSelectedColor, SKIN_COLOR_NONE);
    EXPECT_EQ(style.offset[0], 12);
    EXPECT_EQ(style.offset[1], 0);
    EXPECT_EQ(style.option, 0u);
    // Keys of the second "Talvo" section.
    EXPECT_EQ(style.TextSelectedColor, GetSysColor(COLOR_HIGHLIGHTTEXT));
    EXPECT_EQ(style.textFont, nullptr);
}

TEST_F(SkinFixture, DefaultsComeFromTheSystemAndTheDisplayScale) {
    for (int dpi : {96, 192}) {
        SetDpi(dpi);
        SkinStyle style;
        ExpectDefaultColours(style);
        EXPECT_EQ(style.offset[0], 10 * dpi / 96);
        EXPECT_EQ(style.offset[1], 10 * dpi / 96);
        EXPECT_EQ(style.option, 0u);
        // A file without the keys keeps the same defaults.
        style.Load(WriteSkin("bare.cfg", "[Talvo]\n").c_str());
        ExpectDefaultColours(style);
        EXPECT_EQ(style.offset[0], 10 * dpi / 96);
        EXPECT_EQ(style.textFont, nullptr);
        EXPECT_EQ(style.selectFont, nullptr);
    }
}

TEST_F(SkinFixture, ReloadingReleasesWhatTheLastSkinHeldAndKeepsTheMenuSizes) {
    CopyData("Blue.bmp");
    const WideStr blue = WriteSkin("Blue.cfg", "[Talvo]\nTextColor=1,2,3\nOffset=30\n"
                                               "TextFontStyle=1\nSelectFontStyle=2\n");
    SkinStyle style;
    style.menuSizes[7] = MenuSize{100, 200};
    const std::vector<const char16_t*> others = {nullptr, u"",
                                                 u"\\Program Files\\Talvo\\skins\\"
                                                 u"Missing.cfg"};
    for (const char16_t* other : others) {
        style.Load(blue.c_str());
        ASSERT_NE(style.image[0], nullptr);
        ASSERT_NE(style.textFont, nullptr);
        EXPECT_EQ(style.TextColor, RGB(1, 2, 3));
        style.Load(other);
        EXPECT_EQ(style.image[0], nullptr);
        EXPECT_EQ(style.textFont, nullptr);
        EXPECT_EQ(style.selectFont, nullptr);
        ExpectDefaultColours(style);
        EXPECT_EQ(style.offset[0], 10);
    }
    EXPECT_EQ(style.menuSizes.size(), 1u);
    style.ClearMenuSizes();
    EXPECT_TRUE(style.menuSizes.empty());
}

TEST_F(SkinFixture, FontStylesMakeBoldItalicAndUnderlinedFontsAtTheDisplayScale) {
    const struct {
        const char* line;
        int dpi;
        bool present;
        LONG height;
        LONG weight;
        bool italic;
        bool underline;
    } cases[] = {
        {"TextFontStyle=7\n", 96, true, -12, FW_BOLD, true, true},
        {"TextFontStyle=0\n", 96, true, -12, FW_NORMAL, false, false},
        {"TextFontStyle=2\n", 96, true, -12, FW_NORMAL, true, false},
        {"TextFontStyle=abc\n", 96, true, -12, FW_NORMAL, false, false},
        {"TextFontStyle=1\n", 128, true, -16, FW_BOLD, false, false},
        {"TextFontStyle=4\n", 192, true, -24, FW_NORMAL, false, true},
        {"SelectFontStyle=7\n", 96, false, 0, 0, false, false},
    };
    for (const auto& c : cases) {
        SetDpi(c.dpi);
        SkinStyle style;
        style.Load(WriteSkin("fonts.cfg", std::string("[Talvo]\n") + c.line).c_str());
        ASSERT_EQ(style.textFont != nullptr, c.present) << c.line;
        if (!c.present)
            continue;
        const LOGFONTW font = FontOf(style.textFont);
        EXPECT_EQ(font.lfHeight, c.height) << c.line << " at " << c.dpi;
        EXPECT_EQ(font.lfWeight, c.weight) << c.line;
        EXPECT_EQ(font.lfItalic != 0, c.italic) << c.line;
        EXPECT_EQ(font.lfUnderline != 0, c.underline) << c.line;
        EXPECT_EQ(font.lfStrikeOut, 0) << c.line;
        EXPECT_EQ(font.lfCharSet, 1) << c.line;
        EXPECT_EQ(font.lfPitchAndFamily, 0x20) << c.line;
        EXPECT_EQ(WideStr(font.lfFaceName), u"MS Sans Serif") << c.line;
    }
}

struct PictureCase {
    const char* name;
    std::vector<std::string> files; // fixture files copied beside the skin
    const char* option;
    std::optional<SIZE> first;
    std::optional<SIZE> second;
};

TEST_F(SkinFixture, PicturesAreFoundByNameInGifJpgBmpOrder) {
    // The fixtures tell themselves apart by size: Blue.gif 3x2, Blue.jpg 5x4, Blue.bmp 7x6,
    // Blue2.gif 9x8, Blue2.jpg 11x10, Blue2.bmp 13x12.
    const PictureCase cases[] = {
        {"bmp and a second jpg", {"Blue.bmp", "Blue2.jpg"}, "1", SIZE{7, 6}, SIZE{11, 10}},
        {"no second picture without bit 0",
         {"Blue.bmp", "Blue2.jpg"},
         "0",
         SIZE{7, 6},
         std::nullopt},
        {"bit 0 among others", {"Blue.bmp", "Blue2.bmp"}, "2561", SIZE{7, 6}, SIZE{13, 12}},
        {"gif first", {"Blue.gif", "Blue.jpg", "Blue.bmp"}, "0", SIZE{3, 2}, std::nullopt},
        {"then jpg", {"Blue.jpg", "Blue.bmp"}, "0", SIZE{5, 4}, std::nullopt},
        {"second picture alone",
         {"Blue2.gif", "Blue2.jpg", "Blue2.bmp"},
         "1",
         std::nullopt,
         SIZE{9, 8}},
        {"none", {}, "1", std::nullopt, std::nullopt},
    };
    for (const PictureCase& c : cases) {
        std::filesystem::remove_all(folder.Path() / kSkins);
        std::filesystem::create_directories(folder.Path() / kSkins);
        for (const std::string& file : c.files)
            CopyData(file);
        SkinStyle style;
        style.Load(WriteSkin("Blue.cfg", std::string("[Talvo]\nOption=") + c.option).c_str());
        const auto first = PictureSize(style.image[0]);
        const auto second = PictureSize(style.image[1]);
        ASSERT_EQ(first.has_value(), c.first.has_value()) << c.name;
        ASSERT_EQ(second.has_value(), c.second.has_value()) << c.name;
        if (c.first) {
            EXPECT_EQ(first->cx, c.first->cx) << c.name;
            EXPECT_EQ(style.imageWidth[0], c.first->cx) << c.name;
            EXPECT_EQ(style.imageHeight[0], c.first->cy) << c.name;
        } else {
            EXPECT_EQ(style.imageWidth[0], 0) << c.name;
            EXPECT_EQ(style.imageHeight[0], 0) << c.name;
        }
        if (c.second) {
            EXPECT_EQ(second->cx, c.second->cx) << c.name;
            EXPECT_EQ(style.imageWidth[1], c.second->cx) << c.name;
            EXPECT_EQ(style.imageHeight[1], c.second->cy) << c.name;
        } else {
            EXPECT_EQ(style.imageWidth[1], 0) << c.name;
        }
    }
}

TEST_F(SkinFixture, DamagedOrMisnamedPicturesAreSkipped) {
    // A damaged gif gives way to the next name; a bmp name is read as BMP only.
    CopyData("Blue.bmp");
    WriteSkin("Blue.gif", "GIF89a but nothing after it");
    SkinStyle style;
    style.Load(WriteSkin("Blue.cfg", "[Talvo]\n").c_str());
    EXPECT_EQ(PictureSize(style.image[0])->cx, 7);

    CopyData("Blue.gif", "Gray.bmp");
    style.Load(WriteSkin("Gray.cfg", "[Talvo]\n").c_str());
    EXPECT_EQ(style.image[0], nullptr);
    EXPECT_EQ(style.imageWidth[0], 0);
}

TEST_F(SkinFixture, AFileWithoutTheSectionStillGetsItsPictureAndAMissingFileNone) {
    CopyData("Blue.bmp");
    SkinStyle style;
    style.Load(WriteSkin("Blue.cfg", "TextColor=1,2,3\n").c_str());
    EXPECT_EQ(PictureSize(style.image[0])->cx, 7);
    ExpectDefaultColours(style);

    std::filesystem::remove(folder.Path() / kSkins / "Blue.cfg");
    style.Load(SkinPath("Blue.cfg").c_str());
    EXPECT_EQ(style.image[0], nullptr);
}

TEST_F(SkinFixture, LoadSkinImageKeepsTheLastNameTried) {
    CopyData("Blue.jpg");
    WCHAR path[kPathSize];
    WideCopy(path, kPathSize, SkinPath("Blue.cfg"));
    HBITMAP picture = LoadSkinImage(path);
    EXPECT_NE(picture, nullptr);
    DeleteObject(picture);
    EXPECT_EQ(WideStr(path), SkinPath("Blue.jpg"));

    WideCopy(path, kPathSize, SkinPath("Gone.cfg"));
    EXPECT_EQ(LoadSkinImage(path), nullptr);
    EXPECT_EQ(WideStr(path), SkinPath("Gone.bmp"));

    // Too short to hold an extension: nothing is tried and nothing is written before it.
    WCHAR shortPath[4] = u"ab";
    EXPECT_EQ(LoadSkinImage(shortPath), nullptr);
    EXPECT_EQ(WideStr(shortPath), u"ab");
    EXPECT_EQ(LoadSkinImage(nullptr), nullptr);
}

TEST_F(SkinFixture, ASkinPathWithNoRoomForTheSecondPictureMarkLoadsWithoutIt) {
    // 259 units: the longest path the device opens, leaving no room for the "2".
    const std::string base = "\\Program Files\\Talvo\\skins\\";
    const std::string title(259 - base.size() - 4, 'k');
    CopyData("Blue.bmp", title + ".bmp");
    const WideStr path = WriteSkin(title + ".cfg", "[Talvo]\nOption=1\n");
    ASSERT_EQ(path.size(), 259u);
    SkinStyle style;
    style.Load(path.c_str());
    EXPECT_EQ(style.option, 1u);
    EXPECT_EQ(PictureSize(style.image[0])->cx, 7);
    EXPECT_EQ(style.image[1], nullptr);
}

} // namespace
} // namespace skin_test
