// The list box: its rows, the prefix search that wraps, selection by keys and stylus with
// LBN_SELCHANGE, and scrolling.
#include "basic_fixture.h"

#include "platform/controls/list_box.h"

namespace {

using basic_test::BasicControlTest;

constexpr int kListId = 1045;

class ListBoxTest : public BasicControlTest {
protected:
    HWND MakeList(std::initializer_list<const WCHAR*> rows,
                  DWORD style = LBS_NOTIFY | WS_BORDER | WS_VSCROLL, int height = 100) {
        HWND list = Make(WC_LISTBOXW, u"", style | WS_TABSTOP, kListId, 10, 10, 150, height);
        for (const WCHAR* row : rows)
            SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row));
        SetFocus(list);
        Pump();
        heard.Clear();
        return list;
    }

    static std::string Row(HWND list, INT_PTR row) {
        const LRESULT length = SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(row), 0);
        if (length < 0)
            return "<none>";
        WideStr text(static_cast<std::size_t>(length) + 1, u'\0');
        SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(row),
                     reinterpret_cast<LPARAM>(text.data()));
        text.resize(static_cast<std::size_t>(length));
        return WideToUtf8(text);
    }

    static LRESULT Selected(HWND list) { return SendMessageW(list, LB_GETCURSEL, 0, 0); }

    std::size_t SelectionChanges() const { return Heard("command 1045 1").size(); }
};

TEST_F(ListBoxTest, PrefixSearchStartsAfterTheRowAndWrapsAroundToIt) {
    HWND skins = MakeList({u"Default", u"BlueSky", u"Blue", u"Green", u"My.Blue"});
    HWND filters = MakeList({u"*.lnk", u"*.exe", u"*.btr", u"*.*"});
    struct Case {
        HWND list;
        const WCHAR* text;
        INT_PTR after;
        LRESULT found;
    } cases[] = {
        {skins, u"Blue", 0, 1},    // the first title that begins with it, not the exact one
        {skins, u"blue", 1, 2},    // case does not matter; the search starts after row 1
        {skins, u"Blue", 2, 1},    // past the end it goes on at row 0
        {skins, u"Default", 0, 0}, // row 0 itself is reached last
        {skins, u"My.Blue", 0, 4}, {skins, u"Purple", 0, LB_ERR}, // a title no longer listed
        {skins, u"G", -1, 3},                                     // -1 searches the whole list
        {skins, u"D", 99, 0},                                     // so does a row outside the list
        {skins, u"", 3, 4}, // an empty prefix matches the next row
        {filters, u"*.btr", 0, 2}, {filters, u"*.EXE", 0, 1},
        {filters, u"*.", 0, 1},    {filters, u"*.txt", 0, LB_ERR},
        {filters, u"*.lnk", 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SendMessageW(c.list, LB_FINDSTRING, static_cast<WPARAM>(c.after),
                               reinterpret_cast<LPARAM>(c.text)),
                  c.found)
            << WideToUtf8(c.text) << " after " << c.after;
    }
    HWND empty = MakeList({});
    EXPECT_EQ(
        SendMessageW(empty, LB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(u"a")),
        LB_ERR);
}

TEST_F(ListBoxTest, SelectStringSelectsWhatItFindsAndKeepsTheSelectionOtherwise) {
    HWND list = MakeList({u"Default", u"BlueSky", u"Blue"});
    SendMessageW(list, LB_SETCURSEL, 0, 0);
    EXPECT_EQ(SendMessageW(list, LB_SELECTSTRING, 0, reinterpret_cast<LPARAM>(u"Blue")), 1);
    EXPECT_EQ(Selected(list), 1);
    EXPECT_EQ(SendMessageW(list, LB_SELECTSTRING, 0, reinterpret_cast<LPARAM>(u"Gone")), LB_ERR);
    EXPECT_EQ(Selected(list), 1);
    // The program's own selections are not announced.
    EXPECT_EQ(SelectionChanges(), 0u);
}

