// Booting a device folder: the default image and an install cut short, start-up order, one
// shell and a boot that never settles, leftovers of interrupted saves, reboot, power off, a
// damaged registry.
#include "tests/device/device_fixture.h"

#include "device/default_image.h"
#include "device/dump.h"
#include "platform/boot.h"
#include "platform/kernel/process.h"
#include "platform/registry/registry.h"
#include "platform/shell/power.h"
#include "platform/shell/shortcut.h"
#include "platform/storage/storage.h"
#include "tests/support/folder_watch.h"

#include <algorithm>
#include <filesystem>

namespace {

// A shortcut file holds the target's length in bytes, a "#", then the target itself:
// \Windows\calc.exe is 17 characters, so its file reads 17#\Windows\calc.exe. The targets used
// here are plain ASCII, so bytes and characters count the same.
std::string ShortcutBytes(const std::string& target) {
    return std::to_string(target.size()) + "#" + target;
}

// Reads one string value and turns failure into text, so that a mismatch shows in the test's
// output which part was absent: "<no key>" when the key does not open, "<no value>" when the query
// fails. A null name reads the key's default value.
std::string RegistryString(HKEY root, const WCHAR* key, const WCHAR* name) {
    HKEY opened = nullptr;
    if (RegOpenKeyExW(root, key, 0, KEY_READ, &opened) != ERROR_SUCCESS)
        return "<no key>";
    WCHAR buffer[300] = {};
    // The query is offered one WCHAR less than the buffer holds, 598 of its 600 bytes. As the
    // buffer starts zeroed, the text stays terminated even if the stored data has no terminator. A
    // value too long for that fails the query and comes back as "<no value>".
    DWORD size = sizeof(buffer) - sizeof(WCHAR);
    const LONG result =
        RegQueryValueExW(opened, name, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size);
    RegCloseKey(opened);
    return result == ERROR_SUCCESS ? WideToUtf8(buffer) : "<no value>";
}

// How many of the events have a text field that holds the text.
std::size_t CountNaming(const testing_support::JournalEvents& events, std::string_view field,
                        const std::string& text) {
    // Counts events, not occurrences: an event whose field holds the text twice still adds one.
    // The match is a substring, so "shell32.exe" finds the full path \Windows\shell32.exe.
    return static_cast<std::size_t>(std::count_if(
        events.begin(), events.end(), [&](const testing_support::JournalEvent& event) {
            return testing_support::TextField(event, field).find(text) != std::string::npos;
        }));
}

} // namespace

TEST_F(DeviceTest, ANewFolderGetsTheDefaultImage) {
    Boot();
    const auto fs = folder.Path() / "fs";
    for (const char* path :
         {"Windows/Start Menu/Contacts.lnk", "Windows/Start Menu/Notes.lnk",
          "Windows/Start Menu/Messaging.lnk", "Windows/Start Menu/Calculator.lnk",
          "Windows/Start Menu/Games/Lights.lnk", "My Documents/Welcome.txt"})
        EXPECT_TRUE(std::filesystem::is_regular_file(fs / path)) << path;
    EXPECT_TRUE(std::filesystem::is_directory(fs / "Program Files/Talvo/skins"));
    EXPECT_EQ(folder.ReadFile("fs/Program Files/Talvo/talvo.exe"), "program-image: talvo\n");
    EXPECT_EQ(folder.ReadFile("fs/Windows/notes.exe"), "program-image: notes\n");

    // From here the checks go through the device's own API, with device paths and their
    // backslashes, where the ones above looked at the host's files under fs/.
    WideStr target;
    ASSERT_TRUE(shell::ReadShortcut(u"\\Windows\\StartUp\\Osmik.lnk", target));
    // The target carries its arguments along. The program's path is in quotes because "Program
    // Files" has a space, which would otherwise leave unclear where the path ends and -startup
    // begins.
    EXPECT_EQ(WideToUtf8(target), "\"\\Program Files\\Talvo\\talvo.exe\" -startup");
    ASSERT_TRUE(shell::ReadShortcut(u"\\Windows\\Start Menu\\Contacts.lnk", target));
    EXPECT_EQ(WideToUtf8(target), "\\Windows\\contacts.exe");

    EXPECT_EQ(RegistryString(HKEY_CURRENT_USER, device::kRightSoftKeyKey, nullptr), "Contacts");
    EXPECT_EQ(RegistryString(HKEY_CURRENT_USER, device::kRightSoftKeyKey, u"Open"),
              "\\Windows\\Start Menu\\Contacts.lnk");
    EXPECT_EQ(RegistryString(HKEY_LOCAL_MACHINE, device::kLeftSoftKeyKey, u"1"),
              "appman.exe -s BootApps :MSStart tpcutil.dll AMStart");
    EXPECT_EQ(RegistryString(HKEY_LOCAL_MACHINE, u"\\Software\\Classes\\.txt", nullptr),
              "\\Windows\\notes.exe");
}

