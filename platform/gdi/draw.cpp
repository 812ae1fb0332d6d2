// Drawing into a DC: fills, rectangles, lines, single pixels and the DC's colours and modes.
#include "platform/gdi/gdi_objects.h"
#include "platform/gdi/surface_dc.h"

#include <cstdlib>
#include <utility>

namespace gdi::detail {

Target TargetOf(const DcObject& dc) {
    Target target;
    if (dc.surface && dc.windowDc)
        target.hold = std::shared_lock(WindowPixelsLock());
    if (dc.surface) {
        target.pixels = dc.surface;
        target.offsetX = dc.origin.x;
        target.offsetY = dc.origin.y;
        target.clip = dc.surfaceClip.Intersect(dc.surface->Bounds());
        return target;
    }
    if (!dc.bitmap)
        return target;
    target.pixels = &dc.bitmap->pixels;
    target.mono = dc.bitmap->mono;
    target.clip = dc.bitmap->pixels.Bounds();
    return target;
}

// The rectangle is in buffer coordinates, with its right and bottom edges left out. Clipping
// happens here, so callers may pass rectangles that reach outside the buffer.
void FillPixels(const Target& target, IntRect rect, std::uint32_t colour) {
    if (!target.pixels)
        return;
    rect = rect.Intersect(target.clip);
    if (rect.Empty())
        return;
    // The colour is reduced once, before the loops, so that a monochrome buffer receives only what
    // ToMono returns.
    if (target.mono)
        colour = ToMono(colour);
    for (int y = rect.top; y < rect.bottom; ++y)
        std::fill(target.pixels->Row(y) + rect.left, target.pixels->Row(y) + rect.right, colour);
}

} // namespace gdi::detail

std::shared_mutex& gdi::WindowPixelsLock() {
    // Never destroyed: device threads may still draw while the host process ends.
    static auto* lock = new std::shared_mutex;
    return *lock;
}

using namespace gdi;
using namespace gdi::detail;

namespace {

IntRect ToBuffer(const Target& target, int left, int top, int right, int bottom) {
    return {left + target.offsetX, top + target.offsetY, right + target.offsetX,
            bottom + target.offsetY};
}

// A pen point: one pixel, or a square of the pen's width centred on it.
void PlotPen(const Target& target, const PenObject& pen, int x, int y) {
    if (pen.width <= 1) {
        if (target.clip.Contains(x, y))
            target.pixels->Set(x, y, target.mono ? ToMono(pen.colour) : pen.colour);
        return;
    }
    // An odd width lies evenly about the point, and an even one reaches a pixel further left and
    // up: width 3 covers x - 1 to x + 1, width 4 covers x - 2 to x + 1.
    const int low = -(pen.width / 2);
    FillPixels(target, {x + low, y + low, x + low + pen.width, y + low + pen.width}, pen.colour);
}

// Bresenham from (x0, y0) towards (x1, y1) in buffer coordinates; the end point is not drawn,
// so that joined lines do not draw their shared points twice.
void DrawLine(const Target& target, const PenObject& pen, int x0, int y0, int x1, int y1) {
    // dy is kept negative, so one error term serves both axes. From (0, 0) to (3, 1), dx is 3, dy
    // is -1 and the error starts at 2; the points drawn are (0, 0), (1, 0) and (2, 1).
    const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int stepX = x0 < x1 ? 1 : -1, stepY = y0 < y1 ? 1 : -1;
    int error = dx + dy;
    while (x0 != x1 || y0 != y1) {
        PlotPen(target, pen, x0, y0);
        // The doubled error is taken once, before either step changes it. Both tests then judge
        // the same point, and when both pass the line moves diagonally.
        const int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x0 += stepX;
        }
        if (twice <= dx) {
            error += dx;
            y0 += stepY;
        }
    }
}

// PlotPen writes a one-pixel point without testing target.pixels, so LineTo has to ask this before
// it draws.
bool Drawable(const Target& target) {
    return target.pixels && !target.clip.Empty();
}

} // namespace

int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
    auto lock = Lock();
    DcObject* state = FindDc(dc);
    BrushObject* fill = FindAs<BrushObject>(brush, Kind::Brush);
    if (!state || !fill || !rect) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    const Target target = TargetOf(*state);
    // A null brush paints nothing but still counts as success.
    if (!fill->null)
        FillPixels(target, ToBuffer(target, rect->left, rect->top, rect->right, rect->bottom),
                   fill->colour);
    return 1;
}