TEST_F(ListBoxTest, RowsAreAddedInsertedDeletedAndRead) {
    HWND list = MakeList({u"Right Soft Key", u"Left Soft Key"}, WS_BORDER);
    EXPECT_EQ(
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Left & Right Soft Key")), 2);
    EXPECT_EQ(SendMessageW(list, LB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(u"first")), 0);
    EXPECT_EQ(SendMessageW(list, LB_INSERTSTRING, 9, reinterpret_cast<LPARAM>(u"far")), LB_ERR);
    EXPECT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), 4);
    EXPECT_EQ(Row(list, 3), "Left & Right Soft Key");
    EXPECT_EQ(Row(list, 4), "<none>");
    SendMessageW(list, LB_SETITEMDATA, 2, 77);
    EXPECT_EQ(SendMessageW(list, LB_GETITEMDATA, 2, 0), 77);

    SendMessageW(list, LB_SETCURSEL, 3, 0);
    EXPECT_EQ(SendMessageW(list, LB_DELETESTRING, 0, 0), 3);
    EXPECT_EQ(Selected(list), 2); // the selected row moved up with the others
    EXPECT_EQ(SendMessageW(list, LB_GETITEMDATA, 1, 0), 77);
    EXPECT_EQ(SendMessageW(list, LB_DELETESTRING, 2, 0), 2);
    EXPECT_EQ(Selected(list), LB_ERR);
    EXPECT_EQ(SendMessageW(list, LB_SETCURSEL, 5, 0), LB_ERR);
    SendMessageW(list, LB_RESETCONTENT, 0, 0);
    EXPECT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), 0);

    HWND sorted = MakeList({u"pear", u"Apple", u"banana", u"apple"}, LBS_SORT | WS_BORDER);
    EXPECT_EQ(Row(sorted, 0), "Apple");
    EXPECT_EQ(Row(sorted, 1), "apple");
    EXPECT_EQ(Row(sorted, 2), "banana");
    EXPECT_EQ(Row(sorted, 3), "pear");
}

TEST_F(ListBoxTest, SetItemDataAnswersTrueForARowAndAnErrorForNone) {
    HWND list = MakeList({u"Run", u"Press Key"}, WS_BORDER);
    const struct {
        WPARAM row;
        LRESULT answer;
    } cases[] = {{1, TRUE}, {2, LB_ERR}};
    for (const auto& test : cases)
        EXPECT_EQ(SendMessageW(list, LB_SETITEMDATA, test.row, 77), test.answer) << test.row;
}

TEST_F(ListBoxTest, KeysMoveTheSelectionAndTheParentHearsEachChange) {
    HWND list = MakeList({u"Run", u"Press Key", u"Key Down"});
    Press(VK_DOWN); // nothing selected yet: the first row
    Press(VK_DOWN);
    Press(VK_DOWN);
    Press(VK_DOWN); // already on the last row: no change
    Pump();
    EXPECT_EQ(Selected(list), 2);
    EXPECT_EQ(SelectionChanges(), 3u);
    Press(VK_HOME);
    Type(u"p"); // the next row that starts with the letter
    Pump();
    EXPECT_EQ(Selected(list), 1);

    HWND quiet = MakeList({u"a", u"b"}, WS_BORDER);
    Press(VK_DOWN);
    Pump();
    EXPECT_EQ(Selected(quiet), 0);
    EXPECT_EQ(SelectionChanges(), 0u); // without LBS_NOTIFY the parent hears nothing
}

TEST_F(ListBoxTest, StylusSelectsTheTappedRowAndADoubleTapIsReported) {
    HWND list = MakeList({u"Run", u"Press Key", u"Key Down"});
    RECT row;
    SendMessageW(list, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&row));
    const int y = (row.top + row.bottom) / 2;
    Tap(list, 20, y);
    EXPECT_EQ(Selected(list), 2);
    Tap(list, 20, y);
    EXPECT_EQ(Heard(), (std::vector<std::string>{"command 1045 1", "command 1045 2"}));
    // Below the last row nothing changes.
    Tap(list, 20, 95);
    EXPECT_EQ(Selected(list), 2);
}

TEST_F(ListBoxTest, TheSelectionIsScrolledIntoViewAndTheBarScrolls) {
    HWND list = MakeList({}, LBS_NOTIFY | WS_BORDER | WS_VSCROLL, 60);
    for (int i = 0; i < 20; ++i) {
        WCHAR text[8];
        WideFormat(text, 8, u"row %d", i);
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    }
    const auto height = static_cast<int>(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0));
    RECT client;
    GetClientRect(list, &client);
    const int visible = client.bottom / height;
    ASSERT_GT(visible, 1);
    SendMessageW(list, LB_SETCURSEL, 15, 0);
    EXPECT_EQ(SendMessageW(list, LB_GETTOPINDEX, 0, 0), 15 - visible + 1);
    Press(VK_HOME);
    Pump();
    EXPECT_EQ(SendMessageW(list, LB_GETTOPINDEX, 0, 0), 0);
    // The bar's lower arrow scrolls one row; the selection stays.
    Tap(list, client.right - 2, client.bottom - 2);
    EXPECT_EQ(SendMessageW(list, LB_GETTOPINDEX, 0, 0), 1);
    EXPECT_EQ(Selected(list), 0);
    // Row 1 is now at the top.
    EXPECT_EQ(LOWORD(SendMessageW(list, LB_ITEMFROMPOINT, 0, MAKELPARAM(5, 1))), 1);
}

} // namespace