TEST_F(DeviceTest, AnExistingRegistryKeepsItsValuesAndGainsOnlyMissingDefaults) {
    // Only the registry exists before this boot, with no fs/ beside it, so the default image is
    // still installed and meets a key that already has a value. In this format "@" names the key's
    // default value.
    folder.WriteFile("registry.reg", "Windows Registry Editor Version 5.00\r\n\r\n"
                                     "[HKEY_CURRENT_USER\\Software\\Microsoft\\home\\keys\\113]\r\n"
                                     "@=\"Mine\"\r\n");
    Boot();
    EXPECT_EQ(RegistryString(HKEY_CURRENT_USER, device::kRightSoftKeyKey, nullptr), "Mine");
    // The merge works value by value, not key by key: the default value was there and stayed
    // "Mine", while "Open" was missing from the same key and was added.
    EXPECT_EQ(RegistryString(HKEY_CURRENT_USER, device::kRightSoftKeyKey, u"Open"),
              "\\Windows\\Start Menu\\Contacts.lnk");
}

TEST_F(DeviceTest, ADeviceWithItsFileSystemIsNotFilledAgain) {
    // A value the user deleted stays deleted: defaults come only with a new file system.
    folder.WriteFile("fs/Windows/shell32.exe", "program-image: shell\n");
    Boot();
    // The answer is "<no key>" rather than "<no value>": the boot did not even create the key, so
    // no part of the defaults was merged.
    EXPECT_EQ(RegistryString(HKEY_CURRENT_USER, device::kRightSoftKeyKey, u"Open"), "<no key>");
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "fs/Windows/Start Menu"));
}

TEST_F(DeviceTest, TheShellStartsFirstAndThenTheStartUpShortcutsInNameOrder) {
    // The first boot is there to lay out the default image, which brings Osmik.lnk. The second one
    // clears the journal, so the events read below belong to it alone.
    Boot();
    device->PowerOff();
    folder.WriteFile("fs/Windows/StartUp/b.lnk", ShortcutBytes("\\Windows\\calc.exe"));
    folder.WriteFile("fs/Windows/StartUp/A.lnk", ShortcutBytes("\\Windows\\contacts.exe"));
    folder.WriteFile("fs/Windows/StartUp/readme.txt", "not a shortcut");
    Boot();
    const auto events = Events({"process.start", "shell.execute"});
    // One process start for the shell and three executed shortcuts make four. The assertion also
    // guards the access to events[0] below.
    ASSERT_GE(events.size(), 4u);
    EXPECT_TRUE(testing_support::HasFields(
        events[0], {{"event", "process.start"}, {"image", R"(\Windows\shell32.exe)"}}))
        << events[0];
    std::vector<std::string> started;
    for (const testing_support::JournalEvent& event : Events({"shell.execute"}))
        started.push_back(testing_support::TextField(event, "file"));
    // Name order ignores case: by character code "Osmik.lnk" would come before "b.lnk", as "O" is
    // 79 and "b" is 98. The text file in the folder is passed over, since the list has to match
    // exactly.
    EXPECT_EQ(started,
              (std::vector<std::string>{R"(\Windows\StartUp\A.lnk)", R"(\Windows\StartUp\b.lnk)",
                                        R"(\Windows\StartUp\Osmik.lnk)"}));
}

