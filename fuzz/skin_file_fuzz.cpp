// Fuzz target: arbitrary bytes as a skin file, every key looked up and the whole file loaded.
#include "platform/boot.h"
#include "platform/gdi/text_engine.h"
#include "platform/kernel/process.h"
#include "platform/storage/storage.h"
#include "talvo/res/resources.h"
#include "talvo/skin/skin_file.h"
#include "talvo/skin/skin_style.h"
#include "talvo/util/util.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <unistd.h>

namespace {

constexpr const WCHAR* kSkinPath = u"\\fuzz.cfg";
constexpr const WCHAR* kKeys[] = {u"TextColor",
                                  u"LineColor",
                                  u"TextSelectedColor",
                                  u"BackGroundColor",
                                  u"BackGroundSelectedColor",
                                  u"Offset",
                                  u"Offset2",
                                  u"Option",
                                  u"TextFontStyle",
                                  u"SelectFontStyle",
                                  u""};

// The device the reader runs on: a fresh folder, and the fuzzer's thread as the program.
struct Device {
    Device() {
        folder = std::filesystem::temp_directory_path() /
                 ("talvo_skin_fuzz_" + std::to_string(static_cast<long>(::getpid())));
        std::filesystem::create_directories(folder);
        platform::PlatformConfig config;
        config.deviceFolder = folder;
        if (!platform::StartPlatform(config).ok)
            std::abort();
        // The fallback faces are sorted on a thread of their own; waited for here, what that
        // allocates for good is not counted against an input.
        gdi::text::WaitForFallbackFaces();
        image = kernel::ProgramImage{"talvo-fuzz", nullptr, &TalvoResources()};
        process = std::make_unique<kernel::AttachedProcess>(u"\\talvo.exe", u"", &image);
        SetProgramInstance(GetModuleHandleW(nullptr));
    }
    std::filesystem::path folder;
    kernel::ProgramImage image;
    std::unique_ptr<kernel::AttachedProcess> process;
};

Device& TheDevice() {
    static Device device;
    return device;
}

} // namespace

// The device starts before the first input, so that what starting it allocates for good is not
// counted against an input.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    TheDevice();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TheDevice();
    if (!storage::WriteFileAtomically(kSkinPath, data, size))
        std::abort();

    WFILE* file = _wfopen(kSkinPath, u"r");
    if (!file)
        std::abort();
    for (const WCHAR* key : kKeys) {
        WCHAR value[kSkinLineSize];
        const bool found = ReadSkinValue(file, kSkinSection, key, value);
        if (WideLength(value) >= kSkinLineSize || (!found && value[0] != 0))
            __builtin_trap();
        COLORREF colour = 0;
        if (!ParseSkinColor(value, &colour) && colour != SKIN_COLOR_NONE)
            __builtin_trap();
        if (colour != SKIN_COLOR_NONE && (colour >> 24) != 0)
            __builtin_trap();
        ParseSkinInteger(value);
    }
    fclose(file);

    SkinStyle style;
    style.Load(kSkinPath);
    return 0;
}
