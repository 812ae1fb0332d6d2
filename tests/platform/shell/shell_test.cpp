// Tests of the beep's journal line and of the program-file test.
#include "platform/shell/shell.h"

#include "platform/kernel/journal.h"

#include <gtest/gtest.h>

namespace {

// Checks that each beep adds exactly one journal line ending in its type, and that a program file
// is recognised by its extension alone, without a file having to exist.
TEST(MessageBeepTest, WritesTheTypeToTheJournal) {
    const struct {
        UINT type;
        const char* lineEnd;
    } cases[] = {
        {MB_OK, ",\"event\":\"beep\",\"type\":0}"},
        {0x30, ",\"event\":\"beep\",\"type\":48}"},
        {0xFFFFFFFFu, ",\"event\":\"beep\",\"type\":4294967295}"},
    };
    for (const auto& beep : cases) {
        journal::ClearRecent();
        EXPECT_TRUE(MessageBeep(beep.type));
        std::vector<std::string> lines = journal::Recent();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_TRUE(lines[0].starts_with("{\"t\":")) << lines[0];
        EXPECT_TRUE(lines[0].ends_with(beep.lineEnd)) << lines[0];
    }
}

// Only the last extension counts, so "setup.exe.txt" is no program, and the dot is required, so
// neither is "exe".
TEST(IsProgramFileTest, MatchesTheExeExtensionInAnyCase) {
    const struct {
        const char16_t* path;
        bool program;
    } cases[] = {
        {u"\\Windows\\calc.exe", true},
        {u"\\Program Files\\Talvo\\TALVO.EXE", true},
        {u"x.Exe", true},
        {u"\\Windows\\Start Menu\\Notes.lnk", false},
        {u"\\My Documents\\setup.exe.txt", false},
        {u"\\Windows\\calc", false},
        {u"exe", false},
        {u"a.ex", false},
        {u"", false},
    };
    for (const auto& file : cases)
        EXPECT_EQ(shell::IsProgramFile(file.path), file.program) << WideToUtf8(file.path);
}

} // namespace
