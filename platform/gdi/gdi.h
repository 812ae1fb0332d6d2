// The device's GDI surface: device contexts, bitmaps, brushes, pens, fonts, drawing and blits.
#pragma once

#include "platform/gdi/text_layout.h"
#include "platform/types.h"

// Every GDI object handle converts to HGDIOBJ, as the drawing calls expect; the typed handles
// stay distinct so that a brush cannot be passed where a bitmap is meant without a cast.
using HGDIOBJ = void*;
TALVO_DECLARE_HANDLE(HDC);
TALVO_DECLARE_HANDLE(HBITMAP);
TALVO_DECLARE_HANDLE(HBRUSH);
TALVO_DECLARE_HANDLE(HPEN);
TALVO_DECLARE_HANDLE(HFONT);
TALVO_DECLARE_HANDLE(HICON);
using HCURSOR = HICON;
TALVO_DECLARE_HANDLE(HIMAGELIST);

using COLORREF = DWORD;
using LPINT = int*;

constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) {
    return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) |
           (static_cast<COLORREF>(b) << 16);
}
constexpr BYTE GetRValue(COLORREF colour) {
    return static_cast<BYTE>(colour & 0xFF);
}
constexpr BYTE GetGValue(COLORREF colour) {
    return static_cast<BYTE>((colour >> 8) & 0xFF);
}
constexpr BYTE GetBValue(COLORREF colour) {
    return static_cast<BYTE>((colour >> 16) & 0xFF);
}
constexpr COLORREF CLR_INVALID = 0xFFFFFFFFu;

struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
using LPRECT = RECT*;
struct POINT {
    LONG x;
    LONG y;
};
using LPPOINT = POINT*;
struct SIZE {
    LONG cx;
    LONG cy;
};
using LPSIZE = SIZE*;

struct BITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    LPVOID bmBits;
};

// An icon as its parts: a monochrome mask (1 keeps the background) and a colour image that is
// XORed over what the mask leaves. Without a colour bitmap, the mask is twice the icon's height:
// the AND mask on top, the XOR image below.
struct ICONINFO {
    BOOL fIcon;
    DWORD xHotspot;
    DWORD yHotspot;
    HBITMAP hbmMask;
    HBITMAP hbmColor;
};

constexpr int LF_FACESIZE = 32;
struct LOGFONTW {
    LONG lfHeight;
    LONG lfWidth;
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    WCHAR lfFaceName[LF_FACESIZE];
};

struct TEXTMETRICW {
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    WCHAR tmFirstChar;
    WCHAR tmLastChar;
    WCHAR tmDefaultChar;
    WCHAR tmBreakChar;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
};

constexpr LONG FW_DONTCARE = 0;
constexpr LONG FW_NORMAL = 400;
constexpr LONG FW_BOLD = 700;

// GetDeviceCaps indices.
constexpr int BITSPIXEL = 12;
constexpr int PLANES = 14;
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;

// GetCurrentObject kinds.
constexpr UINT OBJ_PEN = 1;
constexpr UINT OBJ_BRUSH = 2;
constexpr UINT OBJ_FONT = 6;
constexpr UINT OBJ_BITMAP = 7;

// Stock objects.
constexpr int WHITE_BRUSH = 0;
constexpr int LTGRAY_BRUSH = 1;
constexpr int GRAY_BRUSH = 2;
constexpr int DKGRAY_BRUSH = 3;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
constexpr int HOLLOW_BRUSH = NULL_BRUSH;
constexpr int WHITE_PEN = 6;
constexpr int BLACK_PEN = 7;
constexpr int NULL_PEN = 8;
constexpr int SYSTEM_FONT = 13;
constexpr int DEFAULT_GUI_FONT = 17;

// Pen styles.
constexpr int PS_SOLID = 0;
constexpr int PS_NULL = 5;

// Background modes.
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

// Raster operations: the middle byte is the truth table over pattern, source and destination.
constexpr DWORD SRCCOPY = 0x00CC0020;
constexpr DWORD SRCPAINT = 0x00EE0086;
constexpr DWORD SRCAND = 0x008800C6;
constexpr DWORD SRCINVERT = 0x00660046;
constexpr DWORD SRCERASE = 0x00440328;
constexpr DWORD NOTSRCCOPY = 0x00330008;
constexpr DWORD NOTSRCERASE = 0x001100A6;
constexpr DWORD MERGECOPY = 0x00C000CA;
constexpr DWORD MERGEPAINT = 0x00BB0226;
constexpr DWORD PATCOPY = 0x00F00021;
constexpr DWORD PATPAINT = 0x00FB0A09;
constexpr DWORD PATINVERT = 0x005A0049;
constexpr DWORD DSTINVERT = 0x00550009;
constexpr DWORD BLACKNESS = 0x00000042;
constexpr DWORD WHITENESS = 0x00FF0062;

