// The shortcut import: a chosen folder tree copied under the selected pop-up, committed once;
// entries the menu file cannot hold left out and counted; folders that lead back into
// themselves not followed.
#include "talvo/menu/menu_tree.h"

#include "platform/kernel/host_io.h"
#include "platform/kernel/journal.h"
#include "talvo/base/file_browser_request.h"
#include "talvo/menu/menu_file.h"
#include "tests/support/bind_mount.h"
#include "tests/support/message_box_answerer.h"
#include "tests/talvo/menu/menu_test_support.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>
#include <sys/inotify.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace menu_test;

// What the installed browser was asked and what it answers: the chosen folder, or Cancel.
struct FakeBrowser {
    int calls = 0;
    FileBrowserRequest request;
    std::vector<WideStr> filters;
    WideStr initialFolder;
    std::optional<WideStr> answer;
};
FakeBrowser browser;

bool Browse(FileBrowserRequest* request, HWND) {
    ++browser.calls;
    browser.request = *request;
    browser.initialFolder = request->initialFolder ? request->initialFolder : u"";
    browser.filters.clear();
    for (const WCHAR* filter = request->filters; filter && *filter;
         filter += WideLength(filter) + 1)
        browser.filters.emplace_back(filter);
    if (!browser.answer)
        return false;
    WideCopy(request->path, kPathSize, browser.answer->c_str());
    return true;
}

// Nodes in memory that note, for each node inserted, whether the tree's redrawing was off and
// the wait cursor showing at the time.
class RecordingNodes : public MemoryMenuNodes {
public:
    HTREEITEM InsertNode(HTREEITEM parent, HTREEITEM insertAfter, const WCHAR* text, int image,
                         MenuItem* item) override {
        const HCURSOR cursor = SetCursor(nullptr);
        SetCursor(cursor);
        quietInserts += !redraw && cursor == LoadCursorW(nullptr, IDC_WAIT);
        ++inserts;
        return MemoryMenuNodes::InsertNode(parent, insertAfter, text, image, item);
    }
    void SetRedraw(bool on) override { redraw = on; }

    bool redraw = true;
    int inserts = 0;
    int quietInserts = 0;
};

// Counts the times a file of a host folder is replaced, as the atomic write renames over it.
class ReplaceCounter {
public:
    ReplaceCounter(const std::filesystem::path& folder, std::string name)
        : fd_(inotify_init1(IN_NONBLOCK)), name_(std::move(name)) {
        inotify_add_watch(fd_, folder.c_str(), IN_MOVED_TO);
    }
    ~ReplaceCounter() { close(fd_); }
    ReplaceCounter(const ReplaceCounter&) = delete;
    ReplaceCounter& operator=(const ReplaceCounter&) = delete;

    int Count() {
        alignas(inotify_event) char buffer[16 * (sizeof(inotify_event) + NAME_MAX + 1)];
        for (;;) {
            const ssize_t length = read(fd_, buffer, sizeof buffer);
            if (length <= 0)
                return count_;
            for (ssize_t at = 0; at < length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->len > 0 && name_ == event->name)
                    ++count_;
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
    }

private:
    int fd_;
    std::string name_;
    int count_ = 0;
};

class ShortcutImportTest : public MenuFixture {
protected:
    static constexpr const char* kStartMenu = "fs/Windows/Start Menu";

    void SetUp() override {
        MenuFixture::SetUp();
        browser = FakeBrowser{};
        InstallFileBrowser(&Browse);
        auto recording = std::make_unique<RecordingNodes>();
        nodes = recording.get();
        tree = std::make_unique<MenuTree>(nullptr, std::move(recording));
        root = tree->InsertItem(nullptr, u"Talvo", u"", u"", MenuItemKind::Popup, -1);
        tree->roots[0] = root;
        tree->InsertItem(root, u"Existing", u"\\a.exe", u"", MenuItemKind::Command, -1);
        nodes->inserts = 0;
        nodes->quietInserts = 0;
        journal::ClearRecent();
    }
    void TearDown() override {
        InstallFileBrowser(nullptr);
        tree.reset();
        MenuFixture::TearDown();
    }

