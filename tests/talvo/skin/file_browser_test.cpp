// The file browser as a user drives it: keys, taps and soft keys while it runs modally over a
// device folder made for each test.
#include "talvo/skin/file_browser.h"

#include "device/screen.h"
#include "platform/controls/list_box.h"
#include "platform/controls/list_view.h"
#include "platform/kernel/journal.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/scheduler.h"
#include "platform/shell/full_screen.h"
#include "platform/shell/menu_bar.h"
#include "platform/shell/screen_areas.h"
#include "platform/text/wide.h"
#include "platform/window/dialog.h"
#include "platform/window/window_manager.h"
#include "talvo/base/display_scale.h"
#include "talvo/res/browser_dialog.h"
#include "tests/support/journal_reader.h"
#include "tests/support/shots.h"
#include "tests/talvo/app/talvo_fixture.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace {

using Step = std::function<void()>;

// The steps of a test, played one each time the owner's timer fires while the browser waits.
struct Player {
    std::deque<Step> steps;
    bool ranOut = false;
};

Player& ThePlayer() {
    static Player player;
    return player;
}

constexpr UINT_PTR kStepTimer = 7;
// Device milliseconds between steps: more than the list's repeat guard, so that the keys of two
// steps are never taken for one held key.
constexpr UINT kStepInterval = 250;

// The browser while it is open, whatever dialog it shows over itself.
HWND Browser() {
    FileBrowser* open = OpenDialogObject<FileBrowser>();
    return open ? open->hwnd : nullptr;
}
HWND Control(int id) {
    return GetDlgItem(Browser(), id);
}
HWND List() {
    return Control(IDC_BROWSER_LIST);
}

LRESULT OwnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_TIMER || wParam != kStepTimer)
        return DefWindowProcW(window, message, wParam, lParam);
    Player& player = ThePlayer();
    if (!player.steps.empty()) {
        Step step = std::move(player.steps.front());
        player.steps.pop_front();
        step();
        return 0;
    }
    // The steps left the browser open: close it, so that the test ends and says so.
    player.ranOut = true;
    if (HWND box = FindWindowW(u"MessageBox", nullptr))
        PostMessageW(box, WM_CLOSE, 0, 0);
    else if (Browser())
        EndDialog(Browser(), IDCANCEL);
    return 0;
}

std::string TextOf(HWND window) {
    WCHAR text[kPathSize * 2] = {0};
    GetWindowTextW(window, text, kPathSize * 2);
    return WideToUtf8(text);
}

// Each row as "name|kind".
std::vector<std::string> Rows() {
    std::vector<std::string> rows;
    for (int row = 0; row < ListView_GetItemCount(List()); ++row) {
        WCHAR name[kPathSize];
        WCHAR kind[32];
        ListView_GetItemText(List(), row, 0, name, kPathSize);
        ListView_GetItemText(List(), row, 1, kind, 32);
        rows.push_back(WideToUtf8(name) + "|" + WideToUtf8(kind));
    }
    return rows;
}

std::string SelectedFilter() {
    HWND filters = Control(IDC_BROWSER_FILTER);
    const LRESULT row = SendMessageW(filters, LB_GETCURSEL, 0, 0);
    WCHAR text[kPathSize] = {0};
    if (row >= 0)
        SendMessageW(filters, LB_GETTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(text));
    return WideToUtf8(text);
}

int SelectedRow() {
    return ListView_GetNextItem(List(), -1, LVNI_SELECTED);
}

void Press(BYTE key) {
    keybd_event(key, 0, 0, 0);
    keybd_event(key, 0, KEYEVENTF_KEYUP, 0);
}

void Type(const char16_t* text) {
    for (const char16_t* unit = text; *unit; ++unit)
        window::TypeCharacter(*unit);
}

// A tap at a point of window's client area.
void Tap(HWND window, POINT point) {
    ClientToScreen(window, &point);
    window::StylusDown(point.x, point.y);
    window::StylusUp(point.x, point.y);
}

void TapMiddleOf(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    Tap(window, POINT{client.right / 2, client.bottom / 2});
}

// The right half of a sideways spinner steps forward.
void TapRightHalf(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    Tap(window, POINT{client.right * 3 / 4, client.bottom / 2});
}