TEST_F(DeviceTest, RebootKeepsTheFilesAndTheRegistryAndStartsTheShellAgain) {
    Boot();
    // Gives the reboot a program with a window to end, which the check for NotesApp at the end
    // relies on.
    Run("run \\Windows\\notes.exe\n");
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"\\Software\\Test", 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const WCHAR data[] = u"kept";
    // The size is in bytes and includes the terminator: four letters and a null make 10 bytes.
    RegSetValueExW(key, u"value", 0, REG_SZ, reinterpret_cast<const BYTE*>(data), sizeof(data));
    RegCloseKey(key);

    // The fixture's Boot is not used for the second start, since it would build a new Device. The
    // journal is therefore cleared by hand, or the first boot's shell would satisfy the count of
    // shell starts below.
    journal::ClearRecent();
    ExitWindowsEx(EWX_REBOOT, 0);
    device::BootResult again;
    // ExitWindowsEx only leaves a request as far as this test is concerned; this call carries it
    // out on the same Device and fills in the result of the new boot.
    ASSERT_TRUE(device->HandleExitRequest(&again));
    EXPECT_TRUE(again.ok) << again.report;
    EXPECT_TRUE(device->Running());
    EXPECT_EQ(RegistryString(HKEY_CURRENT_USER, u"\\Software\\Test", u"value"), "kept");
    EXPECT_TRUE(
        std::filesystem::is_regular_file(folder.Path() / "fs/Windows/Start Menu/Contacts.lnk"));
    // Every program of the first boot ended, and the shell of the second started.
    EXPECT_TRUE(HasEvent("exitwindows", {{"flags", 2}}));
    // The shell and notes.exe account for two exits. The count is a lower bound because the
    // image's own start-up shortcut can add another program.
    EXPECT_GE(Events({"process.exit"}).size(), 2u);
    EXPECT_GE(CountNaming(Events({"process.start"}), "image", "shell32.exe"), 1u);
    const std::string windows = device::DumpWindows();
    EXPECT_EQ(windows.find("NotesApp"), std::string::npos) << windows;
    EXPECT_NE(windows.find("DesktopExplorerWindow"), std::string::npos) << windows;
}

TEST_F(DeviceTest, PowerOffEndsTheRun) {
    Boot();
    std::istringstream script("run \\Windows\\contacts.exe\nrun \\Windows\\calc.exe\n");
    // The request is already pending when the script begins, so the runner has to notice it before
    // the first line and not just between lines.
    ExitWindowsEx(EWX_POWEROFF, 0);
    std::ostringstream out;
    std::ostringstream messages;
    const device::ScriptOutcome outcome = device::RunScript(*device, script, true, out, messages);
    // Being powered off is a normal end for a script: lines left unread do not make the run fail.
    EXPECT_EQ(outcome.exitCode, 0);
    // The test does not call HandleExitRequest here, as the reboot test does, so the device has to
    // have stopped without its help.
    EXPECT_FALSE(device->Running());
    EXPECT_FALSE(JournalHas("contacts.exe")) << "no line runs after the power off";
}

TEST_F(DeviceTest, ADamagedRegistryIsReportedAndKeptAsideAndTheDeviceStillBoots) {
    folder.WriteFile("registry.reg", "this is not a registry file\n[HKEY_NOWHERE\n");
    Boot();
    // Boot has already asserted that the result is ok, so this report comes from a boot that
    // succeeded: the damage is a message, not a failure.
    EXPECT_NE(bootReport.find("registry.reg"), std::string::npos) << bootReport;
    bool keptAside = false;
    // Matches by prefix, so whatever follows "damaged" in the name of the file set aside does not
    // matter.
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        keptAside =
            keptAside || entry.path().filename().string().starts_with("registry.reg.damaged");
    EXPECT_TRUE(keptAside);
    EXPECT_NE(device::DumpWindows().find("DesktopExplorerWindow"), std::string::npos);
}

