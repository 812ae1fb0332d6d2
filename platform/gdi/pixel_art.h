// Pictures written as rows of characters: the data of icon and bitmap resources.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace gdi {

// One colour of a picture's palette: the character that stands for it, and its 0x00RRGGBB value.
struct PixelArtColour {
    char key;
    std::uint32_t colour;
};

// One size of a picture: height rows of width characters each.
struct PixelArtImage {
    int width;
    int height;
    const char* const* rows;
};

// A picture at one or more sizes with the palette its characters name. An icon resource holds
// its 16 and 32 pixel versions; a bitmap resource holds one image. The transparent character
// is see-through in an icon and white in a bitmap, the colour image lists mask out.
struct PixelArt {
    const PixelArtImage* images;
    std::size_t imageCount;
    const PixelArtColour* palette;
    std::size_t paletteSize;
    char transparent;
};

// The colour a character names, or false for the transparent character and for characters the
// palette lacks.
constexpr bool PixelArtColourOf(const PixelArt& art, char key, std::uint32_t* colour) {
    if (key == art.transparent)
        return false;
    for (std::size_t i = 0; i < art.paletteSize; ++i) {
        if (art.palette[i].key == key) {
            *colour = art.palette[i].colour;
            return true;
        }
    }
    return false;
}

// True when the picture has at least one image, every image has height rows of exactly width
// characters, and every character is the transparent one or in the palette. Resources check
// this when they are compiled; the loaders check it again before they trust a picture.
constexpr bool IsWellFormed(const PixelArt& art) {
    if (!art.images || art.imageCount == 0 || (!art.palette && art.paletteSize != 0))
        return false;
    for (std::size_t i = 0; i < art.imageCount; ++i) {
        const PixelArtImage& image = art.images[i];
        if (image.width <= 0 || image.height <= 0 || !image.rows)
            return false;
        for (int y = 0; y < image.height; ++y) {
            if (!image.rows[y])
                return false;
            const std::string_view row = image.rows[y];
            if (row.size() != static_cast<std::size_t>(image.width))
                return false;
            for (char key : row) {
                std::uint32_t colour = 0;
                if (key != art.transparent && !PixelArtColourOf(art, key, &colour))
                    return false;
            }
        }
    }
    return true;
}

} // namespace gdi
