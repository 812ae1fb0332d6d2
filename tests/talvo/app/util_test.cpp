// String-table, program-path and path utilities.
#include "talvo/util/util.h"

#include "platform/controls/controls.h"
#include "platform/controls/list_view.h"
#include "platform/kernel/process.h"
#include "platform/storage/storage.h"
#include "platform/text/wide.h"
#include "platform/window/window.h"
#include "tests/talvo/app/talvo_fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using UtilTest = TalvoFixture;

// Feeds literal texts, paths and window layouts to the program's small helpers and compares the
// whole result, buffer contents included. Tests that need resources, device files or windows use
// the fixture's running platform, while the path and text-cut tests are plain ones that start
// nothing. Many helpers write into a caller's buffer, so buffers are refilled or given a marker
// value before a call that must overwrite them. A test that attaches a second process also sets
// the program instance again, because the lookups under test depend on it.
TEST_F(UtilTest, LoadResStringEndsTextAtEachBar) {
    // A string-table text made of a word, a bar and a pattern: callers see only the word, and
    // the pattern stays behind the terminator.
    static const kernel::StringResource strings[] = {{40100, u"Skin|*.cfg"}};
    static const kernel::ResourceTable table{strings, 1};
    kernel::ProgramImage withBar{"bar-test", nullptr, &table};
    kernel::AttachedProcess other(u"\\bar.exe", u"", &withBar);
    // SetUp stored the instance while the fixture's process was the attached one. It is fetched
    // again here so that the string lookup uses the table of bar-test.
    SetProgramInstance(GetModuleHandleW(nullptr));

    WCHAR buffer[kResStringSize];
    LoadResString(buffer, 40100);
    EXPECT_EQ(WideStr(buffer), u"Skin");
    // "Skin" fills units 0 to 3 and the bar at unit 4 has become a terminator, so the pattern
    // begins at unit 5.
    EXPECT_EQ(WideStr(buffer + 5), u"*.cfg");

    // The table has no text 1. The buffer still holds "Skin" from the call before, so this also
    // shows that a failed lookup empties it.
    LoadResString(buffer, 1);
    EXPECT_EQ(WideStr(buffer), u"");
}

TEST_F(UtilTest, ProgramPathWithAndWithoutFolder) {
    WCHAR buffer[kPathSize];
    EXPECT_EQ(GetProgramPath(buffer, false), 30);
    EXPECT_EQ(WideStr(buffer), kProgramFile);
    // The folder form keeps its closing backslash, so a file name can be appended directly: 21
    // units are the 30 of the full path less the 9 of "talvo.exe".
    EXPECT_EQ(GetProgramPath(buffer, true), 21);
    EXPECT_EQ(WideStr(buffer), u"\\Program Files\\Talvo\\");
}

TEST_F(UtilTest, ProgramFolderOfAnAppFolderHasItsBackslash) {
    kernel::AttachedProcess app(u"\\Program Files\\App\\app.exe", u"", &image);
    // The instance follows the newly attached process; with the one from SetUp the test would not
    // be asking about app.exe.
    SetProgramInstance(GetModuleHandleW(nullptr));
    WCHAR buffer[kPathSize];
    EXPECT_EQ(GetProgramPath(buffer, true), 19);
    EXPECT_EQ(WideStr(buffer), u"\\Program Files\\App\\");
}

// A result of true does not prove that the path can be opened. A path of the wrong kind counts as
// absent, yet a missing folder on the way counts as present, so callers must still handle a
// failing open.
TEST_F(UtilTest, PathExistsFollowsTheErrorRules) {
    ASSERT_TRUE(CreateDirectoryW(u"\\Folder", nullptr));
    HANDLE file =
        CreateFileW(u"\\Folder\\file.txt", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);

    struct Case {
        const char16_t* path;
        bool wantFolder;
        bool exists;
    };
    const Case cases[] = {
        {u"\\Folder\\file.txt", false, true},
        {u"\\Folder\\file.txt", true, false}, // a file where a folder is wanted
        {u"\\Folder", true, true},
        {u"\\Folder", false, false}, // a folder where a file is wanted
        {u"\\Folder\\missing.txt", false, false},
        {u"\\Missing\\file.txt", false, true}, // a missing folder on the way is not "not found"
    };
    for (const Case& c : cases)
        EXPECT_EQ(PathExists(c.path, c.wantFolder), c.exists) << WideToUtf8(c.path);
}