TEST_F(DeviceTest, OneShellRunsAndRunsTheStartUpFolderOnceWhateverItsShortcutsStart) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> shortcuts; // StartUp name, target
        std::size_t shellStarts; // the boot's shell, and second starts that hand over
    };
    const std::vector<Case> cases = {
        {"a shortcut to the shell", {{"a.lnk", "\\Windows\\shell32.exe"}}, 2},
        {"a chain that ends at the shell",
         {{"a.lnk", "\\Windows\\StartUp\\b.lnk"}, {"b.lnk", "\\Windows\\shell32.exe -x"}},
         3}, // a.lnk reaches it through b.lnk, and b.lnk itself
        {"shortcuts that start each other",
         {{"a.lnk", "\\Windows\\StartUp\\b.lnk"}, {"b.lnk", "\\Windows\\StartUp\\a.lnk"}},
         1},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // With fs/ present and no mark of an unfinished install, the default image is not laid
        // out. The StartUp folder then holds just the case's shortcuts, without Osmik.lnk to
        // disturb the counts.
        folder.WriteFile("fs/Windows/shell32.exe", "program-image: shell\n");
        // The folder outlives each round, so a shortcut from the case before would otherwise run
        // again in this one.
        std::filesystem::remove_all(folder.Path() / "fs/Windows/StartUp");
        for (const auto& [name, target] : test.shortcuts)
            folder.WriteFile("fs/Windows/StartUp/" + name, ShortcutBytes(target));
        Boot();
        // For the chain the sum is the boot's shell, one start by a.lnk through b.lnk and one by
        // b.lnk directly, which makes 3. In the circle no path reaches the shell, so the boot's
        // own start remains the only one.
        EXPECT_EQ(CountNaming(Events({"process.start"}), "image", "shell32.exe"), test.shellStarts);
        const auto executed = Events({"shell.execute"});
        // Each shortcut is journalled once, even when another one leads to it: following a.lnk to
        // b.lnk adds no second event for b.lnk, and the circle ends instead of going round.
        for (const auto& [name, target] : test.shortcuts)
            EXPECT_EQ(testing_support::CountEvents(executed, "shell.execute",
                                                   {{"file", "\\Windows\\StartUp\\" + name}}),
                      1u)
                << name;
        const std::string windows = device::DumpWindows();
        std::size_t todays = 0;
        for (auto at = windows.find("DesktopExplorerWindow"); at != std::string::npos;
             at = windows.find("DesktopExplorerWindow", at + 1))
            ++todays;
        // Extra starts of the shell process are allowed, as counted above, but they must not leave
        // a second desktop window.
        EXPECT_EQ(todays, 1u) << windows;
        // Boot constructs the next Device before the pointer lets go of the old one, so the old
        // one is shut down first and the two do not run side by side.
        device->PowerOff();
    }
}

namespace {

// A program that starts its own file again and ends: a chain that never lets the device rest.
int RelayMain(HINSTANCE, LPCWSTR) {
    // Each instance starts its successor before it returns. Few are alive at a time, yet the chain
    // has no end, so waiting for the device to become idle would not finish by itself.
    CreateProcessW(u"\\relay.exe", u"", nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr,
                   nullptr);
    return 0;
}

} // namespace