void TapRow(int row) {
    RECT label{};
    ListView_GetItemRect(List(), row, &label, LVIR_LABEL);
    Tap(List(), POINT{(label.left + label.right) / 2, (label.top + label.bottom) / 2});
}

// A tap on the list below its last row, which leaves no row selected.
void TapBelowRows() {
    RECT client{};
    GetClientRect(List(), &client);
    Tap(List(), POINT{client.right / 3, client.bottom - 4});
}

void SoftKey(int index) {
    shell::PressSoftKey(SHFindMenuBar(Browser()), index);
}
void PressOk() {
    SoftKey(0);
}
void PressCancel() {
    SoftKey(1);
}

// The texts of the message boxes shown since the journal was last cleared.
std::vector<std::string> BoxTexts() {
    std::vector<std::string> texts;
    for (const testing_support::JournalEvent& box :
         testing_support::Events(journal::Recent(), "message.box"))
        texts.push_back(testing_support::TextField(box, "text"));
    return texts;
}

constexpr const char16_t* kFileFilters = u"*.lnk\0*.exe\0*.*\0";

class FileBrowserTest : public TalvoFixture {
protected:
    void SetUp() override {
        TalvoFixture::SetUp();
        kernel::SetClockMode(kernel::ClockMode::Virtual);
        window::StartWindowSystem();
        InstallFileBrowser(&RunFileBrowser);
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = &OwnerProc;
        windowClass.lpszClassName = u"TestBrowserOwner";
        RegisterClassW(&windowClass); // kept from an earlier test when it fails
        Screen(240, 320, 96);
        ThePlayer() = Player{};
        for (const char* file :
             {"fs/Windows/a.LNK", "fs/Windows/b.exe", "fs/Windows/readme", "fs/Windows/notes.txt",
              "fs/Windows/Start Menu/Calendar.lnk", "fs/Windows/apple/x.lnk",
              "fs/Windows/Banana/y.lnk", "fs/My Documents/letter.txt"})
            folder.WriteFile(file, "");
        journal::ClearRecent();
    }
    void TearDown() override {
        EXPECT_TRUE(ThePlayer().steps.empty()) << "steps left over";
        EXPECT_FALSE(ThePlayer().ranOut) << "the steps left the browser open";
        InstallFileBrowser(nullptr);
        if (owner)
            DestroyWindow(owner);
        window::SetScreen(240, 320, 96);
        ComputeDisplayScale();
        TalvoFixture::TearDown();
    }

