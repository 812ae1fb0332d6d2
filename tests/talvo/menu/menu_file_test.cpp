// The menu file: exact records, the round trip through a file, and damaged files.
#include "talvo/menu/menu_file.h"

#include "talvo/menu/menu_tree.h"
#include "tests/talvo/menu/menu_test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

using namespace menu_test;

// The tests send trees through files in the device's program folder. Write saves a subtree and
// returns the raw bytes, Load reads a file back into a tree, so the writer is judged by exact
// bytes and the reader by outlines, each without relying on the other.
class MenuFileTest : public MenuFixture {
protected:
    // Writes the subtree of root to name and returns the file's bytes.
    std::string Write(MenuTree& tree, HTREEITEM root, const std::string& name = "out.menu") {
        // The program gets the device path, while ReadMenu opens the same file through the host
        // folder behind it. The returned bytes therefore do not pass through the program's own
        // reader.
        const WideStr path = u"\\Program Files\\Talvo\\" + Utf8ToWide(name);
        EXPECT_TRUE(tree.WriteMenuFile(path.c_str(), root));
        return ReadMenu(name);
    }
    // Returns null when the file yields no root, which OutlineOf turns into an empty text. When
    // the file cannot be read, index decides which default menu stands in.
    HTREEITEM Load(MenuTree& tree, const std::string& name, MenuIndex index = MenuIndex::Right) {
        const WideStr path = u"\\Program Files\\Talvo\\" + Utf8ToWide(name);
        return tree.LoadMenuFile(path.c_str(), index);
    }
};

TEST_F(MenuFileTest, ExamplesOfTheFormatHaveTheirExactBytes) {
    auto tree = NewTree();
    HTREEITEM root = tree->InsertItem(nullptr, u"R", u"", u"", MenuItemKind::Popup, -1);
    // The record has 16 bytes: 4 of size, 4 of kind, 4 for "R" and its terminator, 2 for the empty
    // path's terminator and 2 of padding for the empty parameter. The first zero word ends the
    // root's children, the second ends the file.
    EXPECT_EQ(Write(*tree, root),
              std::string("\x10\0\0\0\x01\0\0\0R\0\0\0\0\0\0\0", 16) + kZero + kZero);

    HTREEITEM command = tree->InsertItem(root, u"A", u"B", u"", MenuItemKind::Command, -1);
    const std::string commandRecord("\x12\0\0\0\0\0\0\0A\0\0\0B\0\0\0\0\0", 18);
    std::string file = Write(*tree, root);
    // 16 bytes of root, 18 of command and two zero words of 4 make 42. The comparison after this
    // skips the root's 16 bytes.
    EXPECT_EQ(file.size(), 42u);
    EXPECT_EQ(file.substr(16), commandRecord + kZero + kZero);

    tree->ItemOfNode(command)->SetParameter(u"C");
    // A parameter joins the path behind a "%" and the padding goes away: 8 bytes of size and kind,
    // 4 for "A" and 8 for "B%C" with its terminator make 20.
    EXPECT_EQ(Write(*tree, root).substr(16, 20),
              std::string("\x14\0\0\0\0\0\0\0A\0\0\0B\0%\0C\0\0\0", 20));

    // An empty parameter's padding counts: 5 + 10 units make a record of 44 bytes.
    MenuItem item(u"abcde", u"0123456789", u"", MenuItemKind::Command);
    BYTE record[kMenuRecordMaxSize];
    EXPECT_EQ(EncodeMenuRecord(item, record, sizeof record), 44u);
    // Size and kind take 8 bytes, the caption 12, the path 22 and the padding 2. With room for
    // only 43 the encoder answers 0, not a smaller size.
    EXPECT_EQ(EncodeMenuRecord(item, record, 43), 0u);
}