BOOL Rectangle(HDC dc, int left, int top, int right, int bottom) {
    auto lock = Lock();
    DcObject* state = FindDc(dc);
    if (!state) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // The corners may come in any order; the inset and the edges below rely on left <= right and
    // top <= bottom.
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
    const Target target = TargetOf(*state);
    if (!Drawable(target) || right - left < 1 || bottom - top < 1)
        return TRUE;
    const PenObject& pen = *state->pen;
    const bool outlined = pen.style != PS_NULL;
    // Without a pen the filled area is one pixel smaller in each direction, as on the device.
    const IntRect inside = outlined ? IntRect{left + 1, top + 1, right - 1, bottom - 1}
                                    : IntRect{left, top, right - 1, bottom - 1};
    // The inside is filled before the frame, because a pen wider than one pixel also covers part
    // of the inside and must end up on top.
    if (!state->brush->null)
        FillPixels(target, ToBuffer(target, inside.left, inside.top, inside.right, inside.bottom),
                   state->brush->colour);
    if (!outlined)
        return TRUE;
    const IntRect frame = ToBuffer(target, left, top, right, bottom);
    // The pen's width is spread about the outermost row or column of the rectangle. For 0 to 10
    // and width 3, low is -1 and high is 2, so the top edge covers rows -1 to 1 and the right edge
    // columns 8 to 10.
    const int low = -(pen.width / 2), high = low + pen.width;
    const IntRect edges[] = {
        {frame.left + low, frame.top + low, frame.right - 1 + high, frame.top + high},
        {frame.left + low, frame.bottom - 1 + low, frame.right - 1 + high, frame.bottom - 1 + high},
        {frame.left + low, frame.top + low, frame.left + high, frame.bottom - 1 + high},
        {frame.right - 1 + low, frame.top + low, frame.right - 1 + high, frame.bottom - 1 + high},
    };
    // The edges overlap at the corners, which does no harm as they are filled with one plain
    // colour.
    for (const IntRect& edge : edges)
        FillPixels(target, edge, pen.colour);
    return TRUE;
}

BOOL MoveToEx(HDC dc, int x, int y, LPPOINT previous) {
    auto lock = Lock();
    DcObject* state = FindDc(dc);
    if (!state) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // The old position must be handed out before the new one replaces it. Positions are kept in DC
    // coordinates; LineTo adds the buffer offset when it draws.
    if (previous)
        *previous = state->position;
    state->position = {x, y};
    return TRUE;
}

BOOL LineTo(HDC dc, int x, int y) {
    auto lock = Lock();
    DcObject* state = FindDc(dc);
    if (!state) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    const Target target = TargetOf(*state);
    const POINT from = state->position;
    // The position moves before the early return, so a null pen or an empty clip still advances it
    // and the next line starts in the right place.
    state->position = {x, y};
    if (state->pen->style == PS_NULL || !Drawable(target))
        return TRUE;
    DrawLine(target, *state->pen, from.x + target.offsetX, from.y + target.offsetY,
             x + target.offsetX, y + target.offsetY);
    return TRUE;
}

COLORREF GetPixel(HDC dc, int x, int y) {
    auto lock = Lock();
    DcObject* state = FindDc(dc);
    if (!state)
        return CLR_INVALID;
    const Target target = TargetOf(*state);
    x += target.offsetX;
    y += target.offsetY;
    // A point outside the clip is answered like a bad DC, with CLR_INVALID, and neither case sets
    // the last error.
    if (!target.pixels || !target.clip.Contains(x, y))
        return CLR_INVALID;
    return ToColorRef(target.pixels->At(x, y));
}

COLORREF SetPixel(HDC dc, int x, int y, COLORREF colour) {
    auto lock = Lock();
    DcObject* state = FindDc(dc);
    if (!state)
        return CLR_INVALID;
    const Target target = TargetOf(*state);
    x += target.offsetX;
    y += target.offsetY;
    if (!target.pixels || !target.clip.Contains(x, y))
        return CLR_INVALID;
    // The result tells the caller what was really stored, which on a monochrome bitmap is the
    // reduced colour, not the one asked for.
    const std::uint32_t pixel = target.mono ? ToMono(ToPixel(colour)) : ToPixel(colour);
    target.pixels->Set(x, y, pixel);
    return ToColorRef(pixel);
}

BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop) {
    // There is no source DC to read from, so operations that need one are refused. The others go
    // through BitBlt with a null source, so a width or height of zero or less succeeds without
    // drawing.
    if (RopUsesSource(rop)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return BitBlt(dc, x, y, width, height, nullptr, 0, 0, rop);
}

namespace {

// The update runs with the lock held, so a read and a write of the state cannot be split by
// another thread that takes the lock. The failure value and the update's result must have exactly
// the same type, since the return type is deduced from both.
template <class Update> auto WithDc(HDC dc, auto failed, Update update) {
    auto lock = Lock();
    DcObject* state = FindDc(dc);
    if (!state) {
        SetLastError(ERROR_INVALID_HANDLE);
        return failed;
    }
    return update(*state);
}

} // namespace

COLORREF SetTextColor(HDC dc, COLORREF colour) {
    return WithDc(dc, CLR_INVALID, [&](DcObject& state) {
        // The mask drops the top byte, so a stored colour can never equal CLR_INVALID, the value
        // that reports failure. The colour returned is the previous one.
        return std::exchange(state.textColour, colour & 0xFFFFFFu);
    });
}

COLORREF GetTextColor(HDC dc) {
    return WithDc(dc, CLR_INVALID, [](DcObject& state) { return state.textColour; });
}

COLORREF SetBkColor(HDC dc, COLORREF colour) {
    return WithDc(dc, CLR_INVALID, [&](DcObject& state) {
        return std::exchange(state.bkColour, colour & 0xFFFFFFu);
    });
}

COLORREF GetBkColor(HDC dc) {
    return WithDc(dc, CLR_INVALID, [](DcObject& state) { return state.bkColour; });
}

int SetBkMode(HDC dc, int mode) {
    // The mode is checked before the DC, so a bad mode reports a bad parameter even when the
    // handle is bad too. 0 can mean failure because neither mode has that value.
    if (mode != TRANSPARENT && mode != OPAQUE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return WithDc(dc, 0, [&](DcObject& state) { return std::exchange(state.bkMode, mode); });
}

int GetBkMode(HDC dc) {
    return WithDc(dc, 0, [](DcObject& state) { return state.bkMode; });
}
