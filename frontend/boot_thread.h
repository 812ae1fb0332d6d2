// The device's boot on a thread of its own while the window starts.
#pragma once

#include "device/device.h"

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace frontend {

class SdlScreen;

// The device's boot, on a thread of its own, while SDL loads, starts and makes the window on the
// main thread: the two take about as long. A device is only booted when there is a display to
// show it (without one talvo-device says how to run headless and leaves the folder alone), so
// the thread boots only once the main thread has found one (Go), and never after Cancel. Before
// that it draws the window's panel, and after the boot it composes the device's first frame
// into the canvas. Nothing here calls SDL or X; and the boot uses nothing of the C library's
// locale, which SDL sets and sets back while it starts.
class BootThread {
public:
    BootThread(device::Device& device, SdlScreen& screen);
    ~BootThread() { Cancel(); }
    BootThread(const BootThread&) = delete;
    BootThread& operator=(const BootThread&) = delete;

    // There is a display: the device boots.
    void Go() { Decide(true); }
    // No display: the device does not boot if it has not yet; waits for the thread.
    void Cancel();
    // Waits for the boot; only after Go.
    const device::BootResult& Finish();

private:
    void Run();

    void Decide(bool boot);

    device::Device& device_;
    SdlScreen& screen_;
    std::mutex mutex_;
    std::condition_variable decided_;
    std::optional<bool> decision_;
    device::BootResult result_;
    std::thread thread_;
};

} // namespace frontend
