// The boot thread of the talvo-device window.
#include "frontend/boot_thread.h"

#include "frontend/sdl_screen.h"

namespace frontend {

BootThread::BootThread(device::Device& device, SdlScreen& screen)
    : device_(device), screen_(screen) {
    // Run uses the other members, so the thread starts only once they are all built.
    thread_ = std::thread([this] { Run(); });
}

void BootThread::Cancel() {
    Decide(false);
    if (thread_.joinable())
        thread_.join();
}

const device::BootResult& BootThread::Finish() {
    if (thread_.joinable())
        thread_.join();
    // Run writes result_ without the lock; the join makes it readable here.
    return result_;
}

void BootThread::Run() {
    screen_.DrawPanel();
    {
        std::unique_lock lock(mutex_);
        // The predicate catches a decision made while the panel was still being drawn.
        decided_.wait(lock, [this] { return decision_.has_value(); });
        if (!*decision_)
            return;
    }
    result_ = device_.Boot();
    if (result_.ok)
        device_.Screen().Update();
}

void BootThread::Decide(bool boot) {
    {
        std::lock_guard guard(mutex_);
        // The first decision stands: after Go, Cancel only waits for the boot to end.
        if (!decision_)
            decision_ = boot;
    }
    decided_.notify_one();
}

} // namespace frontend
