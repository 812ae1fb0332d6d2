// Fuzzes the picture decoders with arbitrary bytes; a decoded picture is also written back as PNG.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/gdi/picture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto picture = gdi::DecodePictureWithMask(bytes, &error);
    if (!picture)
        return 0;
    if (picture->pixels.Width() > gdi::kMaxPictureSide ||
        picture->pixels.Height() > gdi::kMaxPictureSide)
        __builtin_trap();
    std::string png;
    if (picture->pixels.Width() * picture->pixels.Height() <= 64 * 64)
        gdi::EncodePng(picture->pixels, png);
    return 0;
}
