// The device folder under a failing store: each write, rename and flush of an operation is made
// to fail in turn (as a full store fails it), and the folder, booted again, must hold every file
// whole, in its old or its new version, with the failure told.
#include <gtest/gtest.h>

#include "device/device.h"
#include "platform/kernel/host_io.h"
#include "platform/kernel/journal.h"
#include "platform/registry/registry.h"
#include "platform/shell/shortcut.h"
#include "platform/storage/storage.h"
#include "talvo/batch/batch_file.h"
#include "talvo/menu/memory_menu_nodes.h"
#include "talvo/menu/menu_tree.h"
#include "tests/support/bind_mount.h"
#include "tests/support/device_run.h"
#include "tests/support/full_store.h"
#include "tests/support/journal_reader.h"
#include "tests/support/temp_dir.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Every file and folder of a device folder but the journal (which only grows), by its path
// relative to the folder; a folder's contents are "<folder>".
using Snapshot = std::map<std::string, std::string>;

// Reads the folder recursively into a sorted map, each file whole in memory, so that two states of
// a device can be compared path by path. A folder that does not exist gives an empty map, just as
// an empty one does.
Snapshot TakeSnapshot(const std::filesystem::path& folder) {
    Snapshot snapshot;
    if (!std::filesystem::exists(folder))
        return snapshot;
    for (const auto& item : std::filesystem::recursive_directory_iterator(folder)) {
        // The key is relative because each run has a temporary folder of its own; absolute paths
        // would not match between the runs compared.
        const std::string relative = std::filesystem::relative(item.path(), folder).string();
        // Only the journal at the top of the folder is skipped; a file of that name deeper down
        // would have a longer relative path and be compared.
        if (relative == "journal.jsonl")
            continue;
        if (item.is_directory()) {
            snapshot[relative] = "<folder>";
            continue;
        }
        // Binary mode keeps the bytes as stored, with no line ends translated.
        std::ifstream in(item.path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        snapshot[relative] = bytes.str();
    }
    return snapshot;
}

// What in after differs from both the old and the new snapshot, one line a file.
std::string Torn(const Snapshot& old, const Snapshot& fresh, const Snapshot& after) {
    std::string torn;
    // Gives sizes for the message only. The comparison below is by content, so two versions of
    // equal length can be reported as different with the same number.
    const auto describe = [](const Snapshot& s, const std::string& path) {
        const auto found = s.find(path);
        if (found == s.end())
            return std::string("missing");
        return std::to_string(found->second.size()) + " bytes";
    };
    // The union of the three snapshots, so that a file lost from after is looked at, and so is a
    // leftover that only after has.
    std::set<std::string> paths;
    for (const Snapshot* s : {&old, &fresh, &after})
        for (const auto& entry : *s)
            paths.insert(entry.first);
    for (const std::string& path : paths) {
        // A missing path becomes an empty optional, which differs from an empty file and counts as
        // a version of its own: a file absent from old may be absent from after too.
        const auto at = [&](const Snapshot& s) {
            const auto found = s.find(path);
            return found == s.end() ? std::optional<std::string>() : found->second;
        };
        // Each path is judged alone, so after may mix old and new files. With 14 old bytes and
        // 153600 new ones, a copy cut at 65536 bytes equals neither and is listed.
        if (at(after) == at(old) || at(after) == at(fresh))
            continue;
        torn += "  " + path + ": " + describe(after, path) + " (old " + describe(old, path) +
                ", new " + describe(fresh, path) + ")\n";
    }
    return torn;
}

bool JournalTellsAFailedWrite() {
    return !testing_support::Events(journal::Recent(), "storage.write_failed").empty();
}

// One operation on a booted device: prepare sets up the old state, act is what must be atomic.
// The files of together (relative to the device folder) change as one: all old or all new.
struct Operation {
    const char* what;
    std::function<void()> prepare;
    std::function<void()> act;
    std::vector<std::string> together = {};
};

constexpr const WCHAR* kMenuPath = u"\\Program Files\\Talvo\\default.menu";
constexpr const WCHAR* kBatchPath = u"\\Program Files\\Talvo\\toolkit\\backup.btr";

// The program's menu writer over the right menu's file: the old file holds the right root, the
// new one the left root (other texts, other length).
void WriteMenu(MenuIndex root) {
    MenuTree tree(nullptr, std::make_unique<MemoryMenuNodes>());
    HTREEITEM node = tree.CreateDefaultMenu(false, root);
    // A fatal assertion in a helper returns from the helper only; the test that called it goes on.
    ASSERT_NE(node, nullptr);
    tree.WriteMenuFile(kMenuPath, node);
}

constexpr const WCHAR* kLeftMenuPath = u"\\Program Files\\Talvo\\left.menu";

// The two menu files, one with an entry and one without: what a move between the menus starts
// from.
void WriteBothMenus() {
    MenuTree tree(nullptr, std::make_unique<MemoryMenuNodes>());
    HTREEITEM right = tree.CreateDefaultMenu(true, MenuIndex::Right);
    HTREEITEM left = tree.CreateDefaultMenu(false, MenuIndex::Left);
    ASSERT_TRUE(right && left);
    ASSERT_TRUE(tree.WriteMenuFile(kMenuPath, right));
    ASSERT_TRUE(tree.WriteMenuFile(kLeftMenuPath, left));
}

// A move between the menus replaces both files as one change, as the editor's paste does: here
// each file gets the other's bytes, so that every file differs between old and new.
void SwapBothMenus() {
    const auto right = storage::ReadWholeFile(kMenuPath, 1 << 20);
    const auto left = storage::ReadWholeFile(kLeftMenuPath, 1 << 20);
    ASSERT_TRUE(right && left);
    storage::FileReplacementSet set;
    if (set.Add(kMenuPath, left->data(), left->size()) &&
        set.Add(kLeftMenuPath, right->data(), right->size()))
        set.Commit();
}

void SetRegistryText(const WCHAR* name, const WideStr& text) {
    HKEY key = nullptr;
    // An existing key is opened rather than replaced, so prepare and act write the same value one
    // after the other.
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"\\Software\\Osmik", 0, nullptr, 0, 0, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS);
    // The size is in bytes and includes the terminating null: the 8 characters of "\old.cfg" give
    // (8 + 1) * 2 = 18.
    RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                   static_cast<DWORD>((text.size() + 1) * sizeof(WCHAR)));
    RegCloseKey(key);
}

