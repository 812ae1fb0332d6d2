// The shortcut import of a folder tree holding 10,000 shortcuts, from the command to the saved
// menu file, beside what reading each of those files once costs on the host; and the folder
// listing of one folder of 10,000 files.
#include "bench/talvo_bench_device.h"

#include <benchmark/benchmark.h>

#include "platform/boot.h"
#include "platform/controls/tree_view.h"
#include "platform/kernel/process.h"
#include "platform/storage/storage.h"
#include "platform/window/window.h"
#include "platform/window/window_manager.h"
#include "talvo/base/file_browser_request.h"
#include "talvo/base/settings.h"
#include "talvo/menu/directory_listing.h"
#include "talvo/menu/menu_item.h"
#include "talvo/menu/menu_tree.h"
#include "talvo/res/resources.h"
#include "talvo/util/util.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr const WCHAR* kImportFolder = u"\\Windows\\Start Menu\\Bench\\";
constexpr const WCHAR* kFlatFolder = u"\\Windows\\Start Menu\\Flat\\";

// The imported tree: 10 groups of 10 sets of 100 shortcuts, each shortcut to one of the
// device's programs, in the shape of a Start menu sorted into folders.
constexpr int kGroups = 10;
constexpr int kSets = 10;
constexpr int kShortcutsPerSet = 100;
constexpr int kShortcuts = kGroups * kSets * kShortcutsPerSet;
static_assert(kShortcuts == 10000, "the tree holds 10,000 shortcuts");
constexpr int kFlatFiles = 10000;

constexpr std::array<const char*, 6> kPrograms{"notes",    "calc",      "tmail",
                                               "contacts", "solitaire", "pie"};

std::string Number(int value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "%0*d", digits, value);
    return text;
}

void WriteHostFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

std::string ShortcutTo(const std::string& program) {
    const std::string target = "\\Windows\\" + program + ".exe";
    return std::to_string(target.size()) + "#" + target;
}

bool ChooseImportFolder(FileBrowserRequest* request, HWND) {
    WideCopy(request->path, kPathSize, kImportFolder);
    return true;
}

// A device folder in the host's temporary folder with the platform started on it, the bench's
// thread running as talvo.exe, the shortcut tree and the flat folder in its Start menu, and the
// editor's tree view holding a right menu with a root and nothing else.
class ImportBench {
public:
    ImportBench() {
        MakeFiles();

        device_.Start(u"TalvoImportBenchOwner", &bench::TreeOwnerProc);
        InstallFileBrowser(&ChooseImportFolder);
        settings_ = std::make_unique<Settings>(device_.Owner());
        SetCurrentSettings(settings_.get());
        // The main dialog's tree: lines, buttons and lines at the root, under the taskbar.
        HWND tree = CreateWindowExW(
            0, WC_TREEVIEWW, u"",
            WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT, 0, 0, 240, 294,
            device_.Owner(), reinterpret_cast<HMENU>(1007), nullptr, nullptr);
        menus_ = std::make_unique<MenuTree>(device_.Owner(), tree);
        root_ = menus_->InsertItem(nullptr, u"Talvo", u"", u"", MenuItemKind::Popup, -1);
        menus_->roots[0] = root_;
        menus_->nodes->Expand(root_, true);
    }
    ~ImportBench() {
        menus_.reset();
        InstallFileBrowser(nullptr);
        SetCurrentSettings(nullptr);
        settings_.reset();
    }
    ImportBench(const ImportBench&) = delete;
    ImportBench& operator=(const ImportBench&) = delete;

    // The command as the main window runs it on the selected root.
    void Import() {
        menus_->nodes->Select(root_);
        menus_->ImportShortcuts();
    }
    // Removes what an import added, and the pictures it looked up.
    void Clear() {
        while (HTREEITEM child = menus_->nodes->FirstChild(root_))
            menus_->nodes->DeleteNode(child);
        menus_->icons.Reset();
    }
    int CountBelowRoot() const {
        int count = 0;
        std::vector<HTREEITEM> pending{menus_->nodes->FirstChild(root_)};
        while (!pending.empty()) {
            HTREEITEM node = pending.back();
            pending.pop_back();
            for (; node; node = menus_->nodes->NextSibling(node)) {
                ++count;
                pending.push_back(menus_->nodes->FirstChild(node));
            }
        }
        return count;
    }
    std::uintmax_t MenuFileBytes() const {
        std::error_code ignored;
        return std::filesystem::file_size(device_.Folder() / "fs/Program Files/Talvo/default.menu",
                                          ignored);
    }
    // The host folders of the imported tree and of the flat folder.
    std::filesystem::path TreeFolder() const {
        return device_.Folder() / "fs/Windows/Start Menu/Bench";
    }
    std::filesystem::path FlatFolder() const {
        return device_.Folder() / "fs/Windows/Start Menu/Flat";
    }

private:
    void MakeFiles() {
        const std::filesystem::path fs = device_.Folder() / "fs";
        std::filesystem::create_directories(fs / "Program Files/Talvo");
        std::filesystem::create_directories(fs / "Windows");
        for (const char* program : kPrograms)
            WriteHostFile(fs / "Windows" / (std::string(program) + ".exe"),
                          platform::ProgramFileContents(program));
        const std::filesystem::path bench = fs / "Windows/Start Menu/Bench";
        int number = 0;
        for (int group = 1; group <= kGroups; ++group) {
            for (int set = 1; set <= kSets; ++set) {
                const std::filesystem::path setFolder =
                    bench / ("Group " + Number(group, 2)) / ("Set " + Number(set, 2));
                std::filesystem::create_directories(setFolder);
                for (int i = 0; i < kShortcutsPerSet; ++i, ++number) {
                    WriteHostFile(
                        setFolder / ("Program " + Number(number, 5) + ".lnk"),
                        ShortcutTo(kPrograms[static_cast<std::size_t>(number) % kPrograms.size()]));
                }
            }
        }
        const std::filesystem::path flat = fs / "Windows/Start Menu/Flat";
        std::filesystem::create_directories(flat);
        for (int i = 0; i < kFlatFiles; ++i)
            WriteHostFile(flat / ("Program " + Number(i, 5) + ".lnk"), ShortcutTo("notes"));
    }

