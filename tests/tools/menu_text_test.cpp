// Menu text: the quoting of every kind of caption, the lines of each kind of entry, and the
// refusals of text that is malformed or that a menu file cannot hold.
#include "tools/menu_text.h"

#include "menu/menu_file.h"
#include "tools/menu_bytes.h"

#include <gtest/gtest.h>

namespace {

// Checks the text form of a menu in both directions: QuoteMenuText and FormatMenuText write it,
// ParseMenuText reads it back, and BuildMenuBytes turns the entries into a menu file. Malformed
// text has to fail in the parser, while text that is well formed but does not fit a menu file has
// to parse and fail only in the build. The refusal tables give the expected line and a fragment of
// the message. Entry builds expected values and leaves their line unset.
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
        EXPECT_EQ(QuoteMenuText(c.text), c.quoted);
        // The same text stands in all three places, so path and parameter are held to the
        // caption's quoting rules. A single command at depth 0 is enough for the parser, which
        // does not ask for a popup as the root.
        const std::string line = "command " + c.quoted + " " + c.quoted + " " + c.quoted;
        const MenuTextResult parsed = ParseMenuText(line);
        ASSERT_FALSE(parsed.error) << line << ": " << parsed.error->Describe();
        ASSERT_EQ(parsed.entries.size(), 1u);
        EXPECT_EQ(parsed.entries[0].caption, c.text) << line;
        EXPECT_EQ(parsed.entries[0].path, c.text) << line;
        EXPECT_EQ(parsed.entries[0].parameter, c.text) << line;
    }
}

TEST(MenuTextTest, EachKindHasItsLineAndReadsBack) {
    // The entries cover what the writer may shorten and what it may not. A separator captioned
    // [--] is written without a caption, so one with an empty caption needs "" to differ from it.
    // A command without a path keeps "" there, or its parameter would be read as the path. Kinds
    // without a keyword are written as "entry" with their number.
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
    ASSERT_FALSE(parsed.error) << parsed.error->Describe();
    // This can hold only while the comparison leaves out the line, which the parser fills in and
    // Entry does not set.
    EXPECT_EQ(parsed.entries, entries);
}

TEST(MenuTextTest, CommentsBlankLinesAndWindowsLineEndsAreSkipped) {
    // The text opens with a UTF-8 byte order mark, directly before a comment. The later comment is
    // indented by four spaces below a root, which would be too deep for an entry, and the last
    // line ends in spaces.
    const MenuTextResult parsed = ParseMenuText("\xEF\xBB\xBF# my menu\r\n"
                                                "popup \"R\"\r\n"
                                                "\r\n"
                                                "    # a comment may sit at any depth\r\n"
                                                "  command \"A\" \"a\"   \r\n");
    ASSERT_FALSE(parsed.error) << parsed.error->Describe();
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
        {"popup \"R\"\n  command \"a\"\"b\"\n  command \"A\" \"\\u{}\"\n", 3, "bad escape"},
        {"popup \"R\"\n  command \"A\" \"\\u{110000}\"\n", 2, "above"},
        {"popup \"R\"\n  command \"A\" \"\\u{0}\"\n", 2, "U+0000"},
        {"popup \"R\"\n  command \"A\" \"\\u{1234567}\"\n", 2, "bad escape"},
        {"popup \"R\"\n  command \"A\" \"\\u{12\"\n", 2, "bad escape"},
        {"popup \"R\"\n  command \"\xC3\x28\"\n", 2, "UTF-8"},
        {"popup \"R\"\n  command \"\xED\xA0\x80\"\n", 2, "UTF-8"},
        {"popup \"R\"\n  command \"\xC0\xAF\"\n", 2, "UTF-8"},
        {"popup \"R\"\n  launch \"A\"\n", 2, "unknown keyword"},
        {"popup \"R\"\n  command\n", 2, "needs a caption"},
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
        ASSERT_TRUE(parsed.error) << c.text;
        EXPECT_EQ(parsed.error->line, c.line) << c.text;
        EXPECT_NE(parsed.error->message.find(c.says), std::string::npos)
            << c.text << " -> " << parsed.error->message;
        // An error leaves no entries at all, not even those of the good lines before it.
        EXPECT_TRUE(parsed.entries.empty());
    }
}

// What the text can say but a menu file cannot hold is refused when the file is built, at the
// line of the entry, and the limits themselves are accepted.
TEST(MenuTextTest, WhatAMenuFileCannotHoldIsRefusedAtItsLine) {
    // The limit applies to caption, path and parameter together: with "a" and "b" added, the first
    // text reaches it exactly and the second is one unit over.
    const std::string fits(kMenuRecordTextLimit - 2, 'x');
    const std::string over(kMenuRecordTextLimit - 1, 'x');
    // Gives one line more than its argument, as the root comes on top of the nested popups:
    // nested(2) has three lines, indented by 0, 2 and 4 spaces. The refused case therefore fails
    // on its last line, kMenuDepthLimit + 2.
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
        // Every case must parse, which shows that the refusals below come from the build.
        ASSERT_FALSE(parsed.error) << parsed.error->Describe();
        const BuiltMenu built = BuildMenuBytes(parsed.entries);
        if (*c.says == 0) {
            EXPECT_FALSE(built.error) << built.error->Describe();
            EXPECT_FALSE(built.bytes.empty());
            continue;
        }
        ASSERT_TRUE(built.error) << c.text.substr(0, 80);
        EXPECT_EQ(built.error->line, c.line);
        EXPECT_NE(built.error->message.find(c.says), std::string::npos) << built.error->message;
        // A refused build hands back no bytes, so a partial menu cannot be taken for a file.
        EXPECT_TRUE(built.bytes.empty());
    }
}

} // namespace
