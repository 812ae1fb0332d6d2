// The menu text form: quoting, writing entries as lines and reading them back.
#include "tools/menu_text.h"

#include "menu/menu_tree.h"

#include <charconv>
#include <climits>
#include <cstdint>

namespace {

// Converts menu entries to lines of UTF-8 text and back. Reading goes from bytes to code points,
// then line by line through indentation checks and a cursor-based parser that fills each entry
// with UTF-16 texts; the first problem ends the read and discards the entries gathered so far.
// Writing goes the other way, putting out keyword, caption, path and parameter in the order the
// parser expects them. The two directions have to agree on quoting, on escapes and on which texts
// may be left out, so a change to one needs its match in the other.
constexpr WideView kSeparatorCaption = kSeparatorText;

bool IsHighSurrogate(char32_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool IsLowSurrogate(char32_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

// Characters that would be invisible or would break the line when written as they are.
bool WrittenAsEscape(char32_t c) {
    // Line feed and carriage return fall in the first range, so a quoted text stays on one line.
    // Surrogates are here because strict UTF-8 has no form for them; callers join proper pairs
    // before asking.
    return c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F) || (c >= 0xD800 && c <= 0xDFFF);
}

// Expects a code point that is not a surrogate and not above U+10FFFF, since nothing is checked
// here. The lead byte carries the length and the top bits, and each following byte carries six
// more: U+00E9 gives 0xC3 (0xC0 | 3) and 0xA9 (0x80 | 0x29).
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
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

// A value below 0x10000 goes in as one unit, lone surrogates included. Above that it is split into
// a pair: U+1F600 less 0x10000 is 0xF600, whose upper ten bits 0x3D give 0xD83D and lower ten bits
// 0x200 give 0xDE00.
void AppendUnits(WideStr& out, char32_t c) {
    if (c < 0x10000) {
        out += static_cast<char16_t>(c);
        return;
    }
    c -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (c >> 10));
    out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
}

// Decodes strict UTF-8 (no overlong forms, no encoded surrogates, nothing past U+10FFFF) into
// code points; false at the first byte that is not part of such text.
bool DecodeUtf8(std::string_view bytes, std::u32string& out) {
    // Clearing first lets a caller reuse one buffer for many lines. After a failure the buffer may
    // hold the part decoded so far.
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
        // The smallest code point that needs this many bytes. Anything below it is an overlong
        // form: 0xC0 0x80 would decode to 0, under the least of 0x80, and is refused.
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
            // Reached by a continuation byte standing where a character should start, and by lead
            // bytes from 0xF8 up.
            return false;
        }
        // The last continuation byte sits at i + more, so that index must lie inside the input; a
        // sequence cut off at the end is refused before it is read.
        if (i + more >= bytes.size())
            return false;
        for (int k = 1; k <= more; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            // Each continuation byte adds six bits: 0xE2 0x82 0xAC goes 0x2, 0x82, 0x20AC.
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

// Reads one line of entry text, already decoded, at the cursor.
class LineReader {
public:
    // The reader keeps a view, so the line must outlive it and any word taken from it. The cursor
    // starts past the indentation and must not exceed the line's length, or Rest() would throw.
    LineReader(std::u32string_view line, std::size_t start) : line_(line), at_(start) {}

    bool AtEnd() const { return at_ == line_.size(); }
    // The 0 at the end of the line matches neither a quote nor a space, so callers can compare
    // without testing for the end first.
    char32_t Peek() const { return AtEnd() ? 0 : line_[at_]; }

    // Skips spaces; true when at least one was there or the line ends.
    bool SkipSpaces() {
        const std::size_t from = at_;
        while (!AtEnd() && line_[at_] == U' ')
            ++at_;
        return at_ > from || AtEnd();
    }

    // Stops at a space and at nothing else, so popup"A" is read as one word and then refused as an
    // unknown keyword. The word is empty when the cursor is at the end or on a space.
    std::u32string_view Word() {
        const std::size_t from = at_;
        while (!AtEnd() && line_[at_] != U' ')
            ++at_;
        return line_.substr(from, at_ - from);
    }

    // A quoted text at the cursor into out; an error message otherwise.
    std::optional<std::string> Quoted(WideStr& out) {
        out.clear();
        if (Peek() != U'"')
            return "expected a text in double quotes, found \"" + Utf8Of(Rest()) + "\"";
        ++at_;
        for (;;) {
            if (AtEnd())
                return std::string("a text has no closing quote");
            const char32_t c = line_[at_];
            if (c == U'"') {
                // A doubled quote has to be tested before a closing one. In """" the first quote
                // opens, the next two add one quote to the text and the last closes.
                if (at_ + 1 < line_.size() && line_[at_ + 1] == U'"') {
                    out += u'"';
                    at_ += 2;
                    continue;
                }
                ++at_;
                // Catches a quote inside a text that was not doubled: in "a"b" the second quote
                // closes the text and the b right after it is reported.
                if (!AtEnd() && Peek() != U' ')
                    return std::string("a closing quote is followed by \"") + Utf8Of(Rest()) +
                           "\" (write a quote inside a text as \"\")";
                return std::nullopt;
            }
            // A backslash is special just before u{, so paths such as \Windows need no escaping.
            // Escape() moves the cursor past the closing brace itself, hence no step here.
            if (c == U'\\' && line_.substr(at_ + 1, 2) == U"u{") {
                if (auto problem = Escape(out))
                    return problem;
                continue;
            }
            if (c == 0)
                return std::string("a text cannot hold U+0000");
            AppendUnits(out, c);
            ++at_;
        }
    }

    std::u32string_view Rest() const { return line_.substr(at_); }

private:
    // \u{HEX} at the cursor: one to six hex digits naming a code point other than U+0000, or a
    // lone surrogate, which a menu file may hold as one unit.
    std::optional<std::string> Escape(WideStr& out) {
        std::size_t digitsAt = at_ + 3;
        std::size_t close = digitsAt;
        char32_t value = 0;
        // Reads up to seven digits, one more than allowed, so that an overlong number is noticed
        // by its count while the value still fits in 32 bits.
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
        if (value == 0)
            return std::string("a text cannot hold U+0000");
        if (value > 0x10FFFF)
            return std::string("bad escape: no character is above \\u{10FFFF}");
        if (IsHighSurrogate(value) || IsLowSurrogate(value))
            out += static_cast<char16_t>(value);
        else
            AppendUnits(out, value);
        // The cursor moves on success alone; the error paths leave it at the backslash.
        at_ = close + 1;
        return std::nullopt;
    }

    std::u32string_view line_;
    std::size_t at_;
};

struct Keyword {
    std::u32string_view word;
    MenuItemKind kind;
};
constexpr Keyword kKeywords[] = {
    {U"popup", MenuItemKind::Popup},
    {U"command", MenuItemKind::Command},
    {U"separator", MenuItemKind::Separator},
};
// Introduces a kind by its number, which lets an entry whose kind has no keyword be written and
// read back.
constexpr std::u32string_view kAnyKind = U"entry";

// Parses the entry of one line (indentation removed) into entry; an error message otherwise.
std::optional<std::string> ParseEntry(std::u32string_view line, std::size_t start,
                                      MenuTextEntry& entry) {
    LineReader reader(line, start);
    const std::u32string_view word = reader.Word();
    bool known = false;
    for (const Keyword& keyword : kKeywords) {
        if (word == keyword.word) {
            entry.kind = keyword.kind;
            known = true;
        }
    }
    if (!known && word == kAnyKind) {
        reader.SkipSpaces();
        const std::string number = Utf8Of(reader.Word());
        // Wider than the 32-bit range accepted below, so a number such as 2147483648 is seen as
        // out of range instead of wrapping. from_chars itself reports what does not fit even here.
        long long value = 0;
        const char* first = number.data();
        const char* last = number.data() + number.size();
        const auto [end, problem] = std::from_chars(first, last, value);
        // The test on end refuses trailing characters, as in 5x. A minus sign is accepted, a plus
        // sign is not.
        if (number.empty() || problem != std::errc() || end != last || value < INT32_MIN ||
            value > INT32_MAX)
            return "entry takes a kind, a whole number from " + std::to_string(INT32_MIN) + " to " +
                   std::to_string(INT32_MAX) + ", before its texts";
        entry.kind = static_cast<MenuItemKind>(static_cast<LONG>(value));
        known = true;
    }
    if (!known)
        return "unknown keyword \"" + Utf8Of(word) +
               "\": an entry is a popup, command, separator or entry";

    // Texts are told apart by position alone, so a parameter can be given only after a caption and
    // a path, even if these are empty.
    WideStr* fields[] = {&entry.caption, &entry.path, &entry.parameter};
    int count = 0;
    // Set before the texts are read, so a bare separator gets the usual caption while a written
    // one, even "", replaces it.
    if (entry.kind == MenuItemKind::Separator)
        entry.caption = kSeparatorCaption;
    for (;;) {
        if (!reader.SkipSpaces())
            return std::string("texts are separated by spaces");
        if (reader.AtEnd())
            break;
        if (count == 3)
            return "too many texts: " + Utf8Of(word) + " takes a caption, a path and a parameter";
        if (auto problem = reader.Quoted(*fields[count]))
            return problem;
        ++count;
    }
    // Counts texts, not characters: an empty caption is accepted as long as it is written as "".
    if (count == 0 && entry.kind != MenuItemKind::Separator)
        return Utf8Of(word) + " needs a caption";
    return std::nullopt;
}

} // namespace

std::optional<WideStr> WideOfUtf8(std::string_view bytes) {
    std::u32string points;
    if (!DecodeUtf8(bytes, points))
        return std::nullopt;
    WideStr wide;
    for (char32_t c : points)
        AppendUnits(wide, c);
    return wide;
}

std::string MenuTextError::Describe() const {
    if (line == 0)
        return message;
    return "line " + std::to_string(line) + ": " + message;
}

std::string QuoteMenuText(WideView text) {
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char32_t unit = text[i];
        // A proper pair is joined and written as one UTF-8 character, and the extra step skips its
        // second half. A surrogate without its partner falls through to the escape branch.
        if (IsHighSurrogate(unit) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
            AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else if (unit == u'"') {
            out += "\"\"";
        } else if (WrittenAsEscape(unit) || (unit == u'\\' && text.substr(i + 1, 2) == u"u{")) {
            AppendEscape(out, unit);
        } else {
            AppendUtf8(out, unit);
        }
    }
    out += '"';
    return out;
}

std::string FormatMenuText(const std::vector<MenuTextEntry>& entries) {
    std::string text;
    for (const MenuTextEntry& entry : entries) {
        // Depth must not be negative, since the conversion to an unsigned size would turn it into
        // a huge count.
        text.append(2 * static_cast<std::size_t>(entry.depth), ' ');
        // The path is written for a command even when empty; for other kinds only when it or
        // the parameter holds something, and a separator's usual caption is left out too.
        bool writeCaption = true;
        // A parameter forces the path out even when it is empty, because the reader assigns texts
        // by position: command "A" "" "x" keeps x as the parameter.
        bool writePath = !entry.path.empty() || !entry.parameter.empty();
        switch (entry.kind) {
        case MenuItemKind::Popup:
            text += "popup";
            break;
        case MenuItemKind::Command:
            text += "command";
            writePath = true;
            break;
        case MenuItemKind::Separator:
            text += "separator";
            // Once a path follows, the caption must be written too, or the path would be read as
            // the caption.
            writeCaption = writePath || entry.caption != kSeparatorCaption;
            break;
        default:
            text += "entry " + std::to_string(static_cast<LONG>(entry.kind));
            break;
        }
        if (writeCaption)
            text += ' ' + QuoteMenuText(entry.caption);
        if (writePath)
            text += ' ' + QuoteMenuText(entry.path);
        if (!entry.parameter.empty())
            text += ' ' + QuoteMenuText(entry.parameter);
        text += '\n';
    }
    return text;
}

MenuTextResult ParseMenuText(std::string_view text) {
    MenuTextResult result;
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    // Drops the entries so that a refused text yields just an error. Messages that quote an
    // earlier entry's line are built as arguments, before this clearing, so their references are
    // still valid then.
    auto fail = [&](int line, std::string message) {
        result.entries.clear();
        result.error = MenuTextError{line, std::move(message)};
        return result;
    };

    std::u32string line;
    // Counts blank and comment lines as well, so the number matches what an editor shows.
    int number = 0;
    while (!text.empty()) {
        ++number;
        const std::size_t newline = text.find('\n');
        std::string_view bytes = text.substr(0, newline);
        // Without a final newline the rest of the text is the last line; with one, no extra empty
        // line follows.
        text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
        if (bytes.ends_with('\r'))
            bytes.remove_suffix(1);
        if (!DecodeUtf8(bytes, line))
            return fail(number, "not UTF-8 text");

        std::size_t spaces = 0;
        while (spaces < line.size() && line[spaces] == U' ')
            ++spaces;
        // Comes before the indentation checks, so a comment may stand at any number of spaces. A
        // line holding a tab is not blank and is refused below.
        if (spaces == line.size() || line[spaces] == U'#')
            continue;
        if (line[spaces] == U'\t')
            return fail(number, "bad indentation: a tab; indent by two spaces a level");
        if (spaces % 2 != 0)
            return fail(number, "bad indentation: " + std::to_string(spaces) +
                                    " spaces; indent by two spaces a level");

        MenuTextEntry entry;
        entry.depth = static_cast<int>(spaces / 2);
        entry.line = number;
        if (result.entries.empty() && entry.depth > 0)
            return fail(number, "bad indentation: the root entry is not indented");
        if (!result.entries.empty()) {
            // Comparing with the previous entry is enough. Going deeper is possible one level at a
            // time and only under a popup, so when the depth drops back, the nearest entry one
            // level above is already known to be a popup.
            const MenuTextEntry& previous = result.entries.back();
            if (entry.depth == 0)
                return fail(number, "a second root entry (the first is on line " +
                                        std::to_string(result.entries.front().line) +
                                        "); a menu file holds one");
            if (entry.depth > previous.depth + 1)
                return fail(number, "bad indentation: more than one level below line " +
                                        std::to_string(previous.line));
            if (entry.depth == previous.depth + 1 && previous.kind != MenuItemKind::Popup)
                return fail(number, "bad indentation: line " + std::to_string(previous.line) +
                                        " is not a popup, and only a popup holds entries");
        }
        if (auto problem = ParseEntry(line, spaces, entry))
            return fail(number, *problem);
        result.entries.push_back(std::move(entry));
    }
    // A text with nothing but blank lines and comments gives no entries and no error, so callers
    // must be ready for an empty list.
    return result;
}
