// The device the program's benchmarks run Talvo's code on: a fresh folder in the host's temporary
// folder, the platform started on it with the virtual clock, the bench's thread running as
// talvo.exe, the small screen at 96 dpi, and a visible owner window of the bench's class, as the
// main dialog would be. Ended in the reverse order, and the folder removed.
#pragma once

#include "platform/boot.h"
#include "platform/controls/tree_view.h"
#include "platform/kernel/process.h"
#include "platform/window/window.h"
#include "platform/window/window_manager.h"
#include "talvo/menu/menu_item.h"
#include "talvo/res/resources.h"
#include "talvo/util/util.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <system_error>

namespace bench {

// An owner window procedure that does the main dialog's part in the tree view's ownership of the
// items: each deleted node's item is destroyed.
inline LRESULT TreeOwnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NOTIFY) {
        const auto* notice = reinterpret_cast<const NMTREEVIEWW*>(lParam);
        if (notice->hdr.code == TVN_DELETEITEMW)
            delete reinterpret_cast<MenuItem*>(notice->itemOld.lParam);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

class TalvoBenchDevice {
public:
    // Makes the folder; the bench writes the host files it needs into it before Start.
    explicit TalvoBenchDevice(const std::string& name) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / ("talvo-" + name + "-XXXXXX")).string();
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("cannot create a temporary folder");
        folder_ = pattern;
    }
    ~TalvoBenchDevice() {
        if (owner_)
            DestroyWindow(owner_);
        process_.reset();
        if (started_)
            platform::StopPlatform();
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    TalvoBenchDevice(const TalvoBenchDevice&) = delete;
    TalvoBenchDevice& operator=(const TalvoBenchDevice&) = delete;

    // Starts the platform and the program, and makes the owner window.
    void Start(const char16_t* ownerClass, WNDPROC ownerProc) {
        platform::PlatformConfig config;
        config.deviceFolder = folder_;
        config.clock = kernel::ClockMode::Virtual;
        if (!platform::StartPlatform(config).ok)
            throw std::runtime_error("the platform did not start");
        started_ = true;
        image_ = kernel::ProgramImage{"talvo-bench", nullptr, &TalvoResources()};
        process_ = std::make_unique<kernel::AttachedProcess>(u"\\Program Files\\Talvo\\talvo.exe",
                                                             u"", &image_);
        SetProgramInstance(GetModuleHandleW(nullptr));
        window::StartWindowSystem();
        window::SetScreen(240, 320, 96);
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = ownerProc;
        windowClass.lpszClassName = ownerClass;
        RegisterClassW(&windowClass); // kept from an earlier run when it fails
        owner_ = CreateWindowExW(0, ownerClass, u"Talvo", WS_VISIBLE, 0, 0, 240, 320, nullptr,
                                 nullptr, nullptr, nullptr);
    }

    const std::filesystem::path& Folder() const { return folder_; }
    HWND Owner() const { return owner_; }

private:
    std::filesystem::path folder_;
    bool started_ = false;
    kernel::ProgramImage image_;
    std::unique_ptr<kernel::AttachedProcess> process_;
    HWND owner_ = nullptr;
};

} // namespace bench
