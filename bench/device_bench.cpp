// Key press to composed frame on the emulated device, and the cost of a frame check with no change.
#include <benchmark/benchmark.h>

#include "device/device.h"
#include "device/keys.h"
#include "platform/kernel/kernel.h"

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

// A device booted on a fresh folder in the host's temporary folder, with the Start launcher in
// front, whose selection each down or up key moves (one row repainted, one frame composed).
class BenchDevice {
public:
    explicit BenchDevice(device::ScreenMode mode) {
        folder_ =
            std::filesystem::temp_directory_path() /
            ("talvo-device-bench-" + std::to_string(getpid()) + "-" + std::to_string(mode.width));
        std::filesystem::remove_all(folder_);
        device::DeviceConfig config;
        config.folder = folder_;
        config.screen = mode;
        device_ = std::make_unique<device::Device>(config, screen_);
        device_->Boot();
        device_->WaitUntilIdle();
        Press(VK_ESCAPE); // the program window of talvo.exe, until Talvo brings its own image
        Press(VK_TSOFT1); // the Start launcher
        device_->Screen().Update(true);
    }
    ~BenchDevice() {
        device_->PowerOff();
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    void Press(BYTE key) {
        device::SendKeyDown(key);
        device_->WaitUntilIdle();
        device::SendKeyUp(key);
        device_->WaitUntilIdle();
    }

    device::Device& Get() { return *device_; }

private:
    std::filesystem::path folder_;
    device::HeadlessScreen screen_;
    std::unique_ptr<device::Device> device_;
};

// From the key going down to the composed frame that shows its effect: the key reaches the
// launcher's queue, the launcher repaints, the compositor composes windows and strips.
void BM_KeyPressToFrame(benchmark::State& state, device::ScreenMode mode) {
    BenchDevice bench(mode);
    bool down = true;
    std::uint64_t frames = 0;
    for (auto _ : state) {
        const BYTE key = down ? VK_DOWN : VK_UP;
        down = !down;
        device::SendKeyDown(key);
        bench.Get().WaitUntilIdle();
        frames += bench.Get().Screen().Update() ? 1 : 0;
        state.PauseTiming();
        device::SendKeyUp(key);
        bench.Get().WaitUntilIdle();
        bench.Get().Screen().Update();
        state.ResumeTiming();
    }
    state.counters["frames"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
}
BENCHMARK_CAPTURE(BM_KeyPressToFrame, 240x320, device::ScreenMode{240, 320, 96})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_KeyPressToFrame, 480x640, device::ScreenMode{480, 640, 192})
    ->Unit(benchmark::kMicrosecond);

// The frame check of the window's loop when nothing changed: no frame is made.
void BM_UnchangedFrameCheck(benchmark::State& state) {
    BenchDevice bench(device::ScreenMode{240, 320, 96});
    for (auto _ : state)
        benchmark::DoNotOptimize(bench.Get().Screen().Update());
}
BENCHMARK(BM_UnchangedFrameCheck)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
