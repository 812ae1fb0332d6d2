// Files of the default device image that come from the source tree: the sample skins.
#pragma once

#include "platform/types.h"

#include <cstddef>
#include <span>

namespace device {

struct ImageFile {
    const WCHAR* devicePath;
    const unsigned char* bytes;
    std::size_t size;
};

std::span<const ImageFile> ImageFiles();

} // namespace device
