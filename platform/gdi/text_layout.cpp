// DrawText's layout: prefixes, line breaks, word wrap, ellipsis, alignment, then drawing by line.
#include "platform/gdi/text_layout.h"

#include <algorithm>
#include <string>
#include <vector>

namespace gdi::text {

namespace {

constexpr std::u16string_view kEllipsis = u"...";
// At 2^28, the difference of two bounded coordinates is at most 2^29, which leaves an int room for
// the further offsets added during layout.
constexpr long long kCoordinateLimit = 1 << 28;

// Takes a long long so that callers form sums and products in 64 bits first and clamp the finished
// value.
int Bound(long long value) {
    return static_cast<int>(std::clamp(value, -kCoordinateLimit, kCoordinateLimit));
}

// One line to draw: its text and which of its units the prefix underlines.
struct Line {
    std::u16string text;
    // Runs parallel to text, one entry per unit; DrawLine indexes it by text position, so whatever
    // cuts or extends text must do the same here.
    std::vector<char> underlined;
};

// Where each unit of a line starts and ends, with tabs expanded when asked.
struct Geometry {
    // Pixel offsets from the line's left edge. A unit's end is the next unit's start, and a unit
    // that adds no width has both equal.
    std::vector<int> start;
    std::vector<int> end;
    int width = 0;
};

bool IsHighSurrogate(char16_t c) {
    return c >= 0xD800 && c < 0xDC00;
}
bool IsLowSurrogate(char16_t c) {
    return c >= 0xDC00 && c < 0xE000;
}

// Ideographs and kana break between any two characters, as they carry no spaces.
bool IsCjk(char16_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFF00 && c <= 0xFFEF);
}

// Takes the "&" prefixes out, marking the units they underline.
Line StripPrefixes(std::u16string_view text, bool prefixes) {
    Line out;
    out.text.reserve(text.size());
    out.underlined.reserve(text.size());
    // Counts the units still to be marked. "a&&b&c" becomes "a&bc" with marks 0, 0, 0, 1: the
    // doubled prefix yields one plain "&", and the lone one marks the c.
    int underlineNext = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (prefixes && c == u'&') {
            if (i + 1 < text.size() && text[i + 1] == u'&') {
                out.text.push_back(u'&');
                out.underlined.push_back(underlineNext > 0 ? 1 : 0);
                underlineNext = std::max(underlineNext - 1, 0);
                ++i;
                continue;
            }
            // A "&" that ends the text has nothing to underline and is simply dropped.
            if (i + 1 < text.size()) {
                // A surrogate pair is one character in two units, so both units get the mark.
                const bool pair = IsHighSurrogate(text[i + 1]) && i + 2 < text.size() &&
                                  IsLowSurrogate(text[i + 2]);
                underlineNext = pair ? 2 : 1;
            }
            continue;
        }
        out.text.push_back(c);
        out.underlined.push_back(underlineNext > 0 ? 1 : 0);
        underlineNext = std::max(underlineNext - 1, 0);
    }
    return out;
}

// The width each unit adds on its own; units after the first of a character add nothing.
std::vector<int> UnitAdvances(const Font& font, std::u16string_view text) {
    std::vector<int> advances;
    MeasureText(font, text, &advances);
    // Turns running totals into differences from the back, so that the total being subtracted is
    // still intact: 7, 15, 15 becomes 7, 8, 0.
    for (std::size_t i = advances.size(); i-- > 1;) {
        advances[i] -= advances[i - 1];
    }
    return advances;
}

// The result lies strictly beyond x, so a tab at a stop moves a full stop on: with tabWidth 56, 55
// gives 56 and 56 gives 112. tabWidth must be at least 1, as it is the divisor.
int NextTabStop(int x, int tabWidth) {
    return (std::max(x, 0) / tabWidth + 1) * tabWidth;
}

