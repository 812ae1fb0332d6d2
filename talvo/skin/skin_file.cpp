// The skin file reader: sections, keys and values, colours and integers.
#include "talvo/skin/skin_file.h"

#include "talvo/skin/skin_style.h"

#include <cstdio>

namespace {

// The name of a section header line: the text after "[" up to the first "]", or to the end of
// the line, line feed included, when there is none.
bool HeaderNames(const WCHAR* line, const WCHAR* section) {
    const WCHAR* name = line + 1;
    const WCHAR* close = WideFindChar(name, u']');
    const std::size_t length = close ? static_cast<std::size_t>(close - name) : WideLength(name);
    return WideLength(section) == length && WideCompareN(name, section, length) == 0;
}

// Copies the value after "=" into value: one line feed off its end, then trailing spaces, but
// never its first character.
void TakeValue(const WCHAR* text, WCHAR* value) {
    std::size_t length = WideLength(text);
    if (length > 0 && text[length - 1] == u'\n')
        --length;
    while (length > 1 && text[length - 1] == u' ')
        --length;
    WideCopy(value, kSkinLineSize, WideView(text, length));
}

// One number of a colour as "%d" reads it: white space, an optional sign, at least one digit.
// The magnitude saturates, since anything past 255 is invalid anyway.
bool ReadColorPart(const WCHAR*& p, long& part) {
    while (WideIsSpace(*p))
        ++p;
    bool negative = false;
    if (*p == u'+' || *p == u'-') {
        negative = *p == u'-';
        ++p;
    }
    if (*p < u'0' || *p > u'9')
        return false;
    long magnitude = 0;
    for (; *p >= u'0' && *p <= u'9'; ++p) {
        if (magnitude < 100000)
            magnitude = magnitude * 10 + (*p - u'0');
    }
    part = negative ? -magnitude : magnitude;
    return true;
}

} // namespace

bool ReadSkinValue(WFILE* file, const WCHAR* section, const WCHAR* key, WCHAR* value) {
    value[0] = 0;
    if (!file || !section || !key || fseek(file, 0, SEEK_SET) != 0)
        return false;
    const std::size_t keyLength = WideLength(key);
    WCHAR line[kSkinLineSize];
    bool inSection = false;
    // Set while the piece just read filled the buffer without ending its line: the next piece
    // is the rest of that line, which must not be taken for a header or a key of its own.
    bool restOfLine = false;
    while (fgetws(line, kSkinLineSize, file)) {
        const std::size_t length = WideLength(line);
        const bool continued = restOfLine;
        restOfLine = length == kSkinLineSize - 1 && line[length - 1] != u'\n';
        if (continued)
            continue;
        if (line[0] == u'[') {
            // The body of the section ends at the next header; a later section of the same
            // name is never read.
            if (inSection)
                return false;
            inSection = HeaderNames(line, section);
            continue;
        }
        if (!inSection || line[0] == u';')
            continue;
        const WCHAR* equals = WideFindChar(line, u'=');
        if (!equals)
            continue;
        if (static_cast<std::size_t>(equals - line) != keyLength ||
            WideCompareN(line, key, keyLength) != 0)
            continue;
        TakeValue(equals + 1, value);
        return true;
    }
    return false;
}

bool ParseSkinColor(const WCHAR* text, COLORREF* colour) {
    long parts[3] = {0, 0, 0};
    const WCHAR* p = text ? text : u"";
    bool valid = true;
    for (int i = 0; i < 3 && valid; ++i) {
        if (i > 0) {
            if (*p != u',') {
                valid = false;
                break;
            }
            ++p;
        }
        valid = ReadColorPart(p, parts[i]) && parts[i] >= 0 && parts[i] <= 255;
    }
    if (!valid) {
        *colour = SKIN_COLOR_NONE;
        return false;
    }
    *colour =
        RGB(static_cast<BYTE>(parts[0]), static_cast<BYTE>(parts[1]), static_cast<BYTE>(parts[2]));
    return true;
}

LONG ParseSkinInteger(const WCHAR* text) {
    return WideToLong(text, nullptr, 10);
}
