// The folder listing: extension rules, folders-only listings, the unit-by-unit order, folders
// that cannot be listed, and names at the length limit.
#include "talvo/menu/directory_listing.h"

#include "platform/text/wide.h"
#include "tests/talvo/app/talvo_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Names(const NameList& list) {
    std::vector<std::string> names;
    for (int i = 0; i < list.Count(); ++i)
        names.push_back(WideToUtf8(list.At(i)));
    return names;
}

TEST(CompareNamesTest, OrdersByUnsignedUnitsWithoutCaseFolding) {
    struct Case {
        const char16_t* a;
        const char16_t* b;
        int sign; // of CompareNames(a, b, ascending)
    };
    const Case cases[] = {
        {u"Zeta.lnk", u"alpha.lnk", -1},   // upper case before lower case
        {u"Notes.lnk", u"Notes2.lnk", -1}, // the dot is smaller than the digit
        {u"Notes", u"Notes.lnk", -1},      // a prefix first
        {u"same", u"same", 0},
        {u"\u00e9", u"z", 1},      // no locale: U+00E9 after z
        {u"\uffff", u"\u0100", 1}, // units compare unsigned
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.a) + " / " + WideToUtf8(c.b));
        auto sign = [](int value) { return (value > 0) - (value < 0); };
        EXPECT_EQ(sign(CompareNames(c.a, c.b, true)), c.sign);
        EXPECT_EQ(sign(CompareNames(c.a, c.b, false)), -c.sign);
        EXPECT_EQ(sign(CompareNames(c.b, c.a, true)), -c.sign);
    }
}

TEST(NameListTest, KeepsNamesUpTo259UnitsAndGrowsPastItsCapacity) {
    NameList list(2, 1);
    const std::u16string longest(259, u'n');
    ASSERT_TRUE(list.Add(longest.c_str()));
    ASSERT_TRUE(list.Add(std::u16string(300, u'c').c_str()));
    for (int i = 0; i < 1000; ++i)
        ASSERT_TRUE(list.Add(u"x"));
    ASSERT_EQ(list.Count(), 1002);
    EXPECT_EQ(std::u16string(list.At(0)), longest);
    EXPECT_EQ(std::u16string(list.At(1)), std::u16string(259, u'c'));
    EXPECT_EQ(list.At(1002), nullptr);
    EXPECT_EQ(list.At(-1), nullptr);
    for (int i = 0; i < list.Count(); ++i)
        delete[] list.names[i];
}

class DirectoryListingTest : public TalvoFixture {
protected:
    void File(const std::string& relative) { folder.WriteFile("fs/" + relative, "x"); }
    void Folder(const std::string& relative) {
        std::filesystem::create_directories(folder.Path() / "fs" / relative);
    }
};

TEST_F(DirectoryListingTest, FiltersFilesByExtensionAndSortsBothLists) {
    for (const char* name : {"Zeta.lnk", "alpha.lnk", "Notes2.lnk", "Notes.lnk", "Notes.old.lnk",
                             "lnk", "readme.txt", "Setup.EXE", "tool.btr", "noext."})
        File(std::string("Start/") + name);
    for (const char* name : {"games", "Apps", "folder.lnk"})
        Folder(std::string("Start/") + name);

    const WCHAR* importPatterns[] = {u"lnk", u"exe", u"btr"};
    const WCHAR* allPattern[] = {u"*"};
    const WCHAR* textPattern[] = {u"TXT"};
    const std::vector<std::string> allFolders = {"Apps", "folder.lnk", "games"};
    struct Case {
        const char* name;
        const WCHAR* const* patterns;
        int patternCount;
        bool foldersOnly;
        std::vector<std::string> files;
    };
    const Case cases[] = {
        {"import extensions",
         importPatterns,
         3,
         false,
         {"Notes.lnk", "Notes.old.lnk", "Notes2.lnk", "Setup.EXE", "Zeta.lnk", "alpha.lnk",
          "tool.btr"}},
        {"star",
         allPattern,
         1,
         false,
         {"Notes.lnk", "Notes.old.lnk", "Notes2.lnk", "Setup.EXE", "Zeta.lnk", "alpha.lnk", "lnk",
          "noext.", "readme.txt", "tool.btr"}},
        {"one extension, other case", textPattern, 1, false, {"readme.txt"}},
        {"no patterns", nullptr, 0, false, {}},
        {"folders only", allPattern, 1, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DirectoryListing listing(u"\\Start\\", c.patterns, c.patternCount, c.foldersOnly);
        EXPECT_EQ(Names(listing.folders), allFolders);
        EXPECT_EQ(Names(listing.files), c.files);
    }
}

TEST_F(DirectoryListingTest, FolderThatCannotBeListedGivesEmptyLists) {
    File("Start/file.lnk");
    File("Start/only.lnk");
    Folder("Empty");
    std::filesystem::create_directory_symlink(folder.Path() / "fs/Start",
                                              folder.Path() / "fs/Link");
    const std::u16string tooLong = u"\\" + std::u16string(300, u'd') + u"\\";
    const WCHAR* patterns[] = {u"*"};
    for (const WCHAR* path :
         {u"\\Missing\\", u"\\Empty\\", u"\\Start\\only.lnk\\", u"\\Link\\", tooLong.c_str()}) {
        SCOPED_TRACE(WideToUtf8(path));
        DirectoryListing listing(path, patterns, 1, false);
        EXPECT_EQ(listing.folders.Count(), 0);
        EXPECT_EQ(listing.files.Count(), 0);
        EXPECT_EQ(listing.files.At(0), nullptr);
    }
}

TEST_F(DirectoryListingTest, ListsNamesOfTheLongestLengthTheHostAllows) {
    // The host allows 255 bytes a name, the longest a name in the root can be listed with.
    const std::string longest(255, 'L');
    File(longest);
    const WCHAR* patterns[] = {u"*"};
    DirectoryListing listing(u"\\", patterns, 1, false);
    ASSERT_EQ(listing.files.Count(), 1);
    EXPECT_EQ(WideToUtf8(listing.files.At(0)), longest);
}

} // namespace
