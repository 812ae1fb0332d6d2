// The list view: rows and their texts, deletion and state notifications, selection, owner draw,
// double taps, scrolling and what a selected row looks like.
#include "platform/controls/list_view.h"

#include "platform/gdi/picture.h"
#include "platform/gdi/surface_dc.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/process.h"
#include "platform/kernel/scheduler.h"
#include "platform/window/window_manager.h"
#include "tests/support/message_recorder.h"
#include "tests/support/shots.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Texts are compared as UTF-8, so the expected values can be plain char literals and a failed
// comparison prints readable text.
std::string Narrow(const WCHAR* text) {
    return WideToUtf8(text);
}

// The device's double-tap time, in device milliseconds.
constexpr DWORD kDoubleTapTime = 500;

// Each test puts list views under one parent window that the recorder created. The list's messages
// to that parent are answered by the handlers set in SetUp and turned into short lines by
// DescribeToParent, so a test acts on the list and then compares Lines() or Draws(). A test steers
// the answers through measuredHeight, deleteAllAnswer and onNotify, which the handlers read at the
// moment a message arrives, so changing them mid-test takes effect at once.
class ListViewTest : public ::testing::Test {
protected:
    // The order matters: the screen size is set before any window is made on it, and the control
    // classes are registered before MakeList can create a WC_LISTVIEWW. The recorder's handlers
    // are in place before the parent exists.
    void SetUp() override {
        kernel::SetClockMode(kernel::ClockMode::Virtual);
        window::SetScreen(240, 320, 96);
        controls::RegisterControlClasses();
        heard.Only({WM_NOTIFY, WM_MEASUREITEM, WM_DRAWITEM});
        heard.Describe([this](testing_support::RecordedMessage& message) {
            return DescribeToParent(message);
        });
        // The callback runs before the answer is chosen, and it gets the sender's own structure,
        // so it may change deleteAllAnswer or fill in fields the list reads afterwards. Every code
        // except LVN_DELETEALLITEMS is answered with 0.
        heard.Answer(WM_NOTIFY, [this](HWND, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
            const auto* header = reinterpret_cast<const NMHDR*>(lParam);
            if (onNotify)
                onNotify(header);
            return header->code == LVN_DELETEALLITEMS ? deleteAllAnswer : 0;
        });
        heard.Answer(WM_MEASUREITEM, [this](HWND, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
            if (measuredHeight)
                reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->itemHeight = measuredHeight;
            return TRUE;
        });
        // Fills the whole row rectangle and draws no text. What the tests check of owner drawing
        // comes from the recorded DRAWITEMSTRUCT, not from these pixels.
        heard.Answer(WM_DRAWITEM, [](HWND, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
            const auto* draw = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
            FillRect(draw->hDC, &draw->rcItem,
                     GetSysColorBrush((draw->itemState & ODS_SELECTED) ? COLOR_HIGHLIGHT
                                                                       : COLOR_WINDOW));
            return TRUE;
        });
        // The parent covers the whole screen from 0,0. The pixel tests rely on this: they add the
        // list's position, 10 and 30, directly to client coordinates to get screen coordinates.
        parent = heard.Create(u"parent", WS_VISIBLE, RECT{0, 0, 240, 320});
        SetForegroundWindow(parent);
    }
    void TearDown() override {
        // Destroying the parent destroys the lists a test left under it, and their deletion
        // notifications still pass through the handlers. A test whose onNotify captures its own
        // locals must therefore clear it before it returns. The screen is set back because a test
        // may have changed its size and resolution.
        DestroyWindow(parent);
        window::SetScreen(240, 320, 96);
    }

    // What the parent hears of the list, one line a message: the notifications of these
    // sequences and the owner-draw measuring; the drawing requests are kept whole.
    bool DescribeToParent(testing_support::RecordedMessage& message) {
        if (message.message == WM_DRAWITEM) {
            // The structure is copied by value because lParam points at memory of the sender that
            // need not outlive the message. The device context in the copy is of no use once the
            // drawing is over; the other fields stay readable.
            message.detail = *reinterpret_cast<const DRAWITEMSTRUCT*>(message.lParam);
            return true;
        }
        if (message.message == WM_MEASUREITEM) {
            const auto* measure = reinterpret_cast<const MEASUREITEMSTRUCT*>(message.lParam);
            message.line = "measure type " + std::to_string(measure->CtlType);
            return true;
        }
        // The cast is made before the code is known. That works because fields beyond the common
        // header are read just in the cases whose notification carries them; NM_RETURN reads none,
        // and NM_DBLCLK casts again to its own structure.
        const auto* info = reinterpret_cast<const NMLISTVIEW*>(message.lParam);
        switch (message.NotifyCode()) {
        case LVN_ITEMCHANGED:
            message.line =
                "changed " + std::to_string(info->iItem) + " " + std::to_string(info->uOldState) +
                "->" + std::to_string(info->uNewState) + " mask " + std::to_string(info->uChanged);
            return true;
        case LVN_INSERTITEM:
            message.line = "insert " + std::to_string(info->iItem);
            return true;
        case LVN_DELETEITEM:
            message.line =
                "delete " + std::to_string(info->iItem) + " data " + std::to_string(info->lParam);
            // The list is asked while it is still waiting for the parent's answer, so this is the
            // count in the middle of the deletion. Each further deletion overwrites it, so it
            // holds the value from the latest one.
            countSeenOnDelete = ListView_GetItemCount(message.notify.hwndFrom);
            return true;
        case LVN_DELETEALLITEMS:
            message.line = "delete all";
            return true;
        case NM_DBLCLK:
            message.line =
                "dblclk " + std::to_string(reinterpret_cast<const NMITEMACTIVATE*>(info)->iItem);
            return true;
        case NM_RETURN:
            message.line = "return";
            return true;
        default:
            return false; // clicks, keys and focus changes are not part of these sequences
        }
    }

    // What the parent heard, one line a message, in order.
    std::vector<std::string> Lines() const { return heard.Lines({WM_NOTIFY, WM_MEASUREITEM}); }
    // Recorded drawing requests are left alone. A test that counts those clears WM_DRAWITEM
    // itself.
    void ClearLines() {
        heard.Clear(WM_NOTIFY);
        heard.Clear(WM_MEASUREITEM);
    }
    std::vector<DRAWITEMSTRUCT> Draws() const {
        std::vector<DRAWITEMSTRUCT> draws;
        for (const testing_support::RecordedMessage& message : heard.Messages({WM_DRAWITEM}))
            draws.push_back(message.Detail<DRAWITEMSTRUCT>());
        return draws;
    }

