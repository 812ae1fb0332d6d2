// Small RAII helpers the device's windows draw with: fonts, brushes and a scoped selection.
#pragma once

#include "platform/gdi/gdi.h"
#include "platform/window/window.h"

namespace device {

// n pixels written for 96 dpi, at the screen's dpi.
int Px(int n);

// A font of the device's sans face, height in pixels at 96 dpi scaled to the screen.
class Font {
public:
    Font(int pixelsAt96, bool bold);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;
    HFONT Get() const { return font_; }

private:
    HFONT font_ = nullptr;
};

// Selects an object into a DC for the scope and puts the previous one back.
class Selection {
public:
    Selection(HDC dc, HGDIOBJ object) : dc_(dc), previous_(SelectObject(dc, object)) {}
    ~Selection() {
        if (previous_)
            SelectObject(dc_, previous_);
    }
    Selection(const Selection&) = delete;
    Selection& operator=(const Selection&) = delete;

private:
    HDC dc_;
    HGDIOBJ previous_;
};

// Fills a rectangle with a colour.
void FillColour(HDC dc, const RECT& rect, COLORREF colour);
// One line of text in a rectangle with the DrawTextW format, transparent background.
void DrawLine(HDC dc, const WCHAR* text, RECT rect, UINT format, COLORREF colour);

// BeginPaint and EndPaint for one WM_PAINT.
class PaintScope {
public:
    explicit PaintScope(HWND window) : window_(window) { dc_ = BeginPaint(window, &paint_); }
    ~PaintScope() { EndPaint(window_, &paint_); }
    PaintScope(const PaintScope&) = delete;
    PaintScope& operator=(const PaintScope&) = delete;
    HDC Dc() const { return dc_; }

private:
    HWND window_;
    PAINTSTRUCT paint_{};
    HDC dc_ = nullptr;
};

// The device's colours.
inline constexpr COLORREF kInk = RGB(0, 0, 0);
inline constexpr COLORREF kPaper = RGB(255, 255, 255);
inline constexpr COLORREF kAccent = RGB(0, 60, 156);
inline constexpr COLORREF kAccentText = RGB(255, 255, 255);
inline constexpr COLORREF kSoftGrey = RGB(232, 236, 244);
inline constexpr COLORREF kLineGrey = RGB(160, 168, 184);

} // namespace device
