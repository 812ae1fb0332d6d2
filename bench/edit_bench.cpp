// Benchmarks of the edit box holding a long text, as the notes program has it: one key typed or
// erased, and the repaint it causes, with the caret at the end or in the middle of the text.
#include "bench/control_host.h"

#include <benchmark/benchmark.h>

#include "platform/controls/controls.h"
#include "platform/controls/edit.h"
#include "platform/kernel/process.h"
#include "platform/kernel/scheduler.h"
#include "platform/window/window_manager.h"

#include <string>

namespace {

// One device window with the notes program's edit box in it.
class Device {
public:
    Device() {
        parent_ = bench::MakeControlHost(u"EditBenchParent");
        edit_ = CreateWindowExW(
            WS_EX_CLIENTEDGE, WC_EDITW, u"",
            WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_MULTILINE | ES_AUTOHSCROLL | ES_WANTRETURN, 6,
            6, 228, 24, parent_, reinterpret_cast<HMENU>(100), nullptr, nullptr);
        SendMessageW(edit_, EM_LIMITTEXT, 0, 0);
        SetFocus(edit_);
    }
    HWND Edit() const { return edit_; }

private:
    kernel::AttachedProcess self_{u"\\Windows\\editbench.exe"};
    HWND parent_ = nullptr;
    HWND edit_ = nullptr;
};

Device& TheDevice() {
    static Device device;
    return device;
}

// Words of several lengths, as a note has them.
WideStr Prose(std::size_t length) {
    static constexpr std::u16string_view kWords[] = {u"milk ", u"bread and ", u"two apples, ",
                                                     u"call the office ", u"Tuesday. "};
    WideStr text;
    for (std::size_t i = 0; text.size() < length; ++i)
        text += kWords[i % std::size(kWords)];
    text.resize(length);
    return text;
}

// Every iteration is one key: a letter typed, then erased by the next iteration's backspace,
// each followed by the repaint the device would do before the next key.
void TypeAndErase(benchmark::State& state, bool middle) {
    HWND edit = TheDevice().Edit();
    const auto length = static_cast<std::size_t>(state.range(0));
    SetWindowTextW(edit, Prose(length).c_str());
    const auto caret = static_cast<WPARAM>(middle ? length / 2 : length);
    SendMessageW(edit, EM_SETSEL, caret, static_cast<LPARAM>(caret));
    UpdateWindow(edit);
    bool typed = false;
    for (auto _ : state) {
        SendMessageW(edit, WM_CHAR, typed ? VK_BACK : u'x', 0);
        UpdateWindow(edit);
        typed = !typed;
    }
    if (static_cast<std::size_t>(GetWindowTextLengthW(edit)) != length + (typed ? 1 : 0))
        state.SkipWithError("the keys did not reach the box");
}

void BM_KeyAtTheEnd(benchmark::State& state) {
    TypeAndErase(state, false);
}
BENCHMARK(BM_KeyAtTheEnd)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMicrosecond);

void BM_KeyInTheMiddle(benchmark::State& state) {
    TypeAndErase(state, true);
}
BENCHMARK(BM_KeyInTheMiddle)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
