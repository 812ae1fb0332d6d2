// The shell's picture loaders: a device file decoded into a bitmap.
#include "platform/shell/image_file.h"

#include "platform/gdi/picture.h"
#include "platform/gdi/surface_dc.h"
#include "platform/storage/storage.h"

#include <optional>
#include <string>

namespace {

// Reads a picture file whole, decodes it and turns the pixels into a bitmap. Both public loaders
// go through Load and differ only in whether the content must begin with "BM".
bool IsBmp(std::string_view bytes) {
    return bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M';
}

HBITMAP Load(LPCWSTR path, bool bmpOnly) {
    if (!path || !*path) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    std::optional<std::string> bytes = storage::ReadWholeFile(path, shell::kImageFileLimit);
    if (!bytes)
        return nullptr;
    // Tested before decoding, so that a PNG named "photo.bmp" is refused here even though
    // SHLoadImageFile takes it.
    if (bmpOnly && !IsBmp(*bytes)) {
        SetLastError(ERROR_BAD_FORMAT);
        return nullptr;
    }
    std::optional<gdi::PixelBuffer> pixels = gdi::DecodePicture(*bytes, nullptr);
    if (!pixels) {
        SetLastError(ERROR_BAD_FORMAT);
        return nullptr;
    }
    HBITMAP bitmap = gdi::CreateBitmapFromPixels(std::move(*pixels));
    if (!bitmap)
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return bitmap;
}

} // namespace

HBITMAP SHLoadImageFile(LPCWSTR path) {
    return Load(path, false);
}

HBITMAP SHLoadDIBitmap(LPCWSTR path) {
    return Load(path, true);
}
