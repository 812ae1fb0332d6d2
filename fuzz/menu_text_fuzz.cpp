// Fuzz target: arbitrary bytes as menu text. Whatever the text reader accepts and the builder
// writes must read back whole as the same entries, and show and build again as the same bytes.
#include "tools/menu_bytes.h"
#include "tools/menu_text.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const MenuTextResult parsed =
        ParseMenuText(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!parsed.errors.empty())
        return 0;
    const BuiltMenu built = BuildMenuBytes(parsed.entries);
    if (!built.errors.empty())
        return 0;
    const ReadMenu read = ReadMenuBytes(built.bytes);
    if (read.damaged || read.entries != parsed.entries)
        std::abort(); // A file written from text that reads back as something else.
    const MenuTextResult shown = ParseMenuText(FormatMenuText(read.entries));
    if (!shown.errors.empty() || BuildMenuBytes(shown.entries).bytes != built.bytes)
        std::abort(); // A file whose text does not build it again.
    return 0;
}
