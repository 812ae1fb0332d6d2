// A scratch device for fuzz targets that read device files: one for the whole run, in a fresh
// host folder removed at exit, with the fuzzing thread as its program.
#pragma once

#include "platform/boot.h"
#include "platform/gdi/text_engine.h"
#include "platform/kernel/journal.h"
#include "platform/kernel/process.h"

#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fuzzing {

inline const std::filesystem::path*& ScratchFolderSlot() {
    static const std::filesystem::path* folder = nullptr;
    return folder;
}

// Starts the device on first use; name goes into the host folder's name.
inline const std::filesystem::path& ScratchDevice(const char* name) {
    const std::filesystem::path*& folder = ScratchFolderSlot();
    if (folder)
        return *folder;
    std::string pattern =
        (std::filesystem::temp_directory_path() / ("talvo-" + std::string(name) + "-XXXXXX"))
            .string();
    if (!mkdtemp(pattern.data()))
        std::abort();
    folder = new std::filesystem::path(pattern);
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(*ScratchFolderSlot(), ignored);
    });
    platform::PlatformConfig config;
    config.deviceFolder = *folder;
    if (!platform::StartPlatform(config).ok)
        std::abort();
    // The platform sorts the fallback faces on a thread of its own; waiting for them here keeps
    // that thread's allocations out of the inputs' runs, where the leak check would count them.
    gdi::text::WaitForFallbackFaces();
    // Events stay in the bounded in-memory record instead of a growing file.
    journal::Close();
    // Kept for the whole run; the process ends with the fuzzer.
    static kernel::AttachedProcess* process = new kernel::AttachedProcess(u"\\fuzz.exe");
    (void)process;
    return *folder;
}

// Writes bytes as the file name at the top of the scratch device's file system.
inline void WriteDeviceFile(const std::filesystem::path& device, const std::string& name,
                            const void* data, std::size_t size) {
    std::ofstream out(device / "fs" / name, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
}

} // namespace fuzzing