    // A screen of that size, with the program's scale for it and an owner window covering it.
    void Screen(int width, int height, int dpi) {
        window::SetScreen(width, height, dpi);
        ComputeDisplayScale();
        if (owner)
            DestroyWindow(owner);
        owner = CreateWindowExW(0, u"TestBrowserOwner", u"Owner", WS_VISIBLE, 0, 0, width, height,
                                nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(owner, nullptr);
        SetForegroundWindow(owner);
    }

    // A request for a file in initialFolder, as the item Setting dialog makes it.
    FileBrowserRequest FileRequest(const WCHAR* initialFolder) {
        FileBrowserRequest request;
        request.mustExist = 1;
        request.path = path;
        request.initialFolder = initialFolder;
        request.filters = kFileFilters;
        return request;
    }
    // A request for a folder, as the shortcut import makes it.
    FileBrowserRequest FolderRequest(const WCHAR* initialFolder) {
        FileBrowserRequest request = FileRequest(initialFolder);
        request.selectFolder = 1;
        request.filters = u"*.*\0";
        return request;
    }

    // Runs the browser through BrowseForFile while the steps play.
    bool Browse(FileBrowserRequest& request, std::vector<Step> steps) {
        for (Step& step : steps)
            ThePlayer().steps.push_back(std::move(step));
        SetTimer(owner, kStepTimer, kStepInterval, nullptr);
        const bool chosen = BrowseForFile(&request, owner);
        KillTimer(owner, kStepTimer);
        return chosen;
    }

    std::string Path() const { return WideToUtf8(path); }

    HWND owner = nullptr;
    WCHAR path[kPathSize] = u"untouched";
};

// OK on the Up row goes up, whatever the name box holds, and the root has no Up row.
TEST_F(FileBrowserTest, TheUpRowLeadsToTheRootWhichHasNone) {
    FileBrowserRequest request = FileRequest(u"\\Windows");
    std::vector<std::string> inWindows;
    std::vector<std::string> atRoot;
    std::string folderShown;
    EXPECT_FALSE(Browse(request, {
                                     [&] {
                                         inWindows = Rows();
                                         EXPECT_EQ(SelectedRow(), 0);
                                         TapMiddleOf(Control(IDC_BROWSER_NAME));
                                     },
                                     [] { Type(u"a.LNK"); },
                                     [] { PressOk(); },
                                     [&] {
                                         atRoot = Rows();
                                         folderShown = TextOf(Control(IDC_BROWSER_FOLDER));
                                         PressCancel();
                                     },
                                 }));
    EXPECT_EQ(inWindows, (std::vector<std::string>{"..|Up", "Banana|Dir", "Start Menu|Dir",
                                                   "apple|Dir", "a.LNK|File"}));
    EXPECT_EQ(atRoot, (std::vector<std::string>{"My Documents|Dir", "Windows|Dir"}));
    EXPECT_EQ(folderShown, "\\");
    EXPECT_EQ(Path(), "untouched");
}

// The spinner steps the filter list, and every step lists the folder again from row 0.
TEST_F(FileBrowserTest, EachFilterListsItsFilesAndTheLastListsEveryFile) {
    FileBrowserRequest request = FileRequest(u"\\Windows\\");
    request.initialFilter = u"*.LNK";
    std::vector<std::vector<std::string>> files;
    std::vector<std::string> filters;
    const auto keepFiles = [&] {
        std::vector<std::string> shown;
        for (const std::string& row : Rows())
            if (row.ends_with("|File"))
                shown.push_back(row);
        files.push_back(shown);
        filters.push_back(SelectedFilter());
        EXPECT_EQ(SelectedRow(), 0);
    };
    EXPECT_FALSE(Browse(request, {
                                     [&] {
                                         keepFiles();
                                         Press(VK_UP); // from row 0 to the filter list
                                     },
                                     [&] {
                                         EXPECT_EQ(GetFocus(), Control(IDC_BROWSER_FILTER));
                                         Press(VK_RIGHT);
                                     },
                                     [&] {
                                         keepFiles();
                                         TapRightHalf(Control(IDC_BROWSER_SPINNER));
                                     },
                                     [&] {
                                         keepFiles();
                                         PressCancel();
                                     },
                                 }));
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(files[0], (std::vector<std::string>{"a.LNK|File"}));
    EXPECT_EQ(files[1], (std::vector<std::string>{"b.exe|File"}));
    EXPECT_EQ(files[2], (std::vector<std::string>{"a.LNK|File", "b.exe|File", "notes.txt|File",
                                                  "readme|File"}));
    EXPECT_EQ(filters, (std::vector<std::string>{"*.lnk", "*.exe", "*.*"}));
}

// The Done button in the taskbar accepts as OK does.
TEST_F(FileBrowserTest, FolderModeListsFoldersOnlyAndReturnsTheChosenFolder) {
    FileBrowserRequest request = FolderRequest(u"\\Windows");
    std::vector<std::string> rows;
    EXPECT_TRUE(Browse(request, {
                                    [&] {
                                        rows = Rows();
                                        TapRow(2);
                                    },
                                    [] { shell::PressDone(Browser()); },
                                }));
    EXPECT_EQ(rows,
              (std::vector<std::string>{"..|Up", "Banana|Dir", "Start Menu|Dir", "apple|Dir"}));
    EXPECT_EQ(Path(), "\\Windows\\Start Menu\\");
    EXPECT_TRUE(BoxTexts().empty());
}

// A held key repeats faster than every 100 ms: the list acts on the first press only, and keys
// it leaves to the list view itself do not count.
TEST_F(FileBrowserTest, EnterHeldDownEntersOneFolderOnly) {
    FileBrowserRequest request = FolderRequest(u"\\");
    // Typed before the browser opens, at the very start of the device clock: a first key is no
    // repeat of an earlier one.
    ASSERT_LT(GetTickCount(), kBrowserKeyRepeatGuard);
    Press(VK_RETURN);
    std::vector<std::string> folders;
    const auto keepFolder = [&] { folders.push_back(TextOf(Control(IDC_BROWSER_FOLDER))); };
    EXPECT_FALSE(Browse(request, {
                                     [&] {
                                         keepFolder();
                                         Press(VK_RETURN); // Up to the root
                                         Press(VK_RETURN); // the repeat, dropped
                                     },
                                     [&] {
                                         keepFolder();
                                         Press(VK_DOWN);
                                         Press(VK_RETURN);
                                     },
                                     [&] {
                                         keepFolder();
                                         PressCancel();
                                     },
                                 }));
    EXPECT_EQ(folders, (std::vector<std::string>{"\\My Documents\\", "\\", "\\Windows\\"}));
}

TEST_F(FileBrowserTest, ATappedFileNamesItselfAndADoubleTapChoosesIt) {
    FileBrowserRequest request = FileRequest(u"\\Windows");
    std::vector<std::string> names;
    const auto keepName = [&] { names.push_back(TextOf(Control(IDC_BROWSER_NAME))); };
    bool downReachedName = false;
    EXPECT_TRUE(Browse(request, {
                                    [] { TapRow(4); },
                                    [&] {
                                        keepName();
                                        Press(VK_DOWN); // from the last row to the name box
                                    },
                                    [&] {
                                        downReachedName = GetFocus() == Control(IDC_BROWSER_NAME);
                                        TapRow(0);
                                    },
                                    [&] {
                                        keepName();
                                        TapRow(4);
                                        TapRow(4);
                                    },
                                }));
    EXPECT_EQ(names, (std::vector<std::string>{"a.LNK", ""}));
    EXPECT_TRUE(downReachedName);
    EXPECT_EQ(Path(), "\\Windows\\a.LNK");
}

// In open mode with mustExist, OK on a typed name that is not there as the wanted kind says so
// and keeps the browser open; Cancel then leaves the caller's buffer as it was.
TEST_F(FileBrowserTest, MustExistRefusesWhatIsNotThere) {
    const struct {
        const char* what;
        bool folders;
        const char16_t* typed;
        const char* message; // null: the name is chosen
    } cases[] = {
        {"a missing file", false, u"missing.lnk",
         "\\Windows\\missing.lnk doesn't exist. Please re-select!"},
        {"a file in a missing folder", false, u"nowhere\\a.LNK",
         "\\Windows\\nowhere\\a.LNK doesn't exist. Please re-select!"},
        {"a folder where a file is wanted", false, u"apple",
         "\\Windows\\apple doesn't exist. Please re-select!"},
        {"a file where a folder is wanted", true, u"a.LNK",
         "\\Windows\\a.LNK doesn't exist. Please re-select!"},
        {"a file that is there", false, u"a.LNK", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WideCopy(path, kPathSize, u"untouched");
        journal::ClearRecent();
        FileBrowserRequest request =
            c.folders ? FolderRequest(u"\\Windows") : FileRequest(u"\\Windows");
        bool stayedOpen = false;
        std::vector<Step> steps = {
            [] { TapBelowRows(); },
            [] { TapMiddleOf(Control(IDC_BROWSER_NAME)); },
            [&] {
                EXPECT_EQ(SelectedRow(), -1);
                Type(c.typed);
            },
            [] { PressOk(); },
        };
        if (c.message) {
            steps.push_back([] { Press(VK_RETURN); }); // the notice's OK
            steps.push_back([&] {
                stayedOpen = IsWindowVisible(Browser()) != FALSE;
                PressCancel();
            });
        }
        const bool chosen = Browse(request, std::move(steps));
        if (!c.message) {
            EXPECT_TRUE(chosen);
            EXPECT_EQ(Path(), "\\Windows\\a.LNK");
            EXPECT_TRUE(BoxTexts().empty());
            continue;
        }
        EXPECT_FALSE(chosen);
        EXPECT_TRUE(stayedOpen);
        EXPECT_EQ(BoxTexts(), (std::vector<std::string>{c.message}));
        EXPECT_EQ(Path(), "untouched");
    }
}

TEST_F(FileBrowserTest, SaveModeAsksBeforeOverwritingAFile) {
    const auto saveRequest = [this](const char16_t* name) {
        WideCopy(path, kPathSize, name);
        FileBrowserRequest request = FileRequest(u"\\Windows");
        request.openMode = 0;
        request.mustExist = 0;
        request.confirmOverwrite = 1;
        return request;
    };
    // The name first shown is the caller's; No to the question keeps the browser open.
    FileBrowserRequest existing = saveRequest(u"a.LNK");
    std::string nameShown;
    bool openAfterNo = false;
    EXPECT_TRUE(Browse(existing, {
                                     [&] {
                                         nameShown = TextOf(Control(IDC_BROWSER_NAME));
                                         TapBelowRows();
                                     },
                                     [] { PressOk(); },
                                     [] {
                                         Press(VK_RIGHT); // to No
                                         Press(VK_RETURN);
                                     },
                                     [&] {
                                         openAfterNo = IsWindowVisible(Browser()) != FALSE;
                                         PressOk();
                                     },
                                     [] { Press(VK_RETURN); }, // Yes
                                 }));
    EXPECT_EQ(nameShown, "a.LNK");
    EXPECT_TRUE(openAfterNo);
    const std::string question = "\\Windows\\a.LNK exists. Do you want to overwrite it?";
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{question, question}));
    EXPECT_EQ(Path(), "\\Windows\\a.LNK");