// DrawTextW formats, as the text engine lays text out.
using gdi::text::DT_BOTTOM;
using gdi::text::DT_CALCRECT;
using gdi::text::DT_CENTER;
using gdi::text::DT_END_ELLIPSIS;
using gdi::text::DT_EXPANDTABS;
using gdi::text::DT_LEFT;
using gdi::text::DT_NOCLIP;
using gdi::text::DT_NOPREFIX;
using gdi::text::DT_RIGHT;
using gdi::text::DT_SINGLELINE;
using gdi::text::DT_TOP;
using gdi::text::DT_VCENTER;
using gdi::text::DT_WORDBREAK;

// ExtTextOutW options.
constexpr UINT ETO_OPAQUE = 0x0002;
constexpr UINT ETO_CLIPPED = 0x0004;

// Device contexts. A memory DC starts with a 1x1 monochrome bitmap, a white brush, a black pen
// and the system font selected, black text on a white, opaque background.
int GetDeviceCaps(HDC dc, int index);
HDC CreateCompatibleDC(HDC dc);
BOOL DeleteDC(HDC dc);
// Returns the object that was selected before, or null (ERROR_INVALID_HANDLE) when either
// handle is not valid. Bitmaps can only be selected into memory DCs, and into one DC at a time.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
HGDIOBJ GetCurrentObject(HDC dc, UINT kind);
// Bitmaps fill a BITMAP, fonts a LOGFONTW; with a null buffer, the size that is needed.
int GetObjectW(HGDIOBJ object, int size, LPVOID buffer);
// Stock objects are never deleted (TRUE all the same). An object that is selected into a DC is
// deleted when it is deselected, or when that DC is deleted; until then it keeps drawing.
BOOL DeleteObject(HGDIOBJ object);
HGDIOBJ GetStockObject(int index);

// Bitmaps. CreateCompatibleBitmap always gives a 32-bit bitmap, whatever is selected into the
// DC; width or height zero gives a 1x1 monochrome one. CreateBitmap makes a monochrome bitmap
// when planes * bitsPerPixel is 1 (rows of bits padded to 16 bits, 1 = white) and a 32-bit
// one when it is 32 (0x00RRGGBB pixels); other depths fail with ERROR_INVALID_PARAMETER.
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);

HBRUSH CreateSolidBrush(COLORREF colour);
// A pen wider than one pixel draws a square of that width centred on each pixel of the line.
HPEN CreatePen(int style, int width, COLORREF colour);
HFONT CreateFontIndirectW(const LOGFONTW* font);

// Drawing. Coordinates are the DC's; everything is clipped to the DC's clip rectangle.
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
BOOL MoveToEx(HDC dc, int x, int y, LPPOINT previous);
BOOL LineTo(HDC dc, int x, int y);
COLORREF GetPixel(HDC dc, int x, int y);
COLORREF SetPixel(HDC dc, int x, int y, COLORREF colour);
BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop);
BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
            DWORD rop);
// Nearest-neighbour scaling; a negative width or height mirrors.
BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                int sourceWidth, int sourceHeight, DWORD rop);

COLORREF SetTextColor(HDC dc, COLORREF colour);
COLORREF GetTextColor(HDC dc);
COLORREF SetBkColor(HDC dc, COLORREF colour);
COLORREF GetBkColor(HDC dc);
int SetBkMode(HDC dc, int mode);
int GetBkMode(HDC dc);

// Text, through the selected font; a count of -1 means a terminated string. In OPAQUE mode
// DrawTextW and ExtTextOutW first fill the rectangle the text takes with the background colour.
int DrawTextW(HDC dc, LPCWSTR text, int count, LPRECT rect, UINT format);
BOOL GetTextExtentExPointW(HDC dc, LPCWSTR text, int count, int maxExtent, LPINT fit, LPINT extents,
                           LPSIZE size);
BOOL GetTextExtentPoint32W(HDC dc, LPCWSTR text, int count, LPSIZE size);
BOOL GetTextMetricsW(HDC dc, TEXTMETRICW* metrics);
// Draws one line with its top left corner at (x, y); the per-character advances are ignored.
BOOL ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count,
                 const INT* advances);

namespace gdi {

// The dots per inch that LOGPIXELSX and LOGPIXELSY report (96 unless set); the stock fonts
// follow it.
void SetDeviceDpi(int dpi);
int DeviceDpi();

} // namespace gdi
