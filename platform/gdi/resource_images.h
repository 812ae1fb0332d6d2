// Icons and bitmaps from a module's resources, built from the pixel art the resources hold.
#pragma once

#include "platform/gdi/gdi.h"
#include "platform/gdi/pixel_art.h"

// LoadImageW types.
constexpr UINT IMAGE_BITMAP = 0;
constexpr UINT IMAGE_ICON = 1;
constexpr UINT IMAGE_CURSOR = 2;

// LoadImageW flags.
constexpr UINT LR_DEFAULTCOLOR = 0x0000;
constexpr UINT LR_MONOCHROME = 0x0001;
constexpr UINT LR_LOADFROMFILE = 0x0010;
constexpr UINT LR_DEFAULTSIZE = 0x0040;
constexpr UINT LR_SHARED = 0x8000;

// Every loader makes a new object that the caller destroys (DestroyIcon, DeleteObject), also
// with LR_SHARED. A null instance stands for the calling process's module; names are ids made
// with MAKEINTRESOURCEW. An unknown module or id gives null with ERROR_MOD_NOT_FOUND or
// ERROR_RESOURCE_NAME_NOT_FOUND; a resource whose picture is damaged gives ERROR_INVALID_DATA.

// The icon at the system's large icon size (SM_CXICON).
HICON LoadIconW(HINSTANCE instance, LPCWSTR name);
// The bitmap at its own size.
HBITMAP LoadBitmapW(HINSTANCE instance, LPCWSTR name);
// An icon (IMAGE_ICON) or a bitmap (IMAGE_BITMAP) of cx by cy pixels. The icon version of that
// width is used when the resource has one, else the next larger (or the largest) version scaled
// with nearest neighbour. For an icon a zero side takes the other one, and both zero take the
// system's large icon size with LR_DEFAULTSIZE, else the largest version's own size; for a
// bitmap a zero side takes the bitmap's own.
// Cursors, files (LR_LOADFROMFILE; pictures on disk go through the shell's image loader) and
// sizes beyond 1024 pixels fail with ERROR_INVALID_PARAMETER; LR_MONOCHROME is ignored.
HANDLE LoadImageW(HINSTANCE instance, LPCWSTR name, UINT type, int cx, int cy, UINT flags);

namespace gdi {

// The system's large icon size at the device's dpi, as SM_CXICON reports it (SM_CXSMICON is half).
int LargeIconSize();
// The version of an icon that LoadImageW draws at the given width (see there), or null for a
// picture with no images.
const PixelArtImage* ChoosePixelArtImage(const PixelArt& art, int width);
// A new icon or 32-bit bitmap of the chosen image at width x height pixels, or null with
// ERROR_INVALID_DATA for a damaged picture and ERROR_INVALID_PARAMETER for a size out of range.
HICON CreateIconFromPixelArt(const PixelArt& art, int width, int height);
HBITMAP CreateBitmapFromPixelArt(const PixelArt& art, int width, int height);

} // namespace gdi
