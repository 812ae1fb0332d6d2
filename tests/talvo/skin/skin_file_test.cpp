// The skin file's syntax: sections, keys, comments, values, colours and integers.
#include "skin_test_support.h"

#include "talvo/skin/skin_file.h"

#include <cstdint>

namespace skin_test {
namespace {

struct ValueCase {
    const char* name;
    std::string text;
    const char16_t* key;
    bool found;
    const char16_t* value;
};

const std::string kLongComment = ";" + std::string(258, 'x'); // 259 units: one whole read

TEST_F(SkinFixture, ReadSkinValueFollowsEveryRuleOfTheSyntax) {
    const ValueCase cases[] = {
        {"plain key", "[Talvo]\nTextColor=1,2,3\n", u"TextColor", true, u"1,2,3"},
        {"no section", "TextColor=1,2,3\n", u"TextColor", false, u""},
        {"empty file", "", u"TextColor", false, u""},
        {"before the first header", "TextColor=1,2,3\n[Talvo]\nLineColor=1,1,1\n", u"TextColor",
         false, u""},
        {"section name is case-sensitive", "[talvo]\nTextColor=1,2,3\n", u"TextColor", false, u""},
        {"after another section", "[Other]\nTextColor=9,9,9\n[Talvo]\nTextColor=1,2,3\n",
         u"TextColor", true, u"1,2,3"},
        {"the body ends at the next header", "[Talvo]\n[Other]\nTextColor=1,2,3\n", u"TextColor",
         false, u""},
        {"a second Talvo section is not read",
         "[Talvo]\nLineColor=1,1,1\n[Talvo]\nTextColor=1,2,3\n", u"TextColor", false, u""},
        {"text behind the bracket", "[Talvo] a skin of ours\nTextColor=1,2,3\n", u"TextColor", true,
         u"1,2,3"},
        {"header without bracket names its line feed", "[Talvo\nTextColor=1,2,3\n", u"TextColor",
         false, u""},
        {"space before the equals sign", "[Talvo]\nTextColor =1,2,3\n", u"TextColor", false, u""},
        {"space before the key", "[Talvo]\n TextColor=1,2,3\n", u"TextColor", false, u""},
        {"key is case-sensitive", "[Talvo]\ntextcolor=1,2,3\n", u"TextColor", false, u""},
        {"a key is not a prefix", "[Talvo]\nOffset2=5\nOffset=3\n", u"Offset", true, u"3"},
        {"comment", "[Talvo]\n;TextColor=1,2,3\nTextColor=4,5,6\n", u"TextColor", true, u"4,5,6"},
        {"line without equals sign", "[Talvo]\nTextColor\nTextColor=7,7,7\n", u"TextColor", true,
         u"7,7,7"},
        {"the first equals sign splits", "[Talvo]\nTextColor==1\n", u"TextColor", true, u"=1"},
        {"the first of repeated keys counts", "[Talvo]\nOffset=1\nOffset=2\n", u"Offset", true,
         u"1"},
        {"trailing spaces go, leading stay", "[Talvo]\nOffset=  12   \n", u"Offset", true, u"  12"},
        {"spaces only keep the first", "[Talvo]\nOffset=   \n", u"Offset", true, u" "},
        {"a trailing tab stays", "[Talvo]\nOffset=12\t\n", u"Offset", true, u"12\t"},
        {"empty value is present", "[Talvo]\nOffset=\n", u"Offset", true, u""},
        {"last line without line feed", "[Talvo]\nOffset=12", u"Offset", true, u"12"},
        {"CR LF line ends", "[Talvo]\r\nOffset=12 \r\n", u"Offset", true, u"12"},
        {"the rest of a long line is not a key", "[Talvo]\n" + kLongComment + "TextColor=1,2,3\n",
         u"TextColor", false, u""},
        {"the rest of a long line is not a header",
         "[Talvo]\n" + kLongComment + "[Other]\nTextColor=1,2,3\n", u"TextColor", true, u"1,2,3"},
        {"a line of exactly the read size", "[Talvo]\n" + kLongComment + "\nTextColor=1,2,3\n",
         u"TextColor", true, u"1,2,3"},
    };
    for (const ValueCase& c : cases) {
        const WideStr path = WriteSkin("case.cfg", c.text);
        WFILE* file = _wfopen(path.c_str(), u"r");
        ASSERT_NE(file, nullptr) << c.name;
        WCHAR value[kSkinLineSize] = u"garbage";
        EXPECT_EQ(ReadSkinValue(file, kSkinSection, c.key, value), c.found) << c.name;
        EXPECT_EQ(WideStr(value), WideStr(c.value)) << c.name;
        fclose(file);
    }
}

TEST_F(SkinFixture, AnOverLongValueIsCutToTheLineSizeAndKeysAnyOrder) {
    const std::string digits(300, '7');
    const WideStr path = WriteSkin("long.cfg", "[Talvo]\nOption=1\nOffset=" + digits + "\n");
    WFILE* file = _wfopen(path.c_str(), u"r");
    ASSERT_NE(file, nullptr);
    WCHAR value[kSkinLineSize];
    ASSERT_TRUE(ReadSkinValue(file, kSkinSection, u"Offset", value));
    EXPECT_EQ(WideLength(value), std::size_t{kSkinLineSize - 1 - 7});
    // Each look-up starts from the top of the file again.
    ASSERT_TRUE(ReadSkinValue(file, kSkinSection, u"Option", value));
    EXPECT_EQ(WideStr(value), u"1");
    fclose(file);
}

TEST(SkinValues, ColoursAreThreeDecimalsInRange) {
    const struct {
        const char16_t* text;
        bool valid;
        COLORREF colour;
    } cases[] = {
        {u"255,0,0", true, 0x000000FF},
        {u"0,128,255", true, 0x00FF8000},
        {u" 1, 2,\t3", true, RGB(1, 2, 3)},
        {u"+1,2,3", true, RGB(1, 2, 3)},
        {u"1,2,3 and the rest", true, RGB(1, 2, 3)},
        {u"1,2,3,4", true, RGB(1, 2, 3)},
        {u"256,0,0", false, SKIN_COLOR_NONE},
        {u"-1,0,0", false, SKIN_COLOR_NONE},
        {u"0,0,99999999999999", false, SKIN_COLOR_NONE},
        {u"none", false, SKIN_COLOR_NONE},
        {u"1,2", false, SKIN_COLOR_NONE},
        {u"1 ,2,3", false, SKIN_COLOR_NONE},
        {u"1,,3", false, SKIN_COLOR_NONE},
        {u"", false, SKIN_COLOR_NONE},
    };
    for (const auto& c : cases) {
        COLORREF colour = 0x12345678;
        EXPECT_EQ(ParseSkinColor(c.text, &colour), c.valid) << WideToUtf8(c.text);
        EXPECT_EQ(colour, c.colour) << WideToUtf8(c.text);
    }
}

TEST(SkinValues, IntegersAreDecimalLongs) {
    const struct {
        const char16_t* text;
        LONG number;
    } cases[] = {
        {u"  12", 12},
        {u"12   ", 12},
        {u"-5", -5},
        {u"+7px", 7},
        {u"abc", 0},
        {u"", 0},
        {u"0x10", 0},
        {u"1e3", 1},
        {u"513", 513},
        {u"\t 8", 8},
        {u"99999999999", INT32_MAX},
        {u"-99999999999", INT32_MIN},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseSkinInteger(c.text), c.number) << WideToUtf8(c.text);
}

} // namespace
} // namespace skin_test