    // A shortcut (or other file) below the Start menu, in the device's .lnk form.
    void Shortcut(const std::string& relative) const {
        folder.WriteFile(std::string(kStartMenu) + "/" + relative, "13#\\Windows\\x.exe");
    }
    void Folder(const std::string& relative) const {
        std::filesystem::create_directories(folder.Path() / kStartMenu / relative);
    }
    // Selects node and imports the device folder the browser then answers with.
    void Import(HTREEITEM node, const WCHAR* chosen) {
        tree->nodes->Select(node);
        browser.answer = WideStr(chosen);
        tree->ImportShortcuts();
    }
    std::string Saved() const {
        auto loaded = NewTree();
        return OutlineOf(*loaded, loaded->LoadMenuFile(u"\\Program Files\\Talvo\\default.menu",
                                                       MenuIndex::Right));
    }
    // The notices shown since the last clear of the journal; the answerer closes each one.
    static std::vector<std::string> Notices() {
        std::vector<std::string> notices;
        for (const std::string& line : journal::Recent())
            if (line.find("\"event\":\"message.box\"") != std::string::npos)
                notices.push_back(line);
        return notices;
    }

    testing_support::MessageBoxAnswerer answerer;
    RecordingNodes* nodes = nullptr;
    std::unique_ptr<MenuTree> tree;
    HTREEITEM root = nullptr;
};

TEST_F(ShortcutImportTest, FolderBecomesPopupsThenCommandsAfterTheExistingEntries) {
    Shortcut("Import/Games/Solitaire.lnk");
    Shortcut("Import/Calendar.lnk");
    Shortcut("Import/readme.txt");
    Shortcut("Import/Setup.EXE");
    ReplaceCounter saves(HostPath(""), "default.menu");

    Import(root, u"\\Windows\\Start Menu\\Import\\");

    // The browser picks a folder, starting in the Start menu, with the one filter "*.*".
    EXPECT_EQ(browser.calls, 1);
    EXPECT_EQ(browser.request.selectFolder, 1);
    EXPECT_EQ(browser.request.openMode, 1);
    EXPECT_EQ(browser.request.mustExist, 1);
    EXPECT_EQ(browser.request.title, nullptr);
    EXPECT_EQ(browser.initialFolder, u"\\Windows\\Start Menu");
    EXPECT_EQ(browser.filters, std::vector<WideStr>{u"*.*"});

    const std::string expected =
        "1 Talvo||\n"
        "  0 Existing|\\a.exe|\n"
        "  1 Games||\n"
        "    0 Solitaire|\\Windows\\Start Menu\\Import\\Games\\Solitaire.lnk|\n"
        "  0 Calendar|\\Windows\\Start Menu\\Import\\Calendar.lnk|\n"
        "  0 Setup|\\Windows\\Start Menu\\Import\\Setup.EXE|\n";
    EXPECT_EQ(OutlineOf(*tree, root), expected);
    HTREEITEM games = tree->nodes->NextSibling(tree->nodes->FirstChild(root));
    EXPECT_EQ(tree->nodes->ImageOf(games), kImageFolder);

    // Every node went in with redrawing off under the wait cursor; both are back afterwards,
    // and the file was written once, with what the tree shows.
    EXPECT_EQ(nodes->inserts, 4);
    EXPECT_EQ(nodes->quietInserts, 4);
    EXPECT_TRUE(nodes->redraw);
    EXPECT_EQ(SetCursor(nullptr), nullptr);
    EXPECT_EQ(saves.Count(), 1);
    EXPECT_EQ(Saved(), expected);
    EXPECT_TRUE(Notices().empty());
}

TEST_F(ShortcutImportTest, ImportingTwiceIntoAPopupAddsItsContentsTwice) {
    Shortcut("Import/Calendar.lnk");
    HTREEITEM popup = tree->InsertItem(root, u"Tools", u"", u"", MenuItemKind::Popup, -1);
    // The chosen folder may come without its last backslash.
    Import(popup, u"\\Windows\\Start Menu\\Import\\");
    Import(popup, u"\\Windows\\Start Menu\\Import");
    const std::string expected = "1 Talvo||\n"
                                 "  0 Existing|\\a.exe|\n"
                                 "  1 Tools||\n"
                                 "    0 Calendar|\\Windows\\Start Menu\\Import\\Calendar.lnk|\n"
                                 "    0 Calendar|\\Windows\\Start Menu\\Import\\Calendar.lnk|\n";
    EXPECT_EQ(OutlineOf(*tree, root), expected);
    EXPECT_EQ(Saved(), expected);
}

TEST_F(ShortcutImportTest, CancelOrASelectionThatIsNoPopupDoesNothing) {
    Shortcut("Import/Calendar.lnk");
    HTREEITEM command = tree->nodes->FirstChild(root);
    HTREEITEM separator =
        tree->InsertItem(root, kSeparatorText, u"", u"", MenuItemKind::Separator, -1);
    const std::string before = OutlineOf(*tree, root);
    ReplaceCounter saves(HostPath(""), "default.menu");
    struct Case {
        const char* name;
        HTREEITEM selection;
        bool cancel;
        int browserCalls;
    };
    const Case cases[] = {
        {"cancel", root, true, 1},
        {"command", command, false, 0},
        {"separator", separator, false, 0},
        {"no selection", nullptr, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        browser = FakeBrowser{};
        tree->nodes->Select(c.selection);
        if (!c.cancel)
            browser.answer = u"\\Windows\\Start Menu\\Import\\";
        tree->ImportShortcuts();
        EXPECT_EQ(browser.calls, c.browserCalls);
        EXPECT_EQ(OutlineOf(*tree, root), before);
    }
    EXPECT_EQ(saves.Count(), 0);
    EXPECT_TRUE(nodes->redraw);
}

TEST_F(ShortcutImportTest, EntriesTheFileCannotHoldAreLeftOutAndCounted) {
    // The chosen folder's path is 100 characters, so that a name decides what fits: the path
    // 259 characters at most, caption and path 317 together.
    const std::string chosen(79, 'f');
    ASSERT_EQ(chosen.size() + std::string("\\Windows\\Start Menu\\\\").size(), 100u);
    const std::string keptLong = std::string(96, 'k') + ".lnk";       // 2 x 96 + 104 = 296
    const std::string tooLongRecord = std::string(116, 'r') + ".lnk"; // 336 together
    const std::string tooLongPath = std::string(156, 'p') + ".exe";   // path of 260
    const std::string tooLongFolder(159, 's');                        // path of 260
    for (const std::string& name : {std::string("ok.lnk"), keptLong, tooLongRecord, tooLongPath})
        Shortcut(chosen + "/" + name);
    Shortcut(chosen + "/" + tooLongFolder + "/inside.lnk");
    Shortcut(chosen + "/Sub/inside.lnk");

    const WideStr chosenPath = u"\\Windows\\Start Menu\\" + Utf8ToWide(chosen) + u"\\";
    Import(root, chosenPath.c_str());

    const std::string prefix = "\\Windows\\Start Menu\\" + chosen + "\\";
    const std::string expected = "1 Talvo||\n"
                                 "  0 Existing|\\a.exe|\n"
                                 "  1 Sub||\n"
                                 "    0 inside|" +
                                 prefix + "Sub\\inside.lnk|\n" + "  0 " + std::string(96, 'k') +
                                 "|" + prefix + keptLong + "|\n" + "  0 ok|" + prefix + "ok.lnk|\n";
    EXPECT_EQ(OutlineOf(*tree, root), expected);
    EXPECT_EQ(Saved(), expected);
    const std::vector<std::string> notices = Notices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].find("\"caption\":\"Warning\""), std::string::npos);
    EXPECT_NE(notices[0].find("Entries left out of the import: 3."), std::string::npos);
}

