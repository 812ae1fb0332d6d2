// The device's drawing helpers.
#include "device/paint_helpers.h"

#include "platform/window/window_manager.h"

namespace device {

int Px(int n) {
    return window::Scaled(n);
}

Font::Font(int pixelsAt96, bool bold) {
    LOGFONTW description{};
    // A negative height asks for the height of the characters, without the internal leading a
    // positive cell height would include.
    description.lfHeight = -Px(pixelsAt96);
    description.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    const WCHAR face[] = u"Tahoma";
    // The count takes in the terminating zero, so the copied name is a complete string.
    for (std::size_t i = 0; i < sizeof(face) / sizeof(face[0]); ++i)
        description.lfFaceName[i] = face[i];
    font_ = CreateFontIndirectW(&description);
}

Font::~Font() {
    if (font_)
        DeleteObject(font_);
}

void FillColour(HDC dc, const RECT& rect, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
}

void DrawLine(HDC dc, const WCHAR* text, RECT rect, UINT format, COLORREF colour) {
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    const COLORREF oldColour = SetTextColor(dc, colour);
    // The -1 means the text ends at its zero, and DT_NOPREFIX shows an '&' as itself instead of
    // underlining the next letter.
    DrawTextW(dc, text, -1, &rect, format | DT_NOPREFIX);
    SetTextColor(dc, oldColour);
    SetBkMode(dc, oldMode);
}

} // namespace device
