// Icons: a colour image and a mask, drawn by ANDing the mask and XORing the image.
#pragma once

#include "platform/gdi/gdi.h"

constexpr UINT DI_MASK = 0x0001;
constexpr UINT DI_IMAGE = 0x0002;
constexpr UINT DI_NORMAL = 0x0003;

// The icon keeps copies of the bitmaps; the caller still owns and deletes them. The mask may
// be a colour bitmap, which is read as monochrome (light pixels keep the background).
HICON CreateIconIndirect(const ICONINFO* info);
BOOL DestroyIcon(HICON icon);
// Fills info with new bitmaps (a 32-bit colour bitmap, when the icon has one, and a monochrome
// mask) that the caller deletes.
BOOL GetIconInfo(HICON icon, ICONINFO* info);
// Width or height 0 takes the icon's own; other sizes are scaled (nearest neighbour). DI_MASK
// or DI_IMAGE alone copies that part; both draw the icon. A flicker-free brush fills the icon's
// rectangle first. The step of animated cursors is ignored.
BOOL DrawIconEx(HDC dc, int x, int y, HICON icon, int width, int height, UINT step,
                HBRUSH flickerFreeBrush, UINT flags);
BOOL DrawIcon(HDC dc, int x, int y, HICON icon);