TEST_F(ShortcutImportTest, APathWithTheParameterMarkIsLeftOutAndCounted) {
    // The menu file would end such a path at its "%", and the entry would open another file.
    Shortcut("Import/50%off.lnk");
    Shortcut("Import/50% folder/inside.lnk");
    Shortcut("Import/ok.lnk");
    Import(root, u"\\Windows\\Start Menu\\Import\\");
    // A folder's name is only a caption, which may hold "%"; the paths below it may not.
    const std::string expected = "1 Talvo||\n"
                                 "  0 Existing|\\a.exe|\n"
                                 "  1 50% folder||\n"
                                 "  0 ok|\\Windows\\Start Menu\\Import\\ok.lnk|\n";
    EXPECT_EQ(OutlineOf(*tree, root), expected);
    EXPECT_EQ(Saved(), expected);
    const std::vector<std::string> notices = Notices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].find("Entries left out of the import: 2."), std::string::npos);
}

TEST_F(ShortcutImportTest, ASaveThatFailsIsToldAndTheMenuIsReadBackFromItsFile) {
    Shortcut("Import/Calendar.lnk");
    const std::string before = Saved();
    ASSERT_EQ(before, "1 Talvo||\n  0 Existing|\\a.exe|\n");
    const struct {
        const char* name;
        bool readOnly;
    } cases[] = {{"a full store", false}, {"a read-only file", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        journal::ClearRecent();
        if (c.readOnly)
            std::filesystem::permissions(HostPath("default.menu"),
                                         std::filesystem::perms::owner_read,
                                         std::filesystem::perm_options::replace);
        else
            kernel::host_io::FailStep(1);
        Import(tree->roots[0], u"\\Windows\\Start Menu\\Import\\");
        kernel::host_io::FailStep(0);
        std::filesystem::permissions(HostPath("default.menu"), std::filesystem::perms::owner_all);

        // The tree shows what the file holds, which is what it held before.
        EXPECT_EQ(Saved(), before);
        EXPECT_EQ(OutlineOf(*tree, tree->roots[0]), before);
        EXPECT_TRUE(nodes->redraw);
        EXPECT_EQ(SetCursor(nullptr), nullptr);
        const std::vector<std::string> notices = Notices();
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_NE(notices[0].find("The menu could not be saved"), std::string::npos);
    }
}

TEST_F(ShortcutImportTest, PopupsDeeperThanTheFileReaderTakesAreLeftOut) {
    Shortcut("Import/A/B/deep.lnk");
    Shortcut("Import/A/kept.lnk");
    // A pop-up at the deepest level a pop-up may have, less one.
    HTREEITEM parent = root;
    for (int depth = 1; depth < kMenuDepthLimit; ++depth)
        parent = tree->nodes->InsertNode(parent, TVI_LAST, u"N", kImageFolder,
                                         new MenuItem(u"N", u"", u"", MenuItemKind::Popup));
    Import(parent, u"\\Windows\\Start Menu\\Import\\");

    HTREEITEM a = tree->nodes->FirstChild(parent);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(OutlineOf(*tree, a), "1 A||\n"
                                   "  0 kept|\\Windows\\Start Menu\\Import\\A\\kept.lnk|\n");
    EXPECT_EQ(Saved(), OutlineOf(*tree, root));
    const std::vector<std::string> notices = Notices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].find("Entries left out of the import: 1."), std::string::npos);
}

