// The batch manager and the batch editor as a user meets them: the editor's dialog fixture, with
// the toolkit folder's files, the rows of the open dialog's list and its menu commands.
#pragma once

#include "platform/controls/list_view.h"
#include "platform/kernel/journal.h"
#include "talvo/batch/batch_dialogs.h"
#include "talvo/batch/batch_file.h"
#include "tests/support/message_box_answerer.h"
#include "tests/talvo/menu/editor_dialog_fixture.h"

#include <filesystem>
#include <string>
#include <vector>

namespace batch_test {

constexpr int kList = 1026;
constexpr int kNameBox = 1028;
constexpr int kLeftSoftKey = 0;

class BatchDialogTest : public dialog_test::EditorDialogTest {
protected:
    static constexpr const char* kToolkit = "fs/Program Files/Talvo/toolkit";

    void SetUp() override {
        EditorDialogTest::SetUp();
        journal::ClearRecent();
    }
    void TearDown() override {
        if (std::filesystem::exists(ToolkitPath()))
            std::filesystem::permissions(ToolkitPath(), std::filesystem::perms::owner_all);
        EditorDialogTest::TearDown();
    }

    std::filesystem::path ToolkitPath() const { return folder.Path() / kToolkit; }
    // A batch file's bytes from its lines, each written with the mark's encoding and CR LF.
    static std::string BatchBytes(const std::vector<std::u16string>& lines) {
        std::string bytes = "\xFF\xFE";
        for (const std::u16string& line : lines)
            bytes += menu_test::Units(line + u"\r\n");
        return bytes;
    }
    void WriteBatch(const std::string& fileName, const std::string& bytes) const {
        folder.WriteFile(std::filesystem::path(kToolkit) / fileName, bytes);
    }
    std::string ReadBatch(const std::string& fileName) const {
        return folder.ReadFile(std::filesystem::path(kToolkit) / fileName);
    }
    bool BatchExists(const std::string& fileName) const {
        return std::filesystem::exists(ToolkitPath() / fileName);
    }
    // The names of the toolkit folder's files, sorted.
    std::vector<std::string> ToolkitFiles() const {
        std::vector<std::string> names;
        if (!std::filesystem::exists(ToolkitPath()))
            return names;
        for (const auto& entry : std::filesystem::directory_iterator(ToolkitPath()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // The topmost dialog on the screen above the main dialog, the editor when it is open above
    // the manager, and its controls.
    static HWND Open() {
        HWND owner = dialog_test::OwnerWindow();
        for (HWND window = GetWindow(owner, GW_HWNDFIRST); window;
             window = GetWindow(window, GW_HWNDNEXT)) {
            WCHAR className[16] = {0};
            GetClassNameW(window, className, 16);
            if (window == owner || !IsWindowVisible(window) || WideStr(className) != u"Dialog")
                continue;
            for (HWND up = GetWindow(window, GW_OWNER); up; up = GetWindow(up, GW_OWNER))
                if (up == owner)
                    return window;
        }
        return nullptr;
    }
    static HWND Control(int id) { return GetDlgItem(Open(), id); }
    static std::string Title() { return TextOf(Open()); }
    static std::string BoxText(int id) { return TextOf(Control(id)); }

    // What the user does in the open dialog: a menu command, as its menu bar sends it.
    static void ThenCommand(WORD command) {
        Then([command] { SendMessageW(Open(), WM_COMMAND, command, 0); });
    }
    // A step that waits until no message box is open: the steps run in every modal loop, a
    // box's too, so a check after a question must let the answerer close it first.
    static void ThenAfterBoxes(std::function<void()> step) {
        Then([step] { RunAfterBoxes(step); });
    }
    static void RunAfterBoxes(std::function<void()> step) {
        if (FindWindowW(u"MessageBox", nullptr)) {
            dialog_test::Steps().steps.push_front([step] { RunAfterBoxes(step); });
            return;
        }
        step();
    }
    // A step that waits until answerer has answered count boxes and none is open.
    static void ThenAfterAnswers(const testing_support::MessageBoxAnswerer& answerer, int count,
                                 std::function<void()> step) {
        Then([&answerer, count, step] { RunAfterAnswers(answerer, count, step); });
    }
    static void RunAfterAnswers(const testing_support::MessageBoxAnswerer& answerer, int count,
                                std::function<void()> step) {
        if (answerer.Count() < count || FindWindowW(u"MessageBox", nullptr)) {
            dialog_test::Steps().steps.push_front(
                [&answerer, count, step] { RunAfterAnswers(answerer, count, step); });
            return;
        }
        step();
    }
    // Selects the row named name in the manager's list.
    static void ThenSelectName(std::string name) {
        Then([name] {
            const std::vector<std::string> rows = RowTexts();
            const auto found = std::find(rows.begin(), rows.end(), name);
            ASSERT_NE(found, rows.end()) << name;
            ListView_SetItemState(Control(kList), static_cast<int>(found - rows.begin()),
                                  LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        });
    }
    static void ThenSelect(int row) {
        Then([row] {
            ListView_SetItemState(Control(kList), row, LVIS_SELECTED | LVIS_FOCUSED,
                                  LVIS_SELECTED | LVIS_FOCUSED);
        });
    }
    static int SelectedRow() { return ListView_GetNextItem(Control(kList), -1, LVNI_SELECTED); }
    // The texts of the manager's rows.
    static std::vector<std::string> RowTexts() {
        std::vector<std::string> texts;
        HWND list = Control(kList);
        for (int row = 0; row < ListView_GetItemCount(list); ++row) {
            WCHAR text[kPathSize] = {0};
            ListView_GetItemText(list, row, 0, text, kPathSize);
            texts.push_back(WideToUtf8(text));
        }
        return texts;
    }
    // The editor's rows, each as its kind letter and text.
    static std::vector<std::string> StepRows() {
        std::vector<std::string> rows;
        HWND list = Control(kList);
        for (int row = 0; row < ListView_GetItemCount(list); ++row) {
            LVITEMW item{};
            item.mask = LVIF_PARAM;
            item.iItem = row;
            ListView_GetItem(list, &item);
            const auto* step = reinterpret_cast<const BatchStep*>(item.lParam);
            rows.push_back(std::string(1, static_cast<char>(step->kind)) +
                           WideToUtf8(step->text.Text()));
        }
        return rows;
    }
    // The texts of the message boxes shown since the test began.
    static std::vector<std::string> Boxes() { return testing_support::ShownMessageBoxTexts(); }
};

} // namespace batch_test
