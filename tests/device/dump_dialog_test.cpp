// The "dump dialog" text: the window in front and its controls in tab order, with their state.
#include "tests/device/device_fixture.h"

#include "device/dump.h"
#include "platform/controls/button.h"
#include "platform/controls/controls.h"
#include "platform/controls/list_box.h"
#include "platform/controls/list_view.h"
#include "platform/controls/tree_view.h"
#include "platform/kernel/process.h"

namespace {

// These ids are shared by the item table, the set-up code and the taps' expected lines. The dump
// prints them as bare numbers, so changing one here means changing the expected text too.
constexpr int kSound = 1002;
constexpr int kColours = 1004;
constexpr int kPeople = 1005;

// The position is relative to the dialog's client area, while the dump prints screen rectangles.
void Place(HWND dialog, int id, int x, int y, int width, int height) {
    MoveWindow(GetDlgItem(dialog, id), x, y, width, height, FALSE);
}

// The insert sets only the first column's text; the number goes in afterwards as sub-item 1, so
// the list needs both columns before the first call. The cast is there because LVITEMW also serves
// for reading text back and so holds a non-const pointer.
void AddPerson(HWND list, int row, const WCHAR* name, const WCHAR* number) {
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = row;
    item.pszText = const_cast<WCHAR*>(name);
    ListView_InsertItem(list, &item);
    ListView_SetItemText(list, row, 1, number);
}

// Fills the controls once, while the dialog is being created. Returning TRUE from WM_INITDIALOG
// leaves the focus to the dialog manager, which gives it to the first tab stop, the edit field
// 1001; hence focus=1 on that line of the dump.
INT_PTR SettingProc(HWND dialog, UINT message, WPARAM, LPARAM) {
    if (message != WM_INITDIALOG)
        return FALSE;
    // Pixel places, so that the rectangles expected below do not hang on the dialog font's
    // measures. The dialog's border puts its client area one pixel in from its frame.
    MoveWindow(dialog, 0, 26, 240, 268, FALSE);
    // With the dialog at 0,26 and a one-pixel border, client point 0,0 is screen point 1,27. This
    // label at 4,4, sized 40 by 16, is therefore dumped as rect=5,31,45,47.
    Place(dialog, -1, 4, 4, 40, 16);
    Place(dialog, 1001, 48, 4, 180, 20);
    Place(dialog, kSound, 4, 28, 100, 16);
    Place(dialog, 1003, 110, 28, 100, 16);
    Place(dialog, kColours, 4, 48, 228, 60);
    Place(dialog, kPeople, 4, 112, 228, 80);
    Place(dialog, IDOK, 4, 200, 60, 20);
    CheckDlgButton(dialog, kSound, BST_CHECKED);
    HWND colours = GetDlgItem(dialog, kColours);
    SendMessageW(colours, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Red"));
    // The quotes and the backslash check the dump's escaping, and the u-umlaut that other letters
    // pass through unchanged. Neither string is selected, so the dump starts with selected=-1.
    SendMessageW(colours, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Gr\u00fcn \\ \"2\""));
    HWND people = GetDlgItem(dialog, kPeople);
    const WCHAR* const titles[] = {u"Name", u"Number"};
    for (int index = 0; index < 2; ++index) {
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH;
        column.pszText = const_cast<WCHAR*>(titles[index]);
        column.cx = 100;
        ListView_InsertColumn(people, index, &column);
    }
    AddPerson(people, 0, u"Anna", u"555-0101");
    // The empty number must still be dumped, as an empty pair of quotes.
    AddPerson(people, 1, u"Zo\u00eb \"Z\"", u"");
    // LVIS_FOCUSED marks the row within the list and does not move the keyboard focus, so the list
    // is dumped with selected=1 but focus=0.
    ListView_SetItemState(people, 1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    return TRUE;
}

// A static label first, which is no tab stop, a disabled radio button and a hidden OK button, so
// that the dump shows controls that tab navigation passes over, where they stand.
const DialogItemTemplate kItems[] = {
    {WC_STATICW, u"Name:", -1, WS_VISIBLE, 0, 0, 0, 10, 10},
    {WC_EDITW, u"Gr\u00fc\u00dfe \"Anna\"", 1001, WS_VISIBLE | WS_TABSTOP | WS_BORDER, 0, 0, 0, 10,
     10},
    {WC_BUTTONW, u"Sound", kSound, WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 0, 0, 10, 10},
    {WC_BUTTONW, u"Loud", 1003, WS_VISIBLE | WS_DISABLED | BS_AUTORADIOBUTTON, 0, 0, 0, 10, 10},
    {WC_LISTBOXW, u"", kColours, WS_VISIBLE | WS_TABSTOP | WS_BORDER | LBS_NOTIFY, 0, 0, 0, 10, 10},
    {WC_LISTVIEWW, u"", kPeople, WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL, 0, 0, 0, 10,
     10},
    {WC_BUTTONW, u"OK", IDOK, WS_TABSTOP | BS_PUSHBUTTON, 0, 0, 0, 10, 10},
};

// The dialog is modeless, so the program runs its own message loop, which ends on WM_QUIT. The
// template's sizes are provisional, as SettingProc moves the dialog and every control.
int SettingProgram(HINSTANCE instance, LPCWSTR) {
    controls::RegisterControlClasses();
    const DialogTemplate dialog{
        WS_POPUP | WS_VISIBLE | WS_BORDER, 0, 0, 0, 100, 100, u"Setting", 0, nullptr, kItems,
        sizeof(kItems) / sizeof(kItems[0])};
    HWND window = CreateDialogIndirectParamW(instance, &dialog, nullptr, &SettingProc, 0);
    // "dump dialog" describes the window in front, so the dialog has to be there before a test
    // dumps it.
    SetForegroundWindow(window);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0)) {
        // IsDialogMessageW dispatches the messages it handles, so only the others are dispatched
        // here; doing both would deliver a message twice.
        if (!IsDialogMessageW(window, &msg))
            DispatchMessageW(&msg);
    }
    return 0;
}

