// Booting, ending and rebooting the device, and the stylus on its strips.
#include "device/device.h"

#include "device/keys.h"

#include "device/app_support.h"
#include "device/apps.h"
#include "device/default_image.h"
#include "device/shell_program.h"
#include "device/tray.h"
#include "platform/boot.h"
#include "platform/kernel/process.h"
#include "platform/shell/full_screen.h"
#include "platform/shell/power.h"
#include "platform/shell/screen_areas.h"
#include "platform/window/queue.h"
#include "platform/window/window_manager.h"

#include <cstdio>
#include <set>

namespace device {
namespace {

// How long programs get to end by themselves when the device goes down, in device time. The
// clock is virtual meanwhile, so this costs no host time while every program waits.
constexpr std::uint64_t kEndTimeout = 60000;

bool Contains(const RECT& rect, int x, int y) {
    return x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
}

void AddLine(std::string& report, const std::string& line) {
    if (line.empty())
        return;
    if (!report.empty())
        report += "\n";
    report += line;
}

} // namespace

Device::Device(DeviceConfig config, ScreenBackend& screen)
    : config_(std::move(config)), compositor_(screen) {}

Device::~Device() {
    if (running_)
        PowerOff();
    if (observing_)
        kernel::SetIdleObserver({});
}

BootResult Device::Boot() {
    BootResult result;
    // One process uses a device folder at a time: nothing in it is read before its lock is held.
    if (!folderLock_.Held()) {
        result.report = folderLock_.Acquire(config_.folder);
        if (!result.report.empty())
            return result;
    }
    window::SetScreen(config_.screen.width, config_.screen.height, config_.screen.dpi);

    platform::PlatformConfig platformConfig;
    platformConfig.deviceFolder = config_.folder;
    platformConfig.osMajorVersion = config_.osMajorVersion;
    platformConfig.clock = config_.clock;
    const platform::PlatformStatus status = platform::StartPlatform(platformConfig);
    AddLine(result.report, status.report);
    window::AddKeyFilter(&ApplicationButtonFilter);
    if (!status.ok)
        return result;
    running_ = true;
    if (status.imageMissing)
        AddLine(result.report, InstallDefaultImage());

    RegisterShellImage();
    RegisterApplicationImages();
    ResetDeviceVolume();
    shell::ResetDevicePowerStates();
    exitRequest_ = 0;
    shell::SetExitWindowsHandler([this](UINT flags) {
        if (flags & EWX_REBOOT)
            exitRequest_ = static_cast<int>(ExitRequest::Reboot);
        else if (flags & (EWX_POWEROFF | EWX_SHUTDOWN))
            exitRequest_ = static_cast<int>(ExitRequest::PowerOff);
    });

    PROCESS_INFORMATION info{};
    if (CreateProcessW(kShellProgram, u"", nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr,
                       &info)) {
        CloseHandle(info.hProcess);
    } else {
        // A device whose shell file was removed still boots its own shell.
        AddLine(result.report, "the shell file " + WideToUtf8(kShellProgram) +
                                   " cannot be run; starting the built-in shell");
        kernel::StartProcess(kernel::FindProgramImage("shell"), kShellProgram, u"");
    }
    // A boot whose programs keep starting programs never goes idle: it is reported and ended.
    std::string endless;
    if (!platform::FinishBoot(&endless)) {
        AddLine(result.report, endless);
        PowerOff();
        return result;
    }
    result.ok = true;
    return result;
}

void Device::EndAllPrograms() {
    const kernel::ClockMode mode = kernel::GetClockMode();
    kernel::SetClockMode(kernel::ClockMode::Virtual);

    // Each program's user-interface threads get the quit message, so that their message loops
    // end and the programs clean up (their mutexes and files) as at a normal exit.
    std::set<DWORD> threads;
    {
        std::lock_guard guard(window::WindowLock());
        for (HWND handle : window::ZOrder())
            if (window::Window* w = window::Find(handle))
                threads.insert(w->threadId);
    }
    for (DWORD thread : threads)
        PostThreadMessageW(thread, WM_QUIT, 0, 0);

    // A program has ended when its process has and each of those threads has closed its queue
    // (its windows are destroyed by then, with every message they expect).
    std::vector<std::shared_ptr<window::ThreadQueue>> queues;
    for (DWORD thread : threads)
        queues.push_back(window::QueueOf(thread));
    const auto processes = kernel::AllProcesses();
    {
        std::unique_lock lock(kernel::KernelLock());
        const std::function<bool()> allEnded = [&processes, &queues] {
            for (const auto& process : processes)
                if (!process->HasExited())
                    return false;
            for (const auto& queue : queues)
                if (queue->alive)
                    return false;
            return true;
        };
        kernel::BlockUntil(lock, allEnded, kernel::Now() + kEndTimeout);
        // A program that did not end is stopped where it waits: its threads never run again.
        for (const auto& process : processes) {
            if (!process->HasExited()) {
                std::fprintf(stderr, "talvo-device: %s did not end and was stopped\n",
                             WideToUtf8(process->ImagePath()).c_str());
                process->MarkExited(1);
            }
        }
        kernel::WakeWaiters();
    }
    window::ResetWindowSystem();
    kernel::SetClockMode(mode);
}

void Device::PowerOff() {
    if (!running_)
        return;
    shell::SetExitWindowsHandler({});
    EndAllPrograms();
    platform::StopPlatform();
    running_ = false;
}

BootResult Device::Reboot() {
    PowerOff();
    return Boot();
}

ExitRequest Device::TakeExitRequest() {
    return static_cast<ExitRequest>(exitRequest_.exchange(0));
}

bool Device::HandleExitRequest(BootResult* rebootResult) {
    switch (TakeExitRequest()) {
    case ExitRequest::None:
        return running_;
    case ExitRequest::PowerOff:
        PowerOff();
        return false;
    case ExitRequest::Reboot: {
        BootResult result = Reboot();
        if (rebootResult)
            *rebootResult = result;
        if (result.ok)
            WaitUntilIdle();
        return result.ok;
    }
    }
    return running_;
}

void Device::WaitUntilIdle() const {
    kernel::WaitForIdle();
}

void Device::SetIdleObserver(std::function<void()> observer) {
    observing_ = static_cast<bool>(observer);
    kernel::SetIdleObserver(std::move(observer));
}

bool Device::InStrips(int x, int y) const {
    return Contains(compositor_.TaskbarRect(), x, y) ||
           Contains(compositor_.SoftKeyBarRect(), x, y);
}

void Device::StripTap(int x, int y) {
    const RECT softKeys = compositor_.SoftKeyBarRect();
    if (Contains(softKeys, x, y)) {
        const SoftKeyBarView view = CurrentSoftKeyBar();
        const int index = shell::SoftKeyAt(view.bar, softKeys, POINT{x, y});
        if (index >= 0)
            PressSoftKey(index);
        return;
    }
    HWND front = ChromeWindow();
    if (front && shell::HasDoneButton(front) && Contains(compositor_.DoneButtonRect(), x, y))
        shell::PressDone(front);
}

void Device::StylusDown(int x, int y) {
    stylusDown_ = true;
    stylusInStrips_ = InStrips(x, y);
    if (!stylusInStrips_)
        window::StylusDown(x, y);
}

void Device::StylusUp(int x, int y) {
    stylusDown_ = false;
    if (stylusInStrips_) {
        stylusInStrips_ = false;
        if (InStrips(x, y))
            StripTap(x, y);
        return;
    }
    window::StylusUp(x, y);
}

void Device::StylusMove(int x, int y) {
    if (stylusDown_ && !stylusInStrips_)
        window::StylusMove(x, y);
}

void Device::Tap(int x, int y) {
    StylusDown(x, y);
    WaitUntilIdle();
    StylusUp(x, y);
}

void Device::TapAndHold(int x, int y) {
    if (InStrips(x, y)) {
        StripTap(x, y);
        return;
    }
    window::StylusTapAndHold(x, y);
}

} // namespace device
