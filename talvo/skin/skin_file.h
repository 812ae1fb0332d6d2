// The skin file: a text file of "key=value" lines in a section "[Talvo]", read one key at a time.
#pragma once

#include "platform/gdi/gdi.h"
#include "platform/storage/storage.h"
#include "platform/types.h"

// The one section of a skin file that is read: the first of this name, matched exactly.
inline constexpr const WCHAR* kSkinSection = u"Talvo";

// Lines are read in pieces of at most this many units; values are cut to it.
constexpr int kSkinLineSize = 260;

// Looks key up in the first section named section of the open file, rewinding it first. The
// first line of that section whose text before its first "=" equals key counts; its value is the
// text after the "=", without its line feed and its trailing spaces (but never emptier than its
// first character). Returns true with the value in value (kSkinLineSize units), or false with
// value empty. A line longer than kSkinLineSize - 1 units is cut there: the rest of it is never
// read as a line of its own.
bool ReadSkinValue(WFILE* file, const WCHAR* section, const WCHAR* key, WCHAR* value);

// "red,green,blue" in decimal, each 0..255, white space allowed before each number and anything
// allowed after the third. Returns true with the colour, or false with SKIN_COLOR_NONE stored.
bool ParseSkinColor(const WCHAR* text, COLORREF* colour);

// A decimal long: leading white space and a sign allowed, reading stops at the first non-digit,
// no digits give 0, values beyond 32 bits stop at the largest long of their sign.
LONG ParseSkinInteger(const WCHAR* text);