void WriteDeviceFile(const WCHAR* path, const std::string& bytes) {
    ASSERT_TRUE(storage::WriteFileAtomically(path, bytes.data(), bytes.size()));
}

const std::vector<Operation>& Operations() {
    static const std::vector<Operation> operations{
        {"a menu save", [] { WriteMenu(MenuIndex::Right); }, [] { WriteMenu(MenuIndex::Left); }},
        {"a move between the menus",
         [] { WriteBothMenus(); },
         [] { SwapBothMenus(); },
         {"fs/Program Files/Talvo/default.menu", "fs/Program Files/Talvo/left.menu"}},
        {"a registry save", [] { SetRegistryText(u"SkinName", u"\\old.cfg"); },
         [] { SetRegistryText(u"SkinName", u"\\Program Files\\Talvo\\skins\\new.cfg"); }},
        {"a batch copy",
         [] {
             CreateDirectoryW(u"\\Program Files\\Talvo\\toolkit", nullptr);
             CreateDirectoryW(u"\\My Documents\\Backup", nullptr);
             // Big enough that the copy takes several writes.
             WriteDeviceFile(u"\\My Documents\\report.txt", std::string(150 * 1024, 'n'));
             WriteDeviceFile(u"\\My Documents\\Backup\\report.txt", "the old report");
             const BatchStep copyFile(
                 u'c', u"\\My Documents\\report.txt,\\My Documents\\Backup\\report.txt");
             const BatchStep* steps[] = {&copyFile};
             ASSERT_TRUE(WriteBatchFile(kBatchPath, steps));
         },
         [] { RunBatchFile(kBatchPath); }},
        {"a shortcut replaced",
         [] {
             WCHAR path[] = u"\\Program Files\\Talvo\\Osmik.lnk";
             WCHAR target[] = u"\"\\Program Files\\Talvo\\talvo.exe\" -old";
             ASSERT_TRUE(SHCreateShortcut(path, target));
         },
         [] {
             WCHAR path[] = u"\\Program Files\\Talvo\\Osmik.lnk";
             WCHAR target[] = u"\"\\Program Files\\Talvo\\talvo.exe\" -showmenu";
             SHCreateShortcut(path, target);
         }},
    };
    return operations;
}

