// The dialog manager's answers that programs rely on: the first focus, the modal loop's first
// showing, Enter and the default button, and the tab and group orders.
#include "platform/controls/edit.h"
#include "platform/kernel/process.h"
#include "platform/kernel/scheduler.h"
#include "platform/window/dialog.h"
#include "platform/window/window.h"
#include "tests/support/message_recorder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dialog_manager {
namespace {

using Lines = std::vector<std::string>;

// The dialogs' controls: plain windows that answer WM_GETDLGCODE as their kind of control does.
constexpr const WCHAR* kBoxClass = u"DialogManagerBox";     // an edit box: DLGC_HASSETSEL
constexpr const WCHAR* kPushClass = u"DialogManagerPush";   // a push button
constexpr const WCHAR* kLabelClass = u"DialogManagerLabel"; // a static label: DLGC_STATIC
// The button styles, which the push buttons read as the button control does.
constexpr DWORD kPushStyle = 0x0000;
constexpr DWORD kDefaultPushStyle = 0x0001;
constexpr DWORD kTypeMask = 0x000F;

constexpr DWORD kStop = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
constexpr DWORD kPlain = WS_CHILD | WS_VISIBLE;
constexpr int kBox = 101;
constexpr int kOther = 102;
constexpr int kSecondBox = 103;
constexpr int kLabel = 104;

LRESULT BoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_GETDLGCODE)
        return DLGC_HASSETSEL | DLGC_WANTCHARS;
    return DefWindowProcW(window, message, wParam, lParam);
}

// Its type is its style's, so that the dialog manager's BM_SETSTYLE makes it the default one.
LRESULT PushProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const auto style = static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE));
    switch (message) {
    case WM_GETDLGCODE:
        return DLGC_BUTTON | ((style & kTypeMask) == kDefaultPushStyle ? DLGC_DEFPUSHBUTTON
                                                                       : DLGC_UNDEFPUSHBUTTON);
    case BM_SETSTYLE:
        SetWindowLongW(window, GWL_STYLE,
                       static_cast<LONG_PTR>((style & ~kTypeMask) | (wParam & kTypeMask)));
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

LRESULT LabelProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_GETDLGCODE)
        return DLGC_STATIC;
    return DefWindowProcW(window, message, wParam, lParam);
}

void RegisterItemClasses() {
    const std::pair<const WCHAR*, WNDPROC> classes[] = {
        {kBoxClass, &BoxProc}, {kPushClass, &PushProc}, {kLabelClass, &LabelProc}};
    for (const auto& [name, proc] : classes) {
        WNDCLASSW windowClass{};
        if (GetClassInfoW(nullptr, name, &windowClass))
            continue;
        windowClass.lpfnWndProc = proc;
        windowClass.lpszClassName = name;
        RegisterClassW(&windowClass);
    }
}

// A box, another button, OK as the default button and Cancel, all tab stops.
constexpr DialogItemTemplate kFormItems[] = {
    {kBoxClass, u"text", kBox, kStop, 0, 4, 4, 80, 12},
    {kPushClass, u"Other", kOther, kStop | kPushStyle, 0, 4, 20, 30, 12},
    {kPushClass, u"OK", IDOK, kStop | kDefaultPushStyle, 0, 40, 20, 30, 12},
    {kPushClass, u"Cancel", IDCANCEL, kStop | kPushStyle, 0, 76, 20, 30, 12},
};
constexpr DialogTemplate kForm{
    WS_POPUP, 0, 0, 0, 120, 40, u"Form", 0, nullptr, kFormItems, std::size(kFormItems)};

class DialogManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        kernel::SetClockMode(kernel::ClockMode::Virtual);
        RegisterItemClasses();
        // Every test starts with nothing focused, as a program's first dialog does.
        SetFocus(nullptr);
    }

    HWND Open(const DialogTemplate& dialogTemplate) {
        dialog = heard.CreateDialog(dialogTemplate, nullptr);
        EXPECT_NE(dialog, nullptr);
        return dialog;
    }
    HWND Item(int id) const { return GetDlgItem(dialog, id); }

    kernel::AttachedProcess self{u"\\Windows\\dialogmanagertest.exe"};
    testing_support::MessageRecorder heard;
    HWND dialog = nullptr;
};

