// Pop-up menus: building and showing a menu to its first frame, and one key step in an open menu.
#include "platform/kernel/process.h"
#include "platform/kernel/scheduler.h"
#include "platform/menus/menus.h"
#include "platform/window/window_manager.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The owner: draws owner-drawn entries as a skin would (a band and a caption) and runs the
// benchmark's step when the menu first waits for input, which is after its first frame.
struct Owner {
    std::function<void(HWND menuWindow)> onIdle;
    std::vector<WideStr> captions;
};

Owner& TheOwner() {
    static Owner owner;
    return owner;
}

LRESULT OwnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_MEASUREITEM: {
        auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        measure->itemWidth = static_cast<UINT>(window::Scaled(120));
        measure->itemHeight = static_cast<UINT>(window::Scaled(20));
        return TRUE;
    }
    case WM_DRAWITEM: {
        const auto* draw = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
        HBRUSH brush = CreateSolidBrush((draw->itemState & ODS_SELECTED) ? RGB(0x30, 0x60, 0xC0)
                                                                         : RGB(0xF0, 0xF0, 0xE0));
        FillRect(draw->hDC, &draw->rcItem, brush);
        DeleteObject(brush);
        RECT text = draw->rcItem;
        text.left += window::Scaled(24);
        SetBkMode(draw->hDC, TRANSPARENT);
        const WideStr& caption = TheOwner().captions[draw->itemData % TheOwner().captions.size()];
        DrawTextW(draw->hDC, caption.c_str(), -1, &text, DT_VCENTER);
        return TRUE;
    }
    case WM_ENTERIDLE:
        if (auto onIdle = std::move(TheOwner().onIdle)) {
            TheOwner().onIdle = nullptr;
            onIdle(reinterpret_cast<HWND>(lParam));
        } else {
            EndMenu();
        }
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

struct Device {
    Device() {
        kernel::SetClockMode(kernel::ClockMode::Virtual);
        window::StartWindowSystem();
        window::SetScreen(240, 320, 96);
        menus::RegisterMenuClasses();
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = &OwnerProc;
        windowClass.lpszClassName = u"BenchOwner";
        RegisterClassW(&windowClass);
        owner = CreateWindowExW(0, u"BenchOwner", u"owner", WS_VISIBLE, 0, 0, 240, 320, nullptr,
                                nullptr, nullptr, nullptr);
        SetForegroundWindow(owner);
        for (int i = 0; i < 100; ++i)
            TheOwner().captions.push_back(u"Entry " + Utf8ToWide(std::to_string(i)));
    }
    kernel::AttachedProcess self{u"\\Windows\\menubench.exe"};
    HWND owner = nullptr;
};

Device& TheDevice() {
    static Device device;
    return device;
}

HMENU BuildMenu(int count, bool ownerDrawn) {
    HMENU menu = CreatePopupMenu();
    const auto& captions = TheOwner().captions;
    for (int i = 0; i < count; ++i) {
        if (ownerDrawn)
            AppendMenuW(menu, MF_OWNERDRAW, 1000 + i,
                        reinterpret_cast<LPCWSTR>(static_cast<UINT_PTR>(0x1000 + i)));
        else
            AppendMenuW(menu, MF_STRING, 1000 + i,
                        captions[static_cast<std::size_t>(i) % captions.size()].c_str());
    }
    return menu;
}

// The screen of the device: 240x320 at 96 dpi, or 480x640 at 192.
void SetScreenForDpi(int dpi) {
    if (dpi == 192)
        window::SetScreen(480, 640, 192);
    else
        window::SetScreen(240, 320, 96);
}

// Builds a menu of state.range(0) entries and tracks it at the right soft key of a screen of
// state.range(1) dpi, timed until the menu's first frame is on its window.
void ShowToFirstFrame(benchmark::State& state, bool ownerDrawn) {
    Device& device = TheDevice();
    const int count = static_cast<int>(state.range(0));
    SetScreenForDpi(static_cast<int>(state.range(1)));
    const int x = window::ScreenWidth();
    const int y = window::ScreenHeight() - window::Scaled(20);
    for (auto _ : state) {
        const auto start = Clock::now();
        Clock::time_point firstFrame;
        HMENU menu = BuildMenu(count, ownerDrawn);
        TheOwner().onIdle = [&](HWND) {
            firstFrame = Clock::now();
            EndMenu();
        };
        TrackPopupMenuEx(menu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTALIGN | TPM_BOTTOMALIGN, x,
                         y, device.owner, nullptr);
        if (firstFrame == Clock::time_point{}) {
            state.SkipWithError("the menu was not shown");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(firstFrame - start).count());
        DestroyMenu(menu);
    }
}

void BM_ShowTextMenu(benchmark::State& state) {
    ShowToFirstFrame(state, false);
}
void BM_ShowOwnerDrawnMenu(benchmark::State& state) {
    ShowToFirstFrame(state, true);
}
BENCHMARK(BM_ShowTextMenu)
    ->ArgsProduct({{100, 1000, 10000}, {96, 192}})
    ->ArgNames({"entries", "dpi"})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ShowOwnerDrawnMenu)
    ->ArgsProduct({{100, 1000, 10000}, {96, 192}})
    ->ArgNames({"entries", "dpi"})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// One down key in an open 100-entry menu: the highlight moves, both entries are drawn again and
// the window is painted. The key goes straight to the menu window, without the input queue.
void KeyStep(benchmark::State& state, bool ownerDrawn) {
    Device& device = TheDevice();
    SetScreenForDpi(static_cast<int>(state.range(0)));
    HMENU menu = BuildMenu(100, ownerDrawn);
    TheOwner().onIdle = [&](HWND menuWindow) {
        for (auto _ : state)
            SendMessageW(menuWindow, WM_KEYDOWN, VK_DOWN, 0);
        EndMenu();
    };
    TrackPopupMenuEx(menu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTALIGN | TPM_BOTTOMALIGN,
                     window::ScreenWidth(), window::ScreenHeight() - window::Scaled(20),
                     device.owner, nullptr);
    DestroyMenu(menu);
}

void BM_KeyStepTextMenu(benchmark::State& state) {
    KeyStep(state, false);
}
void BM_KeyStepOwnerDrawnMenu(benchmark::State& state) {
    KeyStep(state, true);
}
BENCHMARK(BM_KeyStepTextMenu)->ArgName("dpi")->Arg(96)->Arg(192)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KeyStepOwnerDrawnMenu)
    ->ArgName("dpi")
    ->Arg(96)
    ->Arg(192)
    ->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
