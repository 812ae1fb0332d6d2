// Fuzz target: arbitrary bytes as a CSV menu. An import that is accepted and written must read
// back whole as the entries it made.
#include "tools/csv_import.h"
#include "tools/menu_bytes.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const CsvImport imported =
        ImportCsvMenu(std::string_view(reinterpret_cast<const char*>(data), size), u"Talvo");
    if (!imported.errors.empty())
        return 0;
    const BuiltMenu built = BuildMenuBytes(imported.entries);
    if (!built.errors.empty())
        return 0;
    const ReadMenu read = ReadMenuBytes(built.bytes);
    if (read.damaged || read.entries != imported.entries)
        std::abort(); // An imported menu written as a file that reads back as something else.
    return 0;
}