TEST_F(MenuFileTest, RoundTripKeepsEveryEntryAndItsBytes) {
    auto tree = NewTree();
    HTREEITEM root = tree->InsertItem(nullptr, u"Root", u"", u"", MenuItemKind::Popup, -1);
    HTREEITEM popup = tree->InsertItem(root, u"Games", u"", u"", MenuItemKind::Popup, -1);
    tree->InsertItem(popup, u"Solitaire", u"\\Windows\\solitare.exe", u"-new 50% off",
                     MenuItemKind::Command, -1);
    tree->InsertItem(popup, kSeparatorText, u"", u"", MenuItemKind::Separator, -1);
    // A pop-up without children still needs its own closing zero word. Without it the reader would
    // take the next record, which belongs to the root, as a child of this one.
    tree->InsertItem(popup, u"Empty", u"", u"", MenuItemKind::Popup, -1);
    tree->InsertItem(root, u"Привет \U0001F600", u"\\My Documents\\x.txt", u"",
                     MenuItemKind::Command, -1);
    // A kind that none of the other entries uses must keep its number through the file, not be
    // replaced by a known one or dropped.
    tree->InsertItem(root, u"Odd kind", u"\\a", u"", static_cast<MenuItemKind>(7), -1);
    const std::string written = Write(*tree, root, "trip.menu");

    auto loaded = NewTree();
    HTREEITEM loadedRoot = Load(*loaded, "trip.menu");
    EXPECT_EQ(OutlineOf(*loaded, loadedRoot),
              "1 Root||\n"
              "  1 Games||\n"
              "    0 Solitaire|\\Windows\\solitare.exe|-new 50% off\n"
              "    2 [--]||\n"
              "    1 Empty||\n"
              "  0 Привет 😀|\\My Documents\\x.txt|\n"
              "  7 Odd kind|\\a|\n");
    // Equal bytes also cover what an outline cannot show, such as padding and closing zero words.
    EXPECT_EQ(Write(*loaded, loadedRoot, "again.menu"), written);
    EXPECT_FALSE(MenuExists("trip.menu.damaged"));

    // Nodes read from a file show the root picture at the top and generic pictures below.
    EXPECT_EQ(loaded->nodes->ImageOf(loadedRoot), kImageApplication);
    HTREEITEM games = loaded->nodes->FirstChild(loadedRoot);
    EXPECT_EQ(loaded->nodes->ImageOf(games), kImageFolder);
    HTREEITEM solitaire = loaded->nodes->FirstChild(games);
    EXPECT_EQ(loaded->nodes->ImageOf(solitaire), kImageGeneric);
    EXPECT_EQ(loaded->nodes->ImageOf(loaded->nodes->NextSibling(solitaire)), kImageSeparator);
}

TEST_F(MenuFileTest, FirstPercentOfAStoredPathStartsTheParameter) {
    auto tree = NewTree();
    HTREEITEM root = tree->InsertItem(nullptr, u"R", u"", u"", MenuItemKind::Popup, -1);
    // With no parameter the path is stored as it stands, so the text "X%Y" reads back as path X
    // and parameter Y. The next entry is stored as "X%Y%Z" and splits at its first "%" only.
    tree->InsertItem(root, u"A", u"X%Y", u"", MenuItemKind::Command, -1);
    tree->InsertItem(root, u"B", u"X", u"Y%Z", MenuItemKind::Command, -1);
    Write(*tree, root, "percent.menu");
    auto loaded = NewTree();
    EXPECT_EQ(OutlineOf(*loaded, Load(*loaded, "percent.menu")), "1 R||\n"
                                                                 "  0 A|X|Y\n"
                                                                 "  0 B|X|Y%Z\n");
}