TEST_F(DeviceTest, ABootWhoseProgramsKeepStartingProgramsIsReportedAndEnded) {
    // Ties the name in the "program-image: relay" file to RelayMain. It has to be registered
    // before the boot that runs the shortcut.
    kernel::RegisterProgramImage({"relay", &RelayMain, nullptr});
    folder.WriteFile("fs/Windows/shell32.exe", "program-image: shell\n");
    folder.WriteFile("fs/relay.exe", "program-image: relay\n");
    folder.WriteFile("fs/Windows/StartUp/relay.lnk", ShortcutBytes("\\relay.exe"));
    journal::ClearRecent();
    // Boot in the fixture asserts success, so its steps are repeated here by hand to keep a result
    // that is expected to fail.
    device::DeviceConfig config;
    config.folder = folder.Path();
    device = std::make_unique<device::Device>(config, screen);
    const device::BootResult result = device->Boot();
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(device->Running());
    EXPECT_NE(result.report.find("kept starting programs"), std::string::npos) << result.report;
    EXPECT_NE(result.report.find("\\relay.exe"), std::string::npos) << result.report;
    EXPECT_TRUE(HasEvent("boot.failed"));
    // The limit covers the whole boot, the shell's own start included, so the total number of
    // starts may reach it but not pass it.
    EXPECT_LE(Events({"process.start"}).size(),
              static_cast<std::size_t>(platform::kBootStartLimit));

    // Once the chain is gone, the folder boots again.
    std::filesystem::remove(folder.Path() / "fs/Windows/StartUp/relay.lnk");
    // relay.exe and its registration are still in place; removing the shortcut is enough, because
    // nothing else starts the chain.
    Boot();
    EXPECT_NE(device::DumpWindows().find("DesktopExplorerWindow"), std::string::npos);
}

TEST_F(DeviceTest, AnInstallCutShortIsFinishedAtTheNextBootAndKeepsTheUsersFiles) {
    // What a first boot killed part way leaves: the mark, some of the image, and a document the
    // user has already changed.
    folder.WriteFile(platform::kImageIncompleteName, "");
    folder.WriteFile("fs/Windows/shell32.exe", "program-image: shell\n");
    folder.WriteFile("fs/My Documents/Welcome.txt", "mine\r\n");
    Boot();
    EXPECT_EQ(bootReport, "");
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / platform::kImageIncompleteName));
    // Finishing the install adds missing files and leaves existing ones as they are, even where
    // their content differs from the image's.
    EXPECT_EQ(folder.ReadFile("fs/My Documents/Welcome.txt"), "mine\r\n");
    EXPECT_EQ(folder.ReadFile("fs/Program Files/Talvo/talvo.exe"), "program-image: talvo\n");
    WideStr target;
    EXPECT_TRUE(shell::ReadShortcut(u"\\Windows\\StartUp\\Osmik.lnk", target));
    EXPECT_TRUE(shell::ReadShortcut(u"\\Windows\\Start Menu\\Contacts.lnk", target));
    // The registry's defaults are part of the install too, so they also arrive with the boot that
    // finishes it.
    EXPECT_EQ(RegistryString(HKEY_CURRENT_USER, device::kRightSoftKeyKey, u"Open"),
              "\\Windows\\Start Menu\\Contacts.lnk");
}

TEST_F(DeviceTest, AnInstallThatCannotWriteEverythingIsReportedAndTriedAgain) {
    // A file where the image wants a folder: its files cannot be written.
    folder.WriteFile(platform::kImageIncompleteName, "");
    // "Notes" is a plain file here, so "Notes/Shopping list.txt" has no folder to go into.
    folder.WriteFile("fs/My Documents/Notes", "in the way");
    Boot();
    EXPECT_NE(bootReport.find("Shopping list.txt"), std::string::npos) << bootReport;
    // The boot itself succeeds, but the mark stays as long as a file could not be written. It is
    // what makes the next boot try again.
    EXPECT_TRUE(std::filesystem::exists(folder.Path() / platform::kImageIncompleteName));
    device->PowerOff();

    std::filesystem::remove(folder.Path() / "fs/My Documents/Notes");
    Boot();
    EXPECT_EQ(bootReport, "");
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / platform::kImageIncompleteName));
    EXPECT_TRUE(std::filesystem::is_regular_file(folder.Path() /
                                                 "fs/My Documents/Notes/Shopping list.txt"));
}

