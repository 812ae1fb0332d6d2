// Icons: creation from bitmaps, their parts as new bitmaps, and masked drawing.
#include "platform/gdi/icon.h"

#include "platform/gdi/gdi_objects.h"

namespace gdi::detail {

// Each destination pixel becomes (background AND mask) XOR image. A white mask pixel with a black
// image pixel keeps the background, a black mask pixel gives the image colour, and white in both
// inverts the background. The caller must hold the GDI lock, since the target and picture only
// point at buffers owned elsewhere.
void DrawMasked(const Target& target, const IntRect& dest, const MaskedImage& picture,
                bool drawMask, bool drawImage) {
    // Masks are drawn black on white whatever colours the DC has selected for text.
    const BlitColours blackOnWhite{RGB(0, 0, 0), RGB(255, 255, 255), nullptr};
    const Source mask{picture.mask, true, RGB(255, 255, 255)};
    const Source image{picture.image, picture.imageMono, RGB(255, 255, 255)};
    auto draw = [&](const Source& part, int top, DWORD rop) {
        Blit(target, dest, &part, 0, top, picture.width, picture.height, rop, blackOnWhite);
    };
    // The one-pass loop below indexes rows directly, so the part must cover the whole picture from
    // its top row. A part that is too small goes through Blit instead, which leaves out whatever
    // lies outside the source.
    auto holds = [&](const PixelBuffer* part, int top) {
        return part->Width() >= picture.width && top >= 0 && part->Height() >= top + picture.height;
    };
    // The common case, an icon at its own size in a colour target, in one pass.
    if (drawMask && drawImage && target.pixels && !target.mono && !picture.imageMono &&
        dest.Width() == picture.width && dest.Height() == picture.height &&
        holds(picture.mask, picture.maskTop) && holds(picture.image, picture.imageTop)) {
        // The clip already lies inside the buffer, so intersecting with it bounds every write.
        // With dest.left at -5 and the clip starting at 0, from becomes 5 and drawing starts at
        // the sixth column of the picture.
        const IntRect clipped = dest.Intersect(target.clip);
        for (int y = clipped.top; y < clipped.bottom; ++y) {
            const int from = clipped.left - dest.left;
            const std::uint32_t* m = picture.mask->Row(picture.maskTop + y - dest.top) + from;
            const std::uint32_t* i = picture.image->Row(picture.imageTop + y - dest.top) + from;
            std::uint32_t* row = target.pixels->Row(y) + clipped.left;
            for (int x = 0; x < clipped.Width(); ++x)
                row[x] = (row[x] & m[x]) ^ i[x];
        }
        return;
    }
    // The AND has to come first: it blackens the pixels the image will cover. Done after the XOR,
    // it would erase the image wherever the mask is black.
    if (drawMask && drawImage) {
        draw(mask, picture.maskTop, SRCAND);
        draw(image, picture.imageTop, SRCINVERT);
    } else if (drawMask) {
        draw(mask, picture.maskTop, SRCCOPY);
    } else if (drawImage) {
        draw(image, picture.imageTop, SRCCOPY);
    }
}

} // namespace gdi::detail

using namespace gdi;
using namespace gdi::detail;

namespace {

// Copies the top-left width x height of a bitmap; parts the bitmap lacks stay fill.
PixelBuffer CopyPart(const PixelBuffer& from, int width, int height, bool toMono,
                     std::uint32_t fill) {
    PixelBuffer to(width, height, fill);
    // Only the overlap is read, so a source smaller than the requested size is never indexed past
    // its edge.
    const int rows = std::min(height, from.Height()), columns = std::min(width, from.Width());
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < columns; ++x)
            to.Set(x, y, toMono ? ToMono(from.At(x, y)) : from.At(x, y));
    }
    return to;
}

// The result borrows the icon's buffers and is good only while the lock is held and the icon
// exists. Without a colour image both parts come from the mask buffer: for a 32-pixel-high icon
// the AND rows start at 0 and the XOR rows at 32.
MaskedImage PartsOf(const IconObject& icon) {
    MaskedImage picture;
    picture.mask = &icon.mask;
    picture.width = icon.width;
    picture.height = icon.height;
    if (icon.hasImage) {
        picture.image = &icon.image;
    } else {
        picture.image = &icon.mask;
        picture.imageMono = true;
        picture.imageTop = icon.height;
    }
    return picture;
}

} // namespace