Geometry Measure(const Font& font, std::u16string_view text, bool expandTabs, int tabWidth) {
    const std::vector<int> advances = UnitAdvances(font, text);
    Geometry geometry;
    geometry.start.resize(text.size());
    geometry.end.resize(text.size());
    int x = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        geometry.start[i] = x;
        // A tab's own advance is ignored when expanding, since its width depends on where it
        // starts.
        x = expandTabs && text[i] == u'\t' ? NextTabStop(x, tabWidth) : x + advances[i];
        geometry.end[i] = x;
    }
    geometry.width = x;
    return geometry;
}

// A half-open range of units. Paragraphs and WrapParagraph both give positions in the whole text,
// not in a paragraph.
struct Span {
    std::size_t begin;
    std::size_t end;
};

// Greedy wrapping of one paragraph: a line ends at the last break before the first character
// that would cross the width. Spaces at a break belong to neither line; spaces may hang past the
// width, and a word wider than the width overflows a line of its own.
void WrapParagraph(std::u16string_view text, const std::vector<int>& advances, int width,
                   bool expandTabs, int tabWidth, std::size_t offset, std::vector<Span>& lines) {
    constexpr std::size_t kNone = std::u16string_view::npos;
    std::size_t lineStart = 0;
    for (;;) {
        int x = 0;
        // Where the line would end and where the next would start if it broke at the latest
        // opportunity; the two differ by the spaces skipped. With advances of 10 and width 35, "ab
        // cd" notes 2 and 3 at the space, then c would reach 40, so the lines are 0 to 2 and 3 to
        // 5.
        std::size_t breakEnd = kNone;
        std::size_t breakNext = kNone;
        std::size_t j = lineStart;
        bool broke = false;
        while (j < text.size()) {
            const char16_t c = text[j];
            if (c == u' ') {
                std::size_t k = j;
                while (k < text.size() && text[k] == u' ') {
                    x += advances[k];
                    ++k;
                }
                // Spaces that open a paragraph offer no break; otherwise a wide first word would
                // leave an empty line before it.
                if (j > lineStart) {
                    breakEnd = j;
                    breakNext = k;
                }
                j = k;
                continue;
            }
            // The break is noted before the width test so that the character which overflows can
            // itself start the next line. Three ideographs of 10 in width 25 split after the
            // second.
            if (j > lineStart && !IsLowSurrogate(c) && (IsCjk(c) || IsCjk(text[j - 1]))) {
                breakEnd = j;
                breakNext = j;
            }
            const int next = expandTabs && c == u'\t' ? NextTabStop(x, tabWidth) : x + advances[j];
            // Without a break so far, the character stays and the line runs over until a break
            // turns up. Recorded breaks lie past lineStart, so each new round advances and the
            // outer loop ends.
            if (next > width && breakEnd != kNone) {
                lines.push_back({offset + lineStart, offset + breakEnd});
                lineStart = breakNext;
                broke = true;
                break;
            }
            x = next;
            ++j;
        }
        if (!broke) {
            // The rest of the paragraph, hanging spaces included. An empty paragraph comes here at
            // once and still yields one empty line.
            lines.push_back({offset + lineStart, offset + text.size()});
            return;
        }
    }
}

// Splits at CR LF, LF and CR; a break at the very end starts no further line.
std::vector<Span> Paragraphs(std::u16string_view text) {
    std::vector<Span> paragraphs;
    std::size_t begin = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != u'\r' && text[i] != u'\n') {
            continue;
        }
        paragraphs.push_back({begin, i});
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            ++i;
        }
        begin = i + 1;
    }
    // "a\n" gives one paragraph and "a\n\nb" three, the middle one empty. Empty text, which a lone
    // "&" leaves after stripping, still gives one, so the layout has a line to measure.
    if (begin < text.size() || paragraphs.empty()) {
        paragraphs.push_back({begin, text.size()});
    }
    return paragraphs;
}

