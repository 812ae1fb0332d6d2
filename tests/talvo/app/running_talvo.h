// Talvo running on the device in a simulated process of its own, for tests that drive it.
#pragma once

#include "platform/kernel/scheduler.h"
#include "platform/registry/registry.h"
#include "platform/storage/storage.h"
#include "platform/window/window.h"
#include "talvo/app/talvo_image.h"
#include "tests/talvo/app/talvo_fixture.h"

#include <memory>
#include <string>

inline std::string RegistryText(HKEY root, const WCHAR* path, const WCHAR* name) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return "<no key>";
    WCHAR value[260] = {0};
    DWORD size = sizeof(value);
    const LONG result =
        RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size);
    RegCloseKey(key);
    return result == ERROR_SUCCESS ? WideToUtf8(value) : "<none>";
}

class RunningTalvo : public TalvoFixture {
protected:
    void SetUp() override {
        TalvoFixture::SetUp();
        kernel::SetClockMode(kernel::ClockMode::Virtual);
        CreateDirectoryW(u"\\Program Files", nullptr);
        CreateDirectoryW(u"\\Program Files\\Talvo", nullptr);
        RegisterTalvoProgram();
    }
    void TearDown() override {
        if (HWND main = RunningMainWindow()) {
            PostMessageW(main, WM_CLOSE, 0, 0);
            kernel::WaitForIdle();
        }
        TalvoFixture::TearDown();
    }

    // Starts the program file as the shell would and lets the device settle.
    std::shared_ptr<kernel::Process> Start(const WCHAR* commandLine) {
        auto started = kernel::StartProcess(kernel::FindProgramImage(kTalvoImageName), kProgramFile,
                                            commandLine);
        kernel::WaitForIdle();
        return started;
    }
    static HWND RunningMainWindow() { return FindWindowW(u"Dialog", u"Talvo"); }
};
