// The device's wide-string run-time routines and the UTF-8 conversions used at the host edge.
#include "platform/text/wide.h"

#include <cstdarg>
#include <cstdint>
#include <limits>

namespace {

// Handles null-terminated UTF-16 text in buffers the caller supplies, and converts it to and from
// UTF-8. The string routines mostly pass their inputs through OrEmpty, so a null pointer reads as
// this one-unit empty string. The caseless comparisons fold each unit with WideToLower, which
// falls back on the pair table. WideFormat parses one conversion at a time, builds digits with
// UnsignedDigits and hands them to PutField, and each unit ends in FormatSink, which alone
// enforces the capacity. Nothing is remembered between calls; the position of WideTokenize lives
// in the caller's context.
const WCHAR kEmpty[1] = {0};

const WCHAR* OrEmpty(const WCHAR* text) {
    return text ? text : kEmpty;
}

int CompareUnits(WCHAR a, WCHAR b) {
    if (a == b)
        return 0;
    return a < b ? -1 : 1;
}

// Latin Extended-A and most of Cyrillic pair each capital with the small letter after it; the
// parity of the capital differs between runs, so each run says which parity is the capital.
struct PairRun {
    WCHAR first;
    WCHAR last;
    bool evenIsUpper;
};

// Units left out between runs, such as U+0138 and U+0149, have no partner here, and the parity of
// the capitals flips after them. A run stretched across one would therefore pair the wrong
// letters. FindPairRun takes the first match, so runs must not overlap.
constexpr PairRun kPairRuns[] = {
    {0x0100, 0x012F, true}, {0x0132, 0x0137, true},  {0x0139, 0x0148, false},
    {0x014A, 0x0177, true}, {0x0179, 0x017E, false}, {0x0460, 0x0481, true},
    {0x048A, 0x04BF, true}, {0x04C1, 0x04CE, false}, {0x04D0, 0x04FF, true},
};

const PairRun* FindPairRun(WCHAR c) {
    for (const PairRun& run : kPairRuns) {
        if (c >= run.first && c <= run.last)
            return &run;
    }
    return nullptr;
}

bool IsPairUpper(const PairRun& run, WCHAR c) {
    // U+0139 is odd in a run where evenIsUpper is false, so it is a capital, and U+013A is its
    // small letter.
    return ((c & 1) == 0) == run.evenIsUpper;
}

// Value of a digit in bases up to 36, or 36 when c is no digit at all.
int DigitValue(WCHAR c) {
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'z')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'Z')
        return c - u'A' + 10;
    // 36 fails the "less than base" test for each base WideToLong accepts, so the terminator ends
    // its digit loop too.
    return 36;
}

// Collects formatted output; once a unit does not fit (keeping room for the terminator) the
// output is cut and everything after is dropped.
class FormatSink {
public:
    FormatSink(WCHAR* dst, std::size_t capacity) : dst_(dst), capacity_(capacity) {}

    bool Put(WCHAR c) {
        if (cut_)
            return false;
        // One place is held back for the terminator: with capacity 4, "abc" fits and a fourth unit
        // sets cut_. Written as a sum, the test also holds for capacity 0, where capacity_ - 1
        // would wrap.
        if (length_ + 1 >= capacity_) {
            cut_ = true;
            return false;
        }
        dst_[length_++] = c;
        return true;
    }

    bool Put(WideView text) {
        for (WCHAR c : text) {
            if (!Put(c))
                return false;
        }
        return true;
    }

    bool Pad(WCHAR c, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            if (!Put(c))
                return false;
        }
        return true;
    }

    int Finish() {
        // With capacity 0 there is no room even for the terminator, so dst_ is not touched. In
        // other cases a cut text is still terminated before -1 is returned.
        if (capacity_ == 0)
            return -1;
        dst_[length_] = 0;
        return cut_ ? -1 : static_cast<int>(length_);
    }

    bool Cut() const { return cut_; }

private:
    WCHAR* dst_;
    std::size_t capacity_;
    std::size_t length_ = 0;
    bool cut_ = false;
};