    // For a child window the menu argument is the control's identifier, so 1008 is what owner
    // drawing later reports as CtlID. The default rectangle has no border, which makes the client
    // area exactly 200 by 100; several tests compute positions from these numbers.
    HWND MakeList(DWORD style, int x = 10, int y = 30, int width = 200, int height = 100) {
        return CreateWindowExW(
            0, WC_LISTVIEWW, u"", WS_CHILD | WS_VISIBLE | LVS_REPORT | style, x, y, width, height,
            parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(1008)), nullptr, nullptr);
    }

    // Returns the index the list gave the row, or -1 if it refused it. The image flag is part of
    // the mask on every call, so the default must be I_IMAGENONE: a plain 0 would name the first
    // picture of an image list.
    static int AddRow(HWND list, int at, const WCHAR* text, LPARAM data = 0,
                      int image = I_IMAGENONE) {
        LVITEMW item{};
        item.mask = LVIF_TEXT | LVIF_PARAM | LVIF_IMAGE;
        item.iItem = at;
        item.pszText = const_cast<LPWSTR>(text);
        item.lParam = data;
        item.iImage = image;
        return ListView_InsertItem(list, &item);
    }

    static void AddColumn(HWND list, int index, const WCHAR* title, int width) {
        LVCOLUMNW column{};
        // LVCF_WIDTH has to be in the mask for the width to count; without it the list ignores cx
        // and makes the column 10 pixels wide.
        column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
        column.pszText = const_cast<LPWSTR>(title);
        column.cx = width;
        column.fmt = LVCFMT_LEFT;
        ListView_InsertColumn(list, index, &column);
    }

    static void Pump() {
        MSG msg;
        // Peeking instead of waiting lets the loop end when the queue is empty. Paint messages
        // come out of the same loop, so after Pump the invalidated windows have also been drawn.
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }

    // A tap at a point of the list's client area.
    static void Tap(HWND list, int x, int y) {
        // The stylus works in screen coordinates, hence the conversion. It is done before the
        // press, while the list surely exists, since the second tap of a pair may destroy it
        // during Pump.
        POINT point{x, y};
        ClientToScreen(list, &point);
        window::StylusDown(point.x, point.y);
        window::StylusUp(point.x, point.y);
        Pump();
    }

    // Messages are pumped first, so that pending painting is in the picture. The buffer takes its
    // size from the window manager and so follows SetScreen.
    static gdi::PixelBuffer Screen() {
        Pump();
        gdi::PixelBuffer screen(window::ScreenWidth(), window::ScreenHeight());
        window::ComposeScreen(screen);
        return screen;
    }

    // A COLORREF keeps red in its lowest byte. Going through the three components gives the pixel
    // order of a PixelBuffer, so the result can be compared with At().
    static std::uint32_t Pixel(COLORREF colour) {
        return gdi::Rgb(GetRValue(colour), GetGValue(colour), GetBValue(colour));
    }

    // Declared first, so the process is attached before the recorder is constructed and detached
    // after it is destroyed.
    kernel::AttachedProcess self{u"\\Windows\\listviewtest.exe"};
    testing_support::MessageRecorder heard;
    UINT measuredHeight = 0;     // the answer to WM_MEASUREITEM; 0 leaves the list's own
    LRESULT deleteAllAnswer = 0; // the answer to LVN_DELETEALLITEMS
    // Starts at -1, a count no list can report, so a test that heard no deletion cannot pass by
    // accident.
    int countSeenOnDelete = -1;  // rows the list still had while it announced a deletion
    // Something the parent does after hearing a notification.
    std::function<void(const NMHDR*)> onNotify;
    HWND parent = nullptr;
};

TEST_F(ListViewTest, RowsGoWhereTheyAreInsertedAndTextsAreCutToTheCallersBuffer) {
    HWND list = MakeList(0);
    AddColumn(list, 0, u"Name", 100);
    AddColumn(list, 1, u"Size", 60);
    EXPECT_EQ(AddRow(list, 0, u"second"), 0);
    // Inserting at 0 again pushes "second" down to row 1. The cases below depend on the resulting
    // order: first, second, last.
    EXPECT_EQ(AddRow(list, 0, u"first"), 0);
    EXPECT_EQ(AddRow(list, 99, u"last"), 2); // past the end appends
    // A negative index is refused and not taken as a request to append.
    EXPECT_EQ(AddRow(list, -1, u"bad"), -1);
    LVITEMW subItem{};
    // An insertion makes a whole row, so an item that names a subitem is refused. The count of 3
    // below shows that neither refused call left a row behind.
    subItem.iSubItem = 1;
    EXPECT_EQ(ListView_InsertItem(list, &subItem), -1);
    EXPECT_EQ(ListView_GetItemCount(list), 3);
    ListView_SetItemText(list, 1, 1, u"Dir");

    struct Case {
        int row, subItem, capacity;
        const char* text;
        int length;
    };
    // The capacity includes the terminating null: with room for 4, "second" gives "sec" and length
    // 3, and with room for 1 just the null fits, giving length 0. Row 2, subitem 1 has a column
    // but was never given a text, so it reads empty.
    const Case cases[] = {
        {0, 0, 260, "first", 5}, {1, 0, 4, "sec", 3}, {1, 1, 260, "Dir", 3}, {2, 0, 1, "", 0},
        {2, 1, 260, "", 0},      {7, 0, 260, "", 0}, // a missing row reads empty
    };
    for (const Case& c : cases) {
        // Filled beforehand so that an empty result proves the list wrote a terminator. A buffer
        // left alone would still read "untouched".
        WCHAR buffer[260] = u"untouched";
        EXPECT_EQ(ListView_GetItemText(list, c.row, c.subItem, buffer, c.capacity), c.length)
            << c.row << c.subItem;
        EXPECT_EQ(Narrow(buffer), c.text) << c.row << " " << c.subItem;
    }

    // LVM_GETITEMW cuts the same way and reads the data; a missing row fails and writes nothing.
    WCHAR buffer[8];
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = 1;
    item.pszText = buffer;
    // Room for three characters including the null, so "second" comes back as "se". The 77 put in
    // lParam must be replaced by the row's real data, which is 0 because AddRow was given none.
    item.cchTextMax = 3;
    item.lParam = 77;
    ASSERT_TRUE(ListView_GetItem(list, &item));
    EXPECT_EQ(Narrow(buffer), "se");
    EXPECT_EQ(item.lParam, 0);
    // Row 3 is the first index past the end, since the rows are 0 to 2.
    item.iItem = 3;
    item.lParam = 77;
    EXPECT_FALSE(ListView_GetItem(list, &item));
    EXPECT_EQ(item.lParam, 77);

    // A subitem without a column cannot be set.
    LVITEMW text{};
    text.iSubItem = 5;
    text.pszText = const_cast<LPWSTR>(u"x");
    // The message is sent directly so that its answer can be checked. The list has columns 0 and
    // 1, so subitem 5 has none.
    EXPECT_FALSE(SendMessageW(list, LVM_SETITEMTEXTW, 0, reinterpret_cast<LPARAM>(&text)));
}

