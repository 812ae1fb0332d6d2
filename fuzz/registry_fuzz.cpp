// Fuzz target: arbitrary bytes as a registry file; whatever reads must write back stably.
#include "platform/registry/registry_data.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    registry::RegistryData parsed;
    if (!registry::ParseRegText(bytes, parsed, nullptr))
        return 0;
    const std::string once = registry::FormatRegText(parsed);
    registry::RegistryData reparsed;
    std::string error;
    if (!registry::ParseRegText(once, reparsed, &error))
        std::abort(); // Written text that does not read back.
    if (registry::FormatRegText(reparsed) != once)
        std::abort(); // Written text that reads back as something else.
    return 0;
}
