// One opened font at one pixel size: its faces, shaping, glyph bitmaps and the caches of both.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <hb.h>

#include "platform/gdi/text_engine.h"
#include "platform/gdi/text_faces.h"

namespace gdi::text {

class Font {
public:
    explicit Font(const FontRequest& request);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    const FontMetrics& Metrics() const { return metrics_; }
    int Measure(std::u16string_view text, std::vector<int>* cumulative) const;
    int Draw(PixelBuffer& target, const IntRect& clip, std::uint32_t colour, int x, int top,
             std::u16string_view text) const;
    void Underline(PixelBuffer& target, const IntRect& clip, std::uint32_t colour, int x, int top,
                   int width) const;

private:
    // A face at this font's size; slot 0 is the primary face, the others are fallbacks opened
    // when a character first needs them.
    struct Slot {
        std::shared_ptr<SharedFace> face;
        FT_Size size = nullptr; // This font's size of the shared face.
        hb_font_t* shaper = nullptr;
        bool synthesizeBold = false;
        bool synthesizeOblique = false;
    };
    struct Glyph {
        int left = 0; // From the pen position to the bitmap's first column.
        int top = 0;  // From the baseline up to the bitmap's first row.
        int width = 0;
        int height = 0;
        std::vector<std::uint8_t> coverage;
    };
    struct PlacedGlyph {
        int slot;
        std::uint32_t glyph;
        int x; // From the start of the line to the pen position of this glyph.
        int y; // Up from the baseline.
    };
    struct ShapedLine {
        std::vector<PlacedGlyph> glyphs;
        std::vector<int> cumulative;
        int width = 0;
    };
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::u16string_view text) const {
            return std::hash<std::u16string_view>{}(text);
        }
    };

    bool OpenSlot(Slot& slot, std::shared_ptr<SharedFace> face, bool bold, bool italic) const;
    void CloseSlot(Slot& slot) const;
    void ComputeMetrics(const SharedFace* face, int requestedHeight, bool syntheticBold);
    bool HasGlyph(int slot, char32_t codePoint) const;
    int SlotFor(char32_t codePoint, int previousSlot) const;
    int FallbackSlot(int fallbackId) const;
    const ShapedLine& ShapeLocked(std::u16string_view text) const;
    // The width of text as the sum of its characters' advances, when every character is one
    // that shaping leaves alone; false (and nothing measured) when one is not.
    bool MeasureSimpleLocked(std::u16string_view text, std::vector<int>* cumulative,
                             int& width) const;
    // The advance of a character that shaping leaves alone, or -1 for any other.
    int SimpleAdvanceLocked(char32_t codePoint) const;
    // The table of SimpleAdvanceLocked's answers for the first code points, made on first use.
    int* SimpleAdvanceTableLocked() const;
    void ShapeInto(std::u16string_view text, ShapedLine& line) const;
    const Glyph& GlyphLocked(int slot, std::uint32_t glyph) const;
    void RenderGlyph(const Slot& slot, std::uint32_t glyph, Glyph& out) const;

    FontRequest request_;
    FontMetrics metrics_;
    int pixelSize_ = 0;
    int underlineOffset_ = 0;
    int underlineThickness_ = 1;
    int boldStrength_ = 64; // 26.6 pixels added to the width of synthesized bold glyphs.

    // Everything below changes as text is drawn and is guarded by mutex_.
    mutable std::mutex mutex_;
    mutable std::vector<Slot> slots_;
    mutable std::unordered_map<int, int> fallbackSlots_;
    mutable hb_buffer_t* buffer_ = nullptr;
    mutable std::unordered_map<std::u16string, ShapedLine, TextHash, std::equal_to<>> shaped_;
    mutable ShapedLine scratch_;
    // SimpleAdvanceLocked's answers: for the first code points in a table (kUnknownAdvance
    // until asked), for the others in a map.
    mutable std::vector<int> simpleAdvances_;
    mutable std::unordered_map<char32_t, int> otherSimpleAdvances_;
    mutable std::unordered_map<std::uint64_t, Glyph> glyphs_;
};

} // namespace gdi::text
