// The emulated Pocket PC: one device folder booted with the shell, its screen, buttons and stylus.
#pragma once

#include "device/folder_lock.h"
#include "device/screen.h"
#include "platform/kernel/scheduler.h"

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace device {

struct DeviceConfig {
    std::filesystem::path folder;
    ScreenMode screen;
    DWORD osMajorVersion = 5;
    kernel::ClockMode clock = kernel::ClockMode::Virtual;
};

struct BootResult {
    bool ok = false;
    // What a user should hear of: a damaged registry kept aside, a default image file that could
    // not be written, a shell that would not start. Lines separated by newlines.
    std::string report;
};

// What a program asked for through ExitWindowsEx.
enum class ExitRequest { None, PowerOff, Reboot };

class Device {
public:
    // The screen back end must outlive the device.
    Device(DeviceConfig config, ScreenBackend& screen);
    ~Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    // Starts the platform on the folder (filling in the default image when it has no fs/ yet)
    // and the shell, which starts the programs of the StartUp folder.
    BootResult Boot();
    // Ends every program and stops the platform; the folder keeps fs/ and registry.reg.
    void PowerOff();
    // Ends every program and boots again.
    BootResult Reboot();
    bool Running() const { return running_; }

    // The request that ExitWindowsEx made since the last call; taking it clears it.
    ExitRequest TakeExitRequest();
    // Carries out a pending ExitWindowsEx request: true when the device is still running after
    // it (nothing asked, or a reboot), false after a power off.
    bool HandleExitRequest(BootResult* rebootResult = nullptr);

    // Blocks until every device thread waits (the device is idle).
    void WaitUntilIdle() const;

    // Called each time the device goes idle after it ran: what it drew is drawn, and a front end
    // composes its frame then (Screen().Update()) instead of polling. It runs on the device
    // thread that went to wait, so it must only wake the front end, never call into the device.
    // Kept across a reboot; the device removes it when it is destroyed.
    void SetIdleObserver(std::function<void()> observer);

    // Stylus input on the screen: the soft-key bar and the taskbar's Done button belong to the
    // device, everything else goes to the window under the stylus.
    void StylusDown(int x, int y);
    void StylusUp(int x, int y);
    // The stylus moved while down; a stroke that went down on the soft-key bar or the taskbar
    // stays with them and moves nothing, and so does a move while the stylus is up.
    void StylusMove(int x, int y);
    void Tap(int x, int y);
    void TapAndHold(int x, int y);

    Compositor& Screen() { return compositor_; }
    const DeviceConfig& Config() const { return config_; }

private:
    void EndAllPrograms();
    bool InStrips(int x, int y) const;
    void StripTap(int x, int y);

    DeviceConfig config_;
    // Held from the first boot to the device's end, reboots included.
    FolderLock folderLock_;
    Compositor compositor_;
    bool running_ = false;
    std::atomic<int> exitRequest_{0};
    // Where the stylus went down: strips taps act when the stylus is lifted on them.
    bool stylusInStrips_ = false;
    // Between StylusDown and StylusUp: only then do moves reach the windows.
    bool stylusDown_ = false;
    bool observing_ = false;
};

} // namespace device
