// Fonts and text in a DC: logical fonts, their engine fonts, measuring and drawing text.
#include "platform/gdi/font_object.h"

#include <string>
#include <vector>

namespace gdi::detail {

// The engine font is built on first use and kept until Reset drops it, so any change to logFont
// has to go through Reset or the old font stays in use. The functions below call this with the
// lock held.
const text::Font& FontObject::Opened() {
    if (!opened) {
        text::FontRequest request;
        // The copy stops at the terminator or at the end of the array, so a face name that fills
        // all its characters is not read past its end.
        for (int i = 0; i < LF_FACESIZE && logFont.lfFaceName[i]; ++i)
            request.face.push_back(logFont.lfFaceName[i]);
        request.height = logFont.lfHeight;
        request.weight = logFont.lfWeight == FW_DONTCARE ? FW_NORMAL : logFont.lfWeight;
        request.italic = logFont.lfItalic != 0;
        request.underline = logFont.lfUnderline != 0;
        opened = text::OpenFont(request);
    }
    return *opened;
}

LOGFONTW StockLogFont(int index, int dpi) {
    LOGFONTW font{};
    // Any index other than SYSTEM_FONT gets the 8 point size.
    const int points = index == SYSTEM_FONT ? 9 : 8;
    // Points become pixels at 72 to the inch, and the 36 rounds to the nearest. At 96 dots per
    // inch, 9 points give 900 / 72 = 12 and 8 points give 804 / 72 = 11. The minus sign marks a
    // character height rather than a cell height, as usual for lfHeight.
    font.lfHeight = -((points * dpi + 36) / 72);
    font.lfWeight = FW_NORMAL;
    const char16_t face[] = u"Tahoma";
    // The range includes the terminating zero of the literal.
    std::copy(std::begin(face), std::end(face), font.lfFaceName);
    return font;
}

} // namespace gdi::detail

using namespace gdi;
using namespace gdi::detail;

namespace {

// A negative count means the text ends at its first zero. The view points into the caller's text
// and copies nothing, so it must not outlive the call that was given that text.
std::u16string_view TextOf(LPCWSTR text, int count) {
    if (!text)
        return {};
    if (count >= 0)
        return {text, static_cast<std::size_t>(count)};
    std::size_t length = 0;
    while (text[length])
        ++length;
    return {text, length};
}

// A monochrome bitmap stays black and white: blended glyph edges are rounded to either.
void KeepMono(const Target& target, IntRect area) {
    if (!target.mono)
        return;
    area = area.Intersect(target.clip);
    for (int y = area.top; y < area.bottom; ++y) {
        std::uint32_t* row = target.pixels->Row(y);
        for (int x = area.left; x < area.right; ++x)
            row[x] = ToMono(row[x]);
    }
}

// Adds a text to the DC's log; box is in buffer coordinates.
void LogText(const DcObject& dc, const Target& target, std::u16string_view text,
             const IntRect& box) {
    if (text.empty())
        return;
    dc.textLog->push_back(DrawnText{std::u16string(text),
                                    RECT{box.left - target.offsetX, box.top - target.offsetY,
                                         box.right - target.offsetX, box.bottom - target.offsetY}});
}

} // namespace

bool gdi::SetTextLog(HDC dc, TextLog* log) {
    auto lock = Lock();
    DcObject* state = FindDc(dc);
    if (!state) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    state->textLog = log;
    return true;
}

HFONT CreateFontIndirectW(const LOGFONTW* font) {
    if (!font) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    LOGFONTW kept = *font;
    // The caller's name may lack a terminator, so the last character of the copy is forced to
    // zero.
    kept.lfFaceName[LF_FACESIZE - 1] = 0;
    auto lock = Lock();
    return static_cast<HFONT>(Add(std::make_unique<FontObject>(kept)));
}