TEST_F(ListViewTest, AColumnInsertedWithoutAWidthIsTenPixelsWide) {
    HWND list = MakeList(0);
    const struct {
        UINT mask;
        int cx;
        int width;
    } cases[] = {{0, 77, 10}, {LVCF_TEXT, 77, 10}, {LVCF_WIDTH, 0, 0}, {LVCF_WIDTH, 50, 50}};
    // The first two cases pass 77 without LVCF_WIDTH, so it must be ignored and the width become
    // 10. With the flag the value is taken as given, even 0. Each column is inserted at index 0
    // and pushes the earlier ones right, so asking for the width of column 0 reads the one just
    // made.
    for (const auto& test : cases) {
        LVCOLUMNW column{};
        column.mask = test.mask;
        column.cx = test.cx;
        column.pszText = const_cast<LPWSTR>(u"Name");
        const int index = ListView_InsertColumn(list, 0, &column);
        ASSERT_EQ(index, 0);
        EXPECT_EQ(SendMessageW(list, LVM_GETCOLUMNWIDTH, 0, 0), test.width) << "mask " << test.mask;
    }
}

TEST_F(ListViewTest, ANewRowTakesItsStateWhateverTheStateMaskSays) {
    HWND list = MakeList(0);
    // In an insertion the state mask does not filter: the selected state is taken with a mask of 0
    // as well as with the matching one. This differs from ListView_SetItemState, where the mask
    // decides which bits change.
    for (const UINT stateMask : {0u, UINT{LVIS_SELECTED}}) {
        LVITEMW item{};
        item.mask = LVIF_TEXT | LVIF_STATE;
        item.iItem = 0;
        item.pszText = const_cast<LPWSTR>(u"row");
        item.state = LVIS_SELECTED;
        item.stateMask = stateMask;
        const int row = ListView_InsertItem(list, &item);
        EXPECT_EQ(ListView_GetItemState(list, row, LVIS_SELECTED), UINT{LVIS_SELECTED})
            << "state mask " << stateMask;
    }
}

TEST_F(ListViewTest, SettingTheDataOfASubitemFailsAndChangesNothing) {
    HWND list = MakeList(0);
    AddColumn(list, 0, u"Name", 100);
    AddColumn(list, 1, u"Size", 60);
    AddRow(list, 0, u"row", 5);
    ListView_SetItemText(list, 0, 1, u"1 KB");
    // The cases run in order on the same row, and each expects what the earlier ones left. The two
    // refused calls leave "1 KB" and 5; the third writes "2 KB"; the fourth changes the data to 9
    // and must leave that text as it is.
    const struct {
        int subItem;
        UINT mask;
        BOOL answer;
        LPARAM data;
        const char* size;
    } cases[] = {
        {1, LVIF_PARAM, FALSE, 5, "1 KB"},
        {1, LVIF_PARAM | LVIF_TEXT, FALSE, 5, "1 KB"}, // refused whole
        {1, LVIF_TEXT, TRUE, 5, "2 KB"},
        {0, LVIF_PARAM, TRUE, 9, "2 KB"},
    };
    for (const auto& test : cases) {
        LVITEMW item{};
        // The new data and the new text are filled in for every case, and the mask alone decides
        // what is used. In the second case the text would be acceptable by itself, so an unchanged
        // "1 KB" shows that the list checks the whole request before it writes anything.
        item.mask = test.mask;
        item.iItem = 0;
        item.iSubItem = test.subItem;
        item.lParam = 9;
        item.pszText = const_cast<LPWSTR>(u"2 KB");
        EXPECT_EQ(ListView_SetItem(list, &item), test.answer) << test.subItem << " " << test.mask;
        LVITEMW read{};
        read.mask = LVIF_PARAM;
        ListView_GetItem(list, &read);
        EXPECT_EQ(read.lParam, test.data) << test.subItem << " " << test.mask;
        WCHAR size[16];
        ListView_GetItemText(list, 0, 1, size, 16);
        EXPECT_EQ(Narrow(size), test.size) << test.subItem << " " << test.mask;
    }
}

TEST_F(ListViewTest, AutoSizedColumnsFitTheirTextsAndTheLastOneFillsTheRow) {
    HWND list = MakeList(LVS_NOCOLUMNHEADER); // 200 pixels wide, no scroll bar for two rows
    AddColumn(list, 0, u"A much longer title", 10);
    AddColumn(list, 1, u"Size", 10);
    AddRow(list, 0, u"x");
    AddRow(list, 1, u"wider text");
    // LVSCW_AUTOSIZE measures the texts of the rows, here "wider text", and ignores the longer
    // title. LVSCW_AUTOSIZE_USEHEADER takes the title into account too, hence the larger width
    // below.
    EXPECT_TRUE(ListView_SetColumnWidth(list, 0, LVSCW_AUTOSIZE));
    const int fitted = ListView_GetColumnWidth(list, 0);
    ListView_SetColumnWidth(list, 0, LVSCW_AUTOSIZE_USEHEADER);
    EXPECT_GT(ListView_GetColumnWidth(list, 0), fitted); // the title is wider than any row
    // Column 0 goes back to the fitted width because the next check depends on it: as the last
    // column, column 1 takes whatever is left of the 200 pixels instead of fitting its title.
    ListView_SetColumnWidth(list, 0, fitted);
    ListView_SetColumnWidth(list, 1, LVSCW_AUTOSIZE_USEHEADER);
    EXPECT_EQ(ListView_GetColumnWidth(list, 1), 200 - fitted);
    EXPECT_FALSE(ListView_SetColumnWidth(list, 2, 50));
}

