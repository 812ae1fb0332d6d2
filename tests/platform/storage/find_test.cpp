// Folder searches: patterns, order, what is left out, and the errors of an empty search.
#include "tests/platform/storage/storage_fixture.h"

#include <optional>
#include <tuple>

namespace {

// Builds a small folder tree in the constructor and runs the Win32 find calls and
// storage::ReadFolderFiles over it. Search turns a whole cycle of first, next and close into a
// list of names plus the error that ended it, so that a table of patterns can be compared row by
// row. Attributes, sizes and handle errors need the raw calls, so one test steps through a handle
// by hand. The tree is made anew for each test, which may add to it, but a name added in the
// constructor changes several expected lists.
class FindTest : public StorageTest {
protected:
    FindTest() {
        Write("menus/a.btr", "12345");
        Write("menus/B.BTR", "");
        Write("menus/c.txt", "");
        Write("menus/noext", "");
        MakeFolder("menus/sub");
        // The link's own name fits *.btr and its target is a readable file, so only the rule
        // against links keeps it out of the results.
        std::filesystem::create_symlink(Fs() / "menus/a.btr", Fs() / "menus/link.btr");
        Write("Program Files/Talvo/skins/Blue.cfg", "");
        Write("Program Files/Talvo/skins/red.CFG", "");
        Write("Program Files/Talvo/skins/Blue.gif", "");
    }