HICON CreateIconIndirect(const ICONINFO* info) {
    auto lock = Lock();
    BitmapObject* mask = info ? FindBitmap(info->hbmMask) : nullptr;
    BitmapObject* colour = info && info->hbmColor ? FindBitmap(info->hbmColor) : nullptr;
    // A null info leaves mask null, so the first test ends the condition before info->hbmColor is
    // read.
    if (!mask || (info->hbmColor && !colour)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto icon = std::make_unique<IconObject>();
    icon->isIcon = info->fIcon;
    icon->hotspotX = info->xHotspot;
    icon->hotspotY = info->yHotspot;
    if (colour) {
        icon->width = colour->pixels.Width();
        icon->height = colour->pixels.Height();
        icon->image = colour->pixels;
        icon->hasImage = true;
        // The colour bitmap sets the icon's size. Where the mask is smaller, the missing part is
        // filled with black, which makes the image opaque there.
        icon->mask = CopyPart(mask->pixels, icon->width, icon->height, true, 0);
    } else {
        // The two halves share this bitmap, so one row would give an icon of height 0. An odd
        // height loses its last row: 33 rows give a 16-pixel-high icon and 32 copied rows.
        if (mask->pixels.Height() < 2) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        icon->width = mask->pixels.Width();
        icon->height = mask->pixels.Height() / 2;
        icon->mask = CopyPart(mask->pixels, icon->width, icon->height * 2, true, 0);
    }
    return static_cast<HICON>(Add(std::move(icon)));
}

BOOL DestroyIcon(HICON icon) {
    auto lock = Lock();
    IconObject* found = FindAs<IconObject>(icon, Kind::Icon);
    if (!found) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    Release(found);
    return TRUE;
}

// An icon without a colour image returns its mask at double height and a null hbmColor, the same
// layout that CreateIconIndirect accepts, so the parts can be turned back into an equal icon.
BOOL GetIconInfo(HICON icon, ICONINFO* info) {
    auto lock = Lock();
    IconObject* found = FindAs<IconObject>(icon, Kind::Icon);
    if (!found || !info) {
        SetLastError(found ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    info->fIcon = found->isIcon;
    info->xHotspot = found->hotspotX;
    info->yHotspot = found->hotspotY;
    info->hbmMask = static_cast<HBITMAP>(Add(std::make_unique<BitmapObject>(found->mask, true)));
    info->hbmColor =
        found->hasImage
            ? static_cast<HBITMAP>(Add(std::make_unique<BitmapObject>(found->image, false)))
            : nullptr;
    return TRUE;
}

BOOL DrawIconEx(HDC dc, int x, int y, HICON icon, int width, int height, UINT /*step*/,
                HBRUSH flickerFreeBrush, UINT flags) {
    auto lock = Lock();
    DcObject* state = FindDc(dc);
    IconObject* found = FindAs<IconObject>(icon, Kind::Icon);
    if (!state || !found) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // At least one part must be asked for. Negative sizes are refused here, so the mirroring that
    // StretchBlt offers does not exist for icons.
    if ((flags & DI_NORMAL) == 0 || width < 0 || height < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (width == 0)
        width = found->width;
    if (height == 0)
        height = found->height;
    const Target target = TargetOf(*state);
    const IntRect dest{x + target.offsetX, y + target.offsetY, x + target.offsetX + width,
                       y + target.offsetY + height};
    // The fill goes before the icon so that white mask pixels show the brush colour instead of
    // what the DC held. A hollow brush, or a handle that is not a live brush, skips the fill and
    // the icon is still drawn.
    if (BrushObject* brush = FindAs<BrushObject>(flickerFreeBrush, Kind::Brush);
        brush && !brush->null)
        FillPixels(target, dest, brush->colour);
    DrawMasked(target, dest, PartsOf(*found), (flags & DI_MASK) != 0, (flags & DI_IMAGE) != 0);
    return TRUE;
}

// Takes no lock itself: DrawIconEx does, and the mutex is not recursive.
BOOL DrawIcon(HDC dc, int x, int y, HICON icon) {
    return DrawIconEx(dc, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL);
}