// The path "\My.Dir\file" tells the routines apart. StripToTitle and ExtensionOf go by the last
// dot of the whole path, giving "My" and "Dir\file", while FileTitle looks at the last name alone
// and gives "file". ParentFolder drops a closing backslash before it looks for the parent, so
// "\a\b\" becomes "\a\", and it falls back to "\" when there is no folder left.
TEST(PathRoutines, InPlaceResults) {
    struct Case {
        const char16_t* path;
        const char16_t* title;     // StripToTitle
        const char16_t* fileTitle; // FileTitle
        const char16_t* extension; // ExtensionOf
        const char16_t* parent;    // ParentFolder
    };
    const Case cases[] = {
        {u"\\Program Files\\Talvo\\skins\\Blue.cfg", u"Blue", u"Blue", u"cfg",
         u"\\Program Files\\Talvo\\skins\\"},
        {u"\\My.Dir\\file", u"My", u"file", u"Dir\\file", u"\\My.Dir\\"},
        {u"a.b.lnk", u"a.b", u"a.b", u"lnk", u"\\"},
        {u"\\a\\b\\c.txt", u"c", u"c", u"txt", u"\\a\\b\\"},
        {u"\\a\\b\\", u"", u"", u"", u"\\a\\"},
        {u"noext", u"noext", u"noext", u"", u"\\"},
        {u"\\", u"", u"", u"", u"\\"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.path));
        WCHAR buffer[kPathSize];
        WideCopy(buffer, kPathSize, c.path);
        EXPECT_EQ(WideStr(StripToTitle(buffer)), c.title);

        WCHAR output[kPathSize];
        EXPECT_TRUE(FileTitle(c.path, output));
        EXPECT_EQ(WideStr(output), c.fileTitle);

        EXPECT_EQ(WideStr(ExtensionOf(c.path)), c.extension);

        // StripToTitle has been given this buffer to work in, so ParentFolder needs a fresh copy
        // of the path.
        WideCopy(buffer, kPathSize, c.path);
        EXPECT_TRUE(ParentFolder(buffer));
        EXPECT_EQ(WideStr(buffer), c.parent);
    }
    WCHAR output[kPathSize];
    EXPECT_FALSE(FileTitle(nullptr, output));
    EXPECT_FALSE(FileTitle(u"", output));
    EXPECT_FALSE(ParentFolder(nullptr));
    // Null and empty differ for ParentFolder: null is refused, while an empty path becomes the
    // root. FileTitle refuses both.
    WCHAR empty[kPathSize] = {0};
    EXPECT_TRUE(ParentFolder(empty));
    EXPECT_EQ(WideStr(empty), u"\\");
}

TEST(PathRoutines, CutAtLineEnd) {
    // The texts are writable arrays because the cut is made in place. Here it falls at the CR; a
    // cut at the LF would leave "first" with a CR behind it.
    WCHAR text[] = u"first\r\nsecond";
    EXPECT_EQ(WideStr(CutAtLineEnd(text)), u"first");
    WCHAR lf[] = u"one\ntwo";
    EXPECT_EQ(WideStr(CutAtLineEnd(lf)), u"one");
    WCHAR plain[] = u"plain";
    EXPECT_EQ(WideStr(CutAtLineEnd(plain)), u"plain");
}

// This character lies above U+FFFF, so UTF-16 stores it as two units, D83D and DE00.
const WideStr kPair = u"\U0001F600";
// The first half of such a pair with no second half after it.
const WideStr kHighAlone(1, char16_t{0xD83D});

// A caption buffer holds 127 units and the terminator; a character of two units that reaches
// past it is left out whole.
TEST(TextCuts, CopyWholeCutsBeforeASurrogatePairNeverInsideIt) {
    // With a capacity of 128 there is room for 127 units: 126 letters and a pair need 128, so the
    // pair goes, while 125 letters and a pair fill the 127 exactly. A lone high surrogate is one
    // unit and no pair, so 126 letters and that unit fit as well.
    const WideStr a125(125, u'a');
    const WideStr a126(126, u'a');
    const struct {
        const char* name;
        WideStr source;
        std::size_t capacity;
        WideStr copied;
    } cases[] = {
        {"126 units, then a pair", a126 + kPair, 128, a126},
        {"126 units, a pair and more", a126 + kPair + u"b", 128, a126},
        {"125 units, then a pair: it fits", a125 + kPair, 128, a125 + kPair},
        {"a lone high surrogate at the cut is kept", a126 + kHighAlone + u"b", 128,
         a126 + kHighAlone},
        {"no room for the pair at all", kPair, 2, u""},
        {"room for the pair and its terminator", kPair, 3, kPair},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The buffer is sized to the exact capacity and filled with 'x', so a terminator that was
        // not written would show up as extra text.
        std::vector<WCHAR> buffer(c.capacity, u'x');
        EXPECT_EQ(CopyWhole(buffer.data(), c.capacity, c.source.c_str()), c.copied.size());
        EXPECT_EQ(WideStr(buffer.data()), c.copied);
    }
    // A capacity of zero leaves no room even for the terminator, so nothing may be written.
    WCHAR untouched = u'x';
    EXPECT_EQ(CopyWhole(&untouched, 0, u"text"), 0u);
    EXPECT_EQ(untouched, u'x');
    // A null source acts as an empty text: the length is 0, but the terminator is still written.
    WCHAR empty[4] = {u'x'};
    EXPECT_EQ(CopyWhole(empty, 4, nullptr), 0u);
    EXPECT_EQ(empty[0], 0);
}