// Holds one device at a time, which a test boots on a folder, powers off and boots again on the
// same folder to see what survived.
class FaultInjection : public ::testing::Test {
protected:
    void TearDown() override {
        // Disarmed first, so that a test which ends early neither fails the writes of this
        // power-off nor leaves a step armed for the next test.
        kernel::host_io::FailStep(0);
        PowerOff();
    }

    void Boot(const std::filesystem::path& folder) {
        device::DeviceConfig config;
        config.folder = folder;
        device = std::make_unique<device::Device>(config, screen);
        bootResult = device->Boot();
        // A failed boot is only recorded in bootResult, and the test decides whether that is an
        // error. The device object stays until PowerOff.
        if (bootResult.ok)
            device->WaitUntilIdle();
    }
    // May be called again with no device, as TearDown does after a test that has already powered
    // off.
    void PowerOff() {
        if (device)
            device->PowerOff();
        device.reset();
    }

    // Declared before the device, which is given it at construction, so that it is destroyed after
    // the device.
    device::HeadlessScreen screen;
    std::unique_ptr<device::Device> device;
    device::BootResult bootResult;
};

TEST_F(FaultInjection, EveryStepOfASaveCanFailAndTheFolderKeepsTheOldOrTheNewFile) {
    for (const Operation& operation : Operations()) {
        // The folder as the operation leaves it when nothing fails.
        Snapshot fresh;
        {
            testing_support::TempDir host;
            Boot(host.Path());
            ASSERT_TRUE(bootResult.ok) << bootResult.report;
            operation.prepare();
            operation.act();
            PowerOff();
            fresh = TakeSnapshot(host.Path());
        }

        int stepsFailed = 0;
        for (std::uint64_t step = 1;; ++step) {
            SCOPED_TRACE(std::string(operation.what) + ", step " + std::to_string(step) +
                         " failing");
            testing_support::TempDir host;
            Boot(host.Path());
            ASSERT_TRUE(bootResult.ok) << bootResult.report;
            operation.prepare();
            registry::Flush();
            const Snapshot old = TakeSnapshot(host.Path());

            journal::ClearRecent();
            const std::uint64_t failures = kernel::host_io::FailuresInjected();
            kernel::host_io::FailStep(step);
            operation.act();
            kernel::host_io::FailStep(0);
            const bool failed = kernel::host_io::FailuresInjected() != failures;
            if (failed) {
                ++stepsFailed;
                EXPECT_TRUE(JournalTellsAFailedWrite()) << "the failure was not told";
            }
            PowerOff();

            // Opened again, the folder holds each file whole, old or new.
            Boot(host.Path());
            ASSERT_TRUE(bootResult.ok) << bootResult.report;
            PowerOff();
            const Snapshot after = TakeSnapshot(host.Path());
            EXPECT_EQ(Torn(old, fresh, after), "");
            if (!operation.together.empty()) {
                const auto all = [&](const Snapshot& version) {
                    for (const std::string& file : operation.together)
                        if (after.at(file) != version.at(file))
                            return false;
                    return true;
                };
                EXPECT_TRUE(all(old) || all(fresh)) << "the files changed apart";
            }
            if (!failed) {
                EXPECT_EQ(Torn(fresh, fresh, after), "");
                break;
            }
        }
        EXPECT_GE(stepsFailed, 3) << operation.what << ": a write, a flush and a rename at least";
    }
}

