// Fuzz target: arbitrary bytes as batch text and as a batch file. Text that builds must show and
// build again as the same bytes; a file must show as text that builds it byte for byte; and the
// text's reading of each line must be the device's own line reader's.
#include "fuzz/scratch_device.h"
#include "platform/storage/storage.h"
#include "talvo/batch/batch_file.h"
#include "tools/batch_text.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

const std::filesystem::path& DeviceFolder() {
    return fuzzing::ScratchDevice("batch-text-fuzz");
}

// The device's line reader over bytes, line by line against what the text made of them.
void ExpectTheDevicesLines(const std::string& bytes) {
    fuzzing::WriteDeviceFile(DeviceFolder(), "in.btr", bytes.data(), bytes.size());
    const std::vector<BatchLineRead> expected = ReadBatchLines(bytes);
    WFILE* file = _wfopen(u"\\in.btr", u"rb");
    if (!file)
        std::abort();
    fseek(file, 2, SEEK_SET);
    BatchLineReader reader(file);
    BatchLine line;
    std::size_t at = 0;
    while (reader.Next(line)) {
        if (at == expected.size() || line.kind != expected[at].kind)
            std::abort(); // A line the text does not see, or sees with another letter.
        const WideStr& text = expected[at].text;
        const bool overLong = text.size() > static_cast<std::size_t>(kBatchTextSize - 1);
        if (line.overLong != overLong ||
            WideView(line.text) != WideView(text).substr(0, kBatchTextSize - 1))
            std::abort(); // A text the device reads otherwise.
        ++at;
    }
    fclose(file);
    if (at != expected.size())
        std::abort(); // A line the device does not see.
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    DeviceFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);

    const BuiltBatch built = BuildBatchBytes(input);
    if (built.errors.empty()) {
        const BuiltBatch again = BuildBatchBytes(FormatBatchText(built.bytes));
        if (!again.errors.empty() || again.bytes != built.bytes)
            std::abort(); // A built file whose text does not build it again.
    }

    const BuiltBatch shown = BuildBatchBytes(FormatBatchText(input));
    if (!shown.errors.empty() || shown.bytes != input)
        std::abort(); // A file whose text does not give back its bytes.
    CheckBatchBytes(input);
    ExpectTheDevicesLines(input);
    return 0;
}