    // Every name a search reports, in order; or the error of a search that found nothing.
    static std::vector<std::string> Search(const char16_t* pattern, DWORD* error) {
        std::vector<std::string> names;
        WIN32_FIND_DATAW data;
        HANDLE find = FindFirstFileW(pattern, &data);
        if (find == INVALID_HANDLE_VALUE) {
            *error = GetLastError();
            return names;
        }
        // FindFirstFileW has already filled data with the first match, so the body runs before the
        // first FindNextFileW; a plain while loop would lose that name.
        do
            names.push_back(WideToUtf8(data.cFileName));
        while (FindNextFileW(find, &data));
        *error = GetLastError();
        // Closed after the error is taken, so that nothing FindClose does to the last error can
        // reach the caller.
        EXPECT_TRUE(FindClose(find));
        return names;
    }
};

TEST_F(FindTest, PatternsMatchWithoutRegardToCaseInNameOrder) {
    using Names = std::vector<std::string>;
    // The error tells how far a search got: *.zip in an existing folder gives
    // ERROR_FILE_NOT_FOUND, a folder part that is absent, a file or ".." gives
    // ERROR_PATH_NOT_FOUND, and a wildcard in the folder part gives ERROR_INVALID_NAME. Order
    // ignores case too: a.btr precedes B.BTR, though by bytes B would come first.
    const struct {
        const char16_t* pattern;
        Names names;
        DWORD error; // ERROR_NO_MORE_FILES after a search that found something
    } cases[] = {
        {u"\\menus\\*.*", {"a.btr", "B.BTR", "c.txt", "noext", "sub"}, ERROR_NO_MORE_FILES},
        {u"\\menus\\*", {"a.btr", "B.BTR", "c.txt", "noext", "sub"}, ERROR_NO_MORE_FILES},
        {u"\\menus\\*.btr", {"a.btr", "B.BTR"}, ERROR_NO_MORE_FILES},
        {u"/MENUS/?.TXT", {"c.txt"}, ERROR_NO_MORE_FILES},
        {u"\\menus\\NOEXT", {"noext"}, ERROR_NO_MORE_FILES},
        {u"\\Program Files\\Talvo\\skins\\*.cfg", {"Blue.cfg", "red.CFG"}, ERROR_NO_MORE_FILES},
        {u"program files\\talvo\\skins\\b*.*", {"Blue.cfg", "Blue.gif"}, ERROR_NO_MORE_FILES},
        {u"*.*", {"menus", "Program Files"}, ERROR_NO_MORE_FILES},
        {u"\\menus\\*.zip", {}, ERROR_FILE_NOT_FOUND},
        {u"\\menus\\link.btr", {}, ERROR_FILE_NOT_FOUND},
        {u"\\menus\\", {}, ERROR_FILE_NOT_FOUND},
        {u"\\missing\\*.*", {}, ERROR_PATH_NOT_FOUND},
        {u"\\menus\\a.btr\\*", {}, ERROR_PATH_NOT_FOUND},
        {u"\\menus\\..\\*.*", {}, ERROR_PATH_NOT_FOUND},
        {u"\\men*\\*.*", {}, ERROR_INVALID_NAME},
        {u"\\menus\\a:*", {}, ERROR_INVALID_NAME},
    };
    for (const auto& c : cases) {
        DWORD error = 0;
        EXPECT_EQ(Search(c.pattern, &error), c.names) << WideToUtf8(c.pattern);
        EXPECT_EQ(error, c.error) << WideToUtf8(c.pattern);
    }
}

TEST_F(FindTest, ResultsCarryAttributesAndSizes) {
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(u"\\menus\\*.*", &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    EXPECT_EQ(WideView(data.cFileName), u"a.btr");
    EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_ARCHIVE);
    EXPECT_EQ(data.nFileSizeLow, 5u);
    EXPECT_EQ(data.nFileSizeHigh, 0u);
    // The loop also ends when the search runs out, so the name is checked again below.
    while (FindNextFileW(find, &data) && WideView(data.cFileName) != u"sub") {
    }
    EXPECT_EQ(WideView(data.cFileName), u"sub");
    EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY);
    // In name order sub is the last entry, so the next step must find nothing.
    EXPECT_FALSE(FindNextFileW(find, &data));
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
    EXPECT_TRUE(FindClose(find));
    EXPECT_FALSE(FindClose(find));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(FindTest, NamesTheDeviceCannotSpellAreLeftOut) {
    // The literal is split because a hex escape takes in every hex digit after it: in one piece,
    // the b and e of "ber" would become part of \xBC.
    const std::string umlaut = "\xC3\xBC"
                               "ber.lnk";
    const std::string kanji = "\xE6\x97\xA5.lnk";
    for (const std::string& name :
         {std::string("plain.lnk"), std::string("a:b.lnk"), std::string("back\\slash.lnk"),
          std::string("\xff\xfe.lnk"), umlaut, kanji})
        Write("names/" + name, "");
    DWORD error = 0;
    EXPECT_EQ(Search(u"\\names\\*.*", &error),
              (std::vector<std::string>{"plain.lnk", umlaut, kanji}));
}

// The bulk read of a folder keeps the searches' guarantees: the folder found without regard
// to case, links (to a file inside or to one outside the device folder) and names the device
// cannot spell left out, no path outside the root, and only the files asked for read, whole or
// not at all.
TEST_F(FindTest, ReadFolderFilesListsOnceAndReadsOnlyWhatItMay) {
    temp_.WriteFile("secret.lnk", "outside");
    std::filesystem::create_symlink(Outside() / "secret.lnk", Fs() / "menus/out.btr");
    std::filesystem::create_symlink(Fs() / "menus/sub", Fs() / "menus/sublink");
    // Nine bytes, one more than the limit of 8 passed below.
    Write("menus/big.btr", std::string(9, 'x'));
    Write("menus/a:b.btr", "forbidden");
    using Entry = std::tuple<std::string, bool, std::optional<std::string>>;
    // Sorts by bytes, so the result does not depend on the order of the bulk read, and B.BTR comes
    // before a.btr here, unlike in the searches.
    const auto read = [](const char16_t* folder) {
        std::vector<Entry> entries;
        std::optional<std::vector<storage::FolderFile>> files = storage::ReadFolderFiles(
            folder, 8, [](WideView name) { return name.ends_with(u"btr") || name == u"c.txt"; });
        if (!files)
            return std::optional<std::vector<Entry>>();
        for (const storage::FolderFile& file : *files)
            entries.emplace_back(WideToUtf8(file.name), file.isFolder, file.bytes);
        std::sort(entries.begin(), entries.end());
        return std::optional(entries);
    };
    // Missing bytes have two causes: the filter turned the name down (B.BTR, as ends_with minds
    // case, and noext), or the file is over the limit (big.btr). The empty c.txt was read, so it
    // has an empty string instead.
    const std::vector<Entry> expected{
        {"B.BTR", false, std::nullopt},   {"a.btr", false, "12345"},
        {"big.btr", false, std::nullopt}, {"c.txt", false, ""},
        {"noext", false, std::nullopt},   {"sub", true, std::nullopt},
    };
    EXPECT_EQ(read(u"\\menus"), expected);
    EXPECT_EQ(read(u"/MENUS"), expected);

    const struct {
        const char16_t* folder;
        DWORD error;
    } refused[] = {
        {u"\\missing", ERROR_PATH_NOT_FOUND},
        {u"\\menus\\a.btr", ERROR_PATH_NOT_FOUND},
        {u"\\menus\\..", ERROR_PATH_NOT_FOUND},
        {u"\\menus\\sublink", ERROR_ACCESS_DENIED},
    };
    for (const auto& each : refused) {
        // Reset so that the error of the previous row cannot pass for this one's.
        SetLastError(ERROR_SUCCESS);
        EXPECT_FALSE(read(each.folder)) << WideToUtf8(each.folder);
        EXPECT_EQ(GetLastError(), each.error) << WideToUtf8(each.folder);
    }
}

} // namespace