    // A new name is taken without a question.
    journal::ClearRecent();
    FileBrowserRequest fresh = saveRequest(u"new.txt");
    EXPECT_TRUE(Browse(fresh, {[] { TapBelowRows(); }, [] { PressOk(); }}));
    EXPECT_EQ(Path(), "\\Windows\\new.txt");
    EXPECT_TRUE(BoxTexts().empty());

    // With no name, OK on a folder row does nothing: the folder itself is no file to write.
    FileBrowserRequest unnamed = saveRequest(u"");
    bool openAfterOk = false;
    EXPECT_FALSE(Browse(unnamed, {
                                     [] { TapRow(1); },
                                     [] { PressOk(); },
                                     [&] {
                                         openAfterOk = IsWindowVisible(Browser()) != FALSE;
                                         PressCancel();
                                     },
                                 }));
    EXPECT_TRUE(openAfterOk);
    EXPECT_EQ(Path(), "");
}

// 259 characters is the longest path: entering a folder or taking a typed name that would make
// a longer one is refused with a notice, and nothing is cut to fit.
TEST_F(FileBrowserTest, APathLongerThan259CharactersIsRefusedNotCut) {
    const std::string deepName(200, 'd');
    const std::string innerName(60, 'e');
    folder.WriteFile("fs/" + deepName + "/" + innerName + "/inner.lnk", "");
    const std::u16string deep = u"\\" + Utf8ToWide(deepName) + u"\\";
    FileBrowserRequest request = FileRequest(deep.c_str());
    request.mustExist = 0;
    const std::u16string longest(kPathSize - 1 - deep.size(), u'n');
    const std::u16string tooLong = longest + u"n";
    std::string folderAfterEnter;
    EXPECT_TRUE(Browse(request, {
                                    [] {
                                        Press(VK_DOWN); // the inner folder
                                        Press(VK_RETURN);
                                    },
                                    [] { Press(VK_RETURN); }, // the notice's OK
                                    [&] {
                                        folderAfterEnter = TextOf(Control(IDC_BROWSER_FOLDER));
                                        TapBelowRows();
                                    },
                                    [] { TapMiddleOf(Control(IDC_BROWSER_NAME)); },
                                    [&] { Type(tooLong.c_str()); },
                                    [] { PressOk(); },
                                    [] { Press(VK_RETURN); }, // the notice's OK
                                    [] { TapMiddleOf(Control(IDC_BROWSER_NAME)); },
                                    [] { Press(VK_ESCAPE); }, // Back erases a letter
                                    [] { PressOk(); },
                                }));
    EXPECT_EQ(folderAfterEnter, WideToUtf8(deep));
    const std::string tail = "...\" makes a path longer than 259 characters. Please choose a "
                             "shorter name or a folder nearer the top.";
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"\"" + std::string(40, 'e') + tail,
                                                    "\"" + std::string(40, 'n') + tail}));
    EXPECT_EQ(Path(), WideToUtf8(deep + longest));
    EXPECT_EQ(WideLength(path), kPathSize - 1u);
}

