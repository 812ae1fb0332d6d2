// The GDI's text engine: fonts by request, measuring, and drawing one line of text into pixels.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gdi/pixel_buffer.h"

namespace gdi::text {

// What a program asks for, as a logical font says it. Height: negative is the character (em)
// height in pixels, positive the cell height (ascent + descent), 0 a default cell of 12 pixels.
// A weight of 600 or more is bold.
struct FontRequest {
    std::u16string face;
    int height = 0;
    int weight = 400;
    bool italic = false;
    bool underline = false;
};

struct FontMetrics {
    int ascent = 0;          // Baseline to the top of the cell.
    int descent = 0;         // Baseline to the bottom of the cell.
    int height = 0;          // The cell: ascent + descent, also the distance between lines.
    int internalLeading = 0; // The cell height less the character (em) height.
    int averageCharWidth = 0;
    int maxCharWidth = 0;
};

// An opened font at one pixel size; shared, immutable to its users and safe to use from several
// threads at once.
class Font;

// Never null: a font whose files cannot be found measures and draws nothing. Fonts are cached,
// so asking twice for the same request gives the same font.
std::shared_ptr<Font> OpenFont(const FontRequest& request);

FontMetrics Metrics(const Font& font);

// The width of the text in pixels. cumulative, if given, receives one value per UTF-16 unit: the
// width of the text up to and including that unit (both units of a surrogate pair, and all units
// of a combined character, get the width after the whole character).
int MeasureText(const Font& font, std::u16string_view text, std::vector<int>* cumulative);

// Draws one line with its cell's top-left corner at (x, top), blending the glyphs in colour
// (0x00RRGGBB) over what is there, within clip. Control characters take no room and draw
// nothing. An underlined font draws its underline too. Returns the width of the text.
int DrawTextLine(PixelBuffer& target, const IntRect& clip, const Font& font, std::uint32_t colour,
                 int x, int top, std::u16string_view text);

// The font's underline for a line whose cell starts at top, from x over width pixels.
void DrawUnderline(PixelBuffer& target, const IntRect& clip, const Font& font, std::uint32_t colour,
                   int x, int top, int width);

// Returns once the fallback faces are known: the sort the platform starts on a thread of its own
// as it starts has ended, or the faces were looked up here.
void WaitForFallbackFaces();

} // namespace gdi::text
