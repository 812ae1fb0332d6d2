// Picture files as bitmaps: the shell's image-file loaders.
#pragma once

#include "platform/gdi/gdi.h"
#include "platform/types.h"

#include <cstddef>

// Loads a GIF, JPEG, PNG or BMP file (recognised by its content) as a 32-bit bitmap that the
// caller deletes; transparent parts are white. Null for a missing file (the file layer's error),
// a damaged or unknown picture, or one over 4096 pixels a side (ERROR_BAD_FORMAT).
HBITMAP SHLoadImageFile(LPCWSTR path);

// The same for BMP files only: any other content gives null with ERROR_BAD_FORMAT.
HBITMAP SHLoadDIBitmap(LPCWSTR path);

namespace shell {
// The largest picture file read, in bytes.
constexpr std::size_t kImageFileLimit = 16 * 1024 * 1024;
} // namespace shell
