// Start-up of every platform floor on one device folder.
#include "platform/boot.h"

#include "platform/controls/controls.h"
#include "platform/kernel/journal.h"
#include "platform/kernel/process.h"
#include "platform/menus/menus.h"
#include "platform/registry/registry.h"
#include "platform/storage/storage.h"

#include <system_error>

namespace platform {

std::string ProgramFileContents(std::string_view imageName) {
    return std::string(kProgramImageTag) + std::string(imageName) + "\n";
}

std::string ResolveProgramImage(const WideStr& devicePath) {
    constexpr std::size_t kProgramFileLimit = 64 * 1024;
    auto bytes = storage::ReadWholeFile(devicePath, kProgramFileLimit);
    if (!bytes)
        return {};
    std::string_view text(*bytes);
    if (!text.starts_with(kProgramImageTag))
        return kernel::kGenericImage;
    text.remove_prefix(kProgramImageTag.size());
    const auto end = text.find_first_of("\r\n");
    std::string name(text.substr(0, end));
    return name.empty() ? std::string(kernel::kGenericImage) : name;
}

PlatformStatus StartPlatform(const PlatformConfig& config) {
    PlatformStatus status;
    std::error_code error;
    const auto fs = config.deviceFolder / "fs";
    std::filesystem::create_directories(fs, error);
    if (error) {
        status.report = "cannot create " + fs.string() + ": " + error.message();
        return status;
    }
    kernel::SetClockMode(config.clock);
    kernel::ResetClock();
    kernel::SetOSMajorVersion(config.osMajorVersion);
    storage::SetRoot(fs);
    kernel::SetImageResolver(&ResolveProgramImage);
    journal::Open(config.deviceFolder / "journal.jsonl");

    std::string registryReport;
    if (!registry::Open(config.deviceFolder / "registry.reg", &registryReport))
        status.report = registryReport;
    controls::RegisterControlClasses();
    menus::RegisterMenuClasses();
    status.ok = true;
    return status;
}

void StopPlatform() {
    registry::Flush();
    registry::Close();
    journal::Close();
}

} // namespace platform