HTREEITEM AddNode(HWND tree, HTREEITEM parent, const WCHAR* text, int image, UINT state) {
    TVINSERTSTRUCTW insert{};
    insert.hParent = parent;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_STATE;
    insert.item.pszText = const_cast<WCHAR*>(text);
    insert.item.iImage = image;
    insert.item.state = state;
    insert.item.stateMask = TVIS_CUT | TVIS_EXPANDED;
    return TreeView_InsertItem(tree, &insert);
}

// Two roots, a collapsed subtree three levels deep, a cut node, the caret on a nested node, an
// escaped text, and a list view in the list view (one text a row) beside the tree.
int OutlineProgram(HINSTANCE instance, LPCWSTR) {
    controls::RegisterControlClasses();
    HWND window = CreateWindowExW(0, WC_STATICW, u"Outline", WS_POPUP | WS_VISIBLE, 0, 26, 240, 268,
                                  nullptr, nullptr, instance, nullptr);
    HWND tree = CreateWindowExW(0, WC_TREEVIEWW, u"", WS_CHILD | WS_VISIBLE, 0, 0, 240, 200, window,
                                reinterpret_cast<HMENU>(7), instance, nullptr);
    HTREEITEM right = AddNode(tree, TVI_ROOT, u"Right menu", 1, TVIS_EXPANDED);
    HTREEITEM games = AddNode(tree, right, u"Games \"2\"", 2, TVIS_EXPANDED);
    AddNode(tree, games, u"Lights", 3, 0);
    HTREEITEM closed = AddNode(tree, games, u"Closed", 2, 0);
    HTREEITEM inner = AddNode(tree, closed, u"Inner", 2, 0);
    AddNode(tree, inner, u"Deep\tone", 4, TVIS_CUT);
    HTREEITEM notes = AddNode(tree, right, u"Notes", 5, 0);
    AddNode(tree, TVI_ROOT, u"Left menu", 1, 0);
    TreeView_SelectItem(tree, notes);
    HWND list = CreateWindowExW(0, WC_LISTVIEWW, u"", WS_CHILD | WS_VISIBLE | LVS_LIST, 0, 200, 240,
                                60, window, reinterpret_cast<HMENU>(8), instance, nullptr);
    AddPerson(list, 0, u"Anna", u"555-0101");
    AddPerson(list, 1, u"", u"555-0102");
    SetForegroundWindow(window);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0))
        DispatchMessageW(&msg);
    return 0;
}

