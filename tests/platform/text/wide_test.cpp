// Tests of the wide-string routines and the UTF-8 conversions.
#include "platform/text/wide.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <limits>
#include <string>
#include <vector>

namespace {

// Checks the wide-string routines and the UTF-8 conversions, mostly by running tables of inputs
// through one routine and comparing results. Show turns a wide text into UTF-8 for the failure
// messages, so it leans on WideToUtf8, which has its own tests at the end. Tokens and Format hold
// the buffer work that their tests share. Where a routine writes to a buffer of limited capacity,
// the buffer is often filled with '#' first, so that a write past the limit shows.
std::string Show(WideView text) {
    return WideToUtf8(text);
}

// The device's long is 32 bits, whatever the host's is.
constexpr LONG kLongMax = std::numeric_limits<LONG>::max();
// One further from zero than kLongMax, so the two ends need rows of their own in the parsing
// table.
constexpr LONG kLongMin = std::numeric_limits<LONG>::min();

// ---- Copy and append ----

TEST(WideCopy, CutsToCapacityAndAlwaysTerminates) {
    struct Case {
        // Counts the terminator: "abc" fits in 4, while 3 leaves room for "ab" only.
        std::size_t capacity;
        const WCHAR* src;
        WideView expected;
    };
    const Case cases[] = {
        {8, u"abc", u"abc"}, {4, u"abc", u"abc"}, {3, u"abc", u"ab"},
        {1, u"abc", u""},    {8, nullptr, u""},   {8, u"", u""},
    };
    for (const Case& c : cases) {
        // One unit more than the largest capacity, because buffer[8] is looked at when the
        // capacity is 8.
        WCHAR buffer[9];
        std::fill(std::begin(buffer), std::end(buffer), u'#');
        const std::size_t n = WideCopy(buffer, c.capacity, c.src);
        EXPECT_EQ(WideView(buffer), c.expected) << "capacity " << c.capacity;
        // The result is the number of units copied, not the length of the source: "abc" into a
        // capacity of 3 gives 2.
        EXPECT_EQ(n, c.expected.size());
        // Nothing past the capacity is touched.
        EXPECT_EQ(buffer[c.capacity], u'#') << "capacity " << c.capacity;
    }
}

TEST(WideCopy, ZeroCapacityWritesNothing) {
    WCHAR buffer[2] = {u'#', u'#'};
    // With no room even for a terminator nothing may be written. The pointer form and the view
    // form must agree on this.
    EXPECT_EQ(WideCopy(buffer, 0, u"abc"), 0u);
    EXPECT_EQ(WideCopy(buffer, 0, WideView(u"abc")), 0u);
    EXPECT_EQ(buffer[0], u'#');
}

TEST(WideCopy, ViewNeedNotBeTerminated) {
    WCHAR buffer[8];
    // The view covers two units of a longer text, so the copy has to stop at the view's size and
    // not look for a terminator.
    EXPECT_EQ(WideCopy(buffer, 8, WideView(u"abcdef", 2)), 2u);
    EXPECT_EQ(WideView(buffer), u"ab");
}

TEST(WideAppend, CutsToCapacity) {
    WCHAR buffer[6] = u"ab";
    // The result is the whole length after appending. Six units hold five and a terminator, so
    // "efgh" after "abcd" adds only e, and a full buffer then stays at 5.
    EXPECT_EQ(WideAppend(buffer, 6, u"cd"), 4u);
    EXPECT_EQ(WideView(buffer), u"abcd");
    EXPECT_EQ(WideAppend(buffer, 6, u"efgh"), 5u);
    EXPECT_EQ(WideView(buffer), u"abcde");
    EXPECT_EQ(WideAppend(buffer, 6, u"x"), 5u);
    EXPECT_EQ(WideAppend(buffer, 6, nullptr), 5u);
    EXPECT_EQ(WideView(buffer), u"abcde");
}

TEST(WideAppend, UnterminatedDestinationIsLeftAlone) {
    WCHAR buffer[3] = {u'a', u'b', u'c'};
    // No terminator is found within the capacity, so there is no end to append at. The capacity
    // itself is returned and nothing is written.
    EXPECT_EQ(WideAppend(buffer, 3, u"d"), 3u);
    EXPECT_EQ(buffer[2], u'c');
}

// ---- Comparison and search ----

int Sign(int v) {
    // Reduces a result to -1, 0 or 1, so the tests depend on the sign of a comparison and not on
    // its size: 7 gives 1 - 0 = 1.
    return (v > 0) - (v < 0);
}

TEST(WideCompare, ThreeWayByUnit) {
    struct Case {
        const WCHAR* a;
        const WCHAR* b;
        // The expected sign of comparing a with b: "ABC" against "abc" is -1 since 0x41 is less
        // than 0x61.
        int exact;
        int noCase;
    };
    const Case cases[] = {
        {u"abc", u"abc", 0, 0},
        {u"abc", u"abd", -1, -1},
        {u"abc", u"ab", 1, 1},
        {u"", u"a", -1, -1},
        {u"ABC", u"abc", -1, 0},
        {u"\u00C9t\u00E9", u"\u00E9T\u00C9", -1, 0},
        {u"\u0416", u"\u0436", -1, 0},
        // Units compare unsigned: a high unit is greater than any ASCII one.
        {u"\uFF00", u"a", 1, 1},
        {nullptr, u"", 0, 0},
    };
    for (const Case& c : cases) {
        // The only null in the table is in a. It is replaced by empty text here because Show takes
        // a view.
        EXPECT_EQ(Sign(WideCompare(c.a, c.b)), c.exact)
            << Show(c.a ? c.a : u"") << " / " << Show(c.b);
        // Swapping the arguments must turn the sign around, which a routine that only reports
        // "different" would not do.
        EXPECT_EQ(Sign(WideCompare(c.b, c.a)), -c.exact);
        EXPECT_EQ(Sign(WideCompareNoCase(c.a, c.b)), c.noCase) << Show(c.a ? c.a : u"");
        EXPECT_EQ(WideEqualNoCase(c.a ? c.a : u"", c.b), c.noCase == 0);
    }
}

TEST(WideCompare, CountedFormsStopAfterCount) {
    // Three units hide the X and Y that differ, four reach them. A count beyond the end stops at
    // the terminators, and a count of 0 makes any two texts equal.
    EXPECT_EQ(WideCompareN(u"abcX", u"abcY", 3), 0);
    EXPECT_LT(WideCompareN(u"abcX", u"abcY", 4), 0);
    EXPECT_EQ(WideCompareN(u"ab", u"ab", 10), 0);
    EXPECT_EQ(WideCompareN(u"a", u"b", 0), 0);
    // The first text has 11 units. The twelfth comparison sets its terminator against '!', which
    // makes it the lesser.
    EXPECT_EQ(WideCompareNoCaseN(u"HELLO world", u"hello WORLD!", 11), 0);
    EXPECT_LT(WideCompareNoCaseN(u"HELLO world", u"hello WORLD!", 12), 0);
}

TEST(WideFind, CharsAndStrings) {
    const WCHAR* text = u"a/b/c";
    EXPECT_EQ(WideFindChar(text, u'/'), text + 1);
    EXPECT_EQ(WideFindLastChar(text, u'/'), text + 3);
    EXPECT_EQ(WideFindChar(text, u'x'), nullptr);
    EXPECT_EQ(WideFindLastChar(text, u'x'), nullptr);
    // Searching for 0 finds the terminator, here at index 5, from either direction.
    EXPECT_EQ(WideFindChar(text, 0), text + 5);
    EXPECT_EQ(WideFindLastChar(text, 0), text + 5);
    EXPECT_EQ(WideFindString(text, u"b/c"), text + 2);
    // An empty text is found at the very start.
    EXPECT_EQ(WideFindString(text, u""), text);
    EXPECT_EQ(WideFindString(text, u"c/"), nullptr);
    EXPECT_EQ(WideFindChar(static_cast<const WCHAR*>(nullptr), u'a'), nullptr);

    WCHAR mutableText[] = u"x.y";
    // From a writable text comes a writable pointer into that same text, so the change made below
    // shows in mutableText.
    WCHAR* dot = WideFindChar(mutableText, u'.');
    ASSERT_NE(dot, nullptr);
    *dot = u'_';
    EXPECT_EQ(WideView(mutableText), u"x_y");
}

// ---- Numbers ----

TEST(WideToLong, ParsesLikeTheRunTime) {
    struct Case {
        const WCHAR* text;
        // Base 0 picks the base from the text: 0x means 16, another leading 0 means 8, anything
        // else 10. Bases 1, 37 and -1 are refused with nothing consumed.
        int base;
        LONG value;
        std::size_t used; // Units consumed; 0 means *end == text.
    };
    // A prefix counts only if a digit follows, so "0xg" reads the 0 and stops at x. "09" in base 0
    // is octal and stops at 9. Values out of range are held at the limit, but all their digits are
    // consumed: 23 for the long row of nines. With no digits at all, end goes back to the start,
    // even past spaces or a sign.
    const Case cases[] = {
        {u"42", 10, 42, 2},
        {u"  \t-17xyz", 10, -17, 6},
        {u"+8", 10, 8, 2},
        {u"", 10, 0, 0},
        {u"   ", 10, 0, 0},
        {u"-", 10, 0, 0},
        {u"+ 1", 10, 0, 0},
        {u"abc", 10, 0, 0},
        {u"2147483647", 10, kLongMax, 10},
        {u"2147483648", 10, kLongMax, 10},
        {u"-2147483648", 10, kLongMin, 11},
        {u"-2147483649", 10, kLongMin, 11},
        {u"99999999999999999999999", 10, kLongMax, 23},
        {u"-99999999999999999999999", 10, kLongMin, 24},
        {u"ff", 16, 255, 2},
        {u"0x1A", 16, 26, 4},
        {u"0X1a", 16, 26, 4},
        {u"-0x10", 16, -16, 5},
        {u"0xg", 16, 0, 1},
        {u"7fffffff", 16, kLongMax, 8},
        {u"80000000", 16, kLongMax, 8},
        {u"0x10", 0, 16, 4},
        {u"010", 0, 8, 3},
        {u"09", 0, 0, 1},
        {u"0", 0, 0, 1},
        {u"0x", 0, 0, 1},
        {u"10", 0, 10, 2},
        {u"0x10", 10, 0, 1},
        {u"1010102", 2, 42, 6},
        {u"zZ", 36, 36 * 35 + 35, 2},
        {u"12", 1, 0, 0},
        {u"12", 37, 0, 0},
        {u"12", -1, 0, 0},
        {u"\u00A012", 10, 12, 3},
        {u"\u0661", 10, 0, 0},
    };
    for (const Case& c : cases) {
        // Set anew for each row, so a call that left end unwritten could not match through an old
        // pointer.
        const WCHAR* end = nullptr;
        EXPECT_EQ(WideToLong(c.text, &end, c.base), c.value) << Show(c.text) << " base " << c.base;
        EXPECT_EQ(end, c.text + c.used) << Show(c.text) << " base " << c.base;
        EXPECT_EQ(WideToLong(c.text, nullptr, c.base), c.value);
    }
}

TEST(WideToLong, NullTextGivesZero) {
    // Starts as something other than null, so the null expected below must have been stored by the
    // call.
    const WCHAR* end = u"sentinel";
    EXPECT_EQ(WideToLong(nullptr, &end, 10), 0);
    EXPECT_EQ(end, nullptr);
}

// ---- Tokens ----

std::vector<WideStr> Tokens(WideView input, const WCHAR* delimiters) {
    // A copy, because WideTokenize ends each token by writing into the text. The tokens point into
    // this buffer and are therefore copied out before it goes.
    WideStr buffer(input);
    std::vector<WideStr> tokens;
    WCHAR* context = nullptr;
    // The first call passes the text, later ones pass null and carry on from the place kept in
    // context.
    for (WCHAR* t = WideTokenize(buffer.data(), delimiters, &context); t;
         t = WideTokenize(nullptr, delimiters, &context))
        tokens.emplace_back(t);
    // Once the text is used up it stays used up.
    EXPECT_EQ(WideTokenize(nullptr, delimiters, &context), nullptr);
    return tokens;
}

TEST(WideTokenize, SplitsAtAnyDelimiter) {
    struct Case {
        WideView input;
        const WCHAR* delimiters;
        std::vector<WideStr> expected;
    };
    // A run of delimiters counts as one, and those at either end give no empty token: ",,a,,b,,"
    // yields a and b. With empty or null delimiters the whole text is one token.
    const std::vector<Case> cases = {
        {u"a,b,c", u",", {u"a", u"b", u"c"}},
        {u",,a,,b,,", u",", {u"a", u"b"}},
        {u"a b;c", u" ;", {u"a", u"b", u"c"}},
        {u"", u",", {}},
        {u",,,", u",", {}},
        {u"abc", u"", {u"abc"}},
        {u"abc", nullptr, {u"abc"}},
        {u"\u0416\u00A0\u0436", u"\u00A0", {u"\u0416", u"\u0436"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Tokens(c.input, c.delimiters), c.expected) << Show(c.input);
}

TEST(WideTokenize, TwoContextsRunSideBySide) {
    WCHAR first[] = u"a b";
    WCHAR second[] = u"1,2";
    // Each caller keeps its own place, so two texts can be split in turns without disturbing each
    // other.
    WCHAR* c1 = nullptr;
    WCHAR* c2 = nullptr;
    EXPECT_EQ(WideView(WideTokenize(first, u" ", &c1)), u"a");
    EXPECT_EQ(WideView(WideTokenize(second, u",", &c2)), u"1");
    EXPECT_EQ(WideView(WideTokenize(nullptr, u" ", &c1)), u"b");
    EXPECT_EQ(WideView(WideTokenize(nullptr, u",", &c2)), u"2");
    // The delimiters may change from one call to the next.
    WCHAR third[] = u"a,b c";
    WCHAR* c3 = nullptr;
    EXPECT_EQ(WideView(WideTokenize(third, u",", &c3)), u"a");
    // The first call cut at the comma, leaving "b c", which is now split at the space.
    EXPECT_EQ(WideView(WideTokenize(nullptr, u" ", &c3)), u"b");
    EXPECT_EQ(WideView(WideTokenize(nullptr, u" ", &c3)), u"c");
    // With neither a text nor a context there is nothing to continue, and the answer is null.
    EXPECT_EQ(WideTokenize(nullptr, u" ", nullptr), nullptr);
}

// ---- Formatting ----

template <typename... Args> WideStr Format(const WCHAR* format, Args... args) {
    WCHAR buffer[128];
    // The expected texts are far shorter than 128 units. A cut one would return -1 and fail the
    // length check below.
    const int n = WideFormat(buffer, 128, format, args...);
    EXPECT_EQ(n, static_cast<int>(WideLength(buffer))) << Show(format);
    return WideStr(buffer);
}

TEST(WideFormat, Conversions) {
    EXPECT_EQ(Format(u"plain"), u"plain");
    EXPECT_EQ(Format(u"%s=%d", u"x", 5), u"x=5");
    // The cast makes the null a string pointer, which is what %s takes from the variable
    // arguments.
    EXPECT_EQ(Format(u"[%s]", static_cast<const WCHAR*>(nullptr)), u"[(null)]");
    EXPECT_EQ(Format(u"%s", u"\u0416\u00E9"), u"\u0416\u00E9");
    EXPECT_EQ(Format(u"%d %i", -42, 0), u"-42 0");
    // The magnitude 2147483648 does not fit in an int, so the minus sign cannot be handled by
    // negating the value as an int.
    EXPECT_EQ(Format(u"%d", INT_MIN), u"-2147483648");
    EXPECT_EQ(Format(u"%d", INT_MAX), u"2147483647");
    EXPECT_EQ(Format(u"%u", 4294967295u), u"4294967295");
    EXPECT_EQ(Format(u"%x %X", 0xBEEFu, 0xBEEFu), u"beef BEEF");
    EXPECT_EQ(Format(u"%x", 0u), u"0");
    EXPECT_EQ(Format(u"%c%c", static_cast<int>(u'A'), static_cast<int>(u'\u0416')), u"A\u0416");
    EXPECT_EQ(Format(u"%C", static_cast<int>('z')), u"z");
    // A narrow char above 0x7F arrives sign-extended and still means its byte.
    EXPECT_EQ(Format(u"%C", static_cast<int>(static_cast<char>(0xE9))), u"\u00E9");
    EXPECT_EQ(Format(u"100%%"), u"100%");
    // The l is accepted, but the arguments are still a plain int and unsigned, in keeping with a
    // 32-bit long.
    EXPECT_EQ(Format(u"%ld/%lu/%ls", 7, 8u, u"w"), u"7/8/w");
}

TEST(WideFormat, FlagsAndWidth) {
    struct Case {
        const WCHAR* format;
        int value;
        WideView expected;
    };
    // Zeros go between the sign and the digits, so -42 in width 5 is -0042. A '-' flag overrides
    // '0'. The width is a minimum: 12345 is not cut to 2.
    const Case cases[] = {
        {u"[%5d]", 42, u"[   42]"},       {u"[%-5d]", 42, u"[42   ]"},
        {u"[%05d]", 42, u"[00042]"},      {u"[%05d]", -42, u"[-0042]"},
        {u"[%-05d]", 42, u"[42   ]"},     {u"[%2d]", 12345, u"[12345]"},
        {u"[%08X]", 0xAB, u"[000000AB]"}, {u"[%0d]", 7, u"[7]"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Format(c.format, c.value), c.expected) << Show(c.format);
    EXPECT_EQ(Format(u"[%4s|%-4s]", u"ab", u"cd"), u"[  ab|cd  ]");
    EXPECT_EQ(Format(u"[%3c]", static_cast<int>(u'x')), u"[  x]");
}

TEST(WideFormat, UnknownConversionsAreCopied) {
    // The flags and width of an unknown conversion are copied with it. A precision is not
    // understood either, so "%.2d" comes out as written.
    EXPECT_EQ(Format(u"%q|%5y|%.2d", 1), u"%q|%5y|%.2d");
    // A format that ends inside a conversion is copied up to its end, with no read past the
    // terminator.
    EXPECT_EQ(Format(u"end%"), u"end%");
    EXPECT_EQ(Format(u"end%-3"), u"end%-3");
    // The unknown conversion consumes no argument.
    EXPECT_EQ(Format(u"%q%d", 9), u"%q9");
}

TEST(WideFormat, CutsToCapacity) {
    struct Case {
        std::size_t capacity;
        // The length of the text if it fits, otherwise -1. Five units need a capacity of 6; at 5
        // the last digit is lost and the result is -1, with the text still terminated.
        int result;
        WideView text;
    };
    // "ab-12" is five units long.
    const Case cases[] = {
        {10, 5, u"ab-12"}, {6, 5, u"ab-12"}, {5, -1, u"ab-1"}, {3, -1, u"ab"}, {1, -1, u""},
    };
    for (const Case& c : cases) {
        WCHAR buffer[12];
        std::fill(std::begin(buffer), std::end(buffer), u'#');
        EXPECT_EQ(WideFormat(buffer, c.capacity, u"%s%d", u"ab", -12), c.result)
            << "capacity " << c.capacity;
        EXPECT_EQ(WideView(buffer), c.text) << "capacity " << c.capacity;
        EXPECT_EQ(buffer[c.capacity], u'#');
    }
    WCHAR untouched = u'#';
    // Capacity 0 leaves no room for the terminator either, so the text counts as cut and the unit
    // stays as it was.
    EXPECT_EQ(WideFormat(&untouched, 0, u"x"), -1);
    EXPECT_EQ(untouched, u'#');
}

TEST(WideFormat, HugeWidthIsCutNotHung) {
    WCHAR buffer[16];
    // The width does not fit in 32 bits, so it may neither wrap round nor be padded out in full.
    // Padding comes before the number, hence 15 spaces and a terminator.
    EXPECT_EQ(WideFormat(buffer, 16, u"%999999999999d", 1), -1);
    EXPECT_EQ(WideView(buffer), WideStr(15, u' '));
}

// ---- Case ----

TEST(WideCase, MapsTheKnownScripts) {
    struct Case {
        WCHAR upper;
        WCHAR lower;
    };
    // The distance between the cases varies: 0x20 for A, 1 for U+0100, 0x26 for U+0386, 0x50 for
    // U+0400, and U+0178 goes down to U+00FF. Capitals are even at U+0100 but odd at U+0139, so no
    // single rule covers the table.
    const Case pairs[] = {
        {u'A', u'a'},           {u'Z', u'z'},           {u'\u00C0', u'\u00E0'},
        {u'\u00DE', u'\u00FE'}, {u'\u0178', u'\u00FF'}, {u'\u0100', u'\u0101'},
        {u'\u012E', u'\u012F'}, {u'\u0132', u'\u0133'}, {u'\u0139', u'\u013A'},
        {u'\u0147', u'\u0148'}, {u'\u014A', u'\u014B'}, {u'\u0176', u'\u0177'},
        {u'\u0179', u'\u017A'}, {u'\u017D', u'\u017E'}, {u'\u0391', u'\u03B1'},
        {u'\u03A3', u'\u03C3'}, {u'\u03A9', u'\u03C9'}, {u'\u0386', u'\u03AC'},
        {u'\u0388', u'\u03AD'}, {u'\u038A', u'\u03AF'}, {u'\u038C', u'\u03CC'},
        {u'\u038E', u'\u03CD'}, {u'\u038F', u'\u03CE'}, {u'\u03AA', u'\u03CA'},
        {u'\u0400', u'\u0450'}, {u'\u040F', u'\u045F'}, {u'\u0410', u'\u0430'},
        {u'\u042F', u'\u044F'}, {u'\u0460', u'\u0461'}, {u'\u048A', u'\u048B'},
        {u'\u04C0', u'\u04CF'}, {u'\u04C1', u'\u04C2'}, {u'\u04D0', u'\u04D1'},
    };
    for (const Case& c : pairs) {
        EXPECT_EQ(WideToLower(c.upper), c.lower) << std::hex << int(c.upper);
        EXPECT_EQ(WideToUpper(c.lower), c.upper) << std::hex << int(c.lower);
        // A unit already in the wanted case must stay as it is, which a mapping that only adds or
        // flips a bit would get wrong.
        EXPECT_EQ(WideToLower(c.lower), c.lower) << std::hex << int(c.lower);
        EXPECT_EQ(WideToUpper(c.upper), c.upper) << std::hex << int(c.upper);
    }
    // One way only: final sigma shares the capital U+03A3, whose small form is U+03C3.
    EXPECT_EQ(WideToUpper(u'\u03C2'), u'\u03A3');
}

TEST(WideCase, LeavesOtherUnitsAlone) {
    // Many of these sit at the edges or in the gaps of mapped ranges: '@' and '[' enclose the
    // capitals, and U+00D7 and U+00F7 are signs 0x20 apart among letters that are paired by 0x20.
    // The surrogate is cast from a number since a character literal cannot name it.
    const WCHAR unchanged[] = {
        0,         u'@',      u'[',      u'`',      u'{',
        u'5',      u'\u00D7', u'\u00F7', u'\u00DF', u'\u00B5',
        u'\u0138', u'\u0149', u'\u03A2', u'\u4E2D', static_cast<WCHAR>(0xD800),
        u'\uFFFD', u'\uFF21',
    };
    for (WCHAR c : unchanged) {
        EXPECT_EQ(WideToLower(c), c) << std::hex << int(c);
        EXPECT_EQ(WideToUpper(c), c) << std::hex << int(c);
    }
}

TEST(WideCase, LowerAndUpperAreInversesOnEveryMappedUnit) {
    // The counter is wider than a unit on purpose: a 16-bit one would wrap from 0xFFFF to 0 and
    // the loop would not end.
    for (unsigned u = 0; u <= 0xFFFF; ++u) {
        const auto c = static_cast<WCHAR>(u);
        const WCHAR lower = WideToLower(c);
        if (lower != c) {
            EXPECT_EQ(WideToUpper(lower), c) << std::hex << u;
        }
        const WCHAR upper = WideToUpper(c);
        // Final sigma is the one small letter that shares its capital.
        if (upper != c && c != u'\u03C2') {
            EXPECT_EQ(WideToLower(upper), c) << std::hex << u;
        }
    }
}

TEST(WideIsSpace, WhiteSpaceUnits) {
    for (WCHAR c : {u' ', u'\t', u'\n', u'\v', u'\f', u'\r', u'\u00A0', u'\u3000'})
        EXPECT_TRUE(WideIsSpace(c)) << std::hex << int(c);
    // The terminator is not a space, so skipping spaces stops at the end of a text. Neither is the
    // zero-width U+200B or the byte order mark.
    for (WCHAR c : {u'\0', u'a', u'\x1F', u'\u200B', u'\uFEFF'})
        EXPECT_FALSE(WideIsSpace(c)) << std::hex << int(c);
}

// ---- UTF-8 ----

TEST(Utf8, RoundTripsEveryPlane) {
    // Characters above U+FFFF take two units here and four bytes in UTF-8. The last sample gives
    // its length, 3 + 1 + 6 = 10, because a zero unit inside a view is text and not its end.
    const WideView samples[] = {
        u"",
        u"plain ASCII",
        u"\u00E9\u00FF\u0100",
        u"\u0416\u4E2D\uFFFD\uFFFF",
        u"\U0001F600 \U00010000 \U0010FFFF",
        WideView(u"nul\0inside", 10),
    };
    for (WideView s : samples)
        EXPECT_EQ(Utf8ToWide(WideToUtf8(s)), s) << Show(s);
    // The two units of U+1F600 must be joined before encoding; taken one by one they would give
    // six bytes, not four.
    EXPECT_EQ(WideToUtf8(u"\u00E9\U0001F600"), "\xC3\xA9\xF0\x9F\x98\x80");
    EXPECT_EQ(Utf8ToWide("\xE2\x82\xAC"), u"\u20AC");
    EXPECT_EQ(WideToUtf8(static_cast<const WCHAR*>(nullptr)), "");
}

TEST(Utf8, MalformedBytesBecomeReplacements) {
    struct Case {
        std::string bytes;
        WideView expected;
    };
    // A sequence that is valid as far as it goes but cut short gives one replacement: E2 82
    // becomes one. Where a byte cannot follow its lead, each byte gets its own, so ED A0 80
    // becomes three. Decoding goes on at the byte that broke the sequence, which is why the A
    // after E2 82 is kept.
    const std::vector<Case> cases = {
        {"\x80", u"\uFFFD"},
        {"a\xBF"
         "b",
         u"a\uFFFDb"},
        {"\xC0\xAF", u"\uFFFD\uFFFD"},           // Overlong '/'.
        {"\xC1\xBF", u"\uFFFD\uFFFD"},           // Overlong.
        {"\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"}, // Overlong three-byte form.
        {"\xF0\x80\x80\xAF", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},           // An encoded surrogate.
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"}, // Past U+10FFFF.
        {"\xF5\x80", u"\uFFFD\uFFFD"},
        {"\xFF\xFE", u"\uFFFD\uFFFD"},
        {"\xC3", u"\uFFFD"}, // Cut short at the end.
        {"\xE2\x82", u"\uFFFD"},
        {"\xE2\x82"
         "A",
         u"\uFFFDA"}, // Cut short before a new character.
        {"\xF0\x9F\x98"
         "\xC3\xA9",
         u"\uFFFD\u00E9"},
        {"\xC3\xA9\x80\xC3\xA9", u"\u00E9\uFFFD\u00E9"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utf8ToWide(c.bytes), c.expected) << Show(c.expected);
}

TEST(Utf8, LoneSurrogatesBecomeReplacements) {
    const WCHAR high = 0xD83D;
    const WCHAR low = 0xDE00;
    const WideStr loneHigh{u'a', high, u'b'};
    const WideStr loneLow{u'a', low};
    // Both halves are there but in the wrong order, so they do not pair and each is replaced.
    const WideStr reversed{low, high};
    const WideStr highAtEnd{high};
    EXPECT_EQ(WideToUtf8(loneHigh), "a\xEF\xBF\xBD"
                                    "b");
    EXPECT_EQ(WideToUtf8(loneLow), "a\xEF\xBF\xBD");
    EXPECT_EQ(WideToUtf8(reversed), "\xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_EQ(WideToUtf8(highAtEnd), "\xEF\xBF\xBD");
    // The first two units join as 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The third has no
    // partner left and becomes U+FFFD, the bytes EF BF BD.
    const WideStr pairThenLone{high, low, high};
    EXPECT_EQ(WideToUtf8(pairThenLone), "\xF0\x9F\x98\x80\xEF\xBF\xBD");
}

} // namespace