// The import captions a file with its name: a name that reaches past the buffer leaves a pair
// at the cut out whole, as every other cut does.
TEST(TextCuts, FileTitleOfAnOverlongNameKeepsItsLastCharacterWhole) {
    const WideStr a258(258, u'a');
    const WideStr path = u"\\Folder\\" + a258 + kPair + u".lnk";
    WCHAR title[kPathSize];
    ASSERT_TRUE(FileTitle(path.c_str(), title));
    // The 258 letters need 259 units with their terminator, half a pair would need 260 and the
    // whole pair 261. The result must stop before the pair.
    EXPECT_EQ(WideStr(title), a258);
}

} // namespace

// The platform cuts a control's text wherever the buffer ends; this read cuts before a pair.
TEST_F(UtilTest, ADialogItemsTextIsReadWithItsLastCharacterWhole) {
    HWND parent = CreateWindowExW(0, WC_STATICW, u"", WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr,
                                  nullptr, nullptr);
    // For a child window the menu argument carries the control's id, which is how the read below
    // finds the box by 1001.
    HWND box = CreateWindowExW(0, WC_EDITW, u"", WS_CHILD | WS_VISIBLE, 0, 0, 100, 20, parent,
                               reinterpret_cast<HMENU>(1001), nullptr, nullptr);
    ASSERT_NE(box, nullptr);
    const WideStr a126(126, u'a');
    const struct {
        WideStr text;
        WideStr read;
    } cases[] = {
        {a126 + kPair, a126},
        {a126 + kPair + u"b", a126},
        {u"Notes" + kPair, u"Notes" + kPair},
        {u"", u""},
    };
    for (const auto& c : cases) {
        SetWindowTextW(box, c.text.c_str());
        // The first unit starts as 'x', so the empty case passes only if the read writes a
        // terminator.
        WCHAR read[128] = {u'x'};
        EXPECT_EQ(GetDlgItemTextWhole(parent, 1001, read, 128), c.read.size());
        EXPECT_EQ(WideStr(read), c.read);
    }
    WCHAR none[8] = {u'x'};
    // No control has the id 1002. The read then returns 0 and still empties the buffer, so a
    // caller does not see old text.
    EXPECT_EQ(GetDlgItemTextWhole(parent, 1002, none, 8), 0u);
    EXPECT_EQ(none[0], 0);
    // Destroying the parent destroys the edit box with it.
    DestroyWindow(parent);
}

TEST_F(UtilTest, ControlsAlignAndStretchToTheRightEdgeInTheParentsCoordinates) {
    // The parent stands at 10, 30 and not at the screen's origin, so a helper that mixed screen
    // and client coordinates would give other numbers.
    HWND parent = CreateWindowExW(0, WC_STATICW, u"", WS_VISIBLE, 10, 30, 200, 100, nullptr,
                                  nullptr, nullptr, nullptr);
    HWND control = CreateWindowExW(0, WC_STATICW, u"", WS_CHILD | WS_VISIBLE, 5, 7, 40, 12, parent,
                                   nullptr, nullptr, nullptr);
    // GetWindowRect answers in screen coordinates; the corner is converted to the parent's client
    // area, and the size needs no conversion.
    auto rectOf = [&] {
        RECT rect{};
        GetWindowRect(control, &rect);
        POINT corner{rect.left, rect.top};
        ScreenToClient(parent, &corner);
        return std::vector<LONG>{corner.x, corner.y, rect.right - rect.left,
                                 rect.bottom - rect.top};
    };
    // Aligning moves the control and keeps its width: 180 - 6 - 40 puts the left edge at 134.
    AlignRight(control, parent, 180, 6);
    EXPECT_EQ(rectOf(), (std::vector<LONG>{134, 7, 40, 12}));
    // Stretching keeps the left edge and changes the width: 190 - 6 - 134 is 50.
    StretchRight(control, parent, 190, 6);
    EXPECT_EQ(rectOf(), (std::vector<LONG>{134, 7, 50, 12}));
    DestroyWindow(parent);
}

TEST_F(UtilTest, ItemOfRowGivesTheRowsDataOrZero) {
    HWND list = CreateWindowExW(0, WC_LISTVIEWW, u"", WS_VISIBLE | LVS_REPORT, 0, 0, 100, 100,
                                nullptr, nullptr, nullptr, nullptr);
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.pszText = const_cast<LPWSTR>(u"row");
    item.lParam = 0x1234;
    SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    EXPECT_EQ(ItemOfRow(list, 0), 0x1234u);
    EXPECT_EQ(ItemOfRow(list, 1), 0u);
    // A list view reports -1 when no row is selected, so a search result can be passed on
    // unchecked. The price is that a row storing 0 looks like no row.
    EXPECT_EQ(ItemOfRow(list, -1), 0u);
    DestroyWindow(list);
}
