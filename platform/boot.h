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
    // fs/ still lacks the default image: it was just made, or an earlier install of the image
    // did not finish. The device fills it in and then calls FinishImageInstall.
    bool imageMissing = false;
    // Problems a user should hear of, such as a damaged registry file kept aside.
    std::string report;
};

// The file in the device folder that says fs/ is not completely installed yet. It is written
// before fs/ is made and removed once the image is in, so that an install cut short by a kill or
// a power loss is finished at the next boot. A folder with fs/ and without it is installed.
inline constexpr const char* kImageIncompleteName = "fs.incomplete";

// Opens the device folder (creating fs/ and tmp/, the folder of the replacements' temporary
// files, when missing) and sets every floor up on it. Before any program runs, it removes the
// temporary files that interrupted whole-file replacements left in tmp/ and in the folder;
// fs/ is not read for them.
PlatformStatus StartPlatform(const PlatformConfig& config);
// Saves the registry and closes the journal.
void StopPlatform();

// Marks fs/ of the started folder as completely installed. False when the mark cannot be
// removed; the next boot then installs the missing files again.
bool FinishImageInstall();

// A boot is over when the device first goes idle. Programs that keep starting programs (a
// StartUp entry that starts itself, through any chain) would keep it from ever going idle:
// while a boot is not over, the platform starts at most this many programs, and refuses more.
inline constexpr int kBootStartLimit = 256;
// Waits until the device goes idle after StartPlatform and ends the boot. False, with the reason
// in *report and the journal's "boot.failed" event, when the boot reached the limit above; the
// device should then be powered off.
bool FinishBoot(std::string* report);

// A device program file names the image it runs on its first line: "program-image: NAME".
// A file without that line runs as the generic program window.
inline constexpr std::string_view kProgramImageTag = "program-image: ";
std::string ProgramFileContents(std::string_view imageName);
// The image a device program file runs; empty with the last error set when it cannot be read.
std::string ResolveProgramImage(const WideStr& devicePath);

} // namespace platform
