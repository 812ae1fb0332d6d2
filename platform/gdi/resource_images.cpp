// Icons and bitmaps from a module's resources, built from the pixel art the resources hold.
#include "platform/gdi/resource_images.h"

#include "platform/gdi/icon.h"
#include "platform/gdi/surface_dc.h"
#include "platform/kernel/resources.h"

#include <algorithm>
#include <cstdint>

namespace gdi {

int LargeIconSize() {
    return 32 * DeviceDpi() / 96;
}

namespace {

// The largest side a loaded picture may have, as for image lists.
constexpr int kMaxLoadedSide = 1024;

bool SizeInRange(int width, int height) {
    return width > 0 && height > 0 && width <= kMaxLoadedSide && height <= kMaxLoadedSide;
}

// Scales image to width x height with nearest neighbour. Transparent pixels become
// transparentColour in the image; the mask, when asked for, is white there and black elsewhere.
void Rasterise(const PixelArt& art, const PixelArtImage& image, int width, int height,
               std::uint32_t transparentColour, PixelBuffer* pixels, PixelBuffer* mask) {
    // 64-bit products, since a picture's own size is not bounded like the requested one.
    for (int y = 0; y < height; ++y) {
        const char* row = image.rows[std::int64_t{y} * image.height / height];
        for (int x = 0; x < width; ++x) {
            std::uint32_t colour = 0;
            const char key = row[std::int64_t{x} * image.width / width];
            const bool opaque = PixelArtColourOf(art, key, &colour);
            pixels->Set(x, y, opaque ? colour : transparentColour);
            if (mask)
                mask->Set(x, y, opaque ? 0x000000 : 0xFFFFFF);
        }
    }
}

const PixelArtImage* CheckedImage(const PixelArt* art, int width, int height) {
    if (!art || !IsWellFormed(*art)) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    if (!SizeInRange(width, height)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return ChoosePixelArtImage(*art, width);
}

} // namespace

const PixelArtImage* ChoosePixelArtImage(const PixelArt& art, int width) {
    const PixelArtImage* exact = nullptr;
    const PixelArtImage* larger = nullptr;
    const PixelArtImage* largest = nullptr;
    for (std::size_t i = 0; i < art.imageCount; ++i) {
        const PixelArtImage* image = &art.images[i];
        if (image->width == width && !exact)
            exact = image;
        if (image->width > width && (!larger || image->width < larger->width))
            larger = image;
        if (!largest || image->width > largest->width)
            largest = image;
    }
    // Scaling down from a larger version keeps more of the drawing than scaling a smaller one up.
    if (exact)
        return exact;
    return larger ? larger : largest;
}

HICON CreateIconFromPixelArt(const PixelArt& art, int width, int height) {
    const PixelArtImage* image = CheckedImage(&art, width, height);
    if (!image)
        return nullptr;
    // Transparent pixels are black in the image so that drawing, which ANDs the mask and XORs
    // the image, leaves the background as it was.
    PixelBuffer colour(width, height), mask(width, height);
    Rasterise(art, *image, width, height, 0x000000, &colour, &mask);
    HBITMAP colourBitmap = CreateBitmapFromPixels(std::move(colour));
    HBITMAP maskBitmap = CreateBitmapFromPixels(std::move(mask));
    HICON icon = nullptr;
    if (colourBitmap && maskBitmap) {
        ICONINFO info{TRUE, 0, 0, maskBitmap, colourBitmap};
        icon = CreateIconIndirect(&info);
    }
    if (colourBitmap)
        DeleteObject(colourBitmap);
    if (maskBitmap)
        DeleteObject(maskBitmap);
    return icon;
}

HBITMAP CreateBitmapFromPixelArt(const PixelArt& art, int width, int height) {
    const PixelArtImage* image = CheckedImage(&art, width, height);
    if (!image)
        return nullptr;
    PixelBuffer pixels(width, height);
    Rasterise(art, *image, width, height, 0xFFFFFF, &pixels, nullptr);
    return CreateBitmapFromPixels(std::move(pixels));
}

} // namespace gdi

namespace {

const gdi::PixelArt* FindArt(HINSTANCE instance, kernel::ResourceType type, LPCWSTR name) {
    return static_cast<const gdi::PixelArt*>(kernel::FindModuleResource(instance, type, name));
}

int LargestWidth(const gdi::PixelArt& art) {
    int largest = 0;
    for (std::size_t i = 0; i < art.imageCount; ++i)
        largest = std::max(largest, art.images[i].width);
    return largest;
}

// The size a zero width or height of an icon stands for: the other one, or both the default.
void ResolveSize(int* cx, int* cy, int defaultSize) {
    if (*cx == 0 && *cy == 0) {
        *cx = defaultSize;
        *cy = defaultSize;
    } else if (*cx == 0) {
        *cx = *cy;
    } else if (*cy == 0) {
        *cy = *cx;
    }
}

HICON LoadIconImage(HINSTANCE instance, LPCWSTR name, int cx, int cy, UINT flags) {
    const gdi::PixelArt* art = FindArt(instance, kernel::ResourceType::Icon, name);
    if (!art)
        return nullptr;
    if (!gdi::IsWellFormed(*art)) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    const int defaultSize = (flags & LR_DEFAULTSIZE) ? gdi::LargeIconSize() : LargestWidth(*art);
    ResolveSize(&cx, &cy, defaultSize);
    return gdi::CreateIconFromPixelArt(*art, cx, cy);
}

HBITMAP LoadBitmapImage(HINSTANCE instance, LPCWSTR name, int cx, int cy) {
    const gdi::PixelArt* art = FindArt(instance, kernel::ResourceType::Bitmap, name);
    if (!art)
        return nullptr;
    if (!gdi::IsWellFormed(*art)) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    const gdi::PixelArtImage& own = art->images[0];
    if (cx == 0)
        cx = own.width;
    if (cy == 0)
        cy = own.height;
    return gdi::CreateBitmapFromPixelArt(*art, cx, cy);
}

} // namespace

HICON LoadIconW(HINSTANCE instance, LPCWSTR name) {
    return LoadIconImage(instance, name, 0, 0, LR_DEFAULTSIZE);
}

HBITMAP LoadBitmapW(HINSTANCE instance, LPCWSTR name) {
    return LoadBitmapImage(instance, name, 0, 0);
}

HANDLE LoadImageW(HINSTANCE instance, LPCWSTR name, UINT type, int cx, int cy, UINT flags) {
    if (cx < 0 || cy < 0 || (flags & LR_LOADFROMFILE) ||
        (type != IMAGE_ICON && type != IMAGE_BITMAP)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (type == IMAGE_ICON)
        return LoadIconImage(instance, name, cx, cy, flags);
    return LoadBitmapImage(instance, name, cx, cy);
}