TEST_F(FaultInjection, AFirstBootThatFailsAnywhereIsFinishedAtTheNextBoot) {
    Snapshot fresh;
    {
        testing_support::TempDir host;
        Boot(host.Path());
        ASSERT_TRUE(bootResult.ok) << bootResult.report;
        PowerOff();
        fresh = TakeSnapshot(host.Path());
    }

    int stepsFailed = 0;
    for (std::uint64_t step = 1;; ++step) {
        SCOPED_TRACE("step " + std::to_string(step) + " failing");
        testing_support::TempDir host;
        journal::ClearRecent();
        const std::uint64_t failures = kernel::host_io::FailuresInjected();
        // Armed before Boot, so the failing step can fall anywhere in the install or in the wait
        // until idle. The boot's result is not asserted here, as it may rightly fail.
        kernel::host_io::FailStep(step);
        Boot(host.Path());
        kernel::host_io::FailStep(0);
        const bool failed = kernel::host_io::FailuresInjected() != failures;
        if (failed) {
            ++stepsFailed;
            // A boot may tell its failure in its report instead of the journal; either will do.
            EXPECT_TRUE(JournalTellsAFailedWrite() || !bootResult.report.empty())
                << "the failure was not told";
        }
        PowerOff();

        // The next boot finishes the install: nothing is left half installed.
        Boot(host.Path());
        ASSERT_TRUE(bootResult.ok) << bootResult.report;
        PowerOff();
        // A first boot has no old state to fall back to, so only the complete install is accepted.
        EXPECT_EQ(Torn(fresh, fresh, TakeSnapshot(host.Path())), "");
        if (!failed)
            break;
    }
    EXPECT_GE(stepsFailed, 3);
}

// The texts of the message boxes a device's journal tells of, in order.
std::vector<std::string> NoticesIn(const std::string& journal) {
    std::vector<std::string> texts;
    for (const testing_support::JournalEvent& event :
         testing_support::Events(testing_support::ParseJournal(journal), "message.box"))
        texts.push_back(testing_support::TextField(event, "text"));
    return texts;
}

// The Options dialog on a store with no room left: each save it could not make is told on the
// device, and the dialog still closes. Talvo runs in talvo-device on a device folder that is a
// file system of its own, filled once the device has booted; the journal keeps room of its own
// (a file of the host bound over the device's), so that the device can tell what it showed.
TEST_F(FaultInjection, TheOptionsDialogOnAFullStoreTellsWhatItCouldNotSave) {
    // The editor started from the Start menu, File, "Option".
    const std::string openOptions = "wait 1000\n"
                                    "run \"\\Program Files\\Talvo\\talvo.exe\"\nwait 300\n"
                                    "press softleft\npress down\npress down\npress down\n"
                                    "press action\nwait 300\n";
    // OK, the notice closed with action, and what is in front after it.
    const std::string okAndNotice = "press softleft\nwait 300\npress action\nwait 300\n"
                                    "dump dialog\n";
    const struct {
        const char* what;
        const char* tap;
        const char* notice;
    } cases[] = {
        {"Auto Run ticked: no room for the start-up shortcut", "tap 20 39\n",
         "Auto Run could not be changed: the start-up shortcut could not be written or removed. "
         "The storage may be full or read-only."},
        {"Use Key cleared: no room for the registry", "tap 125 39\n",
         "The options could not be saved: the storage may be full or read-only. They apply now, "
         "but may be lost when the device restarts."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testing_support::TalvoDevice talvo;
        std::filesystem::create_directories(talvo.Folder());
        testing_support::FullStore store(talvo.Folder(), 4 << 20);
        if (!store.Mounted())
            GTEST_SKIP() << "the host does not allow this test to mount a file system";
        talvo.WriteHostFile("journal.jsonl", "");
        std::ofstream(talvo.Folder() / "journal.jsonl").close();
        testing_support::BindMount journal(talvo.HostFile("journal.jsonl"),
                                           talvo.Folder() / "journal.jsonl");
        ASSERT_TRUE(journal.Mounted());
        // The first boot, and the dialog accepted once while there is room, so that the
        // registry holds every setting already.
        const testing_support::ProgramRun before = talvo.Run(openOptions + "press softleft\n");
        ASSERT_EQ(before.exitCode, 0) << before.err;
        // "Auto Run" opens cleared, so that ticking it has a shortcut to write.
        ASSERT_TRUE(std::filesystem::remove(talvo.Folder() / "fs/Windows/StartUp/Osmik.lnk"));
        ASSERT_TRUE(store.Fill());

        const testing_support::ProgramRun run = talvo.Run(openOptions + c.tap + okAndNotice);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(NoticesIn(talvo.Journal()), std::vector<std::string>{c.notice});
        // The editor is in front again: the dialog closed, and no other notice is open.
        EXPECT_EQ(run.out.substr(0, run.out.find('\n')), "dialog title=\"Talvo\" class=\"Dialog\"")
            << run.out;
    }
}

} // namespace
