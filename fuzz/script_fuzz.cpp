// Fuzz target: arbitrary bytes as a talvo-device script, each line parsed, and as a program's
// command line split into its arguments.
#include "device/app_support.h"
#include "device/script.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    while (!text.empty()) {
        const auto end = text.find('\n');
        device::ParseScriptLine(text.substr(0, end));
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    device::SplitArguments(Utf8ToWide(std::string_view(reinterpret_cast<const char*>(data), size)));
    return 0;
}
