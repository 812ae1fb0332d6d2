// Fuzz target: arbitrary bytes as a batch file, read by the editor's reader, written back and
// read again, then run by the interpreter on a scratch device.
#include "batch/batch_file.h"
#include "platform/boot.h"
#include "platform/kernel/journal.h"
#include "platform/kernel/process.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// One device for the whole run, in a fresh host folder removed at exit, with the fuzzing thread
// as its program.
const std::filesystem::path* deviceFolder = nullptr;

void RemoveDeviceFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(*deviceFolder, ignored);
}

const std::filesystem::path& DeviceFolder() {
    if (deviceFolder)
        return *deviceFolder;
    std::string pattern =
        (std::filesystem::temp_directory_path() / "talvo-batch-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        std::abort();
    deviceFolder = new std::filesystem::path(pattern);
    std::atexit(RemoveDeviceFolder);
    platform::PlatformConfig config;
    config.deviceFolder = *deviceFolder;
    if (!platform::StartPlatform(config).ok)
        std::abort();
    // Events stay in the bounded in-memory record instead of a growing file.
    journal::Close();
    // Kept for the whole run; the process ends with the fuzzer.
    static kernel::AttachedProcess* process = new kernel::AttachedProcess(u"\\fuzz.exe");
    (void)process;
    return *deviceFolder;
}

void WriteHostFile(const std::string& name, const std::string& bytes) {
    std::ofstream out(DeviceFolder() / "fs" / name, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string LoadAndEncode(const WCHAR* path) {
    std::vector<std::unique_ptr<BatchStep>> steps;
    LoadBatchSteps(path, steps);
    std::vector<const BatchStep*> list;
    for (const auto& step : steps)
        list.push_back(step.get());
    return EncodeBatchFile(list);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    DeviceFolder();
    WriteHostFile("in.btr", std::string(reinterpret_cast<const char*>(data), size));
    const std::string once = LoadAndEncode(u"\\in.btr");
    WriteHostFile("out.btr", once);
    if (LoadAndEncode(u"\\out.btr") != once)
        std::abort(); // Written steps that read back as something else.
    // The interpreter's pauses pass on the virtual clock, and its copies and deletions stay
    // inside the scratch device.
    RunBatchFile(u"\\in.btr");
    return 0;
}
