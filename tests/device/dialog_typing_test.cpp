// Typing in Talvo's dialogs on the device: the box the dialog manager gives the focus to (as the
// dialog opens, after Tab and Shift+Tab, when the dialog is returned to) has its whole text
// selected, so that what is typed replaces it.
#include "tests/support/device_run.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

// A namespace of its own around the file's helpers, which share a source with the other
// scenario files' in a unity build.
namespace dialog_typing {
namespace {

using testing_support::ProgramRun;
using testing_support::TalvoDevice;

constexpr const char* kTab = "press 0x09\n";
constexpr const char* kShiftTab = "down 0x10\npress 0x09\nup 0x10\n";

// The right soft key's menu and its "Talvo Editor": the editor opens with the right root
// selected. Then its Edit drop-down on the right soft key.
constexpr const char* kOpenEditor = "wait 1000\n"
                                    "press softright\npress down\npress action\nwait 300\n";
constexpr const char* kEditMenu = "press softright\n";
// The editor's File, "Option".
constexpr const char* kOpenOptions = "wait 1000\n"
                                     "run \"\\Program Files\\Talvo\\talvo.exe\"\nwait 300\n"
                                     "press softleft\npress down\npress down\npress down\n"
                                     "press action\nwait 300\n";
// Edit, Other, "Batch Editor", then the manager's New: the batch editor of a new batch.
constexpr const char* kNewBatch = "press softright\npress up\npress up\npress right\n"
                                  "press up\npress action\nwait 300\n"
                                  "press softright\npress down\npress action\nwait 300\n";
// In the batch editor: Insert, Run, with a program and a parameter typed into the step
// dialog's boxes (reached with Tab from its kind list), and OK.
constexpr const char* kInsertRunStep = "press softright\npress down\npress right\n"
                                       "press action\nwait 300\n"
                                       "press 0x09\ntype \\Windows\\calc.exe\n"
                                       "press 0x09\npress 0x09\ntype -x\n"
                                       "press softleft\nwait 300\n";

std::string Keys(std::initializer_list<const char*> keys) {
    std::string script;
    for (const char* key : keys)
        script += key;
    return script;
}

// Keys that move the focus, the text typed after them, and the box that then has the focus
// with what it holds.
struct Typing {
    std::string keys;
    std::string typed;
    int box;
    std::string holds;
};

struct DialogCase {
    const char* name;
    std::string open; // from the booted device to the open dialog
    std::vector<Typing> typing;
};

// A case is named by its name in test output.
void PrintTo(const DialogCase& dialog, std::ostream* out) {
    *out << dialog.name;
}

// The dump's form of a text: backslashes doubled.
std::string Quoted(const std::string& text) {
    std::string quoted;
    for (char c : text) {
        if (c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return quoted;
}

std::vector<std::string> FocusLines(const std::string& out) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < out.size()) {
        const std::size_t end = out.find('\n', at);
        const std::string line = out.substr(at, end == std::string::npos ? end : end - at);
        if (line.rfind("focus ", 0) == 0)
            lines.push_back(line);
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
    return lines;
}

class DialogTyping : public ::testing::TestWithParam<DialogCase> {
protected:
    TalvoDevice device;
};

TEST_P(DialogTyping, WhatIsTypedReplacesTheTextOfTheBoxTheFocusLandsIn) {
    const DialogCase& dialog = GetParam();
    std::string script = dialog.open;
    for (const Typing& step : dialog.typing)
        script += step.keys + "type " + step.typed + "\ndump focus\n";
    const ProgramRun run = device.Run(script);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto lines = FocusLines(run.out);
    ASSERT_EQ(lines.size(), dialog.typing.size()) << run.out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Typing& step = dialog.typing[i];
        SCOPED_TRACE("typing " + step.typed);
        // Only the typed text is left, with the caret behind it.
        const std::string length = std::to_string(step.holds.size());
        const std::string expected = "class=\"EDIT\" id=" + std::to_string(step.box) + " text=\"" +
                                     Quoted(step.holds) + "\" sel=" + length + "," + length + " ";
        EXPECT_NE(lines[i].find(expected), std::string::npos) << lines[i];
    }
}

const DialogCase kCases[] = {
    // Edit on the left menu's root: only the caption box (1001) is shown, so Tab and Shift+Tab
    // come back to it.
    {"SettingOfARoot",
     Keys({kOpenEditor, "press down\npress down\npress down\n", kEditMenu,
           "press down\npress down\npress down\npress down\npress action\nwait 300\n"}),
     {{"", "X", 1001, "X"}, {kTab, "Quick", 1001, "Quick"}, {kShiftTab, "Left", 1001, "Left"}}},
    // Edit on Contacts: the caption, the shortcut (1002), past "..." to the parameter (1012),
    // and back.
    {"SettingOfACommand",
     Keys({kOpenEditor, "press down\npress down\n", kEditMenu,
           "press down\npress down\npress down\npress down\npress down\npress action\n"
           "wait 300\n"}),
     {{"", "People", 1001, "People"},
      {kTab, "\\Windows\\calc.exe", 1002, "\\Windows\\calc.exe"},
      {Keys({kTab, kTab}), "-p", 1012, "-p"},
      {Keys({kShiftTab, kShiftTab}), "\\Windows\\notes.exe", 1002, "\\Windows\\notes.exe"},
      {kShiftTab, "Notes", 1001, "Notes"}}},
    // "Insert Shortcut" on the right root: empty boxes, each typed into and then replaced.
    {"InsertShortcut",
     Keys({kOpenEditor, kEditMenu, "press down\npress action\nwait 300\n"}),
     {{"", "Calc", 1001, "Calc"},
      {kTab, "\\Windows\\calc.exe", 1002, "\\Windows\\calc.exe"},
      {kShiftTab, "Calculator", 1001, "Calculator"},
      {kTab, "\\Windows\\notes.exe", 1002, "\\Windows\\notes.exe"}}},
    // "Insert New SMS": the number box (1028) is the dialog's only one.
    {"SmsNumber",
     Keys({kOpenEditor, kEditMenu,
           "press up\npress right\npress down\npress down\npress action\nwait 300\n"}),
     {{"", "555", 1028, "555"}, {kTab, "0101", 1028, "0101"}, {kShiftTab, "777", 1028, "777"}}},
    // Options opens on "Auto Run"; past "Use Key", the soft-key list and "Paging" come the row
    // count (1037) and the delay (1024).
    {"Options",
     kOpenOptions,
     {{Keys({kTab, kTab, kTab, kTab}), "3", 1037, "3"},
      {kTab, "250", 1024, "250"},
      {kShiftTab, "4", 1037, "4"}}},
    // A new batch opens in its name box (1028), which holds "New Batch Command".
    {"BatchEditorName", Keys({kOpenEditor, kNewBatch}), {{"", "Tools", 1028, "Tools"}}},
    // A name the file system refuses: after "Write file error!" the focus is back in the name
    // box with its text selected. Coming back from the step dialog selected it too, before the
    // editor put the focus on the list, and Back brings the focus to the box.
    {"BatchEditorAfterAMessage",
     Keys({kOpenEditor, kNewBatch}),
     {{"", "a:b", 1028, "a:b"},
      {Keys({kInsertRunStep, "press back\n"}), "c:d", 1028, "c:d"},
      {"press softleft\nwait 300\npress action\nwait 300\n", "Good", 1028, "Good"}}},
    // The step dialog on a Run step (action on the step's row): it opens on the kind list; Tab
    // reaches the program (1002), then past "..." the parameter (1012), and Shift+Tab goes back.
    {"BatchStep",
     Keys({kOpenEditor, kNewBatch, kInsertRunStep, "press action\nwait 300\n"}),
     {{kTab, "\\Windows\\notes.exe", 1002, "\\Windows\\notes.exe"},
      {Keys({kTab, kTab}), "-y", 1012, "-y"},
      {Keys({kShiftTab, kShiftTab}), "\\Windows\\pword.exe", 1002, "\\Windows\\pword.exe"}}},
};

INSTANTIATE_TEST_SUITE_P(TalvosDialogs, DialogTyping, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<DialogCase>& param) {
                             return std::string(param.param.name);
                         });

} // namespace
} // namespace dialog_typing