TEST_F(MenuFileTest, DamagedFileKeepsWhatWasReadAndIsKeptAside) {
    const std::string root = Record(1, u"R", u"");
    const std::string a = Record(0, u"A", u"\\a");
    const std::string popup = Record(1, u"P", u"");
    std::string deep = root;
    // The loop runs kMenuDepthLimit + 1 times, one pop-up more than may be nested below the root.
    for (int level = 0; level <= kMenuDepthLimit; ++level)
        deep += Record(1, u"N", u"");

    struct Case {
        const char* name;
        std::string bytes;
        const char* outline;
        bool damaged;
    };
    // Sizes count their own word. The smallest record is 14 bytes: size 4, kind 4, two terminators
    // and the padding. The case with "A" and two terminators also says 14, but would need 16 with
    // its padding. A null outline skips the comparison, and an empty one means that no root was
    // loaded. Files that are empty or start with a zero word give no root either, yet do not count
    // as damaged.
    const Case cases[] = {
        {"whole file", root + a + kZero + kZero, "1 R||\n  0 A|\\a|\n", false},
        {"size under 14", root + a + Word(13) + std::string(9, 'x') + kZero + kZero,
         "1 R||\n  0 A|\\a|\n", true},
        {"size over 648", root + a + Word(649) + std::string(645, '\0') + kZero + kZero,
         "1 R||\n  0 A|\\a|\n", true},
        {"caption not terminated", root + Word(14) + Word(0) + Units(u"ABC") + kZero + kZero,
         "1 R||\n", true},
        {"path not terminated", root + Word(14) + Word(0) + Units(u"A") + kNul + Units(u"B"),
         "1 R||\n", true},
        {"texts leave no room for the padding",
         root + Word(14) + Word(0) + Units(u"A") + kNul + kNul + kZero + kZero, "1 R||\n", true},
        {"file ends inside a record", root + a.substr(0, 10), "1 R||\n", true},
        {"file ends inside a pop-up", root + popup + a, "1 R||\n  1 P||\n    0 A|\\a|\n", true},
        {"final zero word missing", root + a + kZero, "1 R||\n  0 A|\\a|\n", true},
        {"second top-level record", root + kZero + root + kZero + kZero, "1 R||\n", true},
        {"nesting too deep", deep, nullptr, true},
        {"damaged root", Word(8) + Word(1), "", true},
        {"empty file", "", "", false},
        {"zero first word", kZero + root, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteMenu("default.menu", c.bytes);
        // The cases share one file name, so a copy kept aside by the case before would make an
        // undamaged file look damaged.
        std::filesystem::remove(HostPath("default.menu.damaged"));
        auto tree = NewTree();
        HTREEITEM loaded = Load(*tree, "default.menu");
        if (c.outline) {
            EXPECT_EQ(OutlineOf(*tree, loaded), c.outline);
        }
        EXPECT_EQ(MenuExists("default.menu.damaged"), c.damaged);
        if (c.damaged) {
            // The copy holds all the bytes of the damaged file, including those behind the point
            // where reading stopped.
            EXPECT_EQ(ReadMenu("default.menu.damaged"), c.bytes);
        }
        // Reading never rewrites the file, damaged or not.
        EXPECT_EQ(ReadMenu("default.menu"), c.bytes);
    }
}

// A file that is there but cannot be read is told apart from a missing one: the default menu
// stands in for both, but only a missing file may be written with it.
TEST_F(MenuFileTest, AFileThatIsThereButCannotBeReadIsUnreadableAndKept) {
    WriteMenu("whole.menu", Record(1, u"R", u"") + kZero + kZero);
    WriteMenu("empty.menu", "");
    // A folder under a menu's name exists but cannot be read as a file, whichever user runs the
    // test.
    std::filesystem::create_directory(HostPath("folder.menu"));
    WriteMenu("locked.menu", Record(1, u"R", u"") + kZero + kZero);
    std::filesystem::permissions(HostPath("locked.menu"), std::filesystem::perms::none);
    // Root reads a file whatever its mode says.
    const bool lockedIsUnreadable = ::geteuid() != 0;

    const struct {
        const WCHAR* path;
        bool unreadable;
    } cases[] = {
        {u"\\Program Files\\Talvo\\whole.menu", false},
        {u"\\Program Files\\Talvo\\empty.menu", false},
        {u"\\Program Files\\Talvo\\missing.menu", false},
        {u"\\Program Files\\Missing\\default.menu", false},
        {u"", false},
        {nullptr, false},
        {u"\\Program Files\\Talvo\\folder.menu", true},
        {u"\\Program Files\\Talvo\\locked.menu", lockedIsUnreadable},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path ? WideToUtf8(c.path) : "null");
        EXPECT_EQ(MenuFileUnreadable(c.path), c.unreadable);
    }

    // Loaded, the folder gives the default menu and stays a folder.
    auto tree = NewTree();
    // The outline is that of the left default menu, because Load was given MenuIndex::Left.
    EXPECT_EQ(OutlineOf(*tree, Load(*tree, "folder.menu", MenuIndex::Left)),
              "1 Left Menu||\n  0 Talvo Editor|\\Program Files\\Talvo\\talvo.exe|\n");
    EXPECT_TRUE(std::filesystem::is_directory(HostPath("folder.menu")));
    std::filesystem::permissions(HostPath("locked.menu"), std::filesystem::perms::owner_all);
}

TEST_F(MenuFileTest, NestingStopsAtTheDepthLimit) {
    std::string bytes = Record(1, u"R", u"");
    for (int level = 0; level <= kMenuDepthLimit; ++level)
        bytes += Record(1, u"N", u"");
    WriteMenu("deep.menu", bytes);
    auto tree = NewTree();
    HTREEITEM node = Load(*tree, "deep.menu");
    int depth = 0;
    // Each pop-up has at most one child here, so following first children reaches the deepest node
    // and depth counts the levels below the root.
    while (HTREEITEM child = tree->nodes->FirstChild(node)) {
        node = child;
        ++depth;
    }
    EXPECT_EQ(depth, kMenuDepthLimit);
}

TEST_F(MenuFileTest, FuzzCorpusReadsBackAsItWasWritten) {
    const auto corpus = testing_support::TestDataPath("../fuzz/corpus/menu_file");
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
        SCOPED_TRACE(entry.path().filename().string());
        ++files;
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        WriteMenu("seed.menu", bytes.str());
        auto tree = NewTree();
        HTREEITEM root = Load(*tree, "seed.menu");
        // A seed may hold no root at all; reading it without a crash is then the whole test.
        if (!root)
            continue;
        const std::string once = Write(*tree, root, "once.menu");
        auto again = NewTree();
        // The first output is compared with the second, not with the seed: a damaged seed loses
        // entries on the first reading, but what the program wrote itself must come back byte for
        // byte.
        EXPECT_EQ(Write(*again, Load(*again, "once.menu"), "twice.menu"), once);
    }
    // An empty corpus folder would otherwise let the test pass without reading a file.
    EXPECT_GT(files, 0);
}

} // namespace
