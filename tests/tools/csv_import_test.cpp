// CSV desktop menus into menu files: nested submenus, the command split as the device runs it,
// the markup with no counterpart, and the CSV that cannot become a menu.
#include "tools/csv_import.h"

#include "tools/menu_bytes.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Feeds CSV menus to ImportCsvMenu as literals and compares what comes back. Text turns the
// imported entries into menu text through FormatMenuText, so that nesting and command splitting
// are checked in readable form, while errors and notes are checked with their lines. Errors mean
// that the CSV cannot become a menu; notes tell of what was left out of a menu that is still
// usable. The first test also hands its entries to BuildMenuBytes, the step that follows an
// import.
std::string Text(const CsvImport& imported) {
    return FormatMenuText(imported.entries);
}

TEST(CsvImportTest, NestedSubmenusBecomePopupsInPlace) {
    const CsvImport imported = ImportCsvMenu("# desktop menu\n"
                                             "Browser,firefox --new-window\n"
                                             "Settings,^checkout(settings)\n"
                                             "^sep()\n"
                                             "Terminal,\"\"\"xterm -T \"a,b\" \"\"\"\n"
                                             "\n"
                                             "Settings,^tag(settings)\n"
                                             "Look &amp; feel,^checkout(look)\n"
                                             "Back,^back()\n"
                                             "Editor,\"/usr/bin/my editor\" --wait file\n"
                                             "^tag(look)\n"
                                             "Top,^sub(htop -d 5)\n"
                                             "Themes,  ^term(themes)\n",
                                             u"Talvo");
    // Comparing with an empty list instead of calling empty() makes a failure print the errors.
    // ASSERT stops the test, since the checks below mean little after a failed import.
    ASSERT_EQ(imported.errors, std::vector<TextError>());
    EXPECT_EQ(Text(imported), "popup \"Talvo\"\n"
                              "  command \"Browser\" \"firefox\" \"--new-window\"\n"
                              "  popup \"Settings\"\n"
                              "    popup \"Look & feel\"\n"
                              "      command \"Top\" \"htop\" \"-d 5\"\n"
                              "      command \"Themes\" \"themes\"\n"
                              "    command \"Editor\" \"/usr/bin/my editor\" \"--wait file\"\n"
                              "  separator\n"
                              "  command \"Terminal\" \"xterm\" \"-T \"\"a,b\"\"\"\n");
    ASSERT_EQ(imported.notes.size(), 1u);
    EXPECT_EQ(imported.notes[0],
              (TextError{9, "^back() has no counterpart on the device; the entry is left out"}));
    // The entries carry the CSV's lines, for the refusals of the build.
    EXPECT_EQ(imported.entries[3].line, 8);
    EXPECT_EQ(BuildMenuBytes(imported.entries).errors, std::vector<TextError>());
}

TEST(CsvImportTest, ASubmenuOpenedTwiceIsCopiedAndAFirstTagIsTheRoot) {
    // The CSV starts with ^tag(main), so the entries below it are the root's own, and main gets no
    // note although no entry opens it.
    const CsvImport imported = ImportCsvMenu("^tag(main)\n"
                                             "A,^checkout(x)\n"
                                             "B,^root(x)\n"
                                             // A tag line may end in an empty command.
                                             "^tag(x),\n"
                                             "X,x\n"
                                             "^tag(unused)\n"
                                             "U,u\n",
                                             u"Left Menu");
    ASSERT_EQ(imported.errors, std::vector<TextError>());
    EXPECT_EQ(Text(imported), "popup \"Left Menu\"\n"
                              "  popup \"A\"\n"
                              "    command \"X\" \"x\"\n"
                              "  popup \"B\"\n"
                              "    command \"X\" \"x\"\n");
    ASSERT_EQ(imported.notes.size(), 1u);
    EXPECT_EQ(imported.notes[0].line, 6);
    EXPECT_NE(imported.notes[0].message.find("^tag(unused) is opened by no entry"),
              std::string::npos);
}

// Each line that cannot become a menu is refused at its line, and the lines after it are read on,
// so that one import tells of all of them.
TEST(CsvImportTest, CsvThatCannotBeAMenuIsRefusedAtEachLine) {
    struct Case {
        const char* csv;
        int line;
        const char* says;
    };
    const Case cases[] = {
        {"A,a\nB,^checkout(missing)\n", 2, "names no ^tag(missing)"},
        {"A,^checkout(x)\n^tag(x)\nB,^checkout(y)\n^tag(y)\nC,^checkout(x)\n", 5,
         "holds this entry itself"},
        {"^tag(x)\nA,^checkout(x)\n", 2, "holds this entry itself"},
        {"A,^checkout(x)\n^tag(x)\nB,b\n^tag(x)\n", 4, "again; the first is on line 2"},
        {"A,\"\"\"never closed\n", 1, "not closed"},
        {"A,\"\"\"x\"\"\"y\n", 1, "followed by more"},
        {"A,\xFF\n", 1, "UTF-8"},
    };
    for (const Case& c : cases) {
        const CsvImport imported = ImportCsvMenu(c.csv, u"R");
        ASSERT_EQ(imported.errors.size(), 1u) << c.csv;
        EXPECT_EQ(imported.errors[0].line, c.line) << c.csv;
        EXPECT_NE(imported.errors[0].message.find(c.says), std::string::npos)
            << c.csv << " -> " << imported.errors[0].message;
    }

    const CsvImport several = ImportCsvMenu("A,\xFF\n"
                                            "B,^checkout(none)\n"
                                            "C,\"\"\"open\n"
                                            "D,^checkout(x)\n"
                                            "^tag(x)\n"
                                            "E,e\n"
                                            "^tag(x)\n"
                                            "F,f\n",
                                            u"R");
    std::vector<int> lines;
    for (const TextError& error : several.errors)
        lines.push_back(error.line);
    // Sorted because the test does not fix the order of the errors; a line reported twice would
    // still fail the comparison.
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (std::vector<int>{1, 2, 3, 7})) << ::testing::PrintToString(several.errors);
    // The tag defined again is not taken for the first, whose entries stay as they were.
    EXPECT_EQ(several.entries.back().caption, u"E");
}

// Every tag opens the next one twice: the copies would double at each level.
TEST(CsvImportTest, AMenuThatWouldGrowWithoutBoundIsRefused) {
    std::string csv;
    for (int tag = 0; tag < 30; ++tag) {
        // The first pair gets no tag line and so belongs to the root.
        if (tag > 0)
            csv += "^tag(t" + std::to_string(tag) + ")\n";
        csv += "A,^checkout(t" + std::to_string(tag + 1) + ")\n";
        csv += "B,^checkout(t" + std::to_string(tag + 1) + ")\n";
    }
    csv += "^tag(t30)\nZ,z\n";
    // Thirty doublings would make 2^30 copies of Z, over a thousand million, from a CSV of 91
    // lines. The import has to stop at its bound while it copies; counting afterwards would be too
    // late.
    const CsvImport imported = ImportCsvMenu(csv, u"R");
    ASSERT_EQ(imported.errors.size(), 1u);
    EXPECT_NE(imported.errors[0].message.find("more than"), std::string::npos);
}

} // namespace
