// UTF-8, quoted texts and the line reader of the tools' texts.
#include "tools/quoted_text.h"

namespace {

// Turns text between UTF-8 bytes, code points and UTF-16 units, and writes and reads quoted texts
// that fit on one line. QuoteText and LineReader::Quoted are the two directions of one format, so
// a change to what one writes needs the matching change in what the other takes. LineReader walks
// over code points, such as DecodeUtf8 gives, and AppendUnits turns what it reads into units.
// TextLines works one step earlier and cuts undecoded bytes into lines.
bool IsHighSurrogate(char32_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool IsLowSurrogate(char32_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

// Characters that would be invisible or would break the line when written as they are.
bool WrittenAsEscape(char32_t c) {
    return c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F) || (c >= 0xD800 && c <= 0xDFFF);
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        // U+20AC comes here: its top four bits give E2, the next six 82 and the last six AC.
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

void AppendEscape(std::string& out, char32_t c) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    out += "\\u{";
    int shift = 20;
    while (shift > 0 && ((c >> shift) & 0xF) == 0)
        shift -= 4;
    for (; shift >= 0; shift -= 4)
        out += kDigits[(c >> shift) & 0xF];
    out += '}';
}

void AppendUnits(WideStr& out, char32_t c) {
    if (c < 0x10000) {
        out += static_cast<char16_t>(c);
        return;
    }
    // The 20 bits left after the subtraction are split in two halves: U+1F600 leaves 0xF600, which
    // gives the units D83D and DE00.
    c -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (c >> 10));
    out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
}

} // namespace

bool DecodeUtf8(std::string_view bytes, std::u32string& out) {
    // On failure, out keeps the points decoded before the bad byte, so it is of use only after
    // true.
    out.clear();
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x80) {
            out += lead;
            ++i;
            continue;
        }
        int more = 0;
        char32_t c = 0;
        // The smallest code point that needs this many bytes. C0 80 would decode to 0, which is
        // below 0x80, and is refused as an overlong form.
        char32_t least = 0;
        if ((lead & 0xE0) == 0xC0) {
            more = 1;
            c = lead & 0x1F;
            least = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            more = 2;
            c = lead & 0x0F;
            least = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            more = 3;
            c = lead & 0x07;
            least = 0x10000;
        } else {
            // A continuation byte with no lead before it, or a byte from F8 up.
            return false;
        }
        // The length is checked before the loop, so that a sequence cut off by the end of the
        // bytes is never read past it.
        if (i + more >= bytes.size())
            return false;
        for (int k = 1; k <= more; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            c = (c << 6) | (next & 0x3F);
        }
        if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            return false;
        out += c;
        i += more + 1;
    }
    return true;
}

std::string Utf8Of(std::u32string_view text) {
    std::string out;
    for (char32_t c : text)
        AppendUtf8(out, c);
    return out;
}

std::optional<WideStr> WideOfUtf8(std::string_view bytes) {
    std::u32string points;
    if (!DecodeUtf8(bytes, points))
        return std::nullopt;
    WideStr wide;
    for (char32_t c : points)
        AppendUnits(wide, c);
    return wide;
}

std::string QuoteText(WideView text) {
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char32_t unit = text[i];
        // A pair is joined into one code point before the other tests, which would otherwise
        // escape each half: D83D DE00 becomes U+1F600.
        if (IsHighSurrogate(unit) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
            AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else if (unit == u'"') {
            out += "\"\"";
        } else if (WrittenAsEscape(unit) || (unit == u'\\' && text.substr(i + 1, 2) == u"u{")) {
            // A backslash gets here only before "u{"; in C:\dir it stays as it is. For the last
            // unit the substr starts at the text's size, which is allowed and gives an empty view.
            AppendEscape(out, unit);
        } else {
            AppendUtf8(out, unit);
        }
    }
    out += '"';
    return out;
}

bool LineReader::SkipSpaces() {
    const std::size_t from = at_;
    while (!AtEnd() && line_[at_] == U' ')
        ++at_;
    return at_ > from || AtEnd();
}

std::u32string_view LineReader::Word() {
    const std::size_t from = at_;
    while (!AtEnd() && line_[at_] != U' ')
        ++at_;
    return line_.substr(from, at_ - from);
}

