// Fuzz target: arbitrary bytes as a menu file; whatever the reader keeps must write back and
// read back as the same bytes.
#include "menu/memory_menu_nodes.h"
#include "menu/menu_file.h"
#include "menu/menu_tree.h"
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
        (std::filesystem::temp_directory_path() / "talvo-menu-fuzz-XXXXXX").string();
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

void WriteHostFile(const std::string& name, const void* data, std::size_t size) {
    std::ofstream out(DeviceFolder() / "fs" / name, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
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