struct FieldLayout {
    bool leftAlign = false;
    bool zeroPad = false;
    std::size_t width = 0;
};

// Writes body padded to the width. For zero padding the zeros go between the sign and digits.
void PutField(FormatSink& sink, const FieldLayout& layout, WideView sign, WideView body,
              bool numeric) {
    // For -42, "%05d" has length 3 and padding 2 and gives "-0042". With "%-05d" the left
    // alignment wins: zeros is false, and two spaces follow the digits.
    const std::size_t length = sign.size() + body.size();
    const std::size_t padding = layout.width > length ? layout.width - length : 0;
    const bool zeros = layout.zeroPad && numeric && !layout.leftAlign;
    if (!layout.leftAlign && !zeros && !sink.Pad(u' ', padding))
        return;
    if (!sink.Put(sign))
        return;
    if (zeros && !sink.Pad(u'0', padding))
        return;
    if (!sink.Put(body))
        return;
    if (layout.leftAlign)
        sink.Pad(u' ', padding);
}

WideStr UnsignedDigits(std::uint32_t value, unsigned base, bool upper) {
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    // 32 places hold a 32-bit value even in base 2. Digits come out lowest first, so 42 is stored
    // as '2', '4' and then read back in reverse. The do loop runs once for 0, which gives "0" and
    // not an empty text.
    WCHAR buffer[32];
    std::size_t n = 0;
    do {
        buffer[n++] = static_cast<WCHAR>(digits[value % base]);
        value /= base;
    } while (value != 0);
    WideStr text;
    while (n > 0)
        text.push_back(buffer[--n]);
    return text;
}

// Widths beyond this are treated as this; the output is cut to the capacity long before.
constexpr std::size_t kMaxWidth = 1u << 20;

// U+00E9 takes the two-byte form, 0xC0 | 0x03 and 0x80 | 0x29, which is C3 A9. Surrogates are not
// checked here; WideToUtf8 joins or replaces them before calling.
void AppendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

constexpr WCHAR kReplacement = 0xFFFD;

} // namespace

std::size_t WideLength(const WCHAR* text) {
    if (!text)
        return 0;
    std::size_t n = 0;
    while (text[n] != 0)
        ++n;
    return n;
}

std::size_t WideCopy(WCHAR* dst, std::size_t capacity, const WCHAR* src) {
    return WideCopy(dst, capacity, WideView(OrEmpty(src)));
}

std::size_t WideCopy(WCHAR* dst, std::size_t capacity, WideView src) {
    if (!dst || capacity == 0)
        return 0;
    // The check above keeps capacity - 1 from wrapping at 0. With capacity 4, a text of five units
    // is cut to three and dst[3] takes the terminator. Zero units inside a view are copied like
    // the rest.
    const std::size_t n = src.size() < capacity - 1 ? src.size() : capacity - 1;
    for (std::size_t i = 0; i < n; ++i)
        dst[i] = src[i];
    dst[n] = 0;
    return n;
}

std::size_t WideAppend(WCHAR* dst, std::size_t capacity, const WCHAR* src) {
    if (!dst || capacity == 0)
        return 0;
    // A destination that is not terminated within its capacity is left as it is.
    std::size_t length = 0;
    while (length < capacity && dst[length] != 0)
        ++length;
    if (length == capacity)
        return length;
    // length is below capacity here, so WideCopy has room for at least the terminator. "ab" in a
    // capacity of 5 with "wxyz" appended becomes "abwx", and 4 is returned.
    return length + WideCopy(dst + length, capacity - length, src);
}

int WideCompare(const WCHAR* a, const WCHAR* b) {
    return WideCompareN(a, b, std::numeric_limits<std::size_t>::max());
}

int WideCompareN(const WCHAR* a, const WCHAR* b, std::size_t count) {
    a = OrEmpty(a);
    b = OrEmpty(b);
    for (std::size_t i = 0; i < count; ++i) {
        // Stopping at a shared terminator lets WideCompare pass the largest count without reading
        // past either end. When only one string has ended, its 0 is the smaller unit, so "ab"
        // sorts before "abc".
        if (a[i] != b[i] || a[i] == 0)
            return CompareUnits(a[i], b[i]);
    }
    return 0;
}

