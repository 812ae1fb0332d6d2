// The file browser on a folder of 10,000 files: from the request to the list view filled with
// every row and its first page drawn, as a user waits for it after choosing "...".
#include "bench/talvo_bench_device.h"

#include <benchmark/benchmark.h>

#include "platform/boot.h"
#include "platform/controls/list_view.h"
#include "platform/kernel/process.h"
#include "platform/window/dialog.h"
#include "platform/window/window.h"
#include "platform/window/window_manager.h"
#include "talvo/base/display_scale.h"
#include "talvo/base/file_browser_request.h"
#include "talvo/menu/directory_listing.h"
#include "talvo/res/browser_dialog.h"
#include "talvo/res/resources.h"
#include "talvo/skin/file_browser.h"
#include "talvo/util/util.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kFiles = 10000;
constexpr UINT kBrowserShown = WM_APP + 1;

// What the owner sees of one run: when the browser's first message came, which is once the
// dialog is made, its list filled and the dialog shown; when the list had then drawn its first
// page, with the pictures of the rows it shows; and how many rows the list had.
struct Run {
    Clock::time_point filled;
    Clock::time_point drawn;
    int rows = 0;
};
Run* currentRun = nullptr;

// The message was posted before the browser opened, so the browser's modal loop takes it
// first, after everything its start does. The browser is closed again at once.
LRESULT OwnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != kBrowserShown)
        return DefWindowProcW(window, message, wParam, lParam);
    currentRun->filled = Clock::now();
    FileBrowser* open = OpenDialogObject<FileBrowser>();
    if (!open)
        return 0;
    HWND list = GetDlgItem(open->hwnd, IDC_BROWSER_LIST);
    UpdateWindow(list);
    currentRun->drawn = Clock::now();
    currentRun->rows = ListView_GetItemCount(list);
    EndDialog(open->hwnd, IDCANCEL);
    return 0;
}

// A device folder holding "\Big\" with 10,000 files in a mix a cluttered folder has: documents,
// programs and shortcuts to programs, each kind with the shell's picture of its own.
class BrowserBench {
public:
    BrowserBench() {
        const std::filesystem::path big = device_.Folder() / "fs" / "Big";
        std::filesystem::create_directories(big);
        std::filesystem::create_directories(device_.Folder() / "fs" / "Windows");
        std::ofstream(device_.Folder() / "fs" / "Windows" / "calc.exe") << "program-image: calc\n";
        for (int i = 0; i < kFiles; ++i) {
            char name[32];
            static const char* const kinds[] = {".txt", ".exe", ".lnk", ".jpg"};
            std::snprintf(name, sizeof name, "file%05d%s", i, kinds[i % 4]);
            std::ofstream file(big / name);
            if (i % 4 == 2)
                file << "19#\\Windows\\calc.exe";
        }
        device_.Start(u"TalvoBrowserBenchOwner", &OwnerProc);
        ComputeDisplayScale();
        InstallFileBrowser(&RunFileBrowser);
        SetForegroundWindow(device_.Owner());
    }
    ~BrowserBench() { InstallFileBrowser(nullptr); }
    BrowserBench(const BrowserBench&) = delete;
    BrowserBench& operator=(const BrowserBench&) = delete;

    // One request for a file in "\Big\" with the filter "*.*", as the item Setting dialog makes
    // it; returns the time until the list was filled and the rows it had.
    Run Browse() {
        WCHAR path[kPathSize] = {0};
        FileBrowserRequest request;
        request.mustExist = 1;
        request.path = path;
        request.initialFolder = u"\\Big";
        request.filters = u"*.lnk\0*.exe\0*.*\0";
        request.initialFilter = u"*.*";
        Run run;
        currentRun = &run;
        PostMessageW(device_.Owner(), kBrowserShown, 0, 0);
        BrowseForFile(&request, device_.Owner());
        currentRun = nullptr;
        return run;
    }

private:
    bench::TalvoBenchDevice device_{"browser-bench"};
};

// The time until the list has drawn its first page; the counter filled_ms is the part until
// every row was in the list.
void BM_BrowseFolderOf10000Files(benchmark::State& state) {
    BrowserBench bench;
    double filled = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        const Run run = bench.Browse();
        if (run.rows != kFiles + 1) {
            state.SkipWithError("the list did not hold every file and the Up row");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(run.drawn - start).count());
        filled += std::chrono::duration<double, std::milli>(run.filled - start).count();
    }
    state.counters["filled_ms"] = benchmark::Counter(filled, benchmark::Counter::kAvgIterations);
    state.counters["rows"] = kFiles + 1;
}
BENCHMARK(BM_BrowseFolderOf10000Files)->UseManualTime()->Unit(benchmark::kMillisecond);

// The folder scan alone, as the browser makes it for "*.*": the part of the time above that is
// the storage layer's and the listing's, not the dialog's.
void BM_ListFolderOf10000Files(benchmark::State& state) {
    BrowserBench bench;
    const WCHAR* pattern = u"*";
    for (auto _ : state) {
        DirectoryListing listing(u"\\Big\\", &pattern, 1, false);
        if (listing.files.Count() != kFiles) {
            state.SkipWithError("the listing did not hold every file");
            break;
        }
    }
}
BENCHMARK(BM_ListFolderOf10000Files)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
