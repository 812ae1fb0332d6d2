// Buttons and statics: check boxes ticked by stylus and keys, radio groups, push buttons in a
// dialog, and group boxes and labels letting taps through to what lies under them.
#include "basic_fixture.h"

#include "platform/controls/button.h"
#include "platform/controls/static_control.h"

namespace {

using basic_test::BasicControlTest;

class ButtonTest : public BasicControlTest {
protected:
    static UINT Checked(HWND button) {
        return static_cast<UINT>(SendMessageW(button, BM_GETCHECK, 0, 0));
    }
};

TEST_F(ButtonTest, CheckBoxTogglesByStylusAndSpaceAndTellsTheParent) {
    HWND box = Make(WC_BUTTONW, u"Use Key", BS_AUTOCHECKBOX | WS_TABSTOP, 1015, 10, 10, 100, 16);
    Tap(box, 5, 8);
    EXPECT_EQ(Checked(box), BST_CHECKED);
    EXPECT_EQ(GetFocus(), box);
    Press(VK_SPACE);
    Pump();
    EXPECT_EQ(Checked(box), BST_UNCHECKED);
    EXPECT_EQ(Heard(), (std::vector<std::string>{"command 1015 0", "command 1015 0"}));

    // A stroke that leaves the box before the stylus is lifted does nothing.
    Stroke(box, POINT{5, 8}, POINT{150, 8});
    EXPECT_EQ(Checked(box), BST_UNCHECKED);
    EXPECT_EQ(Heard().size(), 2u);

    // A plain check box only reports; its owner sets the state.
    HWND manual = Make(WC_BUTTONW, u"Hotkey", BS_CHECKBOX, 1021, 10, 30, 100, 16);
    Tap(manual, 5, 8);
    EXPECT_EQ(Checked(manual), BST_UNCHECKED);
    EXPECT_EQ(Heard("command 1021 0").size(), 1u);
    CheckDlgButton(parent, 1021, BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(parent, 1021), BST_CHECKED);
}

TEST_F(ButtonTest, InADialogTheActionKeyTicksACheckBoxAndPressesAPushButton) {
    static const DialogItemTemplate items[] = {
        {WC_BUTTONW, u"Paging", 1035, WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 4, 4, 80, 10},
        {WC_BUTTONW, u"...", 1030, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 4, 20, 30, 12},
    };
    static const DialogTemplate dialogTemplate{
        WS_POPUP | WS_VISIBLE | DS_SETFONT, 0, 0, 0, 120, 60, u"Option", 8, u"Tahoma", items, 2};
    HWND dialog = heard.CreateDialog(dialogTemplate, parent);
    SetForegroundWindow(dialog);
    SetFocus(GetDlgItem(dialog, 1035));
    PumpDialog(dialog);
    heard.Clear();
    Press(VK_RETURN);
    PumpDialog(dialog);
    EXPECT_EQ(IsDlgButtonChecked(dialog, 1035), BST_CHECKED);
    Press(VK_DOWN); // the dialog moves on to the button
    Press(VK_RETURN);
    PumpDialog(dialog);
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, 1030));
    EXPECT_EQ(Heard(), (std::vector<std::string>{"command 1035 0", "command 1030 0"}));
    DestroyWindow(dialog);
}

TEST_F(ButtonTest, AutomaticRadioButtonsClearTheOthersOfTheirGroupOnly) {
    HWND right = Make(WC_BUTTONW, u"Right", BS_AUTORADIOBUTTON | WS_GROUP, 1, 10, 10, 100, 16);
    HWND left = Make(WC_BUTTONW, u"Left", BS_AUTORADIOBUTTON, 2, 10, 30, 100, 16);
    HWND both = Make(WC_BUTTONW, u"Both", BS_AUTORADIOBUTTON, 3, 10, 50, 100, 16);
    HWND other = Make(WC_BUTTONW, u"Other", BS_AUTORADIOBUTTON | WS_GROUP, 4, 10, 70, 100, 16);
    SendMessageW(other, BM_SETCHECK, BST_CHECKED, 0);
    SendMessageW(right, BM_SETCHECK, BST_CHECKED, 0);
    Tap(both, 5, 8);
    EXPECT_EQ(Checked(both), BST_CHECKED);
    EXPECT_EQ(Checked(right), BST_UNCHECKED);
    EXPECT_EQ(Checked(left), BST_UNCHECKED);
    EXPECT_EQ(Checked(other), BST_CHECKED);
    SendMessageW(left, BM_CLICK, 0, 0);
    EXPECT_EQ(Checked(left), BST_CHECKED);
    EXPECT_EQ(Checked(both), BST_UNCHECKED);
}

TEST_F(ButtonTest, GroupBoxesAndLabelsLetTapsThroughToTheControlUnderThem) {
    HWND box = Make(WC_BUTTONW, u"Skin", BS_AUTOCHECKBOX, 1026, 20, 30, 100, 16);
    HWND group = Make(WC_BUTTONW, u"Talvo Setting", BS_GROUPBOX, 1047, 10, 10, 200, 100);
    HWND label = Make(WC_STATICW, u"Hotkey Delay", 0, -1, 20, 60, 100, 16);
    Tap(group, 15, 25); // on the check box, which lies under the group box
    EXPECT_EQ(SendMessageW(box, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(Heard(), (std::vector<std::string>{"command 1026 0"}));
    Tap(label, 5, 5); // the label has only the group box and the parent under it
    EXPECT_EQ(Heard().size(), 1u);

    HWND notifying = Make(WC_STATICW, u"ms", SS_NOTIFY, 1050, 130, 60, 30, 16);
    Tap(notifying, 5, 5);
    EXPECT_EQ(Heard("command 1050"), (std::vector<std::string>{"command 1050 0"}));
}

} // namespace