int WideCompareNoCase(const WCHAR* a, const WCHAR* b) {
    return WideCompareNoCaseN(a, b, std::numeric_limits<std::size_t>::max());
}

int WideCompareNoCaseN(const WCHAR* a, const WCHAR* b, std::size_t count) {
    a = OrEmpty(a);
    b = OrEmpty(b);
    for (std::size_t i = 0; i < count; ++i) {
        // The order is that of the lower-case units: '_' (0x5F) sorts before 'Z', because 'Z' is
        // compared as 'z' (0x7A). Only 0 folds to 0, so the end test below still holds.
        const WCHAR la = WideToLower(a[i]);
        const WCHAR lb = WideToLower(b[i]);
        if (la != lb || la == 0)
            return CompareUnits(la, lb);
    }
    return 0;
}

bool WideEqualNoCase(WideView a, WideView b) {
    // Folding maps one unit to one unit, so texts of different length cannot be equal.
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (WideToLower(a[i]) != WideToLower(b[i]))
            return false;
    }
    return true;
}

const WCHAR* WideFindChar(const WCHAR* text, WCHAR c) {
    if (!text)
        return nullptr;
    for (;; ++text) {
        // c is tested before the terminator; the other order would return null when c is 0.
        // WideFindLastChar relies on the same order.
        if (*text == c)
            return text;
        if (*text == 0)
            return nullptr;
    }
}

WCHAR* WideFindChar(WCHAR* text, WCHAR c) {
    // The result points into text, which the caller passed as writable, so dropping const grants
    // nothing new.
    return const_cast<WCHAR*>(WideFindChar(static_cast<const WCHAR*>(text), c));
}

const WCHAR* WideFindLastChar(const WCHAR* text, WCHAR c) {
    if (!text)
        return nullptr;
    const WCHAR* found = nullptr;
    for (;; ++text) {
        if (*text == c)
            found = text;
        if (*text == 0)
            return found;
    }
}

WCHAR* WideFindLastChar(WCHAR* text, WCHAR c) {
    return const_cast<WCHAR*>(WideFindLastChar(static_cast<const WCHAR*>(text), c));
}

const WCHAR* WideFindString(const WCHAR* text, const WCHAR* needle) {
    if (!text)
        return nullptr;
    const WideView hay(text);
    const std::size_t at = hay.find(WideView(OrEmpty(needle)));
    // An empty or null needle is found at 0, so text itself is returned.
    return at == WideView::npos ? nullptr : text + at;
}

LONG WideToLong(const WCHAR* text, const WCHAR** end, int base) {
    // Set before any return, so that a result of 0 without digits leaves *end at text, ahead of
    // the skipped spaces and sign.
    if (end)
        *end = text;
    if (!text || base < 0 || base == 1 || base > 36)
        return 0;

    const WCHAR* p = text;
    while (WideIsSpace(*p))
        ++p;
    bool negative = false;
    if (*p == u'+' || *p == u'-') {
        negative = *p == u'-';
        ++p;
    }
    // A "0x" prefix only counts when a hex digit follows; otherwise the 0 alone is the number.
    const bool hexPrefix = p[0] == u'0' && (p[1] == u'x' || p[1] == u'X') && DigitValue(p[2]) < 16;
    // Base 0 reads "0x1F" as 31 and "017" as 15. "09" is taken as octal and stops at the 9, giving
    // 0 with *end on the 9.
    if (base == 0)
        base = hexPrefix ? 16 : (p[0] == u'0' ? 8 : 10);
    if (base == 16 && hexPrefix)
        p += 2;

    // The magnitude is kept saturated just above what a 32-bit long can hold.
    constexpr std::uint64_t kLimit = std::uint64_t{1} << 32;
    std::uint64_t magnitude = 0;
    const WCHAR* digitsStart = p;
    // Clamping after each digit keeps the product below 2^38, so a digit run of any length cannot
    // overflow and *end still lands after the last digit.
    for (int digit; (digit = DigitValue(*p)) < base; ++p) {
        magnitude = magnitude * static_cast<unsigned>(base) + static_cast<unsigned>(digit);
        if (magnitude > kLimit)
            magnitude = kLimit;
    }
    if (p == digitsStart)
        return 0;
    if (end)
        *end = p;

    constexpr std::int64_t kMax = std::numeric_limits<LONG>::max();
    constexpr std::int64_t kMin = std::numeric_limits<LONG>::min();
    // "-2147483648" has magnitude 2^31, one more than the largest LONG, so the sign is applied in
    // 64 bits before the limits are checked.
    const std::int64_t value =
        negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
    if (value > kMax)
        return static_cast<LONG>(kMax);
    if (value < kMin)
        return static_cast<LONG>(kMin);
    return static_cast<LONG>(value);
}