    bench::TalvoBenchDevice device_{"import-bench"};
    std::unique_ptr<Settings> settings_;
    std::unique_ptr<MenuTree> menus_;
    HTREEITEM root_ = nullptr;
};

// Made once by main, before the benchmarks run, and ended after them: the platform is not
// started again in one process.
ImportBench* currentBench = nullptr;

ImportBench& Bench() {
    return *currentBench;
}

// ImportShortcuts with the browser answering the tree's folder at once: 110 folders listed,
// 10,110 nodes added to the tree view, a shell picture looked up and added to the image list
// for each shortcut, then one commit (the pop-up menus built, the file written and flushed).
// Removing the imported nodes afterwards is outside the timing.
void BM_ImportShortcuts10000(benchmark::State& state) {
    ImportBench& bench = Bench();
    for (auto _ : state) {
        const auto start = Clock::now();
        bench.Import();
        const auto stop = Clock::now();
        state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
        const int count = bench.CountBelowRoot();
        if (count != kShortcuts + kGroups + kGroups * kSets) {
            state.SkipWithError("the import did not add the whole tree");
            break;
        }
        state.counters["file_bytes"] = static_cast<double>(bench.MenuFileBytes());
        bench.Clear();
    }
}
BENCHMARK(BM_ImportShortcuts10000)->UseManualTime()->Unit(benchmark::kMillisecond);

// The host's floor for the same files, as `find DIR -type f -exec cat {} +` gets them: the
// folder tree walked, and each of its 10,000 files opened, read whole and closed once.
void BM_HostReadEveryShortcut10000(benchmark::State& state) {
    ImportBench& bench = Bench();
    std::vector<char> buffer(4096);
    for (auto _ : state) {
        std::size_t files = 0;
        std::size_t bytes = 0;
        for (const auto& entry :
             std::filesystem::recursive_directory_iterator(bench.TreeFolder())) {
            if (!entry.is_regular_file())
                continue;
            const int fd = ::open(entry.path().c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0)
                continue;
            for (ssize_t n; (n = ::read(fd, buffer.data(), buffer.size())) > 0;)
                bytes += static_cast<std::size_t>(n);
            ::close(fd);
            ++files;
        }
        if (files != kShortcuts) {
            state.SkipWithError("the walk did not read every shortcut");
            break;
        }
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_HostReadEveryShortcut10000)->Unit(benchmark::kMillisecond);

// The same reading as the shell does it, the command a person would time: `find` walks the
// tree and `cat` reads the files it names, the output thrown away.
void BM_HostFindCatEveryShortcut10000(benchmark::State& state) {
    const std::string command =
        "find '" + Bench().TreeFolder().string() + "' -type f -exec cat {} + >/dev/null";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("find or cat failed");
            break;
        }
    }
}
BENCHMARK(BM_HostFindCatEveryShortcut10000)->Unit(benchmark::kMillisecond);

// DirectoryListing of one folder holding 10,000 shortcuts, with the import's three extensions:
// the platform's find calls, 10,000 names copied, and both lists sorted.
void BM_DirectoryListing10000(benchmark::State& state) {
    Bench();
    const WCHAR* patterns[] = {u"lnk", u"exe", u"btr"};
    for (auto _ : state) {
        DirectoryListing listing(kFlatFolder, patterns, 3, false);
        if (listing.files.Count() != kFlatFiles) {
            state.SkipWithError("the listing missed files");
            break;
        }
        benchmark::DoNotOptimize(listing.files.At(0));
    }
}
BENCHMARK(BM_DirectoryListing10000)->Unit(benchmark::kMillisecond);

// The host's floor for the same listing: the folder read and each entry looked at once, as the
// platform must to report attributes, sizes and times.
void BM_HostListFolder10000(benchmark::State& state) {
    const std::filesystem::path flat = Bench().FlatFolder();
    for (auto _ : state) {
        const int fd = ::open(flat.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        DIR* dir = fd < 0 ? nullptr : ::fdopendir(fd);
        if (!dir) {
            state.SkipWithError("the folder could not be read");
            break;
        }
        int entries = 0;
        while (const dirent* item = ::readdir(dir)) {
            struct stat info;
            entries += ::fstatat(fd, item->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0;
        }
        ::closedir(dir);
        benchmark::DoNotOptimize(entries);
    }
}
BENCHMARK(BM_HostListFolder10000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    ImportBench made;
    currentBench = &made;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    currentBench = nullptr;
    return 0;
}
