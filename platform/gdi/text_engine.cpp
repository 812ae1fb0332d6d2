// The text engine's entry points and the cache of opened fonts.
#include "platform/gdi/text_engine.h"

#include <map>
#include <mutex>
#include <tuple>

#include "platform/gdi/text_faces.h"
#include "platform/gdi/text_font.h"

namespace gdi::text {

namespace {

// Requests that differ only in ways the font cannot show share one font.
using FontKey = std::tuple<Family, int, bool, bool, bool>;

FontKey KeyOf(const FontRequest& request) {
    return {FamilyForFaceName(request.face), request.height == 0 ? 12 : request.height,
            request.weight >= 600, request.italic, request.underline};
}

} // namespace

std::shared_ptr<Font> OpenFont(const FontRequest& request) {
    // A program creates a handful of fonts; the limit only stops one that makes a new size for
    // every draw from holding them all.
    constexpr std::size_t kCacheLimit = 64;
    static std::mutex mutex;
    static std::map<FontKey, std::shared_ptr<Font>> cache;
    const FontKey key = KeyOf(request);
    std::lock_guard lock(mutex);
    if (auto known = cache.find(key); known != cache.end()) {
        return known->second;
    }
    if (cache.size() >= kCacheLimit) {
        cache.clear();
    }
    auto font = std::make_shared<Font>(request);
    cache.emplace(key, font);
    return font;
}

FontMetrics Metrics(const Font& font) {
    return font.Metrics();
}

int MeasureText(const Font& font, std::u16string_view text, std::vector<int>* cumulative) {
    return font.Measure(text, cumulative);
}

int DrawTextLine(PixelBuffer& target, const IntRect& clip, const Font& font, std::uint32_t colour,
                 int x, int top, std::u16string_view text) {
    return font.Draw(target, clip, colour, x, top, text);
}

void DrawUnderline(PixelBuffer& target, const IntRect& clip, const Font& font, std::uint32_t colour,
                   int x, int top, int width) {
    font.Underline(target, clip, colour, x, top, width);
}

void WaitForFallbackFaces() {
    LoadFallbackFaces();
}

} // namespace gdi::text