TEST_F(ListViewTest, DeletingRowsTellsTheParentWhileTheRowIsStillThere) {
    HWND list = MakeList(0);
    for (int i = 0; i < 3; ++i)
        AddRow(list, i, u"row", 100 + i);
    ClearLines();
    EXPECT_TRUE(ListView_DeleteItem(list, 1));
    // A row that does not exist is refused without a notification, so the lines hold just the one
    // for row 1.
    EXPECT_FALSE(ListView_DeleteItem(list, 5));
    EXPECT_EQ(Lines(), (std::vector<std::string>{"delete 1 data 101"}));
    EXPECT_EQ(countSeenOnDelete, 3);
    EXPECT_EQ(ListView_GetItemCount(list), 2);

    ClearLines();
    // Rows 0 and 2 are left, now numbered 0 and 1, with data 100 and 102. They are announced under
    // those numbers; if each row were renumbered away before the next was announced, the second
    // line would also say row 0.
    EXPECT_TRUE(ListView_DeleteAllItems(list));
    EXPECT_EQ(Lines(),
              (std::vector<std::string>{"delete all", "delete 0 data 100", "delete 1 data 102"}));
    EXPECT_EQ(ListView_GetItemCount(list), 0);

    // A parent that answers the first notification with TRUE wants no more of them.
    AddRow(list, 0, u"row", 7);
    // The answer silences the announcements of the single rows, not the deletion. The list is
    // emptied all the same: when it is destroyed below, just the two rows added later are
    // announced.
    deleteAllAnswer = TRUE;
    ClearLines();
    ListView_DeleteAllItems(list);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"delete all"}));

    // Destroying the list deletes its rows the same way, so owners can free their data.
    deleteAllAnswer = 0;
    // The answer was set back to 0 first; otherwise destroying the list would report "delete all"
    // and no rows.
    AddRow(list, 0, u"a", 1);
    AddRow(list, 1, u"b", 2);
    ClearLines();
    DestroyWindow(list);
    EXPECT_EQ(Lines(),
              (std::vector<std::string>{"delete all", "delete 0 data 1", "delete 1 data 2"}));
}

TEST_F(ListViewTest, GetNextItemFindsRowsByState) {
    HWND list = MakeList(0); // several rows may be selected
    for (int i = 0; i < 5; ++i)
        AddRow(list, i, u"row");
    ListView_SetItemState(list, 1, LVIS_SELECTED, LVIS_SELECTED);
    ListView_SetItemState(list, 3, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    struct Case {
        int start;
        UINT flags;
        int expected;
    };
    // The search begins after the start row and leaves it out, so -1 means from the top, and
    // starting at 3 no longer finds row 3. Several state flags must all hold: row 1 is selected
    // but not focused, so selected and focused together give 3. LVNI_ABOVE turns the search
    // upwards, from 3 to 1.
    const Case cases[] = {
        {-1, LVNI_SELECTED, 1},
        {1, LVNI_SELECTED, 3},
        {3, LVNI_SELECTED, -1},
        {-1, LVNI_FOCUSED, 3},
        {-1, LVNI_ALL, 0},
        {4, LVNI_ALL, -1},
        {3, LVNI_SELECTED | LVNI_ABOVE, 1},
        {-1, LVNI_SELECTED | LVNI_FOCUSED, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ListView_GetNextItem(list, c.start, c.flags), c.expected)
            << c.start << " " << c.flags;
    EXPECT_EQ(ListView_GetSelectedCount(list), 2u);

    // Row -1 takes the selection from every row.
    ListView_SetItemState(list, -1, 0, LVIS_SELECTED);
    EXPECT_EQ(ListView_GetNextItem(list, -1, LVNI_SELECTED), -1);
    EXPECT_EQ(ListView_GetNextItem(list, -1, LVNI_FOCUSED), 3);
}

TEST_F(ListViewTest, StateChangesReportOldAndNewStatesRowByRow) {
    HWND list = MakeList(LVS_SINGLESEL);
    for (int i = 0; i < 3; ++i)
        AddRow(list, i, u"row", 10 + i);
    ClearLines();
    // LVIS_FOCUSED is 1 and LVIS_SELECTED is 2, so in the lines below 3 means both and 1 the focus
    // alone. The mask tells what kind of thing changed: 8 is LVIF_STATE and 4 is LVIF_PARAM.
    const UINT both = LVIS_SELECTED | LVIS_FOCUSED;
    ListView_SetItemState(list, 0, both, both);
    ListView_SetItemState(list, 0, both, both); // no change, no notification
    ListView_SetItemState(list, 2, both, both);
    // Row 2 loses the selection but keeps the focus because the mask leaves that bit out, hence
    // 3->1.
    ListView_SetItemState(list, 2, 0, LVIS_SELECTED);
    EXPECT_EQ(Lines(),
              (std::vector<std::string>{
                  "changed 0 0->3 mask 8",
                  "changed 0 3->0 mask 8", // the old row loses both before the new one gains them
                  "changed 2 0->3 mask 8",
                  "changed 2 3->1 mask 8",
              }));
    EXPECT_EQ(ListView_GetItemState(list, 2, LVIS_FOCUSED | LVIS_SELECTED), LVIS_FOCUSED);

    // Changing the text or data is a change too, but not one of the state.
    ClearLines();
    LVITEMW item{};
    item.mask = LVIF_PARAM;
    item.iItem = 1;
    item.lParam = 99;
    ListView_SetItem(list, &item);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"changed 1 0->0 mask 4"}));
}

TEST_F(ListViewTest, SingleSelectionKeepsOneRowAndMultipleSelectionKeepsMany) {
    for (const DWORD style : {LVS_SINGLESEL, DWORD{0}}) {
        HWND list = MakeList(style);
        for (int i = 0; i < 4; ++i)
            AddRow(list, i, u"row");
        ListView_SetItemState(list, 0, LVIS_SELECTED, LVIS_SELECTED);
        ListView_SetItemState(list, 2, LVIS_SELECTED, LVIS_SELECTED);
        // A row inserted selected follows the same rule.
        LVITEMW item{};
        item.mask = LVIF_STATE;
        item.iItem = 4;
        // After rows 0 and 2 have been selected, this fifth row arrives selected. With single
        // selection it takes over, leaving one selected row, row 4. With multiple selection it
        // joins the others, making three, of which row 0 is the first.
        item.state = item.stateMask = LVIS_SELECTED;
        ListView_InsertItem(list, &item);
        EXPECT_EQ(ListView_GetSelectedCount(list), style == LVS_SINGLESEL ? 1u : 3u);
        EXPECT_EQ(ListView_GetNextItem(list, -1, LVNI_SELECTED), style == LVS_SINGLESEL ? 4 : 0);
        // Selecting every row at once is refused under single selection.
        ListView_SetItemState(list, -1, LVIS_SELECTED, LVIS_SELECTED);
        // Under single selection the refused request leaves the count at 1; otherwise all five
        // rows become selected.
        EXPECT_EQ(ListView_GetSelectedCount(list), style == LVS_SINGLESEL ? 1u : 5u);
        DestroyWindow(list);
    }
}

