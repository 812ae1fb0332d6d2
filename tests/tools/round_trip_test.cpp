// Show, then build, gives back the bytes of every file the program writes: menus generated with
// random nesting and odd captions, written by the program's own writer, and the menu files of
// the fuzz corpus; the damage walk of check agrees with the program's reader on every file and
// on damaged copies of them.
#include "talvo/menu/memory_menu_nodes.h"
#include "talvo/menu/menu_file.h"
#include "talvo/menu/menu_tree.h"
#include "tests/support/device_run.h"
#include "tools/menu_bytes.h"
#include "tools/menu_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>

namespace {

using testing_support::ReadHostFile;
using testing_support::TestDataPath;

std::vector<BYTE> Bytes(const std::string& text) {
    return std::vector<BYTE>(text.begin(), text.end());
}

// Pieces of captions, paths and parameters that a careless quoting would lose.
const WideStr kPieces[] = {
    u"",     u"Notes", u"\t",         u"\"",     u"\"\"",   u"%",    u"50%",  u"Grüße",
    u"中文", u"Ελλ",   u"\U0001F600", u"\xD800", u"\xDC00", u"\\",   u"\\u{", u"u{41}",
    u"#",    u" ",     u"\n",         u"\r",     u"\x01",   u"\x7F", u"[--]", u"\\Windows\\",
    u"|",    u"\x04",  u"a,b",        u"&amp;",  u"\xFEFF", u"\x85",
};

class MenuGenerator {
public:
    explicit MenuGenerator(unsigned seed) : random_(seed) {}

    WideStr Text(int maxPieces) {
        WideStr text;
        const int pieces = Below(maxPieces + 1);
        for (int i = 0; i < pieces; ++i)
            text += kPieces[Below(static_cast<int>(std::size(kPieces)))];
        return text;
    }

    // A path the program's reader gives back as written: a "%" in it starts the parameter, so
    // there is none unless a parameter follows (a trailing "%" alone is dropped by the reader).
    WideStr Path() {
        WideStr path = Text(3);
        std::erase(path, u'%');
        return path;
    }

    MenuItemKind Kind() {
        const int roll = Below(20);
        if (roll < 5)
            return MenuItemKind::Popup;
        if (roll < 8)
            return MenuItemKind::Separator;
        if (roll == 8)
            return static_cast<MenuItemKind>(static_cast<LONG>(random_()));
        return MenuItemKind::Command;
    }

    // Fills a tree under a new root pop-up, each entry under a pop-up chosen at random (the
    // newest ones more often, so that some branches run deep), and returns the root.
    HTREEITEM Fill(MenuTree& tree, int entries) {
        std::vector<HTREEITEM> popups{Insert(tree, nullptr, MenuItemKind::Popup)};
        for (int i = 0; i < entries; ++i) {
            const int newest = static_cast<int>(popups.size()) - 1;
            const int pick = Below(3) == 0 ? newest : Below(newest + 1);
            const MenuItemKind kind = Kind();
            HTREEITEM node = Insert(tree, popups[static_cast<std::size_t>(pick)], kind);
            if (kind == MenuItemKind::Popup)
                popups.push_back(node);
        }
        return popups.front();
    }

    int Below(int bound) { return static_cast<int>(random_() % static_cast<unsigned>(bound)); }

private:
    HTREEITEM Insert(MenuTree& tree, HTREEITEM parent, MenuItemKind kind) {
        const WideStr caption = Text(4);
        const WideStr parameter = Below(3) == 0 ? Text(3) : WideStr();
        const WideStr path = Path();
        auto* item = new MenuItem(caption.c_str(), path.c_str(), parameter.c_str(), kind);
        return tree.nodes->InsertNode(parent, TVI_LAST, caption.c_str(), 0, item);
    }

