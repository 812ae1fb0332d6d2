// Fuzz target: arbitrary bytes as a batch file, read by the editor's reader, written back and
// read again, then run by the interpreter on a scratch device.
#include "fuzz/scratch_device.h"
#include "platform/kernel/journal.h"
#include "platform/kernel/process.h"
#include "talvo/batch/batch_file.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

const std::filesystem::path& DeviceFolder() {
    return fuzzing::ScratchDevice("batch-fuzz");
}

void WriteHostFile(const std::string& name, const std::string& bytes) {
    fuzzing::WriteDeviceFile(DeviceFolder(), name, bytes.data(), bytes.size());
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

// The device starts before the first input, so that what starting it allocates for good (the
// fallback faces' lookup among it) is not counted against an input.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    DeviceFolder();
    return 0;
}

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
