// Block transfers: raster operations between pixel buffers, with colour and monochrome mixing.
#include "platform/gdi/gdi_objects.h"

#include <cstring>
#include <optional>

namespace gdi::detail {

namespace {

// The ternary raster operation: bit (P << 2 | S << 1 | D) of code says what a result bit is for
// that combination of pattern, source and destination bits.
std::uint32_t ApplyRop(std::uint32_t code, std::uint32_t p, std::uint32_t s, std::uint32_t d) {
    // These codes give the same result as the sum of terms below and skip its loop. For example
    // 0x66 has bits 1, 2, 5 and 6 set, which are the terms where exactly one of source and
    // destination is 1, so it is s ^ d.
    switch (code) {
    case 0x00:
        return 0;
    case 0xFF:
        return 0xFFFFFFu;
    case 0xCC:
        return s;
    case 0x88:
        return s & d;
    case 0xEE:
        return s | d;
    case 0x66:
        return s ^ d;
    case 0xF0:
        return p;
    case 0x55:
        return ~d & 0xFFFFFFu;
    default:
        break;
    }
    // Each set bit of the code adds one term that is 1 only where the three inputs match that
    // combination. For 0x5A the terms are 1, 3, 4 and 6: the first two give ~p & d, the last two p
    // & ~d, together p ^ d whatever s holds.
    std::uint32_t result = 0;
    for (std::uint32_t term = 0; term < 8; ++term) {
        if (!(code & (1u << term)))
            continue;
        result |= ((term & 4) ? p : ~p) & ((term & 2) ? s : ~s) & ((term & 1) ? d : ~d);
    }
    // The complements above also set the top byte, so it is cut off to keep a pixel at 24 bits.
    return result & 0xFFFFFFu;
}

// Nearest-neighbour source index for destination index i of n, source length m.
int MapIndex(int i, int n, int m, bool mirror) {
    // This samples at the centre of the destination pixel, (i + 1/2) * m / n, kept in integers by
    // doubling. With n = 4 and m = 2, indices 0 to 3 give 0, 0, 1, 1; with n = 2 and m = 4 they
    // give 1 and 3. For 0 <= i < n the result stays within 0 to m - 1, and the 64-bit product
    // keeps large sizes from overflowing.
    const int v = static_cast<int>((2LL * i + 1) * m / (2LL * n));
    return mirror ? m - 1 - v : v;
}

} // namespace

// Both rectangles are in buffer coordinates here, with the DC offsets already added. The
// destination must run left to right and top to bottom; a mirrored copy is asked for by a negative
// source width or height.
void Blit(const Target& target, IntRect dest, const Source* source, int sourceX, int sourceY,
          int sourceWidth, int sourceHeight, DWORD rop, const BlitColours& colours) {
    if (!target.pixels || dest.Empty())
        return;
    const IntRect clipped = dest.Intersect(target.clip);
    if (clipped.Empty())
        return;
    // The operation code is the third byte of the rop value: SRCCOPY, 0x00CC0020, gives 0xCC.
    const std::uint32_t code = (rop >> 16) & 0xFF;
    const bool useSource = RopUsesSource(rop);
    if (useSource && (!source || !source->pixels || sourceWidth == 0 || sourceHeight == 0))
        return;
    // A null brush leaves the pattern pointer null, and an operation that needs a pattern then
    // draws nothing.
    if (RopUsesPattern(rop) && !colours.pattern)
        return;
    const std::uint32_t pattern =
        colours.pattern ? (target.mono ? ToMono(*colours.pattern) : *colours.pattern) : 0;

    // The directions must be noted before the sizes are made positive. A source at 10 with width
    // -4 becomes one at 6 with width 4, and MapIndex then reads columns 9, 8, 7, 6 for a
    // destination four pixels wide.
    const bool mirrorX = sourceWidth < 0, mirrorY = sourceHeight < 0;
    if (mirrorX) {
        sourceX += sourceWidth;
        sourceWidth = -sourceWidth;
    }
    if (mirrorY) {
        sourceY += sourceHeight;
        sourceHeight = -sourceHeight;
    }
    // The test uses the whole destination, not the clipped part, so clipping a plain copy does not
    // turn it into a scaled one.
    const bool scaled =
        mirrorX || mirrorY || sourceWidth != dest.Width() || sourceHeight != dest.Height();

    // Without a source, each pixel depends only on the pattern and on what is already there, so 0
    // stands in for the source.
    if (!useSource) {
        for (int y = clipped.top; y < clipped.bottom; ++y) {
            std::uint32_t* row = target.pixels->Row(y);
            for (int x = clipped.left; x < clipped.right; ++x)
                row[x] = ApplyRop(code, pattern, 0, row[x]);
        }
        return;
    }

    const PixelBuffer& pixels = *source->pixels;
    const std::uint32_t text = ToPixel(colours.textColour), back = ToPixel(colours.bkColour);
    const std::uint32_t sourceBack = ToPixel(source->bkColour);
    const bool monoToColour = source->mono && !target.mono;
    const bool colourToMono = !source->mono && target.mono;
    // A monochrome source takes the destination DC's colours: zero pixels become the text colour,
    // others the background colour. The other way round, pixels equal to the source DC's
    // background colour become white and the rest black.
    auto convert = [&](std::uint32_t raw) -> std::uint32_t {
        if (monoToColour)
            return raw ? back : text;
        if (colourToMono)
            return raw == sourceBack ? 0xFFFFFFu : 0u;
        return raw;
    };

    for (int y = clipped.top; y < clipped.bottom; ++y) {
        // Offsets count from the unclipped top, so a clipped blit shows the same part of the image
        // in the same place.
        const int dy = y - dest.top;
        const int sy = sourceY + (scaled ? MapIndex(dy, dest.Height(), sourceHeight, mirrorY) : dy);
        // Destination rows that map outside the source buffer keep their pixels.
        if (sy < 0 || sy >= pixels.Height())
            continue;
        const std::uint32_t* from = pixels.Row(sy);
        std::uint32_t* row = target.pixels->Row(y);
        if (!scaled) {
            // The run is cut to the columns the source really has. With dest.left 100, sourceX -5,
            // a source 20 wide and a clip of 100 to 150, it runs from 105 to 125 and starts at
            // source column 0.
            const int left = std::max(clipped.left, dest.left + (0 - sourceX));
            const int right = std::min(clipped.right, dest.left + (pixels.Width() - sourceX));
            if (left >= right)
                continue;
            const std::uint32_t* start = from + (sourceX + left - dest.left);
            // A plain copy between like formats needs no work per pixel. memcpy requires that the
            // two runs do not overlap, which StretchBlit ensures by copying the source first when
            // both DCs share a buffer.
            if (code == 0xCC && !monoToColour && !colourToMono) {
                std::memcpy(row + left, start, static_cast<std::size_t>(right - left) * 4);
                continue;
            }
            for (int x = left; x < right; ++x)
                row[x] = ApplyRop(code, pattern, convert(start[x - left]), row[x]);
            continue;
        }
        for (int x = clipped.left; x < clipped.right; ++x) {
            const int sx = sourceX + MapIndex(x - dest.left, dest.Width(), sourceWidth, mirrorX);
            if (sx < 0 || sx >= pixels.Width())
                continue;
            row[x] = ApplyRop(code, pattern, convert(from[sx]), row[x]);
        }
    }
}

} // namespace gdi::detail