    std::mt19937 random_;
};

std::unique_ptr<MenuTree> NewTree() {
    return std::make_unique<MenuTree>(nullptr, std::make_unique<MemoryMenuNodes>());
}

// The file the program writes for root's subtree.
std::vector<BYTE> ProgramFile(MenuTree& tree, HTREEITEM root) {
    std::vector<BYTE> bytes;
    EXPECT_TRUE(tree.WriteMenuSubtree(bytes, root, nullptr));
    AppendMenuWord(bytes, 0);
    return bytes;
}

// The bytes the program writes after reading bytes: what it kept, written back.
std::vector<BYTE> ProgramRewrite(const std::vector<BYTE>& bytes) {
    auto tree = NewTree();
    MenuFileInput input(bytes.data(), static_cast<DWORD>(bytes.size()));
    bool damaged = false;
    HTREEITEM root = tree->ReadMenuLevel(input, nullptr, damaged);
    return root ? ProgramFile(*tree, root) : std::vector<BYTE>();
}

// show, then build: the text of what the reader keeps, built again.
std::vector<BYTE> ShowThenBuild(const std::vector<BYTE>& bytes) {
    const std::string text = FormatMenuText(ReadMenuBytes(bytes).entries);
    const MenuTextResult parsed = ParseMenuText(text);
    EXPECT_EQ(parsed.errors, std::vector<TextError>()) << text;
    if (parsed.entries.empty())
        return {};
    const BuiltMenu built = BuildMenuBytes(parsed.entries);
    EXPECT_EQ(built.errors, std::vector<TextError>()) << text;
    return built.bytes;
}

// The damage walk and the program's reader see the same file.
void ExpectWalkAgreesWithReader(const std::vector<BYTE>& bytes, const std::string& what) {
    const MenuFileReport report = InspectMenuBytes(bytes);
    const ReadMenu read = ReadMenuBytes(bytes);
    EXPECT_EQ(report.state == MenuFileReport::State::Damaged, read.damaged) << what;
    EXPECT_EQ(static_cast<std::size_t>(report.entries), read.entries.size()) << what;
}

TEST(MenuRoundTripTest, GeneratedMenusComeBackByteForByte) {
    for (unsigned seed = 1; seed <= 300; ++seed) {
        MenuGenerator generator(seed);
        auto tree = NewTree();
        HTREEITEM root = generator.Fill(*tree, generator.Below(60));
        const std::vector<BYTE> file = ProgramFile(*tree, root);
        EXPECT_EQ(ShowThenBuild(file), file) << "seed " << seed;
        EXPECT_EQ(InspectMenuBytes(file).state, MenuFileReport::State::Whole) << "seed " << seed;
    }
}

TEST(MenuRoundTripTest, TheDeepestNestingTheProgramWritesComesBack) {
    auto tree = NewTree();
    HTREEITEM node = nullptr;
    for (int depth = 0; depth <= kMenuDepthLimit; ++depth)
        node = tree->nodes->InsertNode(node, TVI_LAST, u"p", 0,
                                       new MenuItem(u"p", u"", u"", MenuItemKind::Popup));
    tree->nodes->InsertNode(node, TVI_LAST, u"c", 0,
                            new MenuItem(u"c", u"x", u"", MenuItemKind::Command));
    const std::vector<BYTE> file = ProgramFile(*tree, tree->nodes->FirstTopLevel());
    EXPECT_EQ(ShowThenBuild(file), file);
    EXPECT_EQ(InspectMenuBytes(file).state, MenuFileReport::State::Whole);
    EXPECT_EQ(InspectMenuBytes(file).deepest, kMenuDepthLimit + 1);

    // One pop-up more, which the writer refuses to make, is where both stop reading.
    std::vector<BYTE> deeper;
    const MenuItem popup(u"p", u"", u"", MenuItemKind::Popup);
    BYTE record[kMenuRecordMaxSize];
    const DWORD size = EncodeMenuRecord(popup, record, sizeof record);
    for (int depth = 0; depth <= kMenuDepthLimit + 1; ++depth)
        deeper.insert(deeper.end(), record, record + size);
    for (int depth = 0; depth <= kMenuDepthLimit + 2; ++depth)
        AppendMenuWord(deeper, 0);
    const MenuFileReport report = InspectMenuBytes(deeper);
    EXPECT_EQ(report.state, MenuFileReport::State::Damaged);
    EXPECT_EQ(report.offset, static_cast<std::size_t>(size) * (kMenuDepthLimit + 1));
    ExpectWalkAgreesWithReader(deeper, "one level deeper");
}

// Cut short, or with a byte changed, a file is damaged or not exactly where the reader says.
TEST(MenuRoundTripTest, CheckFindsTheDamageTheReaderFinds) {
    for (unsigned seed = 1; seed <= 40; ++seed) {
        MenuGenerator generator(seed);
        auto tree = NewTree();
        const std::vector<BYTE> file = ProgramFile(*tree, generator.Fill(*tree, 20));
        for (std::size_t length = 0; length < file.size(); length += 1 + file.size() / 50) {
            const std::vector<BYTE> cut(file.begin(), file.begin() + length);
            ExpectWalkAgreesWithReader(cut, "seed " + std::to_string(seed) + " cut at " +
                                                std::to_string(length));
            EXPECT_EQ(ShowThenBuild(cut), ProgramRewrite(cut));
        }
        for (int flip = 0; flip < 30; ++flip) {
            std::vector<BYTE> changed = file;
            const std::size_t at =
                static_cast<std::size_t>(generator.Below(static_cast<int>(changed.size())));
            changed[at] = static_cast<BYTE>(generator.Below(256));
            ExpectWalkAgreesWithReader(changed, "seed " + std::to_string(seed) + " byte " +
                                                    std::to_string(at));
            EXPECT_EQ(ShowThenBuild(changed), ProgramRewrite(changed));
        }
    }
}

TEST(MenuRoundTripTest, TheFuzzCorpusComesBackAndItsDamagedFilesAreFound) {
    const std::filesystem::path corpus = TestDataPath("../fuzz/corpus/menu_file");
    int files = 0;
    int damaged = 0;
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
        ++files;
        const std::vector<BYTE> bytes = Bytes(ReadHostFile(entry.path()));
        const std::string name = entry.path().filename().string();
        ExpectWalkAgreesWithReader(bytes, name);
        const MenuFileReport report = InspectMenuBytes(bytes);
        EXPECT_EQ(ShowThenBuild(bytes), ProgramRewrite(bytes)) << name;
        if (report.state == MenuFileReport::State::Whole) {
            EXPECT_EQ(ShowThenBuild(bytes), bytes) << name;
        } else {
            ++damaged;
            EXPECT_FALSE(report.reason.empty()) << name;
        }
    }
    EXPECT_GT(files, 0);
    EXPECT_GT(damaged, 0) << "the corpus holds damaged files";
}

} // namespace