TEST_F(ShortcutImportTest, FoldersThatLeadBackIntoThemselvesAreNotFollowed) {
    Shortcut("Import/Games/Solitaire.lnk");
    // The platform lists no symbolic link, so a link back up is not even seen.
    std::filesystem::create_directory_symlink(folder.Path() / kStartMenu / "Import",
                                              folder.Path() / kStartMenu / "Import/Games/Up");
    Import(root, u"\\Windows\\Start Menu\\Import\\");
    const std::string imported =
        "  1 Games||\n"
        "    0 Solitaire|\\Windows\\Start Menu\\Import\\Games\\Solitaire.lnk|\n";
    EXPECT_EQ(OutlineOf(*tree, root), "1 Talvo||\n  0 Existing|\\a.exe|\n" + imported);
    EXPECT_TRUE(Notices().empty());

    // A folder mounted inside itself is a folder to the platform: it is left out, and counted.
    Folder("Import/Games/Again");
    testing_support::BindMount again(folder.Path() / kStartMenu / "Import",
                                     folder.Path() / kStartMenu / "Import/Games/Again");
    if (!again.Mounted())
        GTEST_SKIP() << "the host does not allow this test to mount a folder";
    HTREEITEM popup = tree->InsertItem(root, u"Again", u"", u"", MenuItemKind::Popup, -1);
    journal::ClearRecent();
    Import(popup, u"\\Windows\\Start Menu\\Import\\");
    EXPECT_EQ(Outline(*tree, tree->nodes->FirstChild(popup), 1), imported);
    const std::vector<std::string> notices = Notices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].find("Entries left out of the import: 1."), std::string::npos);
    EXPECT_EQ(Saved(), OutlineOf(*tree, root));
}

} // namespace
