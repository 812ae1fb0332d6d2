// Opens a font's faces at one size, shapes text with HarfBuzz, rasterizes and blends its glyphs.
#include "platform/gdi/text_font.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include FT_OUTLINE_H
#include FT_SIZES_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

namespace gdi::text {

namespace {

// Stands in for a requested height of 0 and, being positive, is read as a cell height.
constexpr int kDefaultCellHeight = 12;
// Bounds the requested height before metrics are derived from it, whether that height means the
// cell or the em.
constexpr int kMaxPixelSize = 2000;
// Text past this many units takes no room and draws nothing: it keeps widths far from overflow.
constexpr std::size_t kMaxUnits = 1 << 16;
// Reaching this count empties the whole map of shaped lines; no entry is evicted singly.
constexpr std::size_t kShapedCacheLimit = 2048;
// Longer texts, counted in UTF-16 units, are shaped into the scratch line and not kept, so one
// long text cannot fill memory through the cache.
constexpr std::size_t kShapedTextLimit = 512;
// Tested at the start of a draw, so a single draw may take the cache past this count.
constexpr std::size_t kGlyphCacheLimit = 4096;
constexpr FT_Int32 kLoadFlags = FT_LOAD_DEFAULT | FT_LOAD_TARGET_NORMAL;
// Code points below this have their simple advances in a table, the others in a map.
constexpr char32_t kAdvanceTableSize = 0x800;
// Means "not looked up yet". It must differ from -1, which records that a character was looked up
// and needs real shaping.
constexpr int kUnknownAdvance = -2;
constexpr std::size_t kSimpleAdvanceLimit = 16384;

// The device's text has no kerning and no ligatures, so the width of a string is the sum of its
// characters' widths, and a prefix measures the same alone as inside the whole.
const hb_feature_t kFeatures[] = {
    {HB_TAG('k', 'e', 'r', 'n'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
    {HB_TAG('l', 'i', 'g', 'a'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
    {HB_TAG('c', 'l', 'i', 'g'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
};

// Converts HarfBuzz's 26.6 fixed point to the nearest whole pixel, halves upward: 95 gives 127 >>
// 6 = 1, and 96 gives 128 >> 6 = 2.
int RoundPixels(hb_position_t value26_6) {
    return static_cast<int>((value26_6 + 32) >> 6);
}

// Rounds to the nearest integer, halves upward, for a numerator that is not negative: 7 / 2
// becomes (14 + 2) / 4 = 4. A denominator of zero or less gives 0 instead of a division fault.
int RoundDiv(long long numerator, long long denominator) {
    if (denominator <= 0) {
        return 0;
    }
    return static_cast<int>((numerator * 2 + denominator) / (denominator * 2));
}

// A pen this far off shows nothing on any screen; bounding it keeps glyph positions in range.
int BoundPosition(int value) {
    return std::clamp(value, -(1 << 28), 1 << 28);
}

// The C0 controls, delete and the C1 controls. SlotFor gives them no face, so they take no width
// and draw nothing.
bool IsControl(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c < 0xA0);
}

bool IsCombining(char32_t c) {
    // The zero width joiner has the format category, so the switch below would miss it; it and the
    // variation selectors must stay in the run of the character they modify.
    if (c == 0x200D || (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xE0100 && c <= 0xE01EF)) {
        return true;
    }
    switch (hb_unicode_general_category(hb_unicode_funcs_get_default(), c)) {
    case HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK:
    case HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK:
    case HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK:
        return true;
    default:
        return false;
    }
}

// Characters of scripts whose text HarfBuzz maps one to one onto the face's glyphs and places
// at their own advances when kerning and ligatures are off: Latin, Greek and Cyrillic letters,
// digits and common punctuation, and the Chinese, Japanese and Korean characters of the basic
// planes. Marks, controls, joiners, the fraction slash and every script that reorders, joins or
// runs right to left are left to shaping.
bool IsSimpleScript(char32_t c) {
    if (c < 0x20) {
        return false;
    }
    if (c < 0x7F) {
        return true;
    }
    if (c < 0xA0) {
        return false;
    }
    // The gap from 0x0300 to 0x036F holds combining marks. The accepted ranges still contain a few
    // marks, such as U+0483 here and U+3099 below, so SimpleAdvanceLocked tests IsCombining as
    // well.
    if (c < 0x0300 || (c >= 0x0370 && c < 0x0530)) {
        return true;
    }
    if (c >= 0x1E00 && c < 0x2000) {
        return true;
    }
    switch (c) {
    case 0x2013: // dashes, quotation marks, bullet, ellipsis
    case 0x2014:
    case 0x2018:
    case 0x2019:
    case 0x201C:
    case 0x201D:
    case 0x2022:
    case 0x2026:
    case 0x20AC: // euro sign
        return true;
    default:
        break;
    }
    return (c >= 0x3000 && c < 0x3100) || (c >= 0x3400 && c < 0x4DC0) ||
           (c >= 0x4E00 && c < 0xA000) || (c >= 0xAC00 && c < 0xD7A4) ||
           (c >= 0xFF01 && c < 0xFF61);
}

// The code point at i and how many units it takes; a lone surrogate is one unit of U+FFFD.
std::pair<char32_t, std::size_t> DecodeAt(std::u16string_view text, std::size_t i) {
    // The caller must pass an i below text.size(); the unit after it is read only when it exists.
    const char16_t unit = text[i];
    if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] < 0xE000) {
        // For the pair D83D DE00 this is 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        return {0x10000 + ((char32_t{unit} - 0xD800) << 10) + (char32_t{text[i + 1]} - 0xDC00), 2};
    }
    if (unit >= 0xD800 && unit < 0xE000) {
        return {0xFFFD, 1};
    }
    return {unit, 1};
}

// dst = src * a + dst * (1 - a) on each colour channel; the byte above them is kept.
std::uint32_t Blend(std::uint32_t dst, std::uint32_t src, unsigned alpha) {
    // The source is OR-ed in whole, so its top byte must be clear; Draw masks the colour before it
    // calls this.
    if (alpha >= 255) {
        return (dst & 0xFF000000u) | src;
    }
    const unsigned inverse = 255 - alpha;
    // Red and blue are computed in one word: a channel's sum is at most 255 * 255 = 65025, which
    // fits its 16 bits and cannot carry into its neighbour.
    std::uint32_t redBlue = (src & 0x00FF00FFu) * alpha + (dst & 0x00FF00FFu) * inverse;
    std::uint32_t green = (src & 0x0000FF00u) * alpha + (dst & 0x0000FF00u) * inverse;
    redBlue += 0x00800080u;
    // Divides by 255 with rounding but without a division. Source 200 over 100 at alpha 128 sums
    // to 38300; adding 128 gives 38428, adding its high byte 150 gives 38578, and the shift leaves
    // 150.
    redBlue = ((redBlue + ((redBlue >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    green += 0x00008000u;
    green = ((green + ((green >> 8) & 0x0000FF00u)) >> 8) & 0x0000FF00u;
    return (dst & 0xFF000000u) | redBlue | green;
}

} // namespace

Font::Font(const FontRequest& request) : request_(request) {
    buffer_ = hb_buffer_create();
    const bool bold = request.weight >= 600;
    std::shared_ptr<SharedFace> primary;
    std::optional<StyledFace> styled =
        PrimaryFace(FamilyForFaceName(request.face), bold, request.italic);
    if (styled) {
        primary = SharedFace::Open(styled->file);
    }
    // Must run before a slot is opened, because OpenSlot sizes the face with the pixelSize_ set
    // here. With no primary face it falls back on built-in proportions.
    ComputeMetrics(primary.get(), request.height, styled && styled->synthesizeBold);
    // Slot 0 exists even when no primary face opens, since SlotFor falls back on it; users of a
    // slot test its shaper or size for null.
    slots_.emplace_back();
    if (primary != nullptr && OpenSlot(slots_[0], primary, false, false)) {
        // PrimaryFace has already decided which styles its file lacks, so OpenSlot is passed false
        // for both and the decision is copied in afterwards.
        slots_[0].synthesizeBold = styled->synthesizeBold;
        slots_[0].synthesizeOblique = styled->synthesizeOblique;
    }
}

Font::~Font() {
    for (Slot& slot : slots_) {
        CloseSlot(slot);
    }
    hb_buffer_destroy(buffer_);
}

// Fallback slots pass the wanted style in bold and italic, and the face's own style flags decide
// what is synthesized. On failure it returns false and the slot must not be used for drawing.
bool Font::OpenSlot(Slot& slot, std::shared_ptr<SharedFace> face, bool bold, bool italic) const {
    {
        std::lock_guard lock(face->FaceLock());
        FT_Face rasterizer = face->Rasterizer();
        // The FreeType face is shared by fonts of other sizes, so this font gets a size object of
        // its own.
        if (FT_New_Size(rasterizer, &slot.size) != 0) {
            slot.size = nullptr;
            return false;
        }
        // FT_Set_Pixel_Sizes acts on the active size, and a new size is not active by itself;
        // without this call another font's size would be changed.
        FT_Activate_Size(slot.size);
        FT_Set_Pixel_Sizes(rasterizer, 0, static_cast<FT_UInt>(pixelSize_));
        slot.synthesizeBold = bold && (rasterizer->style_flags & FT_STYLE_FLAG_BOLD) == 0;
        slot.synthesizeOblique = italic && (rasterizer->style_flags & FT_STYLE_FLAG_ITALIC) == 0;
    }
    slot.shaper = hb_font_create(face->Shaping());
    // The scale is in 26.6 units, 64 to a pixel, which is what RoundPixels undoes on the advances
    // and offsets.
    hb_font_set_scale(slot.shaper, pixelSize_ * 64, pixelSize_ * 64);
    hb_font_set_ppem(slot.shaper, static_cast<unsigned>(pixelSize_),
                     static_cast<unsigned>(pixelSize_));
    // The slot's reference keeps the shared face alive for as long as the size made from it.
    slot.face = std::move(face);
    return true;
}

void Font::CloseSlot(Slot& slot) const {
    if (slot.shaper != nullptr) {
        hb_font_destroy(slot.shaper);
        slot.shaper = nullptr;
    }
    if (slot.face != nullptr && slot.size != nullptr) {
        // The size goes before the face reference, as it belongs to that face. The guard's scope
        // also ends before the reference is dropped, because the mutex lives inside the face.
        std::lock_guard lock(slot.face->FaceLock());
        FT_Done_Size(slot.size);
    }
    slot.size = nullptr;
    slot.face = nullptr;
}

// A positive height is the whole cell, a negative one the em. With 2048 units per em, ascender
// 1900 and descender 500, height 24 gives pixel size 20, ascent 19 and descent 5; height -24 gives
// pixel size 24, ascent 22 and descent 6.
void Font::ComputeMetrics(const SharedFace* shared, int requestedHeight, bool syntheticBold) {
    // Widened before the sign is removed, so that the smallest int has an absolute value too.
    long long height = requestedHeight == 0 ? kDefaultCellHeight : requestedHeight;
    const bool cellHeight = height > 0;
    height = std::clamp(std::llabs(height), 1LL, static_cast<long long>(kMaxPixelSize));

    std::unique_lock<std::mutex> lock;
    FT_Face face = nullptr;
    if (shared != nullptr) {
        lock = std::unique_lock(shared->FaceLock());
        face = shared->Rasterizer();
    }
    // Used when there is no face or it has no em size: ascender and descender add up to the em, so
    // the cell height and the pixel size come out equal.
    long long unitsPerEm = 2048;
    long long ascender = 1638;
    long long descender = 410;
    long long averageWidth = 0;
    long long maxWidth = 0;
    long long underlineThickness = 0;
    if (face != nullptr && face->units_per_EM != 0) {
        unitsPerEm = face->units_per_EM;
        ascender = face->ascender;
        // FreeType counts the descender as negative below the baseline; here it is a positive
        // distance.
        descender = -face->descender;
        // Version 0xFFFF is FreeType's mark for a face without this table; then the ascender and
        // descender read above stay.
        const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        // The cell of the device's fonts is the Windows ascent and descent of the face.
        if (os2 != nullptr && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
            ascender = os2->usWinAscent;
            descender = os2->usWinDescent;
            averageWidth = os2->xAvgCharWidth;
        }
        maxWidth = face->max_advance_width;
        underlineThickness = face->underline_thickness;
    }
    // Keeps the divisor below positive by splitting the em four to one: an em of 1000 becomes 800
    // and 200.
    if (ascender + descender <= 0) {
        ascender = unitsPerEm * 4 / 5;
        descender = unitsPerEm - ascender;
    }

    if (cellHeight) {
        pixelSize_ = std::max(1, RoundDiv(height * unitsPerEm, ascender + descender));
        metrics_.ascent = RoundDiv(height * ascender, ascender + descender);
        // The descent is the remainder and is not rounded by itself, so the cell is exactly as
        // high as requested.
        metrics_.descent = static_cast<int>(height) - metrics_.ascent;
    } else {
        pixelSize_ = static_cast<int>(height);
        metrics_.ascent = RoundDiv(ascender * height, unitsPerEm);
        metrics_.descent = RoundDiv(descender * height, unitsPerEm);
    }
    metrics_.height = metrics_.ascent + metrics_.descent;
    metrics_.internalLeading = std::max(0, metrics_.height - pixelSize_);
    metrics_.maxCharWidth = RoundDiv(maxWidth * pixelSize_, unitsPerEm);

    // A twentieth of the em in 26.6 units, but at least one pixel: size 40 gives 128, two pixels,
    // and sizes below 20 are held at 64.
    boldStrength_ = std::max(64, pixelSize_ * 64 / 20);
    underlineThickness_ = std::max(1, RoundDiv(underlineThickness * pixelSize_, unitsPerEm));
    // One pixel below the baseline, pulled up where the line would leave the cell: ascent 10,
    // height 10 and thickness 1 give offset 9, not 11.
    underlineOffset_ =
        std::clamp(metrics_.ascent + 1, 0, std::max(0, metrics_.height - underlineThickness_));

    if (averageWidth > 0) {
        metrics_.averageCharWidth = std::max(1, RoundDiv(averageWidth * pixelSize_, unitsPerEm));
    } else {
        metrics_.averageCharWidth = std::max(1, pixelSize_ / 2);
    }
    // ShapeInto widens glyphs by this same amount, so the reported widths must grow with them.
    if (syntheticBold) {
        metrics_.averageCharWidth += RoundPixels(boldStrength_);
        metrics_.maxCharWidth += RoundPixels(boldStrength_);
    }
}

// The slot must be a valid index, not -1. Glyph 0 is the missing-glyph box and counts as absent.
bool Font::HasGlyph(int slot, char32_t codePoint) const {
    hb_font_t* shaper = slots_[static_cast<std::size_t>(slot)].shaper;
    hb_codepoint_t glyph = 0;
    return shaper != nullptr && hb_font_get_nominal_glyph(shaper, codePoint, &glyph) && glyph != 0;
}

int Font::FallbackSlot(int fallbackId) const {
    if (auto known = fallbackSlots_.find(fallbackId); known != fallbackSlots_.end()) {
        return known->second;
    }
    int index = -1;
    Slot slot;
    if (std::shared_ptr<SharedFace> face = SharedFace::Open(FallbackFile(fallbackId));
        face != nullptr &&
        OpenSlot(slot, std::move(face), request_.weight >= 600, request_.italic)) {
        // Callers keep the index and not a reference, since an index stays right when the list
        // grows.
        slots_.push_back(std::move(slot));
        index = static_cast<int>(slots_.size()) - 1;
    }
    // A failure is recorded as -1 too, so a face that does not open is not tried again for later
    // characters.
    fallbackSlots_.emplace(fallbackId, index);
    return index;
}

// The face a character is drawn with: the primary face when it has the glyph, else the first
// fallback that has it; marks stay with the face of the character they combine with. A character
// no face has is drawn as the primary face's missing-glyph box.
int Font::SlotFor(char32_t codePoint, int previousSlot) const {
    if (IsControl(codePoint)) {
        return -1;
    }
    if (previousSlot >= 0 && IsCombining(codePoint) && HasGlyph(previousSlot, codePoint)) {
        return previousSlot;
    }
    if (HasGlyph(0, codePoint)) {
        return 0;
    }
    const int fallbackId = FallbackFor(codePoint);
    if (fallbackId >= 0) {
        const int slot = FallbackSlot(fallbackId);
        // Checks the opened face itself, because the fallback list was built from recorded
        // character sets and not from the face's own mapping.
        if (slot >= 0 && HasGlyph(slot, codePoint)) {
            return slot;
        }
    }
    return 0;
}

// Fills line in two passes: cumulative first collects the advance of each unit and is then summed
// in place. The caller holds mutex_, which guards the shared buffer_ and the slots that SlotFor
// may add.
void Font::ShapeInto(std::u16string_view text, ShapedLine& line) const {
    line.glyphs.clear();
    // Sized for the whole text although shaping stops at kMaxUnits; the units beyond add 0 and
    // repeat the final width.
    line.cumulative.assign(text.size(), 0);
    line.width = 0;
    const std::size_t count = std::min(text.size(), kMaxUnits);
    const int extraAdvance = RoundPixels(boldStrength_);
    std::vector<int>& advance = line.cumulative;
    int pen = 0;
    std::size_t i = 0;
    int previousSlot = -1;
    while (i < count) {
        // A run is the longest stretch of characters drawn with one face.
        const std::size_t runStart = i;
        // No face chosen yet; -1 is taken, as it marks a run of controls.
        int runSlot = -2;
        while (i < count) {
            auto [codePoint, units] = DecodeAt(text, i);
            const int slot = SlotFor(codePoint, previousSlot);
            if (runSlot != -2 && slot != runSlot) {
                // Leaves i and previousSlot alone, so the next run starts at this character and
                // finds the same slot for it.
                break;
            }
            runSlot = slot;
            previousSlot = slot;
            i += units;
        }
        if (runSlot < 0) {
            continue;
        }
        const Slot& slot = slots_[static_cast<std::size_t>(runSlot)];
        if (slot.shaper == nullptr) {
            continue;
        }
        // Clearing also drops the script and direction guessed for the previous run, so they are
        // guessed afresh below.
        hb_buffer_clear_contents(buffer_);
        // The text is passed from its start with the run as an offset, so cluster values index the
        // whole text, as the sums below need, and the shaper sees the run's neighbours.
        hb_buffer_add_utf16(buffer_, reinterpret_cast<const std::uint16_t*>(text.data()),
                            static_cast<int>(count), static_cast<unsigned>(runStart),
                            static_cast<int>(i - runStart));
        hb_buffer_guess_segment_properties(buffer_);
        hb_shape(slot.shaper, buffer_, kFeatures, std::size(kFeatures));
        unsigned glyphCount = 0;
        const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer_, &glyphCount);
        const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer_, &glyphCount);
        for (unsigned g = 0; g < glyphCount; ++g) {
            int glyphAdvance = RoundPixels(positions[g].x_advance);
            // Marks with no advance stay at zero, else emboldening would push the following text
            // away from their base.
            if (slot.synthesizeBold && glyphAdvance > 0) {
                glyphAdvance += extraAdvance;
            }
            line.glyphs.push_back({runSlot, infos[g].codepoint,
                                   pen + RoundPixels(positions[g].x_offset),
                                   RoundPixels(positions[g].y_offset)});
            pen += glyphAdvance;
            if (infos[g].cluster < text.size()) {
                // The advance goes to the first unit of the cluster. For a letter of width 7 and a
                // surrogate pair of width 10 the units hold 7, 10, 0, which the loop below turns
                // into 7, 17, 17.
                advance[infos[g].cluster] += glyphAdvance;
            }
        }
    }
    int sum = 0;
    for (int& value : advance) {
        sum += value;
        value = sum;
    }
    line.width = sum;
}

// The reference holds until the next call, which may reuse the scratch line or empty the cache.
// The caller holds mutex_.
const Font::ShapedLine& Font::ShapeLocked(std::u16string_view text) const {
    if (text.size() > kShapedTextLimit) {
        ShapeInto(text, scratch_);
        return scratch_;
    }
    if (auto known = shaped_.find(text); known != shaped_.end()) {
        return known->second;
    }
    if (shaped_.size() >= kShapedCacheLimit) {
        shaped_.clear();
    }
    ShapedLine& line = shaped_[std::u16string(text)];
    ShapeInto(text, line);
    return line;
}

void Font::RenderGlyph(const Slot& slot, std::uint32_t glyph, Glyph& out) const {
    // Held until the bitmap is copied out, because the loaded glyph sits in the face that other
    // fonts use as well.
    std::lock_guard lock(slot.face->FaceLock());
    FT_Face face = slot.face->Rasterizer();
    // Another font may have left its own size active on the shared face.
    FT_Activate_Size(slot.size);
    const bool synthesize = slot.synthesizeBold || slot.synthesizeOblique;
    // Emboldening and slanting work on outlines, so embedded bitmaps are refused when a style is
    // synthesized. On failure the glyph stays empty and draws nothing.
    if (FT_Load_Glyph(face, glyph, kLoadFlags | (synthesize ? FT_LOAD_NO_BITMAP : 0)) != 0) {
        return;
    }
    FT_GlyphSlot loaded = face->glyph;
    if (loaded->format == FT_GLYPH_FORMAT_OUTLINE) {
        if (slot.synthesizeBold) {
            // Thickens horizontally only, so glyphs grow no taller than the line metrics expect.
            FT_Outline_EmboldenXY(&loaded->outline, boldStrength_, 0);
        }
        if (slot.synthesizeOblique) {
            FT_GlyphSlot_Oblique(loaded);
        }
    }
    if (loaded->format != FT_GLYPH_FORMAT_BITMAP &&
        FT_Render_Glyph(loaded, FT_RENDER_MODE_NORMAL) != 0) {
        return;
    }
    const FT_Bitmap& bitmap = loaded->bitmap;
    out.left = loaded->bitmap_left;
    out.top = loaded->bitmap_top;
    out.width = static_cast<int>(bitmap.width);
    out.height = static_cast<int>(bitmap.rows);
    out.coverage.assign(static_cast<std::size_t>(out.width) * out.height, 0);
    for (int y = 0; y < out.height; ++y) {
        // Rows are pitch bytes apart, which need not equal the width; the copy is packed to
        // exactly width bytes a row.
        const unsigned char* row = bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch;
        std::uint8_t* into = out.coverage.data() + static_cast<std::size_t>(y) * out.width;
        for (int x = 0; x < out.width; ++x) {
            switch (bitmap.pixel_mode) {
            case FT_PIXEL_MODE_GRAY:
                into[x] = row[x];
                break;
            case FT_PIXEL_MODE_MONO:
                // Eight pixels a byte, leftmost in the high bit: x = 10 reads byte 1 with mask
                // 0x20.
                into[x] = (row[x >> 3] & (0x80 >> (x & 7))) != 0 ? 255 : 0;
                break;
            case FT_PIXEL_MODE_BGRA:
                // Keeps just the alpha byte, so a coloured glyph is drawn as a silhouette in the
                // text colour.
                into[x] = row[x * 4 + 3];
                break;
            default:
                break;
            }
        }
    }
}

const Font::Glyph& Font::GlyphLocked(int slot, std::uint32_t glyph) const {
    // The slot fills the high half of the key and the glyph the low half: slot 2, glyph 5 is
    // 0x200000005. Slots must not be negative, and ShapeInto places no glyph with a negative one.
    const std::uint64_t key = (static_cast<std::uint64_t>(slot) << 32) | glyph;
    // The entry is made before rendering, so a glyph that fails stays cached as empty and is not
    // rendered again.
    auto [entry, inserted] = glyphs_.try_emplace(key);
    if (inserted && slots_[static_cast<std::size_t>(slot)].size != nullptr) {
        RenderGlyph(slots_[static_cast<std::size_t>(slot)], glyph, entry->second);
    }
    return entry->second;
}

// Fills the table once, while it is empty, so the pointer MeasureSimpleLocked holds stays good
// across its calls to SimpleAdvanceLocked.
int* Font::SimpleAdvanceTableLocked() const {
    if (simpleAdvances_.empty()) {
        simpleAdvances_.assign(kAdvanceTableSize, kUnknownAdvance);
    }
    return simpleAdvances_.data();
}

// Returns the advance in pixels, or -1 when the character needs shaping or its face lacks it. Both
// answers are kept.
int Font::SimpleAdvanceLocked(char32_t codePoint) const {
    int* known = nullptr;
    if (codePoint < kAdvanceTableSize) {
        known = SimpleAdvanceTableLocked() + codePoint;
    } else if (auto found = otherSimpleAdvances_.find(codePoint);
               found != otherSimpleAdvances_.end()) {
        known = &found->second;
    }
    if (known != nullptr && *known != kUnknownAdvance) {
        return *known;
    }
    int advance = -1;
    // Such a character is never a mark, so its face does not depend on the one before it.
    if (IsSimpleScript(codePoint) && !IsCombining(codePoint)) {
        const int slotIndex = SlotFor(codePoint, -1);
        const Slot& slot = slots_[static_cast<std::size_t>(slotIndex)];
        hb_codepoint_t glyph = 0;
        if (slot.shaper != nullptr && hb_font_get_nominal_glyph(slot.shaper, codePoint, &glyph) &&
            glyph != 0) {
            // Rounds and emboldens per character just as ShapeInto does per glyph; if the two
            // differed, measured and drawn widths would drift apart.
            advance = RoundPixels(hb_font_get_glyph_h_advance(slot.shaper, glyph));
            if (slot.synthesizeBold && advance > 0) {
                advance += RoundPixels(boldStrength_);
            }
        }
    }
    if (known != nullptr) {
        *known = advance;
    } else {
        // Hostile text could name every code point once; the map only saves work.
        if (otherSimpleAdvances_.size() >= kSimpleAdvanceLimit) {
            otherSimpleAdvances_.clear();
        }
        otherSimpleAdvances_.emplace(codePoint, advance);
    }
    return advance;
}

// Returns false at the first character that needs shaping, with width and cumulative still
// untouched, so that Measure can fall back on ShapeLocked.
bool Font::MeasureSimpleLocked(std::u16string_view text, std::vector<int>* cumulative,
                               int& width) const {
    if (text.size() > kMaxUnits) {
        return false;
    }
    const int* table = SimpleAdvanceTableLocked();
    int sum = 0;
    for (char16_t unit : text) {
        // Most characters are in the table already; the others are looked up and kept.
        int advance = unit < kAdvanceTableSize ? table[unit] : kUnknownAdvance;
        if (advance == kUnknownAdvance) {
            // A surrogate pair is never simple: the scripts that are lie in the basic plane.
            advance = SimpleAdvanceLocked(unit);
        }
        if (advance < 0) {
            return false;
        }
        sum += advance;
    }
    width = sum;
    if (cumulative != nullptr) {
        // Written in a second pass, once the whole text has proved simple. A character dropped
        // from the map meanwhile is just looked up again.
        cumulative->resize(text.size());
        int running = 0;
        for (std::size_t i = 0; i < text.size(); ++i) {
            const char16_t unit = text[i];
            running += unit < kAdvanceTableSize ? table[unit] : SimpleAdvanceLocked(unit);
            (*cumulative)[i] = running;
        }
    }
    return true;
}

int Font::Measure(std::u16string_view text, std::vector<int>* cumulative) const {
    std::lock_guard lock(mutex_);
    // A text of simple characters is measured from their advances, which is what shaping gives
    // it, so that measuring many captions (a long menu) shapes only those that are drawn.
    int width = 0;
    if (MeasureSimpleLocked(text, cumulative, width)) {
        return width;
    }
    const ShapedLine& line = ShapeLocked(text);
    if (cumulative != nullptr) {
        *cumulative = line.cumulative;
    }
    return line.width;
}

// Returns the text's width even when clipping leaves nothing to draw, so the caller can advance
// its pen.
int Font::Draw(PixelBuffer& target, const IntRect& clip, std::uint32_t colour, int x, int top,
               std::u16string_view text) const {
    const IntRect area = clip.Intersect(target.Bounds());
    std::lock_guard lock(mutex_);
    // Dropped between draws only, so that the glyphs of one draw stay put while it runs.
    if (glyphs_.size() >= kGlyphCacheLimit) {
        glyphs_.clear();
    }
    const ShapedLine& line = ShapeLocked(text);
    colour &= 0x00FFFFFFu;
    x = BoundPosition(x);
    top = BoundPosition(top);
    const int baseline = top + metrics_.ascent;
    // Compares the line's cell with the clip, so text wholly above or below it renders no glyphs.
    const bool visible = !area.Empty() && top < area.bottom && top + metrics_.height > area.top;
    for (std::size_t g = 0; visible && g < line.glyphs.size(); ++g) {
        const PlacedGlyph& placed = line.glyphs[g];
        const Glyph& glyph = GlyphLocked(placed.slot, placed.glyph);
        const int left = x + placed.x + glyph.left;
        // Glyph offsets count upward from the baseline while rows count downward, hence the
        // subtraction: baseline 19 and glyph top 14 start at row 5.
        const int glyphTop = baseline - placed.y - glyph.top;
        const IntRect box =
            IntRect{left, glyphTop, left + glyph.width, glyphTop + glyph.height}.Intersect(area);
        for (int py = box.top; py < box.bottom; ++py) {
            std::uint32_t* row = target.Row(py);
            // Offsets are taken from the glyph's unclipped corner, so a glyph cut at the top or
            // left still shows its right part.
            const std::uint8_t* coverage =
                glyph.coverage.data() + static_cast<std::size_t>(py - glyphTop) * glyph.width;
            for (int px = box.left; px < box.right; ++px) {
                if (const unsigned alpha = coverage[px - left]; alpha != 0) {
                    row[px] = Blend(row[px], colour, alpha);
                }
            }
        }
    }
    if (request_.underline && line.width > 0) {
        Underline(target, area, colour, x, top, line.width);
    }
    return line.width;
}

// Bounds and clips its own arguments, and so does not rely on Draw having done it.
void Font::Underline(PixelBuffer& target, const IntRect& clip, std::uint32_t colour, int x, int top,
                     int width) const {
    const IntRect area = clip.Intersect(target.Bounds());
    x = BoundPosition(x);
    // With x and width each held to 1 << 28, their sum stays within an int.
    width = std::clamp(width, 0, 1 << 28);
    const int y = BoundPosition(top) + underlineOffset_;
    const IntRect line = IntRect{x, y, x + width, y + underlineThickness_}.Intersect(area);
    colour &= 0x00FFFFFFu;
    for (int py = line.top; py < line.bottom; ++py) {
        std::uint32_t* row = target.Row(py);
        for (int px = line.left; px < line.right; ++px) {
            // The line is solid, so it replaces the colour without blending and keeps the pixel's
            // top byte, as Blend does.
            row[px] = (row[px] & 0xFF000000u) | colour;
        }
    }
}

} // namespace gdi::text
