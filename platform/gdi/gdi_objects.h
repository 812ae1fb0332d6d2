// Inside GDI: the object table behind the handles, device-context state and the pixel routines.
#pragma once

#include "platform/gdi/gdi.h"
#include "platform/gdi/pixel_buffer.h"
#include "platform/gdi/text_log.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>
#include <vector>

namespace gdi::detail {

enum class Kind { Dc, Bitmap, Brush, Pen, Font, Icon, ImageList };

struct Object {
    explicit Object(Kind k) : kind(k) {}
    virtual ~Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    Kind kind;
    HGDIOBJ handle = nullptr;
    bool stock = false;
    // How many DCs have this object selected; a deleted object lingers until that reaches zero.
    int selectCount = 0;
    bool deletePending = false;
};

// Monochrome bitmaps keep one pixel per entry too, always 0x000000 or 0xFFFFFF.
struct BitmapObject : Object {
    BitmapObject(PixelBuffer p, bool isMono)
        : Object(Kind::Bitmap), pixels(std::move(p)), mono(isMono) {}
    PixelBuffer pixels;
    bool mono;
    HDC selectedInto = nullptr;
};

struct BrushObject : Object {
    BrushObject(std::uint32_t c, bool isNull) : Object(Kind::Brush), colour(c), null(isNull) {}
    std::uint32_t colour; // 0x00RRGGBB
    bool null;
};

struct PenObject : Object {
    PenObject(int s, int w, std::uint32_t c) : Object(Kind::Pen), style(s), width(w), colour(c) {}
    int style;
    int width;
    std::uint32_t colour; // 0x00RRGGBB
};

struct FontObject;

// An icon's mask is monochrome; without a colour image it is twice the height, AND over XOR.
struct IconObject : Object {
    IconObject() : Object(Kind::Icon) {}
    PixelBuffer image;
    PixelBuffer mask;
    bool hasImage = false;
    int width = 0;
    int height = 0;
    BOOL isIcon = TRUE;
    DWORD hotspotX = 0;
    DWORD hotspotY = 0;
};

struct DcObject : Object {
    DcObject() : Object(Kind::Dc) {}
    // A surface DC draws into a buffer it does not own; a memory DC into its selected bitmap.
    PixelBuffer* surface = nullptr;
    // A window's DC keeps the window's pixels alive, even when the window is resized meanwhile.
    std::shared_ptr<const void> keepAlive;
    bool windowDc = false;
    POINT origin{0, 0};
    IntRect surfaceClip;
    BitmapObject* bitmap = nullptr;
    BrushObject* brush = nullptr;
    PenObject* pen = nullptr;
    FontObject* font = nullptr;
    COLORREF textColour = RGB(0, 0, 0);
    COLORREF bkColour = RGB(255, 255, 255);
    int bkMode = OPAQUE;
    POINT position{0, 0};
    // Where the texts drawn through the DC are recorded; null, as almost always, records nothing.
    TextLog* textLog = nullptr;
};

// All GDI state sits behind one mutex: the calls are short, and a single lock keeps selection,
// deletion and drawing consistent across the device's threads.
std::unique_lock<std::mutex> Lock();

// The table; every function below expects the lock to be held.
HGDIOBJ Add(std::unique_ptr<Object> object);
Object* Find(HGDIOBJ handle);
template <class T> T* FindAs(HGDIOBJ handle, Kind kind) {
    Object* object = Find(handle);
    if (!object || object->kind != kind || object->deletePending)
        return nullptr;
    return static_cast<T*>(object);
}
// Removes the object now, or once it is no longer selected anywhere.
void Release(Object* object);
// Undoes one selection of the object, finishing a pending deletion.
void Deselect(Object* object);

DcObject* FindDc(HDC dc);
BitmapObject* FindBitmap(HBITMAP bitmap);
BitmapObject* DefaultBitmap();
BrushObject* StockBrush(int index);
PenObject* StockPen(int index);
FontObject* StockFont(int index);

// Colour conversion between COLORREF (0x00BBGGRR) and pixels (0x00RRGGBB).
constexpr std::uint32_t ToPixel(COLORREF colour) {
    return ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
}
constexpr COLORREF ToColorRef(std::uint32_t pixel) {
    return ((pixel >> 16) & 0xFF) | (pixel & 0xFF00) | ((pixel & 0xFF) << 16);
}
// A colour as a monochrome bitmap holds it: white when it is nearer white than black.
constexpr std::uint32_t ToMono(std::uint32_t pixel) {
    const std::uint32_t r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
    return (r * 30 + g * 59 + b * 11) >= 128 * 100 ? 0xFFFFFFu : 0u;
}

// Where a DC draws: its pixels, the offset from DC to buffer coordinates, and the clip in buffer
// coordinates (already inside the buffer).
struct Target {
    PixelBuffer* pixels = nullptr;
    bool mono = false;
    int offsetX = 0;
    int offsetY = 0;
    IntRect clip;
    // A window's pixels are drawn only while WindowPixelsLock is held shared: for as long as the
    // drawing call keeps its target.
    std::shared_lock<std::shared_mutex> hold = {};
};
Target TargetOf(const DcObject& dc);
// Fills a rectangle given in buffer coordinates, clipped.
void FillPixels(const Target& target, IntRect rect, std::uint32_t colour);

// A source of a blit: pixels, whether they are monochrome, and the background colour that maps
// to white when colour pixels are blitted into a monochrome target.
struct Source {
    const PixelBuffer* pixels = nullptr;
    bool mono = false;
    COLORREF bkColour = RGB(255, 255, 255);
};
// The raster operation on rectangles in buffer coordinates; dest is clipped, the source parts
// outside the source buffer are left out. textColour and bkColour colour a monochrome source
// in a colour target; pattern is the brush colour (null: no pattern, the operation is skipped
// when it needs one). The source is scaled (nearest neighbour) when the rectangles differ in
// size; a negative source size mirrors.
struct BlitColours {
    COLORREF textColour = RGB(0, 0, 0);
    COLORREF bkColour = RGB(255, 255, 255);
    const std::uint32_t* pattern = nullptr;
};
void Blit(const Target& target, IntRect dest, const Source* source, int sourceX, int sourceY,
          int sourceWidth, int sourceHeight, DWORD rop, const BlitColours& colours);

// A picture with a mask: mask rows from maskTop (monochrome), image rows from imageTop.
struct MaskedImage {
    const PixelBuffer* image = nullptr;
    bool imageMono = false;
    int imageTop = 0;
    const PixelBuffer* mask = nullptr;
    int maskTop = 0;
    int width = 0;
    int height = 0;
};
// Draws it scaled to dest (buffer coordinates): with both parts, the mask ANDed and then the
// image XORed; with one part, that part copied.
void DrawMasked(const Target& target, const IntRect& dest, const MaskedImage& picture,
                bool drawMask, bool drawImage);

// Whether a raster operation reads the source or the pattern.
constexpr bool RopUsesSource(DWORD rop) {
    const DWORD code = (rop >> 16) & 0xFF;
    return ((code >> 2) ^ code) & 0x33;
}
constexpr bool RopUsesPattern(DWORD rop) {
    const DWORD code = (rop >> 16) & 0xFF;
    return ((code >> 4) ^ code) & 0x0F;
}

} // namespace gdi::detail
