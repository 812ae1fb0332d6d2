// Writes the program's own icon as the PNG files of a desktop icon theme, from the pixel art that
// the device shows, so that the desktop entry and the program cannot show different pictures.
//
//   make_icon FOLDER SIZE...   writes FOLDER/SIZExSIZE/apps/talvo-device.png for each SIZE
#include "platform/gdi/pixel_art.h"
#include "talvo/res/icons.h"
#include "talvo/res/resource_ids.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <png.h>

namespace {

const gdi::PixelArt* ProgramArt() {
    for (const kernel::Resource& resource : IconResources()) {
        if (resource.type == kernel::ResourceType::Icon && resource.id == IDI_PROGRAM)
            return static_cast<const gdi::PixelArt*>(resource.data);
    }
    return nullptr;
}

// The picture to draw a size from: the art's own picture of that size, else the largest that a
// whole factor enlarges to it, so that the pixel art stays sharp where a launcher shows big icons.
const gdi::PixelArtImage* ImageFor(const gdi::PixelArt& art, int size) {
    const gdi::PixelArtImage* best = nullptr;
    for (std::size_t i = 0; i < art.imageCount; ++i) {
        const gdi::PixelArtImage& image = art.images[i];
        if (image.width != image.height || size % image.width != 0)
            continue;
        if (!best || image.width > best->width)
            best = &image;
    }
    return best;
}

// A size in pixels from the command line, or 0.
int SizeOf(const char* text) {
    char* end = nullptr;
    const long size = std::strtol(text, &end, 10);
    return *text && *end == 0 && size > 0 && size <= 1024 ? static_cast<int>(size) : 0;
}

// Red, green, blue and alpha bytes, row by row; the transparent character is fully clear.
std::vector<unsigned char> Rgba(const gdi::PixelArt& art, const gdi::PixelArtImage& image,
                                int size) {
    const int factor = size / image.width;
    std::vector<unsigned char> pixels(static_cast<std::size_t>(size) * size * 4, 0);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            std::uint32_t colour = 0;
            if (!gdi::PixelArtColourOf(art, image.rows[y / factor][x / factor], &colour))
                continue;
            unsigned char* pixel = &pixels[(static_cast<std::size_t>(y) * size + x) * 4];
            pixel[0] = static_cast<unsigned char>(colour >> 16);
            pixel[1] = static_cast<unsigned char>(colour >> 8);
            pixel[2] = static_cast<unsigned char>(colour);
            pixel[3] = 0xFF;
        }
    }
    return pixels;
}

bool WritePng(const std::filesystem::path& path, int size, const std::vector<unsigned char>& rgba) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(size);
    image.height = static_cast<png_uint_32>(size);
    image.format = PNG_FORMAT_RGBA;
    if (png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr))
        return true;
    std::fprintf(stderr, "make_icon: cannot write %s: %s\n", path.c_str(), image.message);
    return false;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: make_icon FOLDER SIZE...\n");
        return 2;
    }
    const gdi::PixelArt* art = ProgramArt();
    if (!art || !gdi::IsWellFormed(*art)) {
        std::fprintf(stderr, "make_icon: the program's icon is missing from the resources\n");
        return 1;
    }
    for (int i = 2; i < argc; ++i) {
        const int size = SizeOf(argv[i]);
        if (size == 0) {
            std::fprintf(stderr, "make_icon: %s is no size in pixels\n", argv[i]);
            return 2;
        }
        const gdi::PixelArtImage* image = ImageFor(*art, size);
        if (!image) {
            std::fprintf(stderr, "make_icon: the program's icon has no picture for %dx%d\n", size,
                         size);
            return 1;
        }
        const std::string name = std::to_string(size) + "x" + std::to_string(size);
        const std::filesystem::path folder = std::filesystem::path(argv[1]) / name / "apps";
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        if (error) {
            std::fprintf(stderr, "make_icon: cannot make %s: %s\n", folder.c_str(),
                         error.message().c_str());
            return 1;
        }
        if (!WritePng(folder / "talvo-device.png", size, Rgba(*art, *image, size)))
            return 1;
    }
    return 0;
}