WCHAR* WideTokenize(WCHAR* text, const WCHAR* delimiters, WCHAR** context) {
    if (!context)
        return nullptr;
    // Null text resumes at *context. With ',' as delimiter, "a,,b" gives "a" and leaves ",b"; the
    // next call skips the comma and gives "b", and the one after returns null. Empty tokens are
    // therefore never returned.
    WCHAR* p = text ? text : *context;
    if (!p)
        return nullptr;
    delimiters = OrEmpty(delimiters);
    auto isDelimiter = [delimiters](WCHAR c) {
        // Searching for 0 would find the terminator of delimiters. Without the first test the end
        // of text would count as a delimiter, and the skipping loop would run past it.
        return c != 0 && WideFindChar(delimiters, c) != nullptr;
    };

    while (isDelimiter(*p))
        ++p;
    if (*p == 0) {
        *context = p;
        return nullptr;
    }
    WCHAR* token = p;
    while (*p != 0 && !isDelimiter(*p))
        ++p;
    // At the end of the text p stays on the terminator, so the next call finds nothing and returns
    // null.
    if (*p != 0)
        *p++ = 0;
    *context = p;
    return token;
}

int WideFormat(WCHAR* dst, std::size_t capacity, const WCHAR* format, ...) {
    if (!dst)
        return -1;
    FormatSink sink(dst, capacity);
    format = OrEmpty(format);

    va_list args;
    va_start(args, format);
    const WCHAR* p = format;
    // Once the sink is cut the rest of the format is not parsed and its arguments are not fetched.
    while (*p != 0 && !sink.Cut()) {
        if (*p != u'%') {
            sink.Put(*p++);
            continue;
        }
        const WCHAR* conversionStart = p++;
        FieldLayout layout;
        for (;; ++p) {
            if (*p == u'-')
                layout.leftAlign = true;
            else if (*p == u'0')
                layout.zeroPad = true;
            else
                break;
        }
        for (; *p >= u'0' && *p <= u'9'; ++p) {
            layout.width = layout.width * 10 + static_cast<std::size_t>(*p - u'0');
            // Clamped at each digit, so a long run of digits cannot overflow the width.
            if (layout.width > kMaxWidth)
                layout.width = kMaxWidth;
        }
        // A 32-bit long is an int here, so the 'l' size prefix changes nothing.
        if (*p == u'l')
            ++p;

        const WCHAR conversion = *p;
        switch (conversion) {
        case u's': {
            const WCHAR* text = va_arg(args, const WCHAR*);
            PutField(sink, layout, {}, text ? WideView(text) : WideView(u"(null)"), false);
            break;
        }
        case u'd':
        case u'i': {
            const int value = va_arg(args, int);
            // Negating in unsigned arithmetic gives 2147483648 for the lowest int, where -value
            // would overflow.
            const std::uint32_t magnitude = value < 0 ? 0u - static_cast<std::uint32_t>(value)
                                                      : static_cast<std::uint32_t>(value);
            PutField(sink, layout, value < 0 ? WideView(u"-") : WideView(),
                     UnsignedDigits(magnitude, 10, false), true);
            break;
        }
        case u'u':
            PutField(sink, layout, {}, UnsignedDigits(va_arg(args, unsigned), 10, false), true);
            break;
        case u'x':
        case u'X':
            PutField(sink, layout, {},
                     UnsignedDigits(va_arg(args, unsigned), 16, conversion == u'X'), true);
            break;
        case u'c': {
            const WCHAR c = static_cast<WCHAR>(va_arg(args, int));
            PutField(sink, layout, {}, WideView(&c, 1), false);
            break;
        }
        case u'C': {
            // Passing through unsigned char keeps a negative char in one byte: -23 becomes U+00E9,
            // not the sign-extended 0xFFE9.
            const WCHAR c = static_cast<unsigned char>(va_arg(args, int));
            PutField(sink, layout, {}, WideView(&c, 1), false);
            break;
        }
        case u'%':
            sink.Put(u'%');
            break;
        // The continue skips the ++p below, which would step over the terminator. A format ending
        // in "%5" prints those two units.
        case 0:
            // The format ends inside a conversion: what there is of it is copied as it stands.
            sink.Put(WideView(conversionStart, static_cast<std::size_t>(p - conversionStart)));
            continue;
        // An unknown conversion is copied with its flags and width and takes no argument, so later
        // conversions still match theirs.
        default:
            sink.Put(WideView(conversionStart, static_cast<std::size_t>(p + 1 - conversionStart)));
            break;
        }
        ++p;
    }
    va_end(args);
    return sink.Finish();
}