// The temporaries of saves are in tmp/ beside fs/ (the registry's beside it), where no program
// on the device can name a file; what a program named in fs/, even as a temporary is named,
// is the user's.
TEST_F(DeviceTest, ABootRemovesWhatInterruptedSavesLeftBehindAndNothingInTheFileSystem) {
    const std::vector<std::string> leftovers = {
        "~tmp4242-0-0badf00d.tmp",     // the registry's, beside it
        "tmp/~tmp4242-1-12345678.tmp", // a menu save's
        "tmp/~tmp17-3-deadbeef.tmp",   // a document's
    };
    // The last two have the very names of the leftovers in tmp/ above, so what separates them is
    // the folder alone. The others come close to the pattern, or merely end in .tmp.
    const std::vector<std::string> kept = {
        "fs/My Documents/~tmp notes.txt",
        "fs/My Documents/plan.tmp",
        "fs/My Documents/~tmpx.tmp",
        "fs/Program Files/Talvo/~tmp4242-1-12345678.tmp",
        "fs/My Documents/Notes/~tmp17-3-deadbeef.tmp",
    };
    folder.WriteFile("fs/Windows/shell32.exe", "program-image: shell\n");
    for (const std::string& file : leftovers)
        folder.WriteFile(file, "half a save");
    for (const std::string& file : kept)
        folder.WriteFile(file, "the user's");
    Boot();
    for (const std::string& file : leftovers)
        EXPECT_FALSE(std::filesystem::exists(folder.Path() / file)) << file;
    for (const std::string& file : kept)
        EXPECT_EQ(folder.ReadFile(file), "the user's") << file;
    std::vector<std::string> removals;
    for (const testing_support::JournalEvent& event : Events({"file.leftover"}))
        removals.push_back(testing_support::TextField(event, "path"));
    // Folder listings come in no fixed order, so the paths are sorted before comparing. "t" sorts
    // before "~", which puts the two from tmp/ first.
    std::sort(removals.begin(), removals.end());
    // Comparing the whole list also catches a removal that was journalled for some other file,
    // which the checks by name would miss.
    EXPECT_EQ(removals,
              (std::vector<std::string>{"tmp/~tmp17-3-deadbeef.tmp", "tmp/~tmp4242-1-12345678.tmp",
                                        "~tmp4242-0-0badf00d.tmp"}));
}

// The clean-up reads the device folder and tmp/, never the folders of fs/: a boot costs the same
// however many files the user keeps.
TEST_F(DeviceTest, ABootDoesNotListTheFoldersOfTheFileSystem) {
    folder.WriteFile("fs/Windows/shell32.exe", "program-image: shell\n");
    const std::filesystem::path archive = "fs/My Documents/Archive";
    // Ten years of twelve months make 120 files in ten folders.
    for (int year = 2000; year < 2010; ++year) {
        for (int month = 1; month <= 12; ++month)
            folder.WriteFile(archive / std::to_string(year) / (std::to_string(month) + ".txt"),
                             "a month's notes");
    }
    // Collects Archive and its ten year folders, eleven in all; the iterator does not yield "My
    // Documents", where it starts. This listing has to happen before the watch begins, or the test
    // would record its own reading.
    std::vector<std::filesystem::path> folders;
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(folder.Path() / archive.parent_path()))
        if (entry.is_directory())
            folders.push_back(entry.path());
    testing_support::FolderWatch watch;
    for (const auto& place : folders)
        ASSERT_TRUE(watch.Watch(place)) << place;
    Boot();
    // Boot returns once the device is idle, so the events taken here cover the start-up programs
    // as well as the clean-up.
    EXPECT_EQ(testing_support::FolderWatch::Listed(watch.Take()),
              std::vector<std::filesystem::path>{});
}
