// GDI's face towards the window system: DCs that draw into a window surface, and bitmap pixels.
#pragma once

#include "platform/gdi/gdi.h"
#include "platform/gdi/pixel_buffer.h"

#include <memory>
#include <shared_mutex>

namespace gdi {

// A DC whose coordinate (0, 0) is origin in the surface and whose drawing is clipped to
// clipInSurface (surface coordinates) and to the surface. The surface must outlive the DC, which
// is freed with DeleteDC. Bitmaps cannot be selected into it.
HDC CreateSurfaceDC(PixelBuffer* surface, POINT origin, const IntRect& clipInSurface);
void SetSurfaceDCClip(HDC dc, const IntRect& clipInSurface);
// A window's surface DC: it shares in the ownership of the surface until it is deleted, with
// DeleteDC or ReleaseWindowSurfaceDC.
HDC CreateWindowSurfaceDC(std::shared_ptr<PixelBuffer> surface, POINT origin,
                          const IntRect& clipInSurface);
// Deletes a DC made by CreateWindowSurfaceDC; false, deleting nothing, for any other handle.
bool ReleaseWindowSurfaceDC(HDC dc);
// The lock over the pixels of every window's surface: each drawing call through a window's
// surface DC holds it shared while it draws, and whoever reads the surfaces whole (the
// compositor, with the window manager's lock already held) holds it alone, so that a frame is
// never composed from a window half drawn.
std::shared_mutex& WindowPixelsLock();

// The pixels of a bitmap (monochrome bitmaps hold 0x000000 and 0xFFFFFF only), valid until the
// bitmap is deleted; null for a handle that is not a bitmap.
PixelBuffer* BitmapPixels(HBITMAP bitmap);
// A 32-bit bitmap that takes over the pixels; null when the buffer is empty or too large.
HBITMAP CreateBitmapFromPixels(PixelBuffer pixels);

} // namespace gdi