WCHAR WideToLower(WCHAR c) {
    if (c < 0x80)
        return (c >= u'A' && c <= u'Z') ? static_cast<WCHAR>(c + 32) : c;
    // The excluded units sit inside ranges that shift by 32 but are not capitals: U+00D7 would
    // turn into the division sign, and U+03A2 into final sigma.
    if ((c >= 0x00C0 && c <= 0x00DE && c != 0x00D7) ||
        (c >= 0x0391 && c <= 0x03AB && c != 0x03A2) || (c >= 0x0410 && c <= 0x042F))
        return static_cast<WCHAR>(c + 32);
    if (c == 0x0178)
        return 0x00FF;
    if (c == 0x0386)
        return 0x03AC;
    if (c >= 0x0388 && c <= 0x038A)
        return static_cast<WCHAR>(c + 37);
    if (c == 0x038C)
        return 0x03CC;
    if (c == 0x038E || c == 0x038F)
        return static_cast<WCHAR>(c + 63);
    if (c >= 0x0400 && c <= 0x040F)
        return static_cast<WCHAR>(c + 80);
    if (c == 0x04C0)
        return 0x04CF;
    // Reached only after the irregular capitals, whose small letters lie at other distances. A
    // small letter in a run fails IsPairUpper and is returned unchanged.
    if (const PairRun* run = FindPairRun(c); run && IsPairUpper(*run, c))
        return static_cast<WCHAR>(c + 1);
    return c;
}

// Mirrors WideToLower range by range, so a pair added to one belongs in the other too. Final sigma
// does not survive a round trip: U+03C2 goes up to U+03A3, which comes down as U+03C3.
WCHAR WideToUpper(WCHAR c) {
    if (c < 0x80)
        return (c >= u'a' && c <= u'z') ? static_cast<WCHAR>(c - 32) : c;
    if ((c >= 0x00E0 && c <= 0x00FE && c != 0x00F7) || (c >= 0x03B1 && c <= 0x03CB) ||
        (c >= 0x0430 && c <= 0x044F)) {
        // Final sigma has no capital of its own and shares the one of sigma.
        if (c == 0x03C2)
            return 0x03A3;
        return static_cast<WCHAR>(c - 32);
    }
    if (c == 0x00FF)
        return 0x0178;
    if (c == 0x03AC)
        return 0x0386;
    if (c >= 0x03AD && c <= 0x03AF)
        return static_cast<WCHAR>(c - 37);
    if (c == 0x03CC)
        return 0x038C;
    if (c == 0x03CD || c == 0x03CE)
        return static_cast<WCHAR>(c - 63);
    if (c >= 0x0450 && c <= 0x045F)
        return static_cast<WCHAR>(c - 80);
    if (c == 0x04CF)
        return 0x04C0;
    if (const PairRun* run = FindPairRun(c); run && !IsPairUpper(*run, c))
        return static_cast<WCHAR>(c - 1);
    return c;
}

