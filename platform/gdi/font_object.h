// Inside GDI: a font object, the logical font a program made and the engine font that draws it.
#pragma once

#include "platform/gdi/gdi_objects.h"
#include "platform/gdi/text_engine.h"

#include <memory>

namespace gdi::detail {

struct FontObject : Object {
    explicit FontObject(const LOGFONTW& font) : Object(Kind::Font), logFont(font) {}

    // The engine font is opened when the font first measures or draws, not when it is made.
    const text::Font& Opened();
    void Reset(const LOGFONTW& font) {
        logFont = font;
        opened.reset();
    }

    LOGFONTW logFont;
    std::shared_ptr<text::Font> opened;
};

// The stock fonts: Tahoma at 9 points (SYSTEM_FONT) and 8 points (DEFAULT_GUI_FONT) at the
// given dots per inch, normal weight.
LOGFONTW StockLogFont(int index, int dpi);

} // namespace gdi::detail