// An empty result means success here, the reverse of WideOfUtf8. After an error, out may hold the
// part of the text already read.
std::optional<std::string> LineReader::Quoted(WideStr& out, bool allowNul) {
    out.clear();
    if (Peek() != U'"') {
        if (AtEnd())
            return std::string("expected a text in double quotes, found the line's end");
        return "expected a text in double quotes, found \"" + Utf8Of(Rest()) + "\"";
    }
    ++at_;
    for (;;) {
        if (AtEnd())
            return std::string("a text has no closing quote");
        const char32_t c = line_[at_];
        if (c == U'"') {
            // Two quotes in a row are one quote of the text, so "a""b" reads as a"b, while ""
            // alone is an empty text.
            if (at_ + 1 < line_.size() && line_[at_ + 1] == U'"') {
                out += u'"';
                at_ += 2;
                continue;
            }
            ++at_;
            // Peek gives 0 at the line's end, which is not a space, so the end is tested first.
            if (!AtEnd() && Peek() != U' ')
                return std::string("a closing quote is followed by \"") + Utf8Of(Rest()) +
                       "\" (write a quote inside a text as \"\")";
            return std::nullopt;
        }
        if (c == U'\\' && line_.substr(at_ + 1, 2) == U"u{") {
            // Escape moves the cursor past the closing brace itself; advancing here too would lose
            // a character.
            if (auto problem = Escape(out, allowNul))
                return problem;
            continue;
        }
        if (c == 0 && !allowNul)
            return std::string("a text cannot hold U+0000");
        AppendUnits(out, c);
        ++at_;
    }
}

// \u{HEX} at the cursor: one to six hex digits naming a code point, or a lone surrogate, which a
// file may hold as one unit.
std::optional<std::string> LineReader::Escape(WideStr& out, bool allowNul) {
    std::size_t digitsAt = at_ + 3;
    std::size_t close = digitsAt;
    char32_t value = 0;
    // A seventh digit is read only so that the count shows there are too many; the value stays
    // within 28 bits and cannot overflow.
    while (close < line_.size() && close - digitsAt < 7) {
        const char32_t c = line_[close];
        int digit = -1;
        if (c >= U'0' && c <= U'9')
            digit = static_cast<int>(c - U'0');
        else if (c >= U'a' && c <= U'f')
            digit = static_cast<int>(c - U'a') + 10;
        else if (c >= U'A' && c <= U'F')
            digit = static_cast<int>(c - U'A') + 10;
        if (digit < 0)
            break;
        value = value * 16 + static_cast<char32_t>(digit);
        ++close;
    }
    const std::size_t count = close - digitsAt;
    if (count == 0 || count > 6 || close == line_.size() || line_[close] != U'}')
        return std::string("bad escape: \\u{ takes one to six hex digits and a closing } "
                           "(write a backslash before \"u{\" as \\u{5C})");
    if (value == 0 && !allowNul)
        return std::string("a text cannot hold U+0000");
    if (value > 0x10FFFF)
        return std::string("bad escape: no character is above \\u{10FFFF}");
    if (IsHighSurrogate(value) || IsLowSurrogate(value))
        out += static_cast<char16_t>(value);
    else
        AppendUnits(out, value);
    // The cursor moves only on success; after an error it still stands on the backslash.
    at_ = close + 1;
    return std::nullopt;
}

// Only a view is kept, so the bytes must outlive this object and the lines it hands out.
TextLines::TextLines(std::string_view text) : rest_(text) {
    if (rest_.starts_with("\xEF\xBB\xBF"))
        rest_.remove_prefix(3);
}

bool TextLines::Next(std::string_view& line, int& number) {
    if (rest_.empty())
        return false;
    number = ++number_;
    // "a\n\nb" gives three lines, the second empty, but "a\n" gives one: a newline at the very end
    // starts no further line.
    const std::size_t newline = rest_.find('\n');
    line = rest_.substr(0, newline);
    rest_.remove_prefix(newline == std::string_view::npos ? rest_.size() : newline + 1);
    if (line.ends_with('\r'))
        line.remove_suffix(1);
    return true;
}
