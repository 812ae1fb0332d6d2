// Lays out and draws text in a rectangle by the rules of DrawText: lines, wrapping, alignment,
// prefixes, ellipsis and clipping.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/gdi/pixel_buffer.h"
#include "platform/gdi/text_engine.h"

namespace gdi::text {

constexpr unsigned DT_TOP = 0x0000;
constexpr unsigned DT_LEFT = 0x0000;
constexpr unsigned DT_CENTER = 0x0001;
constexpr unsigned DT_RIGHT = 0x0002;
constexpr unsigned DT_VCENTER = 0x0004;
constexpr unsigned DT_BOTTOM = 0x0008;
constexpr unsigned DT_WORDBREAK = 0x0010;
constexpr unsigned DT_SINGLELINE = 0x0020;
constexpr unsigned DT_EXPANDTABS = 0x0040;
constexpr unsigned DT_NOCLIP = 0x0100;
constexpr unsigned DT_CALCRECT = 0x0400;
constexpr unsigned DT_NOPREFIX = 0x0800;
constexpr unsigned DT_END_ELLIPSIS = 0x8000;

// Lays the text out in rect and draws it into target in colour (0x00RRGGBB), over what is there,
// within clip and, unless DT_NOCLIP, within rect. A null target, or DT_CALCRECT, only measures;
// DT_CALCRECT then sets rect's right and bottom to the extent of the text. Returns the height of
// the text, or with DT_VCENTER or DT_BOTTOM on a single line the distance from rect's top to the
// bottom of the text.
//
// "&" underlines the character after it and is not drawn ("&&" draws one "&") unless
// DT_NOPREFIX. Lines break at CR LF, LF or CR unless DT_SINGLELINE, and with DT_WORDBREAK also at
// spaces (and between CJK characters) where a line would be wider than rect; a word wider than
// rect keeps a line of its own. DT_VCENTER and DT_BOTTOM place a single line only: text of several
// lines always starts at rect's top. Tabs take no room unless DT_EXPANDTABS, which sets stops
// every eight average character widths.
int DrawTextInto(PixelBuffer* target, const IntRect& clip, const Font& font, std::uint32_t colour,
                 std::u16string_view text, IntRect& rect, unsigned format);

} // namespace gdi::text