class DumpDialogTest : public DeviceTest {
protected:
    void StartSetting() {
        // Static, so that the image's address stays valid after this method returns, while the
        // program is still in its message loop.
        static kernel::ProgramImage setting{"setting-dialog", &SettingProgram, nullptr};
        kernel::StartProcess(&setting, u"\\Windows\\setting.exe", u"");
        // The dialog is built by the started program, so a test may dump or tap only once the
        // device has settled.
        device->WaitUntilIdle();
    }
};

// Each rect is left, top, right, bottom on the screen. The OK button lacks WS_VISIBLE in the
// table, which gives its visible=0.
TEST_F(DumpDialogTest, ListsEveryControlInTabOrderWithItsState) {
    Boot();
    StartSetting();
    EXPECT_EQ(Run("dump dialog\n"),
              "dialog title=\"Setting\" class=\"Dialog\"\n"
              "control class=\"STATIC\" id=-1 text=\"Name:\" rect=5,31,45,47 visible=1 enabled=1 "
              "focus=0\n"
              "control class=\"EDIT\" id=1001 text=\"Gr\u00fc\u00dfe \\\"Anna\\\"\" "
              "rect=49,31,229,51 visible=1 enabled=1 focus=1\n"
              "control class=\"BUTTON\" id=1002 text=\"Sound\" rect=5,55,105,71 visible=1 "
              "enabled=1 focus=0 checked=1\n"
              "control class=\"BUTTON\" id=1003 text=\"Loud\" rect=111,55,211,71 visible=1 "
              "enabled=0 focus=0 checked=0\n"
              "control class=\"LISTBOX\" id=1004 text=\"\" rect=5,75,233,135 visible=1 enabled=1 "
              "focus=0 rows=2 selected=-1\n"
              "  row 0 \"Red\"\n"
              "  row 1 \"Gr\u00fcn \\\\ \\\"2\\\"\"\n"
              "control class=\"SysListView32\" id=1005 text=\"\" rect=5,139,233,219 visible=1 "
              "enabled=1 focus=0 rows=2 selected=1\n"
              "  row 0 \"Anna\" \"555-0101\"\n"
              "  row 1 \"Zo\u00eb \\\"Z\\\"\" \"\"\n"
              "control class=\"BUTTON\" id=1 text=\"OK\" rect=5,227,65,247 visible=0 enabled=1 "
              "focus=0\n");
}

// A script reads where a control is from one dump, taps it, and sees in the next what the tap
// did, as a person would see it on the screen.
TEST_F(DumpDialogTest, FollowsTapsOnTheControlsItShows) {
    Boot();
    StartSetting();
    // Point 20,63 lies in the check box's 5,55,105,71 and clears its check mark. Point 20,80 is
    // five pixels below the list box's top edge, so it selects row 0 and takes the focus.
    const std::string dump = Run("tap 20 63\ntap 20 80\ndump dialog\n");
    // The leading line break ties the match to the start of a dump line.
    EXPECT_NE(dump.find("\ncontrol class=\"EDIT\" id=1001 text=\"Gr\u00fc\u00dfe \\\"Anna\\\"\" "
                        "rect=49,31,229,51 visible=1 enabled=1 focus=0\n"),
              std::string::npos)
        << dump;
    EXPECT_NE(dump.find("\ncontrol class=\"BUTTON\" id=1002 text=\"Sound\" rect=5,55,105,71 "
                        "visible=1 enabled=1 focus=0 checked=0\n"),
              std::string::npos)
        << dump;
    EXPECT_NE(dump.find("\ncontrol class=\"LISTBOX\" id=1004 text=\"\" rect=5,75,233,135 "
                        "visible=1 enabled=1 focus=1 rows=2 selected=0\n"),
              std::string::npos)
        << dump;
}

