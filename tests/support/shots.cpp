// The one switch for the pictures tests write.
#include "tests/support/shots.h"

#include "platform/gdi/picture.h"

#include <cstdlib>
#include <fstream>
#include <string>

namespace testing_support {

// One environment variable, read anew on each call, decides whether pictures are written.
// WriteShot asks ShotPath for its target and ShotPath asks ShotFolder; a null folder becomes an
// empty path, which WriteShot reports as success.
const char* ShotFolder() {
    const char* folder = std::getenv(kShotsVariable);
    if (!folder || !*folder)
        return nullptr;
    std::error_code ignored;
    // A failure here is not reported at once: WriteShot then cannot open its file and returns
    // false.
    std::filesystem::create_directories(folder, ignored);
    return folder;
}

std::filesystem::path ShotPath(std::string_view name) {
    const char* folder = ShotFolder();
    if (!folder)
        return {};
    return std::filesystem::path(folder) / name;
}

bool WriteShot(const gdi::PixelBuffer& pixels, std::string_view name) {
    const std::filesystem::path path = ShotPath(name);
    if (path.empty())
        return true;
    std::string png;
    if (!gdi::EncodePng(pixels, png))
        return false;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(png.data(), static_cast<std::streamsize>(png.size()));
    return out.good();
}

} // namespace testing_support