// The first focus in a dialog without tab stops: its first control that can take it, where a
// static label is passed over, so that a dialog that holds only a label keeps the focus itself.
TEST_F(DialogManagerTest, WithoutTabStopsTheFirstControlThatIsNoLabelTakesTheFocus) {
    constexpr DWORD kOff = kPlain | WS_DISABLED;
    struct Case {
        const char* what;
        std::vector<DialogItemTemplate> items;
        int focus; // 0: the dialog itself
    };
    const Case cases[] = {
        {"a box, then a label",
         {{kBoxClass, u"", kBox, kPlain, 0, 4, 4, 80, 12},
          {kLabelClass, u"Name", kLabel, kPlain, 0, 4, 20, 80, 12}},
         kBox},
        {"a label, then a box",
         {{kLabelClass, u"Name", kLabel, kPlain, 0, 4, 4, 80, 12},
          {kBoxClass, u"", kBox, kPlain, 0, 4, 20, 80, 12}},
         kBox},
        {"a disabled box, then a button",
         {{kBoxClass, u"", kBox, kOff, 0, 4, 4, 80, 12},
          {kPushClass, u"Other", kOther, kPlain, 0, 4, 20, 30, 12}},
         kOther},
        {"only a label", {{kLabelClass, u"Press a key", kLabel, kPlain, 0, 4, 4, 80, 12}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DialogTemplate form{
            WS_POPUP | WS_VISIBLE, 0, 0, 0, 120, 40, u"Stops", 0, nullptr, c.items.data(),
            c.items.size()};
        Open(form);
        EXPECT_EQ(GetFocus(), c.focus ? Item(c.focus) : dialog);
        DestroyWindow(dialog);
    }
}

// WM_INITDIALOG answering TRUE gives the first tab stop the focus, and so does WM_SETFOCUS sent
// to a dialog that has not given one yet: an edit box gets its text selected either way.
TEST_F(DialogManagerTest, TheFirstFocusSelectsTheTextOfTheFirstTabStop) {
    heard.Only({EM_SETSEL});
    heard.Describe([](testing_support::RecordedMessage& message) {
        message.line = "select " + std::to_string(GetDlgCtrlID(message.window)) + " " +
                       std::to_string(message.wParam) + " " + std::to_string(message.lParam);
        return true;
    });
    for (const bool fromInitDialog : {true, false}) {
        SCOPED_TRACE(fromInitDialog ? "WM_INITDIALOG TRUE" : "WM_SETFOCUS");
        heard.Answer(WM_INITDIALOG, [this, fromInitDialog](HWND opening, WPARAM, LPARAM) {
            heard.Subclass(GetDlgItem(opening, kBox));
            return std::optional<LRESULT>(fromInitDialog ? TRUE : FALSE);
        });
        heard.Clear();
        Open(kForm);
        if (!fromInitDialog) {
            EXPECT_EQ(GetFocus(), nullptr);
            SendMessageW(dialog, WM_SETFOCUS, 0, 0);
        }
        EXPECT_EQ(GetFocus(), Item(kBox));
        EXPECT_EQ(heard.Lines(), (Lines{"select 101 0 -1"}));
        DestroyWindow(dialog);
    }
}

// What a modal dialog's procedure finds when the first message it posted itself arrives, and
// once its loop has waited for the first time.
struct ModalSeen {
    bool visibleAtFirstMessage = true;
    HWND focusAtFirstMessage = nullptr;
    int focusAfterSetFocus = -1; // the control id; 0 for the dialog
    bool visibleWhenIdle = false;
};

constexpr UINT kFirstMessage = WM_APP + 1;
constexpr UINT_PTR kIdleTimer = 7;

// Answers FALSE to WM_INITDIALOG without giving a focus, and posts itself a message.
INT_PTR ModalProc(HWND modal, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* seen = reinterpret_cast<ModalSeen*>(GetWindowLongW(modal, DWL_USER));
    switch (message) {
    case WM_INITDIALOG:
        SetWindowLongW(modal, DWL_USER, lParam);
        PostMessageW(modal, kFirstMessage, 0, 0);
        return FALSE;
    case kFirstMessage:
        seen->visibleAtFirstMessage = IsWindowVisible(modal) != FALSE;
        seen->focusAtFirstMessage = GetFocus();
        SetFocus(modal);
        seen->focusAfterSetFocus = GetDlgCtrlID(GetFocus());
        // A timer fires only once the queue has been empty, after the loop's first wait.
        SetTimer(modal, kIdleTimer, 10, nullptr);
        return TRUE;
    case WM_TIMER:
        if (wParam == kIdleTimer) {
            KillTimer(modal, kIdleTimer);
            seen->visibleWhenIdle = IsWindowVisible(modal) != FALSE;
            EndDialog(modal, 1);
        }
        return TRUE;
    default:
        return FALSE;
    }
}

TEST_F(DialogManagerTest, AModalDialogIsShownAndGivesItsFocusOnlyWhenItsQueueIsFirstEmpty) {
    ModalSeen seen;
    ASSERT_EQ(DialogBoxIndirectParamW(nullptr, &kForm, nullptr, &ModalProc,
                                      reinterpret_cast<LPARAM>(&seen)),
              1);
    EXPECT_FALSE(seen.visibleAtFirstMessage);
    EXPECT_EQ(seen.focusAtFirstMessage, nullptr);
    // SetFocus on the dialog hands the focus on to its first tab stop.
    EXPECT_EQ(seen.focusAfterSetFocus, kBox);
    EXPECT_TRUE(seen.visibleWhenIdle);
}

// Enter, as IsDialogMessage handles it: the focused push button, whatever window the key was
// addressed to; else the default button, unless it is disabled; else IDOK.
TEST_F(DialogManagerTest, EnterPressesTheFocusedButtonOrTheDefaultOneWhileItIsEnabled) {
    heard.Only({WM_COMMAND});
    struct Case {
        const char* what;
        int focus;
        int addressedTo; // 0: the dialog
        int defaultId;   // for DM_SETDEFID; 0: the template's
        bool disableDefault;
        Lines heard;
    };
    const Case cases[] = {
        {"the default button", kBox, kBox, 0, false, {"command 1 0"}},
        {"a disabled default button", kBox, kBox, 0, true, {}},
        {"the focused button", kOther, kOther, 0, false, {"command 102 0"}},
        {"the focused button, addressed to the box", kOther, kBox, 0, false, {"command 102 0"}},
        {"the focused button, addressed to the dialog", kOther, 0, 0, false, {"command 102 0"}},
        {"the focused default button", IDOK, kBox, 0, false, {"command 1 0"}},
        {"the default set by DM_SETDEFID", kBox, kBox, kOther, false, {"command 102 0"}},
        {"DM_SETDEFID's disabled button", kBox, kBox, kOther, true, {}},
        {"a default id without a control", kBox, kBox, 555, false, {"command 555 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Open(kForm);
        if (c.defaultId)
            SendMessageW(dialog, DM_SETDEFID, static_cast<WPARAM>(c.defaultId), 0);
        if (c.disableDefault)
            EnableWindow(Item(c.defaultId ? c.defaultId : IDOK), FALSE);
        SetFocus(Item(c.focus));
        heard.Clear();
        MSG msg{c.addressedTo ? Item(c.addressedTo) : dialog, WM_KEYDOWN, VK_RETURN, 0, 0, {}};
        EXPECT_TRUE(IsDialogMessageW(dialog, &msg));
        EXPECT_EQ(heard.Lines(), c.heard);
        DestroyWindow(dialog);
    }
}

TEST_F(DialogManagerTest, EnterWithoutADefaultButtonChoosesIdOkEvenWhenItIsDisabled) {
    constexpr DialogItemTemplate items[] = {
        {kBoxClass, u"", kBox, kStop, 0, 4, 4, 80, 12},
        {kPushClass, u"OK", IDOK, kStop | WS_DISABLED, 0, 4, 20, 30, 12},
    };
    const DialogTemplate form{WS_POPUP, 0, 0, 0, 120, 40, u"Plain", 0, nullptr, items, 2};
    heard.Only({WM_COMMAND});
    Open(form);
    EXPECT_EQ(SendMessageW(dialog, DM_GETDEFID, 0, 0), 0);
    heard.Clear();
    MSG msg{Item(kBox), WM_KEYDOWN, VK_RETURN, 0, 0, {}};
    IsDialogMessageW(dialog, &msg);
    EXPECT_EQ(heard.Lines(), (Lines{"command 1 0"}));
    DestroyWindow(dialog);
}

// DM_SETDEFID moves the default-button style from the old default button to the new one.
TEST_F(DialogManagerTest, SetDefIdMovesTheDefaultButtonStyle) {
    Open(kForm);
    const auto defaultOf = [this] { return SendMessageW(dialog, DM_GETDEFID, 0, 0); };
    const auto isDefault = [this](int id) {
        return (SendMessageW(Item(id), WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON) != 0;
    };
    EXPECT_EQ(defaultOf(), MAKELPARAM(IDOK, DC_HASDEFID));

    testing_support::MessageRecorder buttons;
    buttons.Only({BM_SETSTYLE});
    buttons.Describe([](testing_support::RecordedMessage& message) {
        message.line = "setstyle " + std::to_string(GetDlgCtrlID(message.window)) + " " +
                       std::to_string(message.wParam & kTypeMask);
        return true;
    });
    for (int id : {kOther, IDOK, IDCANCEL})
        buttons.Subclass(Item(id));

    EXPECT_TRUE(SendMessageW(dialog, DM_SETDEFID, kOther, 0));
    EXPECT_EQ(buttons.Lines(), (Lines{"setstyle 1 0", "setstyle 102 1"}));
    EXPECT_EQ(defaultOf(), MAKELPARAM(kOther, DC_HASDEFID));
    EXPECT_TRUE(isDefault(kOther));
    EXPECT_FALSE(isDefault(IDOK));

    // An id without a button is the default all the same; the old button loses the style.
    buttons.Clear();
    EXPECT_TRUE(SendMessageW(dialog, DM_SETDEFID, 555, 0));
    EXPECT_EQ(buttons.Lines(), (Lines{"setstyle 102 0"}));
    EXPECT_EQ(defaultOf(), MAKELPARAM(555, DC_HASDEFID));
    EXPECT_FALSE(isDefault(kOther));
    DestroyWindow(dialog);
}

// The tab order and the groups, from a control or from no control.
TEST_F(DialogManagerTest, TabAndGroupOrdersFromAControlOrFromNone) {
    constexpr DWORD kGroup = kPlain | WS_GROUP;
    constexpr DialogItemTemplate items[] = {
        {kBoxClass, u"a", 201, kGroup | WS_TABSTOP, 0, 4, 4, 20, 12},
        {kBoxClass, u"b", 202, kPlain, 0, 4, 20, 20, 12},
        {kBoxClass, u"c", 203, kPlain | WS_DISABLED, 0, 4, 36, 20, 12},
        {kBoxClass, u"d", 204, kPlain, 0, 4, 52, 20, 12},
        {kBoxClass, u"e", 205, kGroup | WS_TABSTOP, 0, 40, 4, 20, 12},
        {kBoxClass, u"f", 206, kPlain | WS_TABSTOP, 0, 40, 20, 20, 12},
        {kBoxClass, u"g", 207, kGroup, 0, 40, 36, 20, 12},
        {kBoxClass, u"h", 208, kPlain | WS_DISABLED, 0, 40, 52, 20, 12},
    };
    const DialogTemplate form{WS_POPUP,        0, 0, 0, 120, 80, u"Orders", 0, nullptr, items,
                              std::size(items)};
    Open(form);
    struct Case {
        bool group;
        int from; // 0: no control, -1: the dialog itself
        bool previous;
        int found;
    };
    const Case cases[] = {
        // Tab stops. From no control the search starts before the first control, or after the
        // last one going back.
        {false, 0, false, 201},
        {false, 0, true, 206},
        {false, -1, false, 201},
        {false, 201, false, 205},
        {false, 206, false, 201},
        {false, 201, true, 206},
        // Groups: a disabled control is passed over, and the search goes round its group.
        {true, 202, false, 204},
        {true, 204, false, 201},
        {true, 201, true, 204},
        {true, 205, true, 206},
        {true, 206, false, 205},
        {true, 207, false, 207}, // alone in its group
        {true, 0, false, 201},
        {true, 0, true, 207},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.group ? "group" : "tab") + " from " + std::to_string(c.from) +
                     (c.previous ? " back" : ""));
        HWND from = c.from > 0 ? Item(c.from) : c.from < 0 ? dialog : nullptr;
        HWND found = c.group ? GetNextDlgGroupItem(dialog, from, c.previous)
                             : GetNextDlgTabItem(dialog, from, c.previous);
        EXPECT_EQ(GetDlgCtrlID(found), c.found);
    }
    // A window that is not the dialog's control has no next one.
    HWND outside = heard.Create(u"outside", WS_POPUP, RECT{0, 0, 10, 10});
    EXPECT_EQ(GetNextDlgGroupItem(dialog, outside, FALSE), nullptr);
    DestroyWindow(outside);
    DestroyWindow(dialog);
}

} // namespace
} // namespace dialog_manager
