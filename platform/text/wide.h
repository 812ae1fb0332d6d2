// UTF-16 device text: the wide-string routines of the device's C run-time, and UTF-8 at the host
// edge.
#pragma once

#include "platform/types.h"

#include <string>
#include <string_view>

using WideStr = std::u16string;
using WideView = std::u16string_view;

// Length in 16-bit units up to the terminator.
std::size_t WideLength(const WCHAR* text);

// Copies src into dst of capacity units (terminator included), cutting the text to fit; a
// capacity of 0 writes nothing. Returns the number of units copied, terminator excluded.
std::size_t WideCopy(WCHAR* dst, std::size_t capacity, const WCHAR* src);
std::size_t WideCopy(WCHAR* dst, std::size_t capacity, WideView src);

// Appends src to the text in dst, cutting it to the capacity. Returns the new length.
std::size_t WideAppend(WCHAR* dst, std::size_t capacity, const WCHAR* src);

// Three-way comparisons by 16-bit unit; the NoCase forms compare WideToLower of each unit.
int WideCompare(const WCHAR* a, const WCHAR* b);
int WideCompareN(const WCHAR* a, const WCHAR* b, std::size_t count);
int WideCompareNoCase(const WCHAR* a, const WCHAR* b);
int WideCompareNoCaseN(const WCHAR* a, const WCHAR* b, std::size_t count);
bool WideEqualNoCase(WideView a, WideView b);

// wcschr / wcsrchr / wcsstr: null when not found. Searching for 0 finds the terminator.
const WCHAR* WideFindChar(const WCHAR* text, WCHAR c);
WCHAR* WideFindChar(WCHAR* text, WCHAR c);
const WCHAR* WideFindLastChar(const WCHAR* text, WCHAR c);
WCHAR* WideFindLastChar(WCHAR* text, WCHAR c);
const WCHAR* WideFindString(const WCHAR* text, const WCHAR* needle);

// wcstol: leading white space, optional sign, digits in base (2..36, or 0 for C prefixes);
// *end points after the last digit used, or at text when there were none. Out-of-range values
// clamp to LONG_MIN/LONG_MAX of a 32-bit long.
LONG WideToLong(const WCHAR* text, const WCHAR** end, int base);

// wcstok with an explicit context: splits text in place at any unit of delimiters.
WCHAR* WideTokenize(WCHAR* text, const WCHAR* delimiters, WCHAR** context);

// A small swprintf: %s (const WCHAR*), %d and %i (int), %u (unsigned), %x, %X, %c (WCHAR passed
// as int), %C (a narrow char passed as int), %% and the flags '-', '0' and a width. The result
// is cut to capacity (terminator included). Returns the length written, or -1 when it was cut.
int WideFormat(WCHAR* dst, std::size_t capacity, const WCHAR* format, ...);

// Lower case of one unit, for the scripts the device knows (Latin, Greek, Cyrillic, and others
// with simple one-to-one mappings); anything else is returned unchanged.
WCHAR WideToLower(WCHAR c);
WCHAR WideToUpper(WCHAR c);
bool WideIsSpace(WCHAR c);

// UTF-8 <-> UTF-16 at the host edge. Malformed input becomes U+FFFD, never an error.
WideStr Utf8ToWide(std::string_view utf8);
std::string WideToUtf8(WideView wide);
std::string WideToUtf8(const WCHAR* wide);