TEST_F(ListViewTest, OwnerDrawnRowsAreMeasuredOnceAndEachVisibleRowIsDrawn) {
    // Set before the list is created, because the list asks for the row height once and keeps the
    // answer. A later change would not reach it.
    measuredHeight = 20;
    HWND list =
        MakeList(LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_OWNERDRAWFIXED | LVS_NOCOLUMNHEADER, 10,
                 30, 200, 90);
    AddColumn(list, 0, u"", 180);
    for (int i = 0; i < 8; ++i)
        AddRow(list, i, u"row", 500 + i);
    ListView_SetItemState(list, 1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    // The drawing left over from creating and filling the list is done first. Then the whole list
    // is invalidated and the record cleared, so the next Pump yields the requests of exactly one
    // full redraw.
    Pump();
    InvalidateRect(list, nullptr, TRUE);
    heard.Clear(WM_DRAWITEM);
    Pump();

    const std::vector<std::string> lines = Lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "measure type 102"), 1);
    // Four whole rows of 20 pixels and the top of a fifth fit in 90 pixels.
    const std::vector<DRAWITEMSTRUCT> draws = Draws();
    ASSERT_EQ(draws.size(), 5u);
    for (std::size_t i = 0; i < draws.size(); ++i) {
        const DRAWITEMSTRUCT& draw = draws[i];
        const int top = static_cast<int>(i) * 20;
        EXPECT_EQ(draw.CtlType, ODT_LISTVIEW);
        EXPECT_EQ(draw.CtlID, 1008u);
        EXPECT_EQ(draw.itemID, i);
        EXPECT_EQ(draw.itemAction, ODA_DRAWENTIRE);
        EXPECT_EQ(draw.itemData, 500 + i);
        EXPECT_EQ(draw.hwndItem, list);
        EXPECT_EQ(draw.rcItem.left, 0);
        EXPECT_EQ(draw.rcItem.top, top);
        // The row ends with its columns, at 180, not at the edge of the 200 pixel client area.
        EXPECT_EQ(draw.rcItem.right, 180);
        EXPECT_EQ(draw.rcItem.bottom, top + 20);
        // Selection always shown: the row reads selected even without the focus.
        EXPECT_EQ((draw.itemState & ODS_SELECTED) != 0, i == 1) << i;
    }
    // Only whole rows count as a page: 90 / 20 gives 4, although five rows are drawn.
    EXPECT_EQ(ListView_GetCountPerPage(list), 4);

    // With redrawing off, changes wait; turning it on draws the rows again.
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    // Requests from the earlier drawing are dropped, so an empty Draws() after the changes proves
    // that nothing was drawn while redrawing was off. Nothing is invalidated by hand afterwards;
    // turning redrawing on must bring the new row up by itself.
    heard.Clear(WM_DRAWITEM);
    ListView_DeleteAllItems(list);
    AddRow(list, 0, u"row", 9);
    Pump();
    EXPECT_TRUE(Draws().empty());
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    Pump();
    ASSERT_EQ(Draws().size(), 1u);
    EXPECT_EQ(Draws()[0].itemData, 9u);
    // The lines were not cleared since the list was made, so a count of 1 covers its whole life,
    // including the emptying and the second drawing.
    const std::vector<std::string> linesAfter = Lines();
    EXPECT_EQ(std::count(linesAfter.begin(), linesAfter.end(), "measure type 102"), 1);
}

TEST_F(ListViewTest, TwoQuickTapsOnARowAreADoubleTapAndSlowOrSplitTapsAreNot) {
    HWND list = MakeList(LVS_SINGLESEL | LVS_NOCOLUMNHEADER);
    for (int i = 0; i < 4; ++i)
        AddRow(list, i, u"row");
    RECT second{LVIR_BOUNDS};
    ASSERT_TRUE(ListView_GetItemRect(list, 1, &second, LVIR_BOUNDS));
    RECT third{};
    ListView_GetItemRect(list, 2, &third, LVIR_BOUNDS);
    // The taps aim at the middle of rows 1 and 2, taken from the list's own rectangles, so the
    // test does not depend on the height of a row.
    const int x = 20, y1 = (second.top + second.bottom) / 2, y2 = (third.top + third.bottom) / 2;
    const auto doubleTaps = [this] {
        const std::vector<std::string> lines = Lines();
        // Finding the word at position 0 means that the line starts with it, whatever row number
        // follows.
        return std::count_if(lines.begin(), lines.end(),
                             [](const std::string& line) { return line.rfind("dblclk", 0) == 0; });
    };

    ClearLines();
    Tap(list, x, y1);
    // 200 ms lies within the 500 ms double-tap time, so the two taps make a pair.
    Sleep(200);
    Tap(list, x, y1);
    EXPECT_EQ(doubleTaps(), 1);
    EXPECT_EQ(Lines().back(), "dblclk 1");
    EXPECT_EQ(GetFocus(), list);
    EXPECT_EQ(ListView_GetNextItem(list, -1, LVNI_SELECTED), 1);

    // A third tap starts a new pair; slow taps and taps on two rows are single taps.
    ClearLines();
    Tap(list, x, y1);
    // One millisecond too long for a pair. The tap on row 2 then follows without any wait, so
    // there it is the change of row alone that prevents a double tap.
    Sleep(kDoubleTapTime + 1);
    Tap(list, x, y1);
    Tap(list, x, y2);
    EXPECT_EQ(doubleTaps(), 0);
    EXPECT_EQ(ListView_GetNextItem(list, -1, LVNI_SELECTED), 2);

    // A tap below the last row takes the selection away.
    Tap(list, x, 95);
    EXPECT_EQ(ListView_GetNextItem(list, -1, LVNI_SELECTED), -1);
}

