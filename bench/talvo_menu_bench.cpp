// Talvo's menu model on a 10,000-entry menu: reading the file into the editor's tree, building
// the pop-up menus, writing the file, and the commit that does both after every edit.
#include "bench/talvo_bench_device.h"

#include <benchmark/benchmark.h>

#include "platform/boot.h"
#include "platform/controls/tree_view.h"
#include "platform/kernel/process.h"
#include "platform/storage/storage.h"
#include "platform/window/window.h"
#include "platform/window/window_manager.h"
#include "talvo/base/settings.h"
#include "talvo/menu/memory_menu_nodes.h"
#include "talvo/menu/menu_file.h"
#include "talvo/menu/menu_item.h"
#include "talvo/menu/menu_tree.h"
#include "talvo/res/resources.h"
#include "talvo/util/util.h"

#include <array>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr const WCHAR* kMenuPath = u"\\Program Files\\Talvo\\default.menu";

// The menu's shape: pop-ups at the top, each holding 15 commands, 4 separators and 4 pop-ups
// of commands, in a mix a user who sorts programs into folders ends up with. The 10,000-entry
// menu has 25 pop-ups at the top of 94 commands in each inner pop-up; the smaller ones have the
// same shape with 19 commands in each inner pop-up, one top-level pop-up for 100 entries and
// 10 for 1,000.
struct MenuShape {
    int groups;
    int subgroupCommands;

    constexpr int Entries() const { return groups * (1 + 15 + 4 + 4 * (1 + subgroupCommands)); }
};

MenuShape ShapeOf(int entries) {
    if (entries <= 100)
        return MenuShape{1, 19};
    if (entries <= 1000)
        return MenuShape{10, 19};
    return MenuShape{25, 94};
}
static_assert(MenuShape{25, 94}.Entries() == 10000 && MenuShape{10, 19}.Entries() == 1000 &&
                  MenuShape{1, 19}.Entries() == 100,
              "the menus hold 100, 1,000 and 10,000 entries below their root");

struct Target {
    const WCHAR* path;
    const WCHAR* parameter;
};
constexpr std::array<Target, 6> kTargets{{
    {u"\\Windows\\Start Menu\\Contacts.lnk", u""},
    {u"\\Windows\\notes.exe", u"\\My Documents\\Notes\\Shopping list.txt"},
    {u"\\Windows\\calc.exe", u""},
    {u"\\Windows\\tmail.exe", u"-service \"SMS\""},
    {u"\\Program Files\\Games\\Solitaire\\solitaire.exe", u""},
    {u"\\Windows\\Start Menu\\Programs\\Pocket Internet Explorer.lnk", u"http://example.org/"},
}};

void AppendRecord(std::vector<BYTE>& file, MenuItemKind kind, const WideStr& caption,
                  const WCHAR* path, const WCHAR* parameter) {
    const MenuItem item(caption.c_str(), path, parameter, kind);
    BYTE record[kMenuRecordMaxSize];
    const DWORD size = EncodeMenuRecord(item, record, kMenuRecordMaxSize);
    if (size == 0)
        throw std::logic_error("a generated entry does not fit its record");
    file.insert(file.end(), record, record + size);
}

// A command's caption: plain, with a key prefix, or (one in ten) in Chinese, which the text
// stack draws from a fallback face.
WideStr CommandCaption(int number) {
    const WideStr digits = Utf8ToWide(std::to_string(number));
    if (number % 10 == 7)
        return u"\u8BB0\u4E8B\u672C " + digits;
    if (number % 10 == 3)
        return u"&Program " + digits;
    return u"Program " + digits;
}

void AppendCommand(std::vector<BYTE>& file, int& number) {
    const Target& target = kTargets[static_cast<std::size_t>(number) % kTargets.size()];
    AppendRecord(file, MenuItemKind::Command, CommandCaption(number), target.path,
                 target.parameter);
    ++number;
}

