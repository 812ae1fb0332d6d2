// Fuzz target: arbitrary bytes as a shortcut file, and the command line it yields split apart.
#include "platform/shell/shortcut.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::optional<WideStr> commandLine = shell::ParseShortcut(bytes);
    if (commandLine) {
        WideStr program;
        WideStr arguments;
        shell::SplitCommandLine(*commandLine, program, arguments);
    }
    return 0;
}
