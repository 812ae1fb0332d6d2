// Tests of shortcut files: writing, reading, parsing their bytes, and splitting command lines.
#include "platform/shell/shortcut.h"

#include "platform/storage/storage.h"
#include "tests/platform/shell/device_root.h"

#include <filesystem>
#include <optional>
#include <string>

namespace {

using ShortcutTest = DeviceRootTest;

WideStr Repeat(WCHAR unit, std::size_t count) {
    return WideStr(count, unit);
}

// The number covers the quotes and arguments too: 32 units for the quoted path, 1 for the space
// and 8 for "-startup" make 41. No line end is written after the text.
TEST_F(ShortcutTest, WritesTheLengthAndTheCommandLine) {
    WCHAR path[] = u"\\Osmik.lnk";
    WCHAR target[] = u"\"\\Program Files\\Talvo\\talvo.exe\" -startup";
    ASSERT_TRUE(SHCreateShortcut(path, target));
    EXPECT_EQ(Root().ReadFile("Osmik.lnk"), "41#\"\\Program Files\\Talvo\\talvo.exe\" -startup");
}

// The emoji is a surrogate pair and counts as 2, so the sum is 1 + 3 + 1 + 2 + 4 = 11. The same
// text is 10 characters and 16 bytes in UTF-8, so neither of those counts would pass.
TEST_F(ShortcutTest, LengthCountsUtf16UnitsOfTheCommandLine) {
    WCHAR path[] = u"\\a.lnk";
    WCHAR target[] = u"\\Мои\\😀.exe";
    ASSERT_TRUE(SHCreateShortcut(path, target));
    EXPECT_EQ(Root().ReadFile("a.lnk"), "11#\\Мои\\😀.exe");
}

TEST_F(ShortcutTest, RoundTripsCommandLines) {
    // The two repeated targets are exactly kShortcutTargetLimit units long with their backslash.
    // The Cyrillic one takes nearly twice the bytes, which shows that the limit is on units and
    // not on bytes.
    const WideStr targets[] = {
        u"\\Windows\\calc.exe",
        u"\"\\Program Files\\Talvo\\talvo.exe\" -showmenu",
        u"\"\\My Documents\\Παράδειγμα\\файл.txt\"",
        u"\\日本\\😀😀.exe -x",
        u"\\" + Repeat(u'a', kShortcutTargetLimit - 1),
        u"\\" + Repeat(u'ж', kShortcutTargetLimit - 1),
        u"",
    };
    for (const WideStr& target : targets) {
        SCOPED_TRACE(WideToUtf8(target));
        // SHCreateShortcut takes a writable string, so each constant target is copied first.
        WideStr writable = target;
        WCHAR path[] = u"\\Shortcut.lnk";
        ASSERT_TRUE(SHCreateShortcut(path, writable.data()));

        // The old text must be replaced even by the empty target. Reading under an upper-case name
        // also checks that case doesn't matter in the path.
        WideStr read = u"stale";
        ASSERT_TRUE(shell::ReadShortcut(u"\\SHORTCUT.LNK", read));
        EXPECT_EQ(read, target);

        WCHAR buffer[MAX_PATH] = u"stale";
        ASSERT_TRUE(SHGetShortcutTarget(path, buffer, MAX_PATH));
        EXPECT_EQ(WideStr(buffer), target);
    }
}

// The second target is shorter, 14 units against 18, so leftover bytes of the first would show at
// the end of the file.
TEST_F(ShortcutTest, ReplacesAnExistingShortcut) {
    WCHAR path[] = u"\\a.lnk";
    WCHAR first[] = u"\\Windows\\first.exe";
    WCHAR second[] = u"\\Windows\\2.exe";
    ASSERT_TRUE(SHCreateShortcut(path, first));
    ASSERT_TRUE(SHCreateShortcut(path, second));
    EXPECT_EQ(Root().ReadFile("a.lnk"), "14#\\Windows\\2.exe");
}

TEST_F(ShortcutTest, AShortcutThatAlreadySaysTheSameIsNotWrittenAgain) {
    // A replaced file is a new file (written beside the old one and renamed over it), so the
    // file's identity shows whether it was written.
    WCHAR path[] = u"\\a.lnk";
    WCHAR first[] = u"\\Windows\\first.exe";
    // Begins with the whole of the first target, so a comparison that stopped at the stored length
    // would wrongly take it for the same shortcut.
    WCHAR longer[] = u"\\Windows\\first.exe -x";
    ASSERT_TRUE(SHCreateShortcut(path, first));
    const auto written = storage::IdentityOf(path);
    ASSERT_TRUE(written);
    ASSERT_TRUE(SHCreateShortcut(path, first));
    EXPECT_EQ(storage::IdentityOf(path), written) << "the same shortcut was written again";
    ASSERT_TRUE(SHCreateShortcut(path, longer));
    EXPECT_NE(storage::IdentityOf(path), written);
    EXPECT_EQ(Root().ReadFile("a.lnk"), "21#\\Windows\\first.exe -x");
}

// One target is a unit over the limit. The others hold half a surrogate pair, which has no UTF-8
// form: a high half before another character, a high half at the end, and a low half alone.
TEST_F(ShortcutTest, RefusesTargetsItCannotStore) {
    WideStr tooLong = u"\\" + Repeat(u'a', kShortcutTargetLimit);
    WideStr unpaired = u"\\a\xD800.exe";
    WideStr trailingHigh = u"\\a.exe\xD83D";
    WideStr loneLow = u"\\a\xDE00.exe";
    for (WideStr* target : {&tooLong, &unpaired, &trailingHigh, &loneLow}) {
        WCHAR path[] = u"\\a.lnk";
        SetLastError(ERROR_SUCCESS);
        EXPECT_FALSE(SHCreateShortcut(path, target->data()));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
        // A refused target must not leave even an empty file behind.
        EXPECT_FALSE(std::filesystem::exists(HostRoot() / "a.lnk"));
    }
    WCHAR path[] = u"\\a.lnk";
    EXPECT_FALSE(SHCreateShortcut(path, nullptr));
    EXPECT_FALSE(SHCreateShortcut(nullptr, path));
}

// The folder is not created on demand, and the error names the path and not the file.
TEST_F(ShortcutTest, FailsInAMissingFolder) {
    WCHAR path[] = u"\\Windows\\StartUp\\Osmik.lnk";
    WCHAR target[] = u"\\Windows\\calc.exe";
    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(SHCreateShortcut(path, target));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

TEST_F(ShortcutTest, ReadingFailsWithTheReason) {
    // The text has 6 units, one fewer than the 7 promised.
    Root().WriteFile("bad.lnk", "7#\\a.exe");
    // The length is true here, but 5 bytes of prefix and 1020 of text make 1025, one more than the
    // file limit of 1024.
    Root().WriteFile("huge.lnk", "1020#\\" + std::string(1019, 'a'));
    const struct {
        const char16_t* path;
        DWORD error;
    } cases[] = {
        {u"\\missing.lnk", ERROR_FILE_NOT_FOUND},
        {u"\\bad.lnk", ERROR_BAD_FORMAT},
        {u"\\huge.lnk", ERROR_BAD_FORMAT},
    };
    for (const auto& failure : cases) {
        SCOPED_TRACE(WideToUtf8(failure.path));
        // The two readers differ on failure: ReadShortcut leaves its output alone, while
        // SHGetShortcutTarget empties the buffer.
        WideStr commandLine = u"unchanged";
        SetLastError(ERROR_SUCCESS);
        EXPECT_FALSE(shell::ReadShortcut(failure.path, commandLine));
        EXPECT_EQ(GetLastError(), failure.error);
        EXPECT_EQ(commandLine, u"unchanged");

        WCHAR buffer[MAX_PATH] = u"stale";
        EXPECT_FALSE(SHGetShortcutTarget(failure.path, buffer, MAX_PATH));
        EXPECT_EQ(buffer[0], 0);
    }
}

// The target has 8 units and the terminator needs one more, so a size of 8 fails and 9 is enough.
// A target that doesn't fit is not cut short; the buffer is emptied. A size of 0 is a bad
// parameter, not a buffer that is too small.
TEST_F(ShortcutTest, TargetMustFitTheBuffer) {
    Root().WriteFile("a.lnk", "8#\\a.exe x");
    WCHAR buffer[16] = u"stale";
    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(SHGetShortcutTarget(u"\\a.lnk", buffer, 8));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(buffer[0], 0);

    ASSERT_TRUE(SHGetShortcutTarget(u"\\a.lnk", buffer, 9));
    EXPECT_EQ(WideStr(buffer), u"\\a.exe x");

    EXPECT_FALSE(SHGetShortcutTarget(u"\\a.lnk", buffer, 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(SHGetShortcutTarget(u"\\a.lnk", nullptr, 16));
    EXPECT_FALSE(SHGetShortcutTarget(nullptr, buffer, 16));
}

TEST(ParseShortcutTest, AcceptsWellFormedShortcutsOnly) {
    using namespace std::string_literals;
    const struct {
        // A std::string and not a C string, so that the last row can carry a zero byte. That row
        // is refused although its length of 3 is right.
        std::string bytes;
        // No value means refused, which differs from the empty command line that "0#" gives.
        std::optional<WideStr> commandLine;
    } cases[] = {
        {"5#hello", u"hello"},
        {"5#hello\r\n", u"hello"},
        {"5#hello\n", u"hello"},
        {"5#hello\r", u"hello"},
        {"6#hello\n", u"hello\n"},
        {"005#hello", u"hello"},
        {"3#a#b", u"a#b"},
        {"0#", u""},
        {"0#\r\n", u""},
        {"\xEF\xBB\xBF"
         "5#hello",
         u"hello"},
        {"2#\xD0\x96\xD0\x96", u"ЖЖ"},
        {"2#\xF0\x9F\x98\x80", u"😀"},
        {"5#hello\r\n\r\n", std::nullopt},
        {"4#hello", std::nullopt},
        {"6#hello", std::nullopt},
        {"4#\xD0\x96\xD0\x96", std::nullopt},
        {"hello", std::nullopt},
        {"", std::nullopt},
        {"#", std::nullopt},
        {"#hello", std::nullopt},
        {"-5#hello", std::nullopt},
        {"+5#hello", std::nullopt},
        {" 5#hello", std::nullopt},
        {"5 #hello", std::nullopt},
        {"x#hello", std::nullopt},
        {"0x5#hello", std::nullopt},
        {"99999999999999999999999999#hello", std::nullopt},
        {"18446744073709551621#hello", std::nullopt},
        {"1#\xFF", std::nullopt},
        {"1#\xD0", std::nullopt},
        {"1#\xC0\xAF", std::nullopt},
        {"1#\xED\xA0\x80", std::nullopt},
        {"2#\xF4\x90\x80\x80", std::nullopt},
        {"3#a\0b"s, std::nullopt},
    };
    // One line end after the counted text is ignored, but a counted one belongs to the text. A
    // leading byte order mark is skipped. The number must be digits only, and 18446744073709551621
    // is 2^64 + 5, which would pass as 5 if it wrapped around in 64 bits. Overlong forms, encoded
    // surrogates and values above U+10FFFF are refused as invalid UTF-8.
    for (const auto& parse : cases) {
        SCOPED_TRACE(parse.bytes);
        EXPECT_EQ(shell::ParseShortcut(parse.bytes), parse.commandLine);
    }
}

TEST(ParseShortcutTest, RefusesFilesOverTheSizeLimit) {
    // The prefix "1019#" takes 5 bytes, so the whole is 1024 bytes. One more letter gives 1025 and
    // is refused, though its count is correct.
    std::string atLimit = "1019#" + std::string(1019, 'a');
    ASSERT_EQ(atLimit.size(), shell::kShortcutFileLimit);
    EXPECT_EQ(shell::ParseShortcut(atLimit), Repeat(u'a', 1019));
    EXPECT_EQ(shell::ParseShortcut("1020#" + std::string(1020, 'a')), std::nullopt);
}

// A quoted program ends at the closing quote, or at the end of the line if there is none; an
// unquoted one ends at the first space or tab. Blanks before the arguments are dropped, but those
// inside and after them stay, so three blanks and "x  y " give "x  y ".
TEST(SplitCommandLineTest, SeparatesProgramAndArguments) {
    const struct {
        const char16_t* commandLine;
        bool split;
        const char16_t* program;
        const char16_t* arguments;
    } cases[] = {
        {u"\"\\Program Files\\Talvo\\talvo.exe\" -startup", true,
         u"\\Program Files\\Talvo\\talvo.exe", u"-startup"},
        {u"\"\\Program Files\\Talvo\\talvo.exe\"", true, u"\\Program Files\\Talvo\\talvo.exe", u""},
        {u"\"\\a b.exe\"   x  y ", true, u"\\a b.exe", u"x  y "},
        {u"\"a\"b", true, u"a", u"b"},
        {u"\\Windows\\calc.exe", true, u"\\Windows\\calc.exe", u""},
        {u"\\Windows\\pword.exe \\My Documents\\a.doc", true, u"\\Windows\\pword.exe",
         u"\\My Documents\\a.doc"},
        {u"  \\Windows\\calc.exe\t-x", true, u"\\Windows\\calc.exe", u"-x"},
        {u"\"\\Program Files\\calc.exe -x", true, u"\\Program Files\\calc.exe -x", u""},
        {u"", false, u"", u""},
        {u" \t ", false, u"", u""},
        {u"\"\"", false, u"", u""},
        {u"\"\" -x", false, u"", u""},
    };
    for (const auto& line : cases) {
        SCOPED_TRACE(WideToUtf8(line.commandLine));
        // Both outputs are set even when the split fails. An empty quoted program counts as none,
        // and the "-x" after it is then dropped as well.
        WideStr program = u"stale";
        WideStr arguments = u"stale";
        EXPECT_EQ(shell::SplitCommandLine(line.commandLine, program, arguments), line.split);
        EXPECT_EQ(program, line.program);
        EXPECT_EQ(arguments, line.arguments);
    }
}

} // namespace