// The dialog fills the screen between the taskbar and the soft keys at both sizes, its controls
// one under another, and lays them out again when its size changes. With TALVO_TEST_SHOTS
// naming a folder the screens are written there, as the device shows them.
TEST_F(FileBrowserTest, FillsTheScreenAtBothSizesAndLaysOutAgainWhenResized) {
    for (const int scale : {1, 2}) {
        for (const bool folders : {false, true}) {
            const std::string size =
                std::to_string(240 * scale) + "x" + std::to_string(320 * scale);
            SCOPED_TRACE(size + (folders ? " folders" : " files"));
            Screen(240 * scale, 320 * scale, 96 * scale);
            FileBrowserRequest request =
                folders ? FolderRequest(u"\\Windows") : FileRequest(u"\\Windows");
            request.initialFilter = u"*.*";
            const auto expectTiled = [](int shrunkBy) {
                RECT screen = shell::FullScreenDialogRect(false);
                RECT dialog{};
                GetWindowRect(Browser(), &dialog);
                EXPECT_EQ(dialog.left, screen.left);
                EXPECT_EQ(dialog.top, screen.top);
                EXPECT_EQ(dialog.right, screen.right - shrunkBy);
                EXPECT_EQ(dialog.bottom, screen.bottom - shrunkBy);
                const int width = dialog.right - dialog.left;
                const int height = dialog.bottom - dialog.top;
                const auto place = [](int id) {
                    RECT rect{};
                    GetWindowRect(Control(id), &rect);
                    MapWindowPoints(nullptr, Browser(), reinterpret_cast<POINT*>(&rect), 2);
                    return rect;
                };
                const RECT name = place(IDC_BROWSER_NAME);
                const RECT filter = place(IDC_BROWSER_FILTER);
                const RECT spinner = place(IDC_BROWSER_SPINNER);
                const RECT shown = place(IDC_BROWSER_FOLDER);
                const RECT list = place(IDC_BROWSER_LIST);
                // Margins of 2 pixels at 96 dpi, and as many more as the screen is finer.
                const int margin = px(2);
                EXPECT_EQ(name.left, margin);
                EXPECT_EQ(name.top, margin);
                EXPECT_EQ(name.right, width - margin);
                EXPECT_EQ(filter.left, margin);
                EXPECT_EQ(filter.top, name.bottom + margin);
                EXPECT_EQ(spinner.top, filter.top);
                EXPECT_GE(spinner.left, filter.right - 1);
                EXPECT_EQ(spinner.right, width - margin);
                EXPECT_EQ(shown.top, filter.bottom + margin);
                EXPECT_EQ(shown.right, width - margin);
                EXPECT_EQ(list.top, shown.bottom + margin);
                EXPECT_EQ(list.left, margin);
                EXPECT_EQ(list.right, width - margin);
                EXPECT_EQ(list.bottom, height - margin);
                RECT client{};
                GetClientRect(List(), &client);
                EXPECT_EQ(ListView_GetColumnWidth(List(), 0), client.right * 3 / 4 - px(2));
                EXPECT_EQ(ListView_GetColumnWidth(List(), 1), client.right / 4 - px(4));
            };
            EXPECT_FALSE(
                Browse(request, {
                                    [&] {
                                        expectTiled(0);
                                        // A file, or the folder Start Menu, as a user picks it.
                                        TapRow(folders ? 2 : 4);
                                    },
                                    [&] {
                                        device::HeadlessScreen screen;
                                        device::Compositor compositor(screen);
                                        compositor.Update(true);
                                        EXPECT_TRUE(testing_support::WriteShot(
                                            compositor.Frame(),
                                            std::string("file_browser_") +
                                                (folders ? "folders_" : "files_") + size + ".png"));
                                        RECT dialog{};
                                        GetWindowRect(Browser(), &dialog);
                                        MoveWindow(Browser(), dialog.left, dialog.top,
                                                   dialog.right - dialog.left - 40 * scale,
                                                   dialog.bottom - dialog.top - 40 * scale, TRUE);
                                    },
                                    [&] {
                                        expectTiled(40 * scale);
                                        PressCancel();
                                    },
                                }));
        }
    }
}

} // namespace
