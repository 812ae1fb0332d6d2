// Test helpers for GDI: a memory DC over a white bitmap, and pixels written as rows of letters.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gdi/gdi.h"
#include "platform/gdi/pixel_buffer.h"
#include "platform/gdi/surface_dc.h"

namespace gdi_test {

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kYellow = RGB(255, 255, 0);
constexpr COLORREF kMagenta = RGB(255, 0, 255);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

// One letter a pixel: . white, # black, r g b y m for the colours above, ? anything else.
inline char Letter(std::uint32_t pixel) {
    switch (pixel) {
    case 0xFFFFFF:
        return '.';
    case 0x000000:
        return '#';
    case 0xFF0000:
        return 'r';
    case 0x00FF00:
        return 'g';
    case 0x0000FF:
        return 'b';
    case 0xFFFF00:
        return 'y';
    case 0xFF00FF:
        return 'm';
    default:
        return '?';
    }
}

inline std::uint32_t PixelOf(char letter) {
    switch (letter) {
    case '#':
        return 0x000000;
    case 'r':
        return 0xFF0000;
    case 'g':
        return 0x00FF00;
    case 'b':
        return 0x0000FF;
    case 'y':
        return 0xFFFF00;
    case 'm':
        return 0xFF00FF;
    default:
        return 0xFFFFFF;
    }
}

inline std::vector<std::string> Art(const gdi::PixelBuffer& pixels) {
    std::vector<std::string> rows;
    for (int y = 0; y < pixels.Height(); ++y) {
        std::string row;
        for (int x = 0; x < pixels.Width(); ++x)
            row.push_back(Letter(pixels.At(x, y)));
        rows.push_back(row);
    }
    return rows;
}

// A 32-bit bitmap drawn from rows of letters.
inline HBITMAP BitmapFromArt(const std::vector<std::string>& rows) {
    gdi::PixelBuffer pixels(static_cast<int>(rows.at(0).size()), static_cast<int>(rows.size()));
    for (int y = 0; y < pixels.Height(); ++y) {
        for (int x = 0; x < pixels.Width(); ++x)
            pixels.Set(x, y,
                       PixelOf(rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)]));
    }
    return gdi::CreateBitmapFromPixels(std::move(pixels));
}

// A memory DC with a white 32-bit bitmap of the given size, or of the given rows, selected.
class Canvas {
public:
    Canvas(int width, int height) {
        dc_ = CreateCompatibleDC(nullptr);
        bitmap_ = CreateCompatibleBitmap(dc_, width, height);
        previous_ = SelectObject(dc_, bitmap_);
        RECT all{0, 0, width, height};
        FillRect(dc_, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }
    explicit Canvas(const std::vector<std::string>& rows) {
        dc_ = CreateCompatibleDC(nullptr);
        bitmap_ = BitmapFromArt(rows);
        previous_ = SelectObject(dc_, bitmap_);
    }
    ~Canvas() {
        SelectObject(dc_, previous_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    HDC Dc() const { return dc_; }
    HBITMAP Bitmap() const { return bitmap_; }
    const gdi::PixelBuffer& Pixels() const { return *gdi::BitmapPixels(bitmap_); }
    std::vector<std::string> Art() const { return gdi_test::Art(Pixels()); }

private:
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ previous_ = nullptr;
};

} // namespace gdi_test
