// Pictures: GIF, JPEG, BMP and PNG files decoded into pixel buffers, and PNG written back.
#pragma once

#include "platform/gdi/pixel_buffer.h"

#include <optional>
#include <string>
#include <string_view>

namespace gdi {

// Pictures wider or taller than this are refused before any pixel memory is taken, so that a
// hostile header cannot exhaust memory.
constexpr int kMaxPictureSide = 4096;

struct DecodedPicture {
    // Transparent and partly transparent pixels are blended onto white.
    PixelBuffer pixels;
    // Only for pictures with transparency: 0xFFFFFF where a pixel is mostly transparent (alpha
    // below one half), 0 where it is opaque, as an icon's mask has it.
    std::optional<PixelBuffer> mask;
};

// Decodes the first frame of a GIF, a JPEG, a BMP or a PNG, recognised by its content whatever
// its file name says. On failure, error (when given) says why: an unknown format, a damaged or
// truncated file, or a picture larger than kMaxPictureSide.
std::optional<DecodedPicture> DecodePictureWithMask(std::string_view bytes, std::string* error);
// The same, with the transparency blended onto white and the mask dropped.
std::optional<PixelBuffer> DecodePicture(std::string_view bytes, std::string* error);

// Writes the pixels as an 8-bit RGB PNG; false for an empty buffer.
bool EncodePng(const PixelBuffer& pixels, std::string& out);

} // namespace gdi