// The bytes of the generated menu file, as the program writes one.
std::vector<BYTE> GeneratedMenuFile(const MenuShape& shape) {
    std::vector<BYTE> file;
    int number = 1;
    AppendRecord(file, MenuItemKind::Popup, u"Talvo", u"", u"");
    for (int group = 0; group < shape.groups; ++group) {
        AppendRecord(file, MenuItemKind::Popup, u"Folder " + Utf8ToWide(std::to_string(group + 1)),
                     u"", u"");
        // Four runs of commands, each closed by a separator and a pop-up.
        for (int run = 0; run < 4; ++run) {
            for (int i = 0; i < (run == 3 ? 3 : 4); ++i)
                AppendCommand(file, number);
            AppendRecord(file, MenuItemKind::Separator, u"", u"", u"");
            AppendRecord(file, MenuItemKind::Popup,
                         u"Subfolder " + Utf8ToWide(std::to_string(run + 1)), u"", u"");
            for (int i = 0; i < shape.subgroupCommands; ++i)
                AppendCommand(file, number);
            AppendMenuWord(file, 0);
        }
        AppendMenuWord(file, 0);
    }
    AppendMenuWord(file, 0); // closes the root's level
    AppendMenuWord(file, 0); // closes the top level
    return file;
}

enum class Nodes { TreeView, Memory };

