// Brings the platform up on one device folder: its file system, registry, journal and clock.
#pragma once

#include "platform/kernel/scheduler.h"
#include "platform/text/wide.h"

#include <filesystem>
#include <string>

namespace platform {

struct PlatformConfig {
    std::filesystem::path deviceFolder; // holds fs/, registry.reg and journal.jsonl
    DWORD osMajorVersion = 5;
    kernel::ClockMode clock = kernel::ClockMode::Virtual;
};

struct PlatformStatus {
    bool ok = false;
    // Problems a user should hear of, such as a damaged registry file kept aside.
    std::string report;
};

// Opens the device folder (creating fs/ when missing) and sets every floor up on it.
PlatformStatus StartPlatform(const PlatformConfig& config);
// Saves the registry and closes the journal.
void StopPlatform();

// A device program file names the image it runs on its first line: "program-image: NAME".
// A file without that line runs as the generic program window.
inline constexpr std::string_view kProgramImageTag = "program-image: ";
std::string ProgramFileContents(std::string_view imageName);
// The image a device program file runs; empty with the last error set when it cannot be read.
std::string ResolveProgramImage(const WideStr& devicePath);

} // namespace platform