// A note or a row longer than 65,535 characters is dumped whole, so that a script sees all that
// is there; its last characters show that nothing was cut.
TEST_F(DumpDialogTest, ShowsALongTextWhole) {
    std::u16string note;
    while (note.size() < 70000)
        note += u"Milk, bread, batteries. ";
    note += u"The end.";
    const std::string expected = "text=" + device::Quoted(WideToUtf8(note)) + " ";

    Boot();
    Run("press back\nrun \\Windows\\notes.exe\n");
    HWND notes = FindWindowW(u"NotesApp", nullptr);
    ASSERT_NE(notes, nullptr);
    SendMessageW(GetDlgItem(notes, 100), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(note.c_str()));
    const std::string focus = Run("dump focus\n");
    EXPECT_NE(focus.find(expected), std::string::npos) << focus.size() << " bytes";
    const std::string dialog = Run("dump dialog\n");
    EXPECT_NE(dialog.find("control class=\"EDIT\" id=100 " + expected), std::string::npos)
        << dialog.size() << " bytes";

    StartSetting();
    ListView_SetItemText(GetDlgItem(GetForegroundWindow(), kPeople), 0, 1, note.c_str());
    const std::string rows = Run("dump dialog\n");
    EXPECT_NE(rows.find("\n  row 0 \"Anna\" " + device::Quoted(WideToUtf8(note)) + "\n"),
              std::string::npos)
        << rows.size() << " bytes";
}

// The tree dump walks every node, collapsed ones too, in order and indented by level; a list
// view outside the report view shows its item texts only.
TEST_F(DumpDialogTest, ListsATreeAndAListOfTheWindowInFront) {
    Boot();
    static kernel::ProgramImage outline{"outline-window", &OutlineProgram, nullptr};
    kernel::StartProcess(&outline, u"\\Windows\\outline.exe", u"");
    device->WaitUntilIdle();
    EXPECT_EQ(Run("dump tree\n"),
              "tree count=8\n"
              "  node text=\"Right menu\" image=1 expanded=1 selected=0 cut=0\n"
              "    node text=\"Games \\\"2\\\"\" image=2 expanded=1 selected=0 cut=0\n"
              "      node text=\"Lights\" image=3 expanded=0 selected=0 cut=0\n"
              "      node text=\"Closed\" image=2 expanded=0 selected=0 cut=0\n"
              "        node text=\"Inner\" image=2 expanded=0 selected=0 cut=0\n"
              "          node text=\"Deep\\tone\" image=4 expanded=0 selected=0 cut=1\n"
              "    node text=\"Notes\" image=5 expanded=0 selected=1 cut=0\n"
              "  node text=\"Left menu\" image=1 expanded=0 selected=0 cut=0\n");
    const std::string dialog = Run("dump dialog\n");
    EXPECT_NE(dialog.find("control class=\"SysListView32\" id=8 text=\"\" rect=0,226,240,286 "
                          "visible=1 enabled=1 focus=0 rows=2 selected=-1\n"
                          "  row 0 \"Anna\"\n"
                          "  row 1 \"\"\n"),
              std::string::npos)
        << dialog;
}

TEST_F(DumpDialogTest, WithoutAWindowInFrontSaysNone) {
    Boot();
    Run("press back\n"); // closes the program that the start-up shortcut opened
    // With the start-up program closed first, hiding the desktop leaves no window to come to the
    // front.
    ShowWindow(FindWindowW(u"DesktopExplorerWindow", nullptr), SW_HIDE);
    device->WaitUntilIdle();
    ASSERT_EQ(GetForegroundWindow(), nullptr) << device::DumpWindows();
    EXPECT_EQ(Run("dump dialog\n"), "dialog none\n");
}

} // namespace