std::vector<Line> BreakLines(const Font& font, const Line& whole, unsigned format, int width,
                             int tabWidth) {
    // Single line wins over word wrap, and line break characters stay in the text as ordinary
    // units.
    if ((format & DT_SINGLELINE) != 0) {
        return {whole};
    }
    const bool expandTabs = (format & DT_EXPANDTABS) != 0;
    std::vector<Span> spans;
    for (const Span& paragraph : Paragraphs(whole.text)) {
        if ((format & DT_WORDBREAK) == 0) {
            spans.push_back(paragraph);
            continue;
        }
        const std::u16string_view text =
            std::u16string_view(whole.text)
                .substr(paragraph.begin, paragraph.end - paragraph.begin);
        WrapParagraph(text, UnitAdvances(font, text), width, expandTabs, tabWidth, paragraph.begin,
                      spans);
    }
    std::vector<Line> lines;
    lines.reserve(spans.size());
    for (const Span& span : spans) {
        const auto begin = static_cast<std::ptrdiff_t>(span.begin);
        const auto end = static_cast<std::ptrdiff_t>(span.end);
        // Text and marks are cut at the same positions so that they stay parallel.
        lines.push_back({whole.text.substr(span.begin, span.end - span.begin),
                         {whole.underlined.begin() + begin, whole.underlined.begin() + end}});
    }
    return lines;
}

// Cuts a line that is wider than width to the longest start that fits with "..." after it.
void AddEndEllipsis(const Font& font, Line& line, Geometry& geometry, int width, bool expandTabs,
                    int tabWidth) {
    if (geometry.width <= width) {
        return;
    }
    // Negative when the dots alone are too wide; the first character then fails the test and just
    // the dots remain. With width 50 and dots of 12, room is 38, so characters ending at 10, 20
    // and 30 stay and one ending at 40 goes.
    const int room = width - MeasureText(font, kEllipsis, nullptr);
    std::size_t keep = 0;
    for (std::size_t i = 0; i < line.text.size();) {
        const bool pair = IsHighSurrogate(line.text[i]) && i + 1 < line.text.size() &&
                          IsLowSurrogate(line.text[i + 1]);
        const std::size_t next = i + (pair ? 2 : 1);
        if (geometry.end[next - 1] > room) {
            break;
        }
        keep = next;
        i = next;
    }
    line.text.resize(keep);
    line.text.append(kEllipsis);
    // The first resize drops the marks of the cut text, the second adds unmarked entries for the
    // dots.
    line.underlined.resize(keep);
    line.underlined.resize(line.text.size(), 0);
    // Measured again because the caller aligns, underlines and finds the widest line from this
    // geometry.
    geometry = Measure(font, line.text, expandTabs, tabWidth);
}

void DrawLine(PixelBuffer& target, const IntRect& area, const Font& font, std::uint32_t colour,
              const Line& line, const Geometry& geometry, int x, int y, bool expandTabs) {
    const std::u16string_view text = line.text;
    if (!expandTabs || text.find(u'\t') == std::u16string_view::npos) {
        DrawTextLine(target, area, font, colour, x, y, text);
    } else {
        std::size_t begin = 0;
        // After a trailing tab, begin equals the text's size: the run is empty, start is not read,
        // and the next step ends the loop.
        while (begin <= text.size()) {
            const std::size_t tab = std::min(text.find(u'\t', begin), text.size());
            if (tab > begin) {
                DrawTextLine(target, area, font, colour, x + geometry.start[begin], y,
                             text.substr(begin, tab - begin));
            }
            begin = tab + 1;
        }
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The width test skips units that add nothing, such as the second half of a marked
        // surrogate pair.
        if (line.underlined[i] != 0 && geometry.end[i] > geometry.start[i]) {
            DrawUnderline(target, area, font, colour, x + geometry.start[i], y,
                          geometry.end[i] - geometry.start[i]);
        }
    }
}

} // namespace