bool WideIsSpace(WCHAR c) {
    if (c == u' ' || (c >= 0x09 && c <= 0x0D))
        return true;
    if (c < 0x80)
        return false;
    return c == 0x0085 || c == 0x00A0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
           c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

WideStr Utf8ToWide(std::string_view utf8) {
    WideStr out;
    // Enough for any input, since no sequence gives more units than it has bytes: four bytes make
    // two units, and a bad byte makes one.
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        if (lead < 0x80) {
            out.push_back(lead);
            ++i;
            continue;
        }
        // The lead byte fixes the length and narrows the second byte, which rules out overlong
        // forms, encoded surrogates and values past U+10FFFF.
        std::size_t extra = 0;
        // 0xE0 needs a second byte of at least 0xA0, as lower ones would encode values under
        // 0x800. 0xED stops at 0x9F because ED A0 would begin U+D800.
        unsigned low = 0x80;
        unsigned high = 0xBF;
        std::uint32_t cp = 0;
        if (lead >= 0xC2 && lead <= 0xDF) {
            extra = 1;
            cp = lead & 0x1Fu;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            extra = 2;
            cp = lead & 0x0Fu;
            if (lead == 0xE0)
                low = 0xA0;
            else if (lead == 0xED)
                high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            extra = 3;
            cp = lead & 0x07u;
            if (lead == 0xF0)
                low = 0x90;
            else if (lead == 0xF4)
                high = 0x8F;
        } else {
            // Continuation bytes out of place, 0xC0, 0xC1 and 0xF5 upward cannot start a sequence;
            // each one costs a replacement of its own.
            out.push_back(kReplacement);
            ++i;
            continue;
        }

        // A broken sequence becomes one replacement for the bytes read so far; the byte that
        // broke it starts over.
        ++i;
        bool complete = true;
        for (std::size_t k = 0; k < extra; ++k) {
            if (i >= utf8.size()) {
                complete = false;
                break;
            }
            const auto byte = static_cast<unsigned char>(utf8[i]);
            // i is not advanced, so this byte is read again as a lead: E2 82 41 gives one U+FFFD
            // and then 'A'.
            if (byte < low || byte > high) {
                complete = false;
                break;
            }
            // For E2 82 AC, cp goes from 2 to 0x82 and then to 0x20AC.
            cp = (cp << 6) | (byte & 0x3Fu);
            // Only the second byte has a narrowed range; later ones may be any continuation byte.
            low = 0x80;
            high = 0xBF;
            ++i;
        }
        if (!complete) {
            out.push_back(kReplacement);
            continue;
        }
        // U+1F600 leaves 0xF600, which splits into 0x3D and 0x200 and gives the pair D83D DE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<WCHAR>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<WCHAR>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<WCHAR>(cp));
        }
    }
    return out;
}

std::string WideToUtf8(WideView wide) {
    std::string out;
    out.reserve(wide.size());
    for (std::size_t i = 0; i < wide.size(); ++i) {
        const WCHAR c = wide[i];
        // The index test comes before the look-ahead, so a high surrogate that ends the view is
        // not paired with a unit beyond it.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 &&
            wide[i + 1] <= 0xDFFF) {
            const std::uint32_t cp =
                0x10000 + ((static_cast<std::uint32_t>(c) - 0xD800) << 10) + (wide[i + 1] - 0xDC00);
            AppendUtf8(out, cp);
            // Steps over the low surrogate, which would otherwise come round again as a lone one
            // and add a replacement.
            ++i;
            continue;
        }
        // A surrogate that gets here had no partner. It becomes U+FFFD, because UTF-8 has no valid
        // form for it.
        const bool loneSurrogate = c >= 0xD800 && c <= 0xDFFF;
        AppendUtf8(out, loneSurrogate ? kReplacement : c);
    }
    return out;
}

std::string WideToUtf8(const WCHAR* wide) {
    return WideToUtf8(WideView(OrEmpty(wide)));
}