TEST_F(ListViewTest, AParentMayEmptyOrDestroyTheListInsideANotification) {
    HWND list = MakeList(LVS_SINGLESEL | LVS_NOCOLUMNHEADER);
    for (int i = 0; i < 4; ++i)
        AddRow(list, i, u"row", i);
    // Selecting a row empties the list, as a browser entering a folder does.
    onNotify = [list](const NMHDR* header) {
        const auto* info = reinterpret_cast<const NMLISTVIEW*>(header);
        if (header->code == LVN_ITEMCHANGED && (info->uNewState & LVIS_SELECTED) &&
            info->iItem == 2)
            ListView_DeleteAllItems(list);
    };
    ListView_SetItemState(list, 2, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    EXPECT_EQ(ListView_GetItemCount(list), 0);

    // A double tap closes the list's window, as a dialog that accepts the row does.
    for (int i = 0; i < 4; ++i)
        AddRow(list, i, u"row", i);
    // Here the window is gone while the list is still handling the second tap, so nothing of the
    // list may be touched after NM_DBLCLK returns.
    onNotify = [list](const NMHDR* header) {
        if (header->code == NM_DBLCLK)
            DestroyWindow(list);
    };
    Tap(list, 20, 5);
    Tap(list, 20, 5);
    EXPECT_FALSE(IsWindow(list));
    onNotify = nullptr;
}

TEST_F(ListViewTest, KeysMoveTheSelectionAndEnsureVisibleScrolls) {
    HWND list = MakeList(LVS_SINGLESEL | LVS_NOCOLUMNHEADER);
    for (int i = 0; i < 30; ++i)
        AddRow(list, i, u"row");
    const int page = ListView_GetCountPerPage(list);
    // At least three rows must fit, or row 18 would not be in view when row 20 is the last one
    // shown. Fewer than 30 must fit, or there would be nothing to scroll.
    ASSERT_GT(page, 2);
    ASSERT_LT(page, 30);

    // Scrolls no further than needed. Coming from above, row 20 becomes the last whole row: with a
    // page of 6 the top row is 20 - 6 + 1 = 15. Going back up to row 3 makes it the top row
    // instead.
    EXPECT_TRUE(ListView_EnsureVisible(list, 20, FALSE));
    EXPECT_EQ(ListView_GetTopIndex(list), 20 - page + 1);
    ListView_EnsureVisible(list, 18, FALSE); // already in view: no scrolling
    EXPECT_EQ(ListView_GetTopIndex(list), 20 - page + 1);
    ListView_EnsureVisible(list, 3, FALSE);
    EXPECT_EQ(ListView_GetTopIndex(list), 3);
    EXPECT_FALSE(ListView_EnsureVisible(list, 30, FALSE));

    // With nothing selected, down selects the first row; the end key the last and scrolls to it.
    SendMessageW(list, WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_EQ(ListView_GetNextItem(list, -1, LVNI_SELECTED | LVNI_FOCUSED), 0);
    EXPECT_EQ(ListView_GetTopIndex(list), 0);
    SendMessageW(list, WM_KEYDOWN, VK_DOWN, 0);
    SendMessageW(list, WM_KEYDOWN, VK_UP, 0);
    SendMessageW(list, WM_KEYDOWN, VK_UP, 0); // stays on the first row
    EXPECT_EQ(ListView_GetNextItem(list, -1, LVNI_SELECTED), 0);
    SendMessageW(list, WM_KEYDOWN, VK_END, 0);
    EXPECT_EQ(ListView_GetNextItem(list, -1, LVNI_SELECTED), 29);
    EXPECT_EQ(ListView_GetTopIndex(list), 30 - page);
    ClearLines();
    SendMessageW(list, WM_KEYDOWN, VK_RETURN, 0);
    // The notifications for the key press itself and for focus changes are filtered out in
    // DescribeToParent, so one line is expected.
    EXPECT_EQ(Lines(), (std::vector<std::string>{"return"}));

    // Deleting rows at the end pulls the view back so that it stays full.
    for (int i = 0; i < 10; ++i)
        ListView_DeleteItem(list, ListView_GetItemCount(list) - 1);
    EXPECT_EQ(ListView_GetTopIndex(list), 20 - page);
}

TEST_F(ListViewTest, TheScrollBarArrowsTrackAndThumbScrollTheRows) {
    HWND list = MakeList(LVS_SINGLESEL | LVS_NOCOLUMNHEADER);
    for (int i = 0; i < 30; ++i)
        AddRow(list, i, u"row");
    const int page = ListView_GetCountPerPage(list);
    const int bar = GetSystemMetrics(SM_CXVSCROLL);
    // The middle of the scroll bar, which lies inside the client area along its right edge. The
    // arrow buttons are taken to be as high as the bar is wide, and the heights tapped below
    // follow from that.
    const int x = 200 - bar / 2;
    Tap(list, x, 2); // the up arrow, at the top already
    EXPECT_EQ(ListView_GetTopIndex(list), 0);
    Tap(list, x, 100 - 2); // the down arrow
    EXPECT_EQ(ListView_GetTopIndex(list), 1);
    // Just above the down arrow. The thumb is still near the top, so this point is on the free
    // track below it.
    Tap(list, x, 100 - bar - 2); // the track below the thumb: a page
    EXPECT_EQ(ListView_GetTopIndex(list), 1 + page);
    EXPECT_EQ(ListView_GetNextItem(list, -1, LVNI_SELECTED), -1); // scrolling selects nothing

    // Dragging the thumb half the track down shows the rows from the middle on; the drag ends
    // with the stylus, and past the end the view stops at the last page.
    ListView_EnsureVisible(list, 0, FALSE);
    const int track = 100 - 2 * bar;
    SendMessageW(list, WM_LBUTTONDOWN, 0, MAKELPARAM(x, bar + 1));
    // The messages are sent directly so that the view can be checked in the middle of the drag.
    // Moving by half the track moves the view by half of the 30 rows, to row 15.
    SendMessageW(list, WM_MOUSEMOVE, 0, MAKELPARAM(x, bar + 1 + track / 2));
    EXPECT_EQ(ListView_GetTopIndex(list), 15);
    SendMessageW(list, WM_MOUSEMOVE, 0, MAKELPARAM(x, 99));
    EXPECT_EQ(ListView_GetTopIndex(list), 30 - page);
    SendMessageW(list, WM_LBUTTONUP, 0, MAKELPARAM(x, 99));
    // Moving back to where the drag began would return to row 0 if the list still held the thumb.
    // The unchanged top row shows that releasing it ended the drag.
    SendMessageW(list, WM_MOUSEMOVE, 0, MAKELPARAM(x, bar + 1));
    EXPECT_EQ(ListView_GetTopIndex(list), 30 - page);
}

TEST_F(ListViewTest, ASelectedRowIsHighlightedAcrossTheWholeRowOnlyWithFullRowSelection) {
    const std::uint32_t highlight = Pixel(GetSysColor(COLOR_HIGHLIGHT));
    const std::uint32_t white = Pixel(GetSysColor(COLOR_WINDOW));
    for (const bool fullRow : {true, false}) {
        HWND list = MakeList(LVS_SINGLESEL | LVS_SHOWSELALWAYS);
        if (fullRow)
            ListView_SetExtendedListViewStyle(list, LVS_EX_FULLROWSELECT);
        AddColumn(list, 0, u"Filename", 120);
        AddColumn(list, 1, u"Size", 60);
        for (int i = 0; i < 3; ++i) {
            AddRow(list, i, u"name");
            ListView_SetItemText(list, i, 1, u"File");
        }
        ListView_SetItemState(list, 1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        SetFocus(list);
        RECT row{};
        ListView_GetItemRect(list, 1, &row, LVIR_BOUNDS);
        EXPECT_EQ(row.right, 180);
        const gdi::PixelBuffer screen = Screen();
        // The list sits at 10, 30 and has no border, so its client coordinates are shifted by just
        // that. The rectangle's bottom lies outside the row, hence the -1 for its last line of
        // pixels.
        const int top = 30 + row.top, bottom = 30 + row.bottom - 1, left = 10;
        EXPECT_EQ(screen.At(left, top), highlight) << fullRow;
        EXPECT_EQ(screen.At(left + 1, bottom), highlight) << fullRow;
        // These two points lie in the second column, which begins at 120, and near the edges of
        // the row, away from its text. They are where the two styles differ; the points in the
        // first column are highlighted under both.
        EXPECT_EQ(screen.At(left + 178, top + 1), fullRow ? highlight : white);
        EXPECT_EQ(screen.At(left + 125, bottom), fullRow ? highlight : white);
        EXPECT_EQ(screen.At(left + 1, bottom + 2), white); // the next row
        EXPECT_EQ(screen.At(left + 190, top), white);      // right of the columns
        // The next pass puts its list in the same place, so this one must be gone before that
        // picture is taken.
        DestroyWindow(list);
    }
}

// Small pictures for the rows: a folder, a document and an arrow, white being transparent.
HIMAGELIST MakeIcons() {
    // The size comes from the system metrics and is read on each call, so the pictures fit the
    // current screen scale. All three are drawn side by side in one strip, which the image list
    // cuts into squares. The caller owns the returned list and must destroy it.
    const int size = GetSystemMetrics(SM_CXSMICON);
    HIMAGELIST images = ImageList_Create(size, size, ILC_MASK | ILC_COLOR32, 3, 1);
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP strip = CreateCompatibleBitmap(screen, size * 3, size);
    HGDIOBJ old = SelectObject(dc, strip);
    const RECT all{0, 0, size * 3, size};
    // The background must come out as the same white that ImageList_AddMasked is given below,
    // since that colour is what becomes transparent.
    FillRect(dc, &all, GetSysColorBrush(COLOR_WINDOW));
    // Edges are fractions of one picture, cut down to whole pixels and moved right by the
    // picture's place in the strip. With a size of 16, a box of image 1 from 0.2 to 0.8 across
    // runs from 16 + 3 = 19 up to, but not including, 16 + 12 = 28.
    const auto box = [&](int image, double l, double t, double r, double b, COLORREF colour) {
        HBRUSH brush = CreateSolidBrush(colour);
        const RECT rect{image * size + static_cast<int>(l * size), static_cast<int>(t * size),
                        image * size + static_cast<int>(r * size), static_cast<int>(b * size)};
        FillRect(dc, &rect, brush);
        DeleteObject(brush);
    };
    box(0, 0.05, 0.2, 0.5, 0.35, RGB(200, 150, 0)); // folder tab
    // Later boxes cover earlier ones, so this body hides the lower part of the tab. It also covers
    // the middle of the picture, where another test looks for exactly this colour.
    box(0, 0.05, 0.3, 0.95, 0.85, RGB(240, 190, 40));
    box(1, 0.2, 0.05, 0.8, 0.95, RGB(90, 90, 90)); // document
    // Laid inside the grey box so that a rim of it remains as the outline. The paper is slightly
    // off white; pure white would turn transparent.
    box(1, 0.25, 0.1, 0.75, 0.9, RGB(250, 250, 230));
    box(1, 0.35, 0.3, 0.65, 0.36, RGB(0, 0, 160));
    box(1, 0.35, 0.5, 0.65, 0.56, RGB(0, 0, 160));
    box(2, 0.4, 0.3, 0.6, 0.9, RGB(0, 120, 0)); // up arrow
    box(2, 0.2, 0.3, 0.8, 0.42, RGB(0, 120, 0));
    box(2, 0.3, 0.15, 0.7, 0.3, RGB(0, 120, 0));
    // The strip has to leave the device context before the image list works on it and before it is
    // deleted. The image list keeps its own copy of the pictures, so the strip can go afterwards.
    SelectObject(dc, old);
    ImageList_AddMasked(images, strip, RGB(255, 255, 255));
    DeleteObject(strip);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return images;
}

// A row whose image is I_IMAGECALLBACK is asked for when it is drawn, not when it is inserted,
// and only while it shows; an answer the parent marks LVIF_DI_SETITEM is kept and not asked for
// again, any other is asked for at every drawing.
TEST_F(ListViewTest, CallbackImagesAreAskedForWhenTheirRowsAreDrawn) {
    HWND list = MakeList(0);
    HIMAGELIST icons = MakeIcons();
    ListView_SetImageList(list, icons, LVSIL_SMALL);
    std::vector<int> asked;
    onNotify = [&asked](const NMHDR* header) {
        if (header->code != LVN_GETDISPINFOW)
            return;
        // The answer is written into the list's own structure, which is why the const is cast
        // away. The list asks for the image alone and passes the row's data along, 100 plus its
        // index.
        auto* info = const_cast<NMLVDISPINFOW*>(reinterpret_cast<const NMLVDISPINFOW*>(header));
        EXPECT_EQ(info->item.mask, LVIF_IMAGE);
        EXPECT_EQ(info->item.lParam, 100 + info->item.iItem);
        asked.push_back(info->item.iItem);
        info->item.iImage = info->item.iItem % 3;
        // Even rows ask the list to keep the answer and odd rows do not, so a single drawing sets
        // up both behaviours side by side.
        if (info->item.iItem % 2 == 0)
            info->item.mask |= LVIF_DI_SETITEM;
    };
    for (int row = 0; row < 200; ++row)
        AddRow(list, row, u"row", 100 + row, I_IMAGECALLBACK);
    EXPECT_TRUE(asked.empty());

    Screen();
    const int page = ListView_GetCountPerPage(list);
    ASSERT_GT(page, 2);
    ASSERT_GE(asked.size(), static_cast<std::size_t>(page));
    ASSERT_LE(asked.size(), static_cast<std::size_t>(page + 1)); // and a row partly shown
    // The rows are asked for from the top down, and each one once in a drawing.
    for (std::size_t i = 0; i < asked.size(); ++i)
        EXPECT_EQ(asked[i], static_cast<int>(i));
    const auto imageOf = [list](int row) {
        LVITEMW item{};
        item.mask = LVIF_IMAGE;
        item.iItem = row;
        ListView_GetItem(list, &item);
        return item.iImage;
    };
    // Row 2 now stores the answer 2 % 3 = 2. Row 1 was given an image for that one drawing but
    // still holds I_IMAGECALLBACK.
    EXPECT_EQ(imageOf(2), 2);
    EXPECT_EQ(imageOf(1), I_IMAGECALLBACK);

    const std::size_t firstDrawing = asked.size();
    asked.clear();
    InvalidateRect(list, nullptr, FALSE);
    Screen();
    // Rows 0 to n - 1 contain n / 2 odd ones, rounded down: with 7 rows drawn, rows 1, 3 and 5 are
    // asked for again.
    EXPECT_EQ(asked.size(), firstDrawing / 2);
    for (int row : asked)
        EXPECT_EQ(row % 2, 1) << row;
    // The callback refers to the local vector, and destroying the list sends more notifications,
    // as would the end of the test, so it is taken away first.
    onNotify = nullptr;
    DestroyWindow(list);
    ImageList_Destroy(icons);
}

// A file list as the program's file browser shows it, at both screen sizes. The picture is
// written where TALVO_TEST_SHOTS names a folder, to be looked at.
TEST_F(ListViewTest, APopulatedListDrawsIconsTextsHeaderAndScrollBar) {
    for (const int scale : {1, 2}) {
        // The resolution grows with the size, so Scaled(1) gives the factor for the positions
        // below. The window, the list and the icons are made after this call so that they use the
        // new scale.
        window::SetScreen(240 * scale, 320 * scale, 96 * scale);
        HWND top = heard.Create(u"files", WS_VISIBLE, RECT{0, 0, 240 * scale, 320 * scale});
        SetForegroundWindow(top);
        const int s = window::Scaled(1);
        HWND list = CreateWindowExW(
            0, WC_LISTVIEWW, u"",
            WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS,
            2 * s, 40 * s, 236 * s, 150 * s, top, nullptr, nullptr, nullptr);
        HIMAGELIST icons = MakeIcons();
        ListView_SetImageList(list, icons, LVSIL_SMALL);
        RECT client{};
        GetClientRect(list, &client);
        // The widths are derived from the client area so that both columns fit at either scale. A
        // client 234 pixels wide gives 175 - 2 = 173 and 58 - 4 = 54, together 227.
        AddColumn(list, 0, u"Filename", client.right * 3 / 4 - 2);
        AddColumn(list, 1, u"Size", client.right / 4 - 4);
        const struct {
            const WCHAR* name;
            const WCHAR* kind;
            int image;
        } rows[] = {{u"..", u"Up", 2},
                    {u"Documents", u"Dir", 0},
                    {u"Program Files", u"Dir", 0},
                    {u"Windows", u"Dir", 0},
                    {u"Ελληνικά", u"Dir", 0},
                    {u"calc.lnk", u"File", 1},
                    {u"notes.lnk", u"File", 1},
                    {u"readme.txt", u"File", 1},
                    {u"Sync.btr", u"File", 1},
                    {u"very long file name that does not fit.lnk", u"File", 1}};
        for (int i = 0; i < 10; ++i) {
            AddRow(list, i, rows[i].name, i, rows[i].image);
            ListView_SetItemText(list, i, 1, rows[i].kind);
        }
        ListView_SetItemState(list, 2, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        SetFocus(list);
        const gdi::PixelBuffer screen = Screen();

        RECT selected{};
        // The label part begins after the icon, so its corner shows the highlight and no text or
        // picture. The row at index 2 is the selected one.
        ListView_GetItemRect(list, 2, &selected, LVIR_LABEL);
        POINT inside{selected.left + 1, selected.top + 1};
        ClientToScreen(list, &inside);
        EXPECT_EQ(screen.At(inside.x, inside.y), Pixel(GetSysColor(COLOR_HIGHLIGHT)));
        RECT icon{};
        ListView_GetItemRect(list, 1, &icon, LVIR_ICON);
        // Row 1 uses image 0, the folder, whose body covers the centre of the picture, so this
        // pixel must have the body's colour.
        POINT folder{(icon.left + icon.right) / 2, (icon.top + icon.bottom) / 2};
        ClientToScreen(list, &folder);
        EXPECT_EQ(screen.At(folder.x, folder.y), gdi::Rgb(240, 190, 40));
        // The point is on the track just above the down arrow; the added 1 is the list's border.
        // The ten rows must be too many for the list, and the thumb must end above this point, for
        // the bar's background to show here.
        const int trackY = 40 * s + 1 + client.bottom - GetSystemMetrics(SM_CXVSCROLL) - 2;
        EXPECT_EQ(screen.At(2 * s + 1 + client.right - 2, trackY),
                  Pixel(GetSysColor(COLOR_SCROLLBAR)));

        ASSERT_TRUE(testing_support::WriteShot(screen, "list_view_" + std::to_string(240 * scale) +
                                                           "x" + std::to_string(320 * scale) +
                                                           ".png"));
        // The list goes with its parent window, so the icons are no longer in use when they are
        // destroyed.
        DestroyWindow(top);
        ImageList_Destroy(icons);
    }
}

} // namespace