int DrawTextInto(PixelBuffer* target, const IntRect& clip, const Font& font, std::uint32_t colour,
                 std::u16string_view text, IntRect& given, unsigned format) {
    // Coordinates this far out show nothing on any screen; bounding them keeps the sums below
    // from overflowing whatever rect a caller passes.
    IntRect rect{Bound(given.left), Bound(given.top), Bound(given.right), Bound(given.bottom)};
    if (text.empty()) {
        if ((format & DT_CALCRECT) != 0) {
            given.right = given.left;
            given.bottom = given.top;
        }
        return 0;
    }
    const FontMetrics metrics = Metrics(font);
    // Eight average characters per stop, for example 56 pixels at an average of 7; the minimum of
    // 1 protects the division in NextTabStop.
    const int tabWidth = std::max(1, 8 * metrics.averageCharWidth);
    const bool expandTabs = (format & DT_EXPANDTABS) != 0;
    const int width = rect.Width();

    // Prefixes go before breaking so that removed "&" characters take no width and the marks match
    // the text that is drawn.
    std::vector<Line> lines =
        BreakLines(font, StripPrefixes(text, (format & DT_NOPREFIX) == 0), format, width, tabWidth);
    std::vector<Geometry> geometries;
    geometries.reserve(lines.size());
    int widest = 0;
    for (Line& line : lines) {
        Geometry geometry = Measure(font, line.text, expandTabs, tabWidth);
        if ((format & DT_END_ELLIPSIS) != 0) {
            AddEndEllipsis(font, line, geometry, width, expandTabs, tabWidth);
        }
        widest = std::max(widest, geometry.width);
        geometries.push_back(std::move(geometry));
    }

    const int lineHeight = metrics.height;
    const int textHeight =
        Bound(static_cast<long long>(lineHeight) * static_cast<long long>(lines.size()));
    if ((format & DT_CALCRECT) != 0) {
        // Only the right and bottom edges are rewritten. The incoming width has already served as
        // the wrap and ellipsis limit, and widest counts lines after any cut.
        given.right = Bound(static_cast<long long>(rect.left) + widest);
        given.bottom = Bound(static_cast<long long>(rect.top) + textHeight);
        return textHeight;
    }

    int top = rect.top;
    const bool single = (format & DT_SINGLELINE) != 0;
    if (single && (format & DT_VCENTER) != 0) {
        top = rect.top + (rect.Height() - lineHeight) / 2;
    } else if (single && (format & DT_BOTTOM) != 0) {
        top = rect.bottom - lineHeight;
    }
    // For a line moved down, the result runs from the rect's top to the line's bottom: a 16 pixel
    // line centred in a rect 40 high starts 12 down and returns 28.
    const int result = single && (format & (DT_VCENTER | DT_BOTTOM)) != 0
                           ? top - rect.top + lineHeight
                           : textHeight;
    if (target == nullptr) {
        return result;
    }

    // The target's bounds apply even with DT_NOCLIP, which lifts just the limit to the rect.
    IntRect area = clip.Intersect(target->Bounds());
    if ((format & DT_NOCLIP) == 0) {
        area = area.Intersect(rect);
    }
    if (area.Empty()) {
        return result;
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const long long y = top + static_cast<long long>(lineHeight) * static_cast<long long>(i);
        // Lines run downwards, so the first one below the area ends the loop, while those above it
        // are skipped one by one.
        if (y >= area.bottom) {
            break;
        }
        if (y + lineHeight <= area.top) {
            continue;
        }
        const int lineWidth = geometries[i].width;
        int x = rect.left;
        if ((format & DT_CENTER) != 0) {
            // A line wider than the rect gives a negative half, so it overhangs both sides.
            x = rect.left + (width - lineWidth) / 2;
        } else if ((format & DT_RIGHT) != 0) {
            x = rect.right - lineWidth;
        }
        DrawLine(*target, area, font, colour, lines[i], geometries[i], x, static_cast<int>(y),
                 expandTabs);
    }
    return result;
}

} // namespace gdi::text
