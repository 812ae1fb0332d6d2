// Menu text: the quoting of every kind of caption, the lines of each kind of entry, and the
// refusals of text that is malformed or that a menu file cannot hold.
#include "tools/menu_text.h"

#include "talvo/menu/menu_file.h"
#include "tools/menu_bytes.h"

#include <gtest/gtest.h>

namespace {

// Takes menu entries through the steps of the text format: FormatMenuText or QuoteText to text,
// ParseMenuText back to entries, BuildMenuBytes on to the bytes of a menu file. Entry makes the
// expected entries by hand, and the round-trip tests require what comes back to equal what went
// in. The refusal tests divide the errors between two steps: the parser tells of malformed lines,
// the build of well-formed entries that break a limit of the file. Both name a line of the text,
// which an entry keeps from the parser to the build.
MenuTextEntry Entry(int depth, MenuItemKind kind, WideStr caption, WideStr path = u"",
                    WideStr parameter = u"") {
    MenuTextEntry entry;
    entry.depth = depth;
    entry.kind = kind;
    entry.caption = std::move(caption);
    entry.path = std::move(path);
    entry.parameter = std::move(parameter);
    return entry;
}

TEST(MenuTextTest, QuotingRoundTripsEveryCaption) {
    struct Case {
        WideStr text;
        std::string quoted;
    };
    const Case cases[] = {
        {u"", "\"\""},
        {u"plain", "\"plain\""},
        {u"a\tb", "\"a\\u{9}b\""},
        {u"say \"hi\"", "\"say \"\"hi\"\"\""},
        {u"50% off", "\"50% off\""},
        {u"Grüße 中文 Ελληνικά", "\"Grüße 中文 Ελληνικά\""},
        {u"\U0001F600", "\"\xF0\x9F\x98\x80\""},
        {u"line\nbreak\r", "\"line\\u{A}break\\u{D}\""},
        {u"|\x04", "\"|\\u{4}\""},
        {u"\\Windows\\tmail.exe", "\"\\Windows\\tmail.exe\""},
        // A backslash that would read as an escape is one itself.
        {u"\\u{41}", "\"\\u{5C}u{41}\""},
        {u"lone \xD800 and \xDFFF", "\"lone \\u{D800} and \\u{DFFF}\""},
        {u"\x7F\x85", "\"\\u{7F}\\u{85}\""},
        {u"# not a comment", "\"# not a comment\""},
        {u"  ", "\"  \""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QuoteText(c.text), c.quoted);
        // The same quoted text stands as caption, path and parameter, so a position that treats it
        // differently shows up. The line is a complete input by itself: the parser takes a command
        // as the root entry.
        const std::string line = "command " + c.quoted + " " + c.quoted + " " + c.quoted;
        const MenuTextResult parsed = ParseMenuText(line);
        ASSERT_EQ(parsed.errors, std::vector<TextError>()) << line;
        ASSERT_EQ(parsed.entries.size(), 1u);
        EXPECT_EQ(parsed.entries[0].caption, c.text) << line;
        EXPECT_EQ(parsed.entries[0].path, c.text) << line;
        EXPECT_EQ(parsed.entries[0].parameter, c.text) << line;
    }
}

TEST(MenuTextTest, EachKindHasItsLineAndReadsBack) {
    // Some of these forms must stay apart in the text. A separator with the caption [--] is
    // written bare, one without a caption as separator "". A command without a path keeps an empty
    // "" so that its parameter is not read as the path. Kinds -7 and 2147483647 have no keyword
    // and are written as entry with their number.
    const std::vector<MenuTextEntry> entries = {
        Entry(0, MenuItemKind::Popup, u"Talvo"),
        Entry(1, MenuItemKind::Command, u"Notes", u"\\Windows\\notes.exe"),
        Entry(1, MenuItemKind::Command, u"New SMS", u"\\Windows\\tmail.exe",
              u"-service \"SMS\" -to \"\""),
        Entry(1, MenuItemKind::Command, u"No path", u"", u"only a parameter"),
        Entry(1, MenuItemKind::Separator, u"[--]"),
        Entry(1, MenuItemKind::Separator, u""),
        Entry(1, MenuItemKind::Popup, u"Odd popup", u"\\p", u"q"),
        Entry(2, MenuItemKind::Popup, u"Empty"),
        Entry(1, static_cast<MenuItemKind>(-7), u"Other kind"),
        Entry(1, static_cast<MenuItemKind>(2147483647), u"Largest", u"p"),
    };
    const std::string text = FormatMenuText(entries);
    EXPECT_EQ(text, "popup \"Talvo\"\n"
                    "  command \"Notes\" \"\\Windows\\notes.exe\"\n"
                    "  command \"New SMS\" \"\\Windows\\tmail.exe\" "
                    "\"-service \"\"SMS\"\" -to \"\"\"\"\"\n"
                    "  command \"No path\" \"\" \"only a parameter\"\n"
                    "  separator\n"
                    "  separator \"\"\n"
                    "  popup \"Odd popup\" \"\\p\" \"q\"\n"
                    "    popup \"Empty\"\n"
                    "  entry -7 \"Other kind\"\n"
                    "  entry 2147483647 \"Largest\" \"p\"\n");
    const MenuTextResult parsed = ParseMenuText(text);
    ASSERT_EQ(parsed.errors, std::vector<TextError>());
    EXPECT_EQ(parsed.entries, entries);
}

TEST(MenuTextTest, CommentsBlankLinesAndWindowsLineEndsAreSkipped) {
    const MenuTextResult parsed = ParseMenuText("\xEF\xBB\xBF# my menu\r\n"
                                                "popup \"R\"\r\n"
                                                "\r\n"
                                                "    # a comment may sit at any depth\r\n"
                                                "  command \"A\" \"a\"   \r\n");
    ASSERT_EQ(parsed.errors, std::vector<TextError>());
    ASSERT_EQ(parsed.entries.size(), 2u);
    EXPECT_EQ(parsed.entries[1], Entry(1, MenuItemKind::Command, u"A", u"a"));
    EXPECT_EQ(parsed.entries[1].line, 5);
}

// Each malformed text is refused at its line, with words that say what is wrong.
TEST(MenuTextTest, MalformedTextIsRefusedAtItsLine) {
    struct Case {
        const char* text;
        int line;
        const char* says;
    };
    const Case cases[] = {
        {"popup \"R\n", 1, "no closing quote"},
        {"popup \"R\"x\n", 1, "closing quote is followed"},
        {"popup R\n", 1, "double quotes"},
        {"popup \"R\"\n  command \"a\"\"b\" \"\"\n  command \"A\" \"\\u{}\"\n", 3, "bad escape"},
        {"popup \"R\"\n  command \"A\" \"\\u{110000}\"\n", 2, "above"},
        {"popup \"R\"\n  command \"A\" \"\\u{0}\"\n", 2, "U+0000"},
        {"popup \"R\"\n  command \"A\" \"\\u{1234567}\"\n", 2, "bad escape"},
        {"popup \"R\"\n  command \"A\" \"\\u{12\"\n", 2, "bad escape"},
        {"popup \"R\"\n  command \"\xC3\x28\"\n", 2, "UTF-8"},
        {"popup \"R\"\n  command \"\xED\xA0\x80\"\n", 2, "UTF-8"},
        {"popup \"R\"\n  command \"\xC0\xAF\"\n", 2, "UTF-8"},
        {"popup \"R\"\n  launch \"A\"\n", 2, "unknown keyword"},
        {"popup \"R\"\n  command\n", 2, "needs a caption"},
        {"popup \"R\"\n  command \"A\"\n", 2, "command needs a path"},
        {"popup \"R\"\n  builtin \"A\"\n", 2, "builtin takes a caption and the name"},
        {"popup \"R\"\n  builtin \"A\" reboot\n", 2, "unknown built-in command \"reboot\""},
        {"popup \"R\"\n  builtin \"A\" Shift\n", 2, "unknown built-in command"},
        {"popup \"R\"\n  builtin \"A\" copy \"x\"\n", 2, "too many fields"},
        {"popup \"R\"\n  builtin copy\n", 2, "double quotes"},
        {"popup \"R\"\n  command \"A\" \"b\" \"c\" \"d\"\n", 2, "too many texts"},
        {"popup \"R\"\n  entry x \"A\"\n", 2, "whole number"},
        {"popup \"R\"\n  entry 2147483648 \"A\"\n", 2, "whole number"},
        {"popup \"R\"\n\tcommand \"A\" \"a\"\n", 2, "tab"},
        {"popup \"R\"\n   command \"A\" \"a\"\n", 2, "3 spaces"},
        {"  popup \"R\"\n", 1, "root entry is not indented"},
        {"popup \"R\"\n    command \"A\" \"a\"\n", 2, "more than one level"},
        {"popup \"R\"\n  command \"A\" \"a\"\n    command \"B\" \"b\"\n", 3, "not a popup"},
        {"popup \"R\"\npopup \"S\"\n", 2, "second root"},
    };
    for (const Case& c : cases) {
        const MenuTextResult parsed = ParseMenuText(c.text);
        ASSERT_EQ(parsed.errors.size(), 1u) << c.text << ::testing::PrintToString(parsed.errors);
        EXPECT_EQ(parsed.errors[0].line, c.line) << c.text;
        EXPECT_NE(parsed.errors[0].message.find(c.says), std::string::npos)
            << c.text << " -> " << parsed.errors[0].message;
    }
}

// Every malformed line is told, and the lines after one are read as if it had been right: the
// entries below a broken popup are still its entries, not lines indented too far.
TEST(MenuTextTest, EveryMalformedLineIsToldAndNoneLeadsToAnother) {
    const MenuTextResult parsed = ParseMenuText("popup \"R\"\n"
                                                "  popup \"Games\n"
                                                "    command \"A\" \"a\"\n"
                                                "  launch \"B\"\n"
                                                "    command \"C\" \"c\"\n"
                                                "   command \"D\" \"d\"\n"
                                                "  command \"E\"\n"
                                                "  command \"F\" \"f\"\n"
                                                "popup \"S\"\n");
    std::vector<int> lines;
    for (const TextError& error : parsed.errors)
        lines.push_back(error.line);
    // The lines are not sorted first, so this also requires the errors in the order of the text.
    EXPECT_EQ(lines, (std::vector<int>{2, 4, 6, 7, 9})) << ::testing::PrintToString(parsed.errors);
    EXPECT_NE(parsed.errors.back().message.find("second root entry (the first is on line 1)"),
              std::string::npos);
}

// The seven built-in commands have names in the text, and the path form of each is the same
// entry; only a path of exactly "|" and one of the seven codes, with no parameter, is one.
TEST(MenuTextTest, BuiltInCommandsAreWrittenByNameAndReadInEitherForm) {
    const char* const names[] = {"shutdown", "restart", "sms",  "backlight",
                                 "copy",     "paste",   "shift"};
    for (int code = 1; code <= 7; ++code) {
        // The path is the bar and one unit whose value is the code itself, not its digit:
        // backlight, the fourth name, is | followed by U+0004.
        const WideStr path{u'|', static_cast<char16_t>(code)};
        const std::vector<MenuTextEntry> entries = {
            Entry(0, MenuItemKind::Popup, u"R"),
            Entry(1, MenuItemKind::Command, u"Caption \"1\"", path)};
        const std::string text = FormatMenuText(entries);
        const std::string line =
            "  builtin \"Caption \"\"1\"\"\" " + std::string(names[code - 1]) + "\n";
        EXPECT_EQ(text, "popup \"R\"\n" + line);
        const MenuTextResult byName = ParseMenuText(text);
        ASSERT_EQ(byName.errors, std::vector<TextError>());
        EXPECT_EQ(byName.entries, entries);
        // std::to_string writes decimal while the escape is read as hexadecimal; for 1 to 7 the
        // two are the same.
        const MenuTextResult byPath =
            ParseMenuText("popup \"R\"\n  command \"Caption \"\"1\"\"\" \"|\\u{" +
                          std::to_string(code) + "}\"\n");
        EXPECT_EQ(byPath.entries, entries) << names[code - 1];
    }
    // Paths that are not one of the seven, or that carry a parameter, stay commands.
    const std::vector<MenuTextEntry> others = {
        Entry(0, MenuItemKind::Popup, u"R"),
        Entry(1, MenuItemKind::Command, u"Eight", u"|\x08"),
        Entry(1, MenuItemKind::Command, u"Digit", u"|4"),
        Entry(1, MenuItemKind::Command, u"Longer", u"|\x04x"),
        Entry(1, MenuItemKind::Command, u"Parameter", u"|\x04", u"p"),
        Entry(1, static_cast<MenuItemKind>(5), u"Kind", u"|\x04"),
    };
    // Each command misses the built-in form by one thing: the code 8, the digit 4 instead of the
    // code, a third unit, a parameter, or a kind other than Command. Written as builtin, it would
    // lose that difference on the way back.
    EXPECT_EQ(FormatMenuText(others), "popup \"R\"\n"
                                      "  command \"Eight\" \"|\\u{8}\"\n"
                                      "  command \"Digit\" \"|4\"\n"
                                      "  command \"Longer\" \"|\\u{4}x\"\n"
                                      "  command \"Parameter\" \"|\\u{4}\" \"p\"\n"
                                      "  entry 5 \"Kind\" \"|\\u{4}\"\n");
}

// What the text can say but a menu file cannot hold is refused when the file is built, at the
// line of the entry, and the limits themselves are accepted.
TEST(MenuTextTest, WhatAMenuFileCannotHoldIsRefusedAtItsLine) {
    // The limit is on the three texts of an entry together. With "a" and "b" as path and
    // parameter, fits adds up to exactly kMenuRecordTextLimit units and over to one more.
    const std::string fits(kMenuRecordTextLimit - 2, 'x');
    const std::string over(kMenuRecordTextLimit - 1, 'x');
    // Writes popups + 1 lines, since the root at depth 0 comes on top, and an entry at depth d is
    // on line d + 1. The first entry too deep, at depth kMenuDepthLimit + 1, is therefore on line
    // kMenuDepthLimit + 2.
    auto nested = [](int popups) {
        std::string text;
        for (int depth = 0; depth <= popups; ++depth)
            text += std::string(2 * depth, ' ') + "popup \"p\"\n";
        return text;
    };
    struct Case {
        std::string text;
        int line; // 0: accepted
        const char* says;
    };
    // The character outside the first plane follows kMenuRecordTextLimit - 1 letters: counted as
    // one character the caption would just fit, counted as two units it is one too long.
    const Case cases[] = {
        {"popup \"R\"\n  command \"" + fits + "\" \"a\" \"b\"\n", 0, ""},
        {"popup \"R\"\n  command \"A\" \"a\"\n  command \"" + over + "\" \"a\" \"b\"\n", 3,
         "too long"},
        // Units are counted in UTF-16: a character outside the first plane takes two.
        {"popup \"R\"\n  command \"" + std::string(kMenuRecordTextLimit - 1, 'x') +
             "\xF0\x9F\x98\x80\" \"\"\n",
         2, "too long"},
        {nested(kMenuDepthLimit), 0, ""},
        {nested(kMenuDepthLimit + 1), kMenuDepthLimit + 2, "nested too deep"},
        {"popup \"R\"\n  command \"A\" \"\\Windows\\50%.exe\"\n", 2, "cannot hold \"%\""},
        {"", 0, "no entry"},
        {"# only a comment\n", 0, "no entry"},
    };
    for (const Case& c : cases) {
        const MenuTextResult parsed = ParseMenuText(c.text);
        // The parser accepts these texts, even one without an entry, so the refusals below come
        // from the build.
        ASSERT_EQ(parsed.errors, std::vector<TextError>());
        const BuiltMenu built = BuildMenuBytes(parsed.entries);
        if (*c.says == 0) {
            EXPECT_EQ(built.errors, std::vector<TextError>());
            EXPECT_FALSE(built.bytes.empty());
            continue;
        }
        ASSERT_EQ(built.errors.size(), 1u) << c.text.substr(0, 80);
        EXPECT_EQ(built.errors[0].line, c.line);
        EXPECT_NE(built.errors[0].message.find(c.says), std::string::npos)
            << built.errors[0].message;
        EXPECT_TRUE(built.bytes.empty());
    }
    // Each entry the file cannot hold is told, not only the first.
    const MenuTextResult several = ParseMenuText("popup \"R\"\n  command \"" + over +
                                                 "\" \"a\" \"b\"\n  command \"A\" \"50%\"\n"
                                                 "  command \"B\" \"b\"\n  command \"" +
                                                 over + "\" \"%\" \"b\"\n");
    const BuiltMenu refused = BuildMenuBytes(several.entries);
    std::vector<int> lines;
    for (const TextError& error : refused.errors)
        lines.push_back(error.line);
    EXPECT_EQ(lines, (std::vector<int>{2, 3, 5, 5})) << ::testing::PrintToString(refused.errors);
}

} // namespace
