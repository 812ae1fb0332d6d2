// Image lists: rows of same-sized images with masks, as the tree and list views draw them.
#pragma once

#include "platform/gdi/gdi.h"

constexpr UINT ILC_MASK = 0x0001;
constexpr UINT ILC_COLOR = 0x0000;
constexpr UINT ILC_COLOR4 = 0x0004;
constexpr UINT ILC_COLOR8 = 0x0008;
constexpr UINT ILC_COLOR16 = 0x0010;
constexpr UINT ILC_COLOR24 = 0x0018;
constexpr UINT ILC_COLOR32 = 0x0020;

constexpr UINT ILD_NORMAL = 0x0000;
constexpr UINT ILD_TRANSPARENT = 0x0001;
constexpr UINT ILD_MASK = 0x0010;

constexpr COLORREF CLR_NONE = 0xFFFFFFFFu;

// Images are cx by cy pixels (1 to 1024 each) and kept at 32 bits whatever colour depth the flags
// name. The initial and grow counts only reserve room.
HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int initial, int grow);
BOOL ImageList_Destroy(HIMAGELIST list);
int ImageList_GetImageCount(HIMAGELIST list);
BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy);

// Adding returns the index of the (first) new image, or -1. A bitmap strip adds one image for
// every whole cx-wide part of it. Pixels that a mask makes transparent are stored black, so that
// drawing can AND the mask and XOR the image, as for icons.
int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask);
int ImageList_AddMasked(HIMAGELIST list, HBITMAP image, COLORREF maskColour);
// Index -1 appends; icons of another size are scaled to the list's.
int ImageList_ReplaceIcon(HIMAGELIST list, int index, HICON icon);
int ImageList_AddIcon(HIMAGELIST list, HICON icon);
// A new icon of the image and its mask, which the caller destroys.
HICON ImageList_GetIcon(HIMAGELIST list, int index, UINT flags);
// Index -1 removes every image.
BOOL ImageList_Remove(HIMAGELIST list, int index);

// The background that ILD_NORMAL puts behind a masked image; CLR_NONE (the default) draws it
// transparently, as ILD_TRANSPARENT always does. Returns the previous colour.
COLORREF ImageList_SetBkColor(HIMAGELIST list, COLORREF colour);
COLORREF ImageList_GetBkColor(HIMAGELIST list);
// ILD_MASK draws the mask alone (black where the image is, white elsewhere).
BOOL ImageList_Draw(HIMAGELIST list, int index, HDC dc, int x, int y, UINT style);