int DrawTextW(HDC dc, LPCWSTR text, int count, LPRECT rect, UINT format) {
    auto lock = Lock();
    DcObject* state = FindDc(dc);
    if (!state || !rect || (!text && count != 0)) {
        SetLastError(state ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return 0;
    }
    const text::Font& font = state->font->Opened();
    const Target target = TargetOf(*state);
    const std::u16string_view line = TextOf(text, count);
    IntRect area{rect->left + target.offsetX, rect->top + target.offsetY,
                 rect->right + target.offsetX, rect->bottom + target.offsetY};
    if (format & DT_CALCRECT) {
        const int height = text::DrawTextInto(nullptr, target.clip, font, 0, line, area, format);
        rect->right = area.right - target.offsetX;
        rect->bottom = area.bottom - target.offsetY;
        return height;
    }
    if (!target.pixels)
        return 0;

    IntRect extent = area;
    text::DrawTextInto(nullptr, target.clip, font, 0, line, extent, format | DT_CALCRECT);
    const int width = extent.Width(), height = extent.Height();
    IntRect box{area.left, area.top, area.left + width, area.top + height};
    if (format & DT_CENTER)
        box.left = area.left + (area.Width() - width) / 2;
    else if (format & DT_RIGHT)
        box.left = area.right - width;
    if ((format & DT_SINGLELINE) && (format & DT_VCENTER))
        box.top = area.top + (area.Height() - height) / 2;
    else if ((format & DT_SINGLELINE) && (format & DT_BOTTOM))
        box.top = area.bottom - height;
    box.right = box.left + width;
    box.bottom = box.top + height;
    if (state->textLog)
        LogText(*state, target, line, box);
    if (!(format & DT_NOCLIP))
        box = box.Intersect(area);
    if (state->bkMode == OPAQUE)
        FillPixels(target, box, ToPixel(state->bkColour));
    const int result = text::DrawTextInto(target.pixels, target.clip, font,
                                          ToPixel(state->textColour), line, area, format);
    KeepMono(target, box);
    return result;
}

BOOL GetTextExtentExPointW(HDC dc, LPCWSTR text, int count, int maxExtent, LPINT fit, LPINT extents,
                           LPSIZE size) {
    auto lock = Lock();
    DcObject* state = FindDc(dc);
    if (!state || count < 0 || (!text && count > 0)) {
        SetLastError(state ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    const text::Font& font = state->font->Opened();
    // The running widths are worked out only for a caller that asks for them.
    std::vector<int> cumulative;
    const int width =
        text::MeasureText(font, TextOf(text, count), extents || fit ? &cumulative : nullptr);
    // The size is that of the whole text, whatever maxExtent says; the limit affects only fit.
    if (size)
        *size = {width, text::Metrics(font).height};
    if (extents) {
        // If there are fewer running widths than characters, the remaining entries get the full
        // width, so all count entries are filled.
        for (int i = 0; i < count; ++i)
            extents[i] = static_cast<std::size_t>(i) < cumulative.size() ? cumulative[i] : width;
    }
    // This counts the leading characters whose running width stays within the limit. Widths of 7,
    // 14 and 20 with a limit of 15 give 2.
    if (fit) {
        int fitting = 0;
        while (fitting < count && static_cast<std::size_t>(fitting) < cumulative.size() &&
               cumulative[static_cast<std::size_t>(fitting)] <= maxExtent)
            ++fitting;
        *fit = fitting;
    }
    return TRUE;
}

BOOL GetTextExtentPoint32W(HDC dc, LPCWSTR text, int count, LPSIZE size) {
    // The limit of 0 has no effect, because it is used only when fit is given.
    return GetTextExtentExPointW(dc, text, count, 0, nullptr, nullptr, size);
}

BOOL GetTextMetricsW(HDC dc, TEXTMETRICW* metrics) {
    auto lock = Lock();
    DcObject* state = FindDc(dc);
    if (!state || !metrics) {
        SetLastError(state ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // The sizes come from the opened engine font, while the weight, style flags, pitch and
    // character set repeat what the program asked for.
    const LOGFONTW& logical = state->font->logFont;
    const text::FontMetrics m = text::Metrics(state->font->Opened());
    *metrics = TEXTMETRICW{};
    metrics->tmHeight = m.height;
    metrics->tmAscent = m.ascent;
    metrics->tmDescent = m.descent;
    metrics->tmInternalLeading = m.internalLeading;
    metrics->tmAveCharWidth = m.averageCharWidth;
    metrics->tmMaxCharWidth = m.maxCharWidth;
    // This is the same replacement that Opened makes, so the weight reported is the weight
    // requested from the engine.
    metrics->tmWeight = logical.lfWeight == FW_DONTCARE ? FW_NORMAL : logical.lfWeight;
    metrics->tmDigitizedAspectX = DeviceDpi();
    metrics->tmDigitizedAspectY = DeviceDpi();
    // The character range and the default and break characters are fixed values, the same for
    // every font.
    metrics->tmFirstChar = u' ';
    metrics->tmLastChar = u'\xFFFC';
    metrics->tmDefaultChar = u'?';
    metrics->tmBreakChar = u' ';
    metrics->tmItalic = logical.lfItalic;
    metrics->tmUnderlined = logical.lfUnderline;
    metrics->tmStruckOut = logical.lfStrikeOut;
    metrics->tmPitchAndFamily = logical.lfPitchAndFamily;
    metrics->tmCharSet = logical.lfCharSet;
    return TRUE;
}

BOOL ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count,
                 const INT* /*advances*/) {
    auto lock = Lock();
    DcObject* state = FindDc(dc);
    if (!state || (!text && count > 0)) {
        SetLastError(state ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    const Target target = TargetOf(*state);
    if (!target.pixels)
        return TRUE;
    IntRect clip = target.clip;
    IntRect given;
    if (rect) {
        given = {rect->left + target.offsetX, rect->top + target.offsetY,
                 rect->right + target.offsetX, rect->bottom + target.offsetY};
        if (options & ETO_CLIPPED)
            clip = clip.Intersect(given);
        if (options & ETO_OPAQUE)
            FillPixels(target, given, ToPixel(state->bkColour));
    }
    const std::u16string_view line =
        TextOf(text, static_cast<int>(std::min<UINT>(count, 0x7FFFFFFF)));
    if (line.empty())
        return TRUE;
    const text::Font& font = state->font->Opened();
    const int left = x + target.offsetX, top = y + target.offsetY;
    const IntRect cell{left, top, left + text::MeasureText(font, line, nullptr),
                       top + text::Metrics(font).height};
    if (state->textLog)
        LogText(*state, target, line, cell);
    if (state->bkMode == OPAQUE && !(options & ETO_OPAQUE)) {
        // The same pixels with the text's clip; the lock stays with target.
        Target clipped;
        clipped.pixels = target.pixels;
        clipped.mono = target.mono;
        clipped.offsetX = target.offsetX;
        clipped.offsetY = target.offsetY;
        clipped.clip = clip;
        FillPixels(clipped, cell, ToPixel(state->bkColour));
    }
    text::DrawTextLine(*target.pixels, clip, font, ToPixel(state->textColour), left, top, line);
    KeepMono(target, cell.Intersect(clip));
    return TRUE;
}
