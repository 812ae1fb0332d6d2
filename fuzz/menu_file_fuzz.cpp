// Fuzz target: arbitrary bytes as a menu file; whatever the reader keeps must write back and
// read back as the same bytes.
#include "fuzz/scratch_device.h"
#include "platform/kernel/journal.h"
#include "platform/kernel/process.h"
#include "talvo/menu/memory_menu_nodes.h"
#include "talvo/menu/menu_file.h"
#include "talvo/menu/menu_tree.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

const std::filesystem::path& DeviceFolder() {
    return fuzzing::ScratchDevice("menu-fuzz");
}

void WriteHostFile(const std::string& name, const void* data, std::size_t size) {
    fuzzing::WriteDeviceFile(DeviceFolder(), name, data, size);
}

// Loads the device file name and encodes what was read; false when it yields no root.
bool LoadAndEncode(const WCHAR* path, std::vector<BYTE>& bytes) {
    MenuTree tree(nullptr, std::make_unique<MemoryMenuNodes>());
    HTREEITEM root = tree.LoadMenuFile(path, MenuIndex::Right);
    if (!root)
        return false;
    if (!tree.WriteMenuSubtree(bytes, root, nullptr))
        std::abort(); // Something read that cannot be written back.
    AppendMenuWord(bytes, 0);
    return true;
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
    WriteHostFile("in.menu", data, size);
    std::vector<BYTE> once;
    if (!LoadAndEncode(u"\\in.menu", once))
        return 0;
    WriteHostFile("out.menu", once.data(), once.size());
    std::vector<BYTE> twice;
    if (!LoadAndEncode(u"\\out.menu", twice) || twice != once)
        std::abort(); // Written bytes that read back as something else.
    return 0;
}