// Writes a host file of the device folder, making its folders.
void WriteHostFile(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

std::string ShortcutTo(const std::string& target) {
    return std::to_string(target.size()) + "#" + target;
}

// The files the commands lead to: program files of device programs, and shortcuts to them.
void MakeTargetFiles(const std::filesystem::path& fs) {
    for (const char* program : {"notes", "calc", "tmail", "contacts", "solitaire", "pie"}) {
        const std::string name = std::string(program) + ".exe";
        const std::filesystem::path folder = std::string(program) == "solitaire"
                                                 ? fs / "Program Files/Games/Solitaire"
                                                 : fs / "Windows";
        WriteHostFile(folder / name, platform::ProgramFileContents(program));
    }
    WriteHostFile(fs / "Windows/Start Menu/Contacts.lnk", ShortcutTo("\\Windows\\contacts.exe"));
    WriteHostFile(fs / "Windows/Start Menu/Programs/Pocket Internet Explorer.lnk",
                  ShortcutTo("\\Windows\\pie.exe"));
}

// A device folder in the host's temporary folder with the platform started on it, the bench's
// thread running as talvo.exe, the generated file as default.menu, the programs and shortcuts
// its commands lead to, and a menu tree whose nodes live in the editor's tree-view control (as
// in the program) or in memory.
class ModelBench {
public:
    ModelBench(Nodes kind, int entries) : shape_(ShapeOf(entries)) {
        MakeTargetFiles(device_.Folder() / "fs");
        device_.Start(u"TalvoMenuBenchOwner", &bench::TreeOwnerProc);

        CreateDirectoryW(u"\\Program Files", nullptr);
        CreateDirectoryW(u"\\Program Files\\Talvo", nullptr);
        const std::vector<BYTE> file = GeneratedMenuFile(shape_);
        fileBytes_ = file.size();
        if (!storage::WriteFileAtomically(kMenuPath, file.data(), file.size()))
            throw std::runtime_error("cannot write the menu file");
        settings_ = std::make_unique<Settings>(device_.Owner());
        SetCurrentSettings(settings_.get());
        if (kind == Nodes::TreeView) {
            // The main dialog's tree: lines, buttons and lines at the root, under the taskbar.
            HWND tree = CreateWindowExW(
                0, WC_TREEVIEWW, u"",
                WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT, 0, 0, 240,
                294, device_.Owner(), reinterpret_cast<HMENU>(1007), nullptr, nullptr);
            menus_ = std::make_unique<MenuTree>(device_.Owner(), tree);
        } else {
            menus_ =
                std::make_unique<MenuTree>(device_.Owner(), std::make_unique<MemoryMenuNodes>());
        }
    }
    ~ModelBench() {
        menus_.reset();
        SetCurrentSettings(nullptr);
        settings_.reset();
    }
    ModelBench(const ModelBench&) = delete;
    ModelBench& operator=(const ModelBench&) = delete;

    // Reads the file as the start-up load does, with the tree's repainting off.
    HTREEITEM Load() {
        menus_->nodes->SetRedraw(false);
        HTREEITEM root = menus_->LoadMenuFile(kMenuPath, MenuIndex::Right);
        menus_->nodes->SetRedraw(true);
        return root;
    }
    // Loads the file as the right menu and opens its root, as the start-up load leaves it.
    bool LoadAsRightMenu() {
        HTREEITEM root = Load();
        menus_->roots[0] = root;
        menus_->nodes->Expand(root, true);
        return root && CountBelow(root) == shape_.Entries();
    }
    void Unload(HTREEITEM root) { menus_->nodes->DeleteNode(root); }

    // Every node below node, by walking the tree.
    int CountBelow(HTREEITEM node) const {
        int count = 0;
        for (HTREEITEM child = menus_->nodes->FirstChild(node); child;
             child = menus_->nodes->NextSibling(child))
            count += 1 + CountBelow(child);
        return count;
    }

    MenuTree& Menus() { return *menus_; }
    Settings& Options() { return *settings_; }
    std::size_t FileBytes() const { return fileBytes_; }

private:
    MenuShape shape_;
    bench::TalvoBenchDevice device_{"menu-bench"};
    std::unique_ptr<Settings> settings_;
    std::unique_ptr<MenuTree> menus_;
    std::size_t fileBytes_ = 0;
};

// LoadMenuFile of the 10,000-entry file: open, buffered reads, a record decoded and a node
// inserted per entry. The loaded tree is deleted outside the timing.
void BM_LoadMenuFile(benchmark::State& state, Nodes kind) {
    ModelBench bench(kind, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const auto start = Clock::now();
        HTREEITEM root = bench.Load();
        const auto stop = Clock::now();
        if (!root) {
            state.SkipWithError("the menu file did not load");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
        bench.Unload(root);
    }
    state.counters["file_bytes"] = static_cast<double>(bench.FileBytes());
}
BENCHMARK_CAPTURE(BM_LoadMenuFile, tree_view, Nodes::TreeView)
    ->ArgName("entries")
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadMenuFile, memory, Nodes::Memory)
    ->ArgName("entries")
    ->Arg(10000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// BuildMenu of the loaded menu, as every commit runs it: the previous build's pop-up menus
// destroyed, then one pop-up menu per pop-up entry (and per page with paging) and one menu
// entry per node, owner-drawn as the first run's settings have it. state.range(0) switches
// paging with "More" every 10 rows.
void BM_BuildMenu(benchmark::State& state, Nodes kind) {
    ModelBench bench(kind, static_cast<int>(state.range(0)));
    bench.Options().MultiRowsEnabled = state.range(1) != 0 ? 1 : 0;
    bench.Options().RowsNum = 10;
    if (!bench.LoadAsRightMenu()) {
        state.SkipWithError("the menu file did not load whole");
        return;
    }
    for (auto _ : state)
        bench.Menus().BuildMenu(MenuIndex::Right);
}
BENCHMARK_CAPTURE(BM_BuildMenu, tree_view, Nodes::TreeView)
    ->ArgNames({"entries", "paging"})
    ->ArgsProduct({{100, 1000, 10000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BuildMenu, memory, Nodes::Memory)
    ->ArgNames({"entries", "paging"})
    ->ArgsProduct({{10000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// SaveMenu of the loaded menu: every record encoded into one buffer, then the file replaced
// atomically (a temporary file written and flushed to the disk, then renamed over the old one).
void BM_SaveMenu(benchmark::State& state, Nodes kind) {
    ModelBench bench(kind, static_cast<int>(state.range(0)));
    if (!bench.LoadAsRightMenu()) {
        state.SkipWithError("the menu file did not load whole");
        return;
    }
    for (auto _ : state) {
        if (!bench.Menus().SaveMenu(0)) {
            state.SkipWithError("the menu file was not written");
            break;
        }
    }
}
BENCHMARK_CAPTURE(BM_SaveMenu, tree_view, Nodes::TreeView)
    ->ArgName("entries")
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SaveMenu, memory, Nodes::Memory)
    ->ArgName("entries")
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);

// The host's floor for SaveMenu: the same bytes written to a new file in the host's temporary
// folder, flushed to the disk, renamed over the old one, and the folder flushed, with no device
// path to resolve and no records to encode.
void BM_HostAtomicWrite(benchmark::State& state) {
    const std::vector<BYTE> bytes = GeneratedMenuFile(ShapeOf(static_cast<int>(state.range(0))));
    std::string pattern =
        (std::filesystem::temp_directory_path() / "talvo-host-write-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        state.SkipWithError("cannot create a temporary folder");
        return;
    }
    const std::filesystem::path folder = pattern;
    const std::string temporary = (folder / "menu.tmp").string();
    const std::string target = (folder / "default.menu").string();
    for (auto _ : state) {
        const int file = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const bool written =
            file >= 0 &&
            ::write(file, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) &&
            ::fsync(file) == 0;
        if (file >= 0)
            ::close(file);
        const int directory = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
        const bool renamed = ::rename(temporary.c_str(), target.c_str()) == 0 && directory >= 0 &&
                             ::fsync(directory) == 0;
        if (directory >= 0)
            ::close(directory);
        if (!written || !renamed) {
            state.SkipWithError("the host could not write the file");
            break;
        }
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}
BENCHMARK(BM_HostAtomicWrite)
    ->ArgName("entries")
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);

// CommitMenu, which the editor runs after each change: BuildMenu and SaveMenu together.
void BM_CommitMenu(benchmark::State& state, Nodes kind) {
    ModelBench bench(kind, static_cast<int>(state.range(0)));
    bench.Options().MultiRowsEnabled = state.range(1) != 0 ? 1 : 0;
    bench.Options().RowsNum = 10;
    if (!bench.LoadAsRightMenu()) {
        state.SkipWithError("the menu file did not load whole");
        return;
    }
    for (auto _ : state) {
        if (!bench.Menus().CommitMenu(0)) {
            state.SkipWithError("the commit failed");
            break;
        }
    }
}
BENCHMARK_CAPTURE(BM_CommitMenu, tree_view, Nodes::TreeView)
    ->ArgNames({"entries", "paging"})
    ->ArgsProduct({{100, 1000, 10000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CommitMenu, memory, Nodes::Memory)
    ->ArgNames({"entries", "paging"})
    ->ArgsProduct({{10000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// The start-up icon pass over the loaded menu (RefreshIcons): every command's picture looked up
// from its path, each added to the image list as a picture of its own, and handed to its node.
// The commands lead to six programs, each either by its program file or by a shortcut. The
// pictures of the pass before are removed outside the timing.
void BM_IconPass(benchmark::State& state) {
    ModelBench bench(Nodes::TreeView, static_cast<int>(state.range(0)));
    if (!bench.LoadAsRightMenu()) {
        state.SkipWithError("the menu file did not load whole");
        return;
    }
    int commands = 0;
    for (auto _ : state) {
        bench.Menus().icons.Reset();
        const int before = bench.Menus().icons.Count();
        const auto start = Clock::now();
        bench.Menus().RefreshIcons(MenuIndex::Right);
        const auto stop = Clock::now();
        commands = bench.Menus().icons.Count() - before;
        state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
    }
    state.counters["pictures"] = commands;
    state.counters["per_entry"] = benchmark::Counter(
        static_cast<double>(state.range(0)) * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_IconPass)
    ->ArgName("entries")
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
