// Batch text: each step's line and the bytes the device writes for it, the lines kept raw, the
// start and end of a file, any bytes coming back, the refusals, and what check tells of a file.
#include "tools/batch_text.h"

#include "tests/support/device_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

namespace {

using testing_support::ReadHostFile;
using testing_support::TestDataPath;

std::string UnitBytes(std::u16string_view units) {
    std::string bytes;
    for (char16_t unit : units) {
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
    return bytes;
}

// A batch file as the device writes one: the mark, then the lines each ended by CR LF.
std::string DeviceFile(std::u16string_view units) {
    return "\xFF\xFE" + UnitBytes(units);
}

// The bytes of text, which must be accepted.
std::string Built(const std::string& text) {
    const BuiltBatch built = BuildBatchBytes(text);
    EXPECT_EQ(built.errors, std::vector<TextError>()) << text;
    return built.bytes;
}

TEST(BatchTextTest, EachStepHasItsLineAndTheBytesTheDeviceWritesForIt) {
    struct Case {
        const char* line;
        std::u16string units;
    };
    const Case cases[] = {
        {R"(run "\Windows\notes.exe")", u"r\\Windows\\notes.exe"},
        {R"(run "\Windows\pword.exe" "\My Documents\todo.pwd")",
         u"r\\Windows\\pword.exe,\\My Documents\\todo.pwd"},
        // An empty parameter after the comma runs the program all the same.
        {R"(run "x.exe" "")", u"rx.exe,"},
        {R"(run "Grüße ""a"" \u{9}")", u"rGrüße \"a\" \t"},
        {"sleep 1000", u"s1000"},
        {"sleep 0", u"s0"},
        {"sleep -5", u"s-5"},
        {"press App1", u"k193"},
        {"press SoftLeft", u"k112"},
        {"press A", u"k65"},
        {"press 5", u"k53"},
        {"press 0x5B", u"k91"},
        {"press 0xFF", u"k255"},
        {"down Shift", u"d16"},
        {"up Shift", u"u16"},
        {R"(copy "\a.txt" "\Storage Card\b.txt")", u"c\\a.txt,\\Storage Card\\b.txt"},
        // Delete takes its whole text as the path, commas and all.
        {R"(delete "\tmp\a,b.txt")", u"x\\tmp\\a,b.txt"},
        {R"(delete "")", u"x"},
        {R"(delete "\u{D800}")", u"x\xD800"},
        {"beep", u"b"},
    };
    for (const Case& c : cases) {
        const std::string file = DeviceFile(c.units + u"\r\n");
        EXPECT_EQ(FormatBatchText(file), std::string(c.line) + "\n");
        EXPECT_EQ(Built(std::string(c.line) + "\n"), file) << c.line;
    }
    // Keys by any name or code of theirs, in any case; numbers with zeros before them.
    EXPECT_EQ(Built("press app1\npress 193\npress 0XC1\nsleep 007\n"),
              DeviceFile(u"k193\r\nk193\r\nk193\r\ns7\r\n"));
    // Comments, blank lines, indentation, Windows line ends and a byte-order mark are skipped.
    EXPECT_EQ(Built("\xEF\xBB\xBF# Sync\r\n\r\n   beep  \r\n\tsleep 5\n"),
              DeviceFile(u"b\r\ns5\r\n"));
    EXPECT_EQ(FormatBatchText(DeviceFile(u"")), "");
    EXPECT_EQ(Built(""), DeviceFile(u""));
}

// What is not a step as the device's editor writes one is kept as the line's characters, and
// built back into them.
TEST(BatchTextTest, LinesTheDeviceDoesNotWriteAreKeptRaw) {
    const std::u16string overLong = u"x" + std::u16string(520, u'a');
    struct Case {
        std::u16string units;
        std::string text;
    };
    const Case cases[] = {
        {u"Qhello\r\n", "raw \"Qhello\"\n"},
        {u"K65\r\n", "raw \"K65\"\n"},
        {u"k65\n", "raw \"k65\" lf\n"},
        {u"k65", "raw \"k65\" eof\n"},
        {u"k65\r", "raw \"k65\\u{D}\" eof\n"},
        {u"\r\n", "raw \"\"\n"},
        {u"\n", "raw \"\" lf\n"},
        {u"k65\rjunk\r\n", "raw \"k65\\u{D}junk\"\n"},
        {u"k65\r\r\n", "raw \"k65\\u{D}\"\n"},
        {std::u16string(u"k6\0"
                        u"5\r\n",
                        6),
         "raw \"k6\\u{0}5\"\n"},
        {u"r\r\n", "raw \"r\"\n"},
        {u"r,x\r\n", "raw \"r,x\"\n"},
        {u"rx,y,z\r\n", "raw \"rx,y,z\"\n"},
        {u"c\\a.txt\r\n", "raw \"c\\a.txt\"\n"},
        {u"ca,\r\n", "raw \"ca,\"\n"},
        {u"s 15\r\n", "raw \"s 15\"\n"},
        {u"s015\r\n", "raw \"s015\"\n"},
        {u"s2147483648\r\n", "raw \"s2147483648\"\n"},
        {u"k0\r\n", "raw \"k0\"\n"},
        {u"k321\r\n", "raw \"k321\"\n"},
        {u"bx\r\n", "raw \"bx\"\n"},
        {overLong + u"\r\n", "raw \"" + std::string(overLong.begin(), overLong.end()) + "\"\n"},
    };
    for (const Case& c : cases) {
        const std::string file = DeviceFile(c.units);
        EXPECT_EQ(FormatBatchText(file), c.text);
        EXPECT_EQ(Built(c.text), file) << c.text.substr(0, 40);
    }
    // The longest text a step holds is still a step.
    const std::u16string longest = u"x" + std::u16string(519, u'a');
    EXPECT_TRUE(FormatBatchText(DeviceFile(longest + u"\r\n")).starts_with("delete "));
}

TEST(BatchTextTest, AFileWithoutTheMarkOrEndingInHalfACharacterComesBack) {
    struct Case {
        std::string bytes;
        std::string text;
    };
    const Case cases[] = {
        {"", "mark none\n"},
        {"\xFF", "mark 0xFF\n"},
        {"\xFF\xFE", ""},
        // Without its mark the first two bytes, the first line's letter, are skipped.
        {std::string("k\0", 2) + UnitBytes(u"65\r\n"), "mark 0x6B 0x00\nraw \"65\"\n"},
        {DeviceFile(u"b\r\n") + "A", "beep\nodd-byte 0x41\n"},
        {DeviceFile(u"b") + "A", "raw \"b\" eof\nodd-byte 0x41\n"},
        {"\xFF\xFE\x41", "odd-byte 0x41\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatBatchText(c.bytes), c.text);
        EXPECT_EQ(Built(c.text), c.bytes) << c.text;
    }
}

// Any bytes at all have a text that builds them again, and that text is the one they show.
TEST(BatchTextTest, AnyBytesComeBackByteForByte) {
    const std::u16string units = u"rskdbucxRKQ ,05-9\r\n\r\n\0a\\\xD800\xDC00\xE9\xFEFF";
    for (unsigned seed = 1; seed <= 400; ++seed) {
        std::mt19937 random(seed);
        std::string bytes = random() % 8 == 0 ? std::string(1, static_cast<char>(random()))
                                              : std::string("\xFF\xFE");
        if (random() % 8 == 0)
            bytes += static_cast<char>(random());
        const int count = static_cast<int>(random() % 60);
        for (int i = 0; i < count; ++i)
            bytes += UnitBytes(std::u16string(1, units[random() % units.size()]));
        if (random() % 6 == 0)
            bytes += static_cast<char>(random());
        const std::string text = FormatBatchText(bytes);
        const BuiltBatch built = BuildBatchBytes(text);
        ASSERT_EQ(built.errors, std::vector<TextError>()) << "seed " << seed << "\n" << text;
        EXPECT_EQ(built.bytes, bytes) << "seed " << seed << "\n" << text;
    }
}

TEST(BatchTextTest, TheFuzzCorpusComesBack) {
    const std::filesystem::path corpus = TestDataPath("../fuzz/corpus/batch_file");
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
        ++files;
        const std::string bytes = ReadHostFile(entry.path());
        EXPECT_EQ(BuildBatchBytes(FormatBatchText(bytes)).bytes, bytes) << entry.path();
    }
    EXPECT_GT(files, 0);
}

TEST(BatchTextTest, MalformedTextIsRefusedAtItsLine) {
    struct Case {
        std::string text;
        int line;
        const char* says;
    };
    const Case cases[] = {
        {"beep\nrun\n", 2, "run takes a program"},
        {"run \"\"\n", 1, "its path is empty"},
        {"run \"a,b\"\n", 1, "path cannot hold a comma"},
        {"run \"a\" \"b,c\"\n", 1, "parameters cannot hold a comma"},
        {"run \"a\" \"b\" \"c\"\n", 1, "too many fields"},
        {"run a\n", 1, "double quotes"},
        {"copy \"a\"\n", 1, "copy takes two paths"},
        {"copy \"a\" \"\"\n", 1, "one is empty"},
        {"copy \"a,b\" \"c\"\n", 1, "cannot hold a comma"},
        {"delete \"a\\u{D}b\"\n", 1, "line break"},
        {"delete \"a\\u{0}b\"\n", 1, "U+0000"},
        {"delete \"" + std::string(520, 'a') + "\"\n", 1, "at most 519"},
        {"sleep\n", 1, "sleep takes milliseconds"},
        {"sleep x\n", 1, "whole number from"},
        {"sleep +5\n", 1, "whole number from"},
        {"sleep 2147483648\n", 1, "whole number from"},
        {"sleep 1 2\n", 1, "too many fields"},
        {"press\n", 1, "press takes a key"},
        {"press Sideways\n", 1, "unknown key \"Sideways\""},
        {"down 0x00\n", 1, "unknown key \"0x00\""},
        {"up 256\n", 1, "unknown key \"256\""},
        {"beep now\n", 1, "beep takes nothing"},
        {"raw Q\n", 1, "double quotes"},
        {"raw \"a\\u{A}b\"\n", 1, "line feed"},
        {"raw \"\" eof\n", 1, "at least one character"},
        {"raw \"a\" crlf\n", 1, "unknown line end"},
        {"beep\nmark none\n", 2, "mark comes first"},
        {"mark 1 2\n", 1, "not a byte"},
        {"mark 0xFF 0xFE 0x00\n", 1, "mark takes"},
        {"mark none\nbeep\n", 2, "nothing can follow line 1"},
        {"raw \"k\" eof\nbeep\n", 2, "nothing can follow line 1"},
        {"odd-byte 0x41\nbeep\n", 2, "nothing can follow line 1"},
        {"odd-byte 0x141\n", 1, "not a byte"},
        {"launch \"x\"\n", 1, "unknown keyword \"launch\""},
        {"beep\n\xFF\n", 2, "UTF-8"},
    };
    for (const Case& c : cases) {
        const BuiltBatch built = BuildBatchBytes(c.text);
        ASSERT_EQ(built.errors.size(), 1u) << c.text << ::testing::PrintToString(built.errors);
        EXPECT_EQ(built.errors[0].line, c.line) << c.text;
        EXPECT_NE(built.errors[0].message.find(c.says), std::string::npos)
            << c.text << " -> " << built.errors[0].message;
        EXPECT_TRUE(built.bytes.empty());
    }
    // Every refused line is told.
    const BuiltBatch several = BuildBatchBytes("sleep x\nbeep\npress Nope\nrun \"\"\n");
    ASSERT_EQ(several.errors.size(), 3u);
    EXPECT_EQ(several.errors[2].line, 4);
}

// check tells each line that does nothing or that the device does not write so, with what the
// device makes of it, and counts the lines that run.
TEST(BatchTextTest, CheckTellsWhatTheDeviceDoesWithEachOddLine) {
    struct Case {
        std::u16string line;
        std::vector<const char*> says;
    };
    const Case cases[] = {
        {u"Qx\r\n", {"first character, \"Q\", is no step's letter", "the batch editor drops it"}},
        {u"\r\n", {"a blank line", "it does nothing"}},
        {u"s0\r\n", {"sleep 0 does nothing, and the batch editor drops it"}},
        {u"s-5\r\n", {"sleep -5 does nothing"}},
        {u"x\r\n", {"delete \"\" does nothing"}},
        {u"c\\a\r\n", {"needs two paths", "it does nothing"}},
        {u"r,\r\n", {"names no program", "it does nothing"}},
        {u"K65\r\n", {"letter \"K\" is upper case", "the device runs it as press A"}},
        {u"k65\n", {"line feed alone", "the device runs it as press A"}},
        {u"k321\r\n", {"only the low byte of 321 counts; the device runs it as press A"}},
        {u"k065\r\n", {"its number is read as 65"}},
        {u"k0\r\n", {"no number but 0", "it does nothing, and the batch editor drops it"}},
        {u"rx,,y,z\r\n", {"split at commas", "the device runs it as run \"x\" \"y\""}},
        {u"k65\rjunk\r\n", {"stops at a carriage return", "runs it as press A"}},
        {u"bzz\r\n", {"the text after its letter is not read; the device runs it as beep"}},
        {u"x" + std::u16string(600, u'a') + u"\r\n",
         {"600 characters long, more than the 519", "it does nothing"}},
    };
    for (const Case& c : cases) {
        const BatchReport report = CheckBatchBytes(DeviceFile(u"b\r\n" + c.line));
        ASSERT_EQ(report.findings.size(), 1u) << ::testing::PrintToString(report.findings);
        EXPECT_EQ(report.findings[0].line, 2);
        for (const char* part : c.says)
            EXPECT_NE(report.findings[0].message.find(part), std::string::npos)
                << report.findings[0].message;
    }

    const BatchReport clean = CheckBatchBytes(DeviceFile(u"k193\r\ns500\r\nrx,\r\nb\r\n"));
    EXPECT_EQ(clean.findings, std::vector<TextError>());
    EXPECT_EQ(clean.steps, 4);
    EXPECT_EQ(clean.lines, 4);

    // The file's start and end are told at no line.
    const BatchReport odd = CheckBatchBytes(std::string("k\0", 2) + UnitBytes(u"65\r\n") + "Z");
    ASSERT_EQ(odd.findings.size(), 3u) << ::testing::PrintToString(odd.findings);
    EXPECT_EQ(odd.findings[0].line, 0);
    EXPECT_NE(odd.findings[0].message.find("starts with 0x6B 0x00, not the mark FF FE"),
              std::string::npos);
    EXPECT_EQ(odd.findings[2].line, 0);
    EXPECT_NE(odd.findings[2].message.find("lone byte, 0x5A"), std::string::npos);
}

} // namespace