using namespace gdi;
using namespace gdi::detail;

namespace {

BOOL StretchBlit(HDC dest, int x, int y, int width, int height, HDC sourceDc, int sourceX,
                 int sourceY, int sourceWidth, int sourceHeight, DWORD rop) {
    auto lock = Lock();
    DcObject* target = FindDc(dest);
    if (!target) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    const bool useSource = RopUsesSource(rop);
    // The source handle is looked up only when the operation reads a source, which lets PatBlt
    // pass a null one.
    DcObject* source = useSource ? FindDc(sourceDc) : nullptr;
    if (useSource && !source) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // A negative destination size is folded into the source, so only the source carries the
    // mirroring. x 10, width -4 with source 0, width 4 becomes x 6, width 4 with source 4, width
    // -4. If both widths were negative, the two flips cancel.
    if (width < 0) {
        x += width;
        width = -width;
        sourceX += sourceWidth;
        sourceWidth = -sourceWidth;
    }
    if (height < 0) {
        y += height;
        height = -height;
        sourceY += sourceHeight;
        sourceHeight = -sourceHeight;
    }
    if (width == 0 || height == 0 || sourceWidth == 0 || sourceHeight == 0)
        return TRUE;

    const Target to = TargetOf(*target);
    const IntRect destRect{x + to.offsetX, y + to.offsetY, x + to.offsetX + width,
                           y + to.offsetY + height};
    BlitColours colours{target->textColour, target->bkColour, nullptr};
    if (!target->brush->null)
        colours.pattern = &target->brush->colour;
    if (!useSource) {
        Blit(to, destRect, nullptr, 0, 0, width, height, rop, colours);
        return TRUE;
    }

    const Target from = TargetOf(*source);
    if (!from.pixels)
        return TRUE;
    Source input{from.pixels, from.mono, source->bkColour};
    int sx = sourceX + from.offsetX, sy = sourceY + from.offsetY;
    // Blitting within one buffer reads from a copy, so overlapping rectangles (scrolling) read
    // the pixels as they were before the blit.
    std::optional<PixelBuffer> copy;
    // The source size may still be negative here, so min and max put the edges in order before
    // they are cut to the buffer.
    if (from.pixels == to.pixels) {
        const IntRect wanted =
            IntRect{std::min(sx, sx + sourceWidth), std::min(sy, sy + sourceHeight),
                    std::max(sx, sx + sourceWidth), std::max(sy, sy + sourceHeight)}
                .Intersect(from.pixels->Bounds());
        if (wanted.Empty())
            return TRUE;
        copy.emplace(wanted.Width(), wanted.Height());
        for (int row = 0; row < wanted.Height(); ++row)
            std::memcpy(copy->Row(row), from.pixels->Row(wanted.top + row) + wanted.left,
                        static_cast<std::size_t>(wanted.Width()) * 4);
        input.pixels = &*copy;
        // The source position is moved to the copy's own origin. A source at 20 becomes 0; one at
        // -3 stays -3, since the copy starts at column 0, and Blit still skips the three missing
        // columns.
        sx -= wanted.left;
        sy -= wanted.top;
    }
    Blit(to, destRect, &input, sx, sy, sourceWidth, sourceHeight, rop, colours);
    return TRUE;
}

} // namespace

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
            DWORD rop) {
    // Unlike StretchBlt, a negative size here does not mirror: it draws nothing and succeeds, as
    // long as the destination DC exists.
    if (width <= 0 || height <= 0) {
        auto lock = Lock();
        if (!FindDc(dest)) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        return TRUE;
    }
    return StretchBlit(dest, x, y, width, height, source, sourceX, sourceY, width, height, rop);
}

BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                int sourceWidth, int sourceHeight, DWORD rop) {
    return StretchBlit(dest, x, y, width, height, source, sourceX, sourceY, sourceWidth,
                       sourceHeight, rop);
}
