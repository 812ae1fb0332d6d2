// The pieces of the tools' line-based texts (menu text, batch text): strict UTF-8, texts in
// double quotes with "" for a quote and \u{HEX} for a character by its code, and a reader that
// takes one line apart into words and quoted texts.
#pragma once

#include "platform/text/wide.h"

#include <optional>
#include <string>
#include <string_view>

// Strict UTF-8 (no overlong forms, no encoded surrogates) as UTF-16; nothing when it is not.
std::optional<WideStr> WideOfUtf8(std::string_view bytes);

// Decodes strict UTF-8 into code points; false at the first byte that is not part of such text.
bool DecodeUtf8(std::string_view bytes, std::u32string& out);

std::string Utf8Of(std::u32string_view text);

// A text in double quotes: a quote is doubled, and control characters, unpaired surrogates and a
// backslash that starts "\u{" are written as \u{HEX}; everything else stands for itself (UTF-8).
std::string QuoteText(WideView text);

// Reads one line of a text, already decoded, from a cursor on.
class LineReader {
public:
    LineReader(std::u32string_view line, std::size_t start) : line_(line), at_(start) {}

    bool AtEnd() const { return at_ == line_.size(); }
    char32_t Peek() const { return AtEnd() ? 0 : line_[at_]; }

    // Skips spaces; true when at least one was there or the line ends.
    bool SkipSpaces();

    // The characters up to the next space or the line's end.
    std::u32string_view Word();

    // A quoted text at the cursor into out; an error message otherwise. A text holds U+0000 (as
    // \u{0}) only when allowNul is set.
    std::optional<std::string> Quoted(WideStr& out, bool allowNul = false);

    std::u32string_view Rest() const { return line_.substr(at_); }

private:
    std::optional<std::string> Escape(WideStr& out, bool allowNul);

    std::u32string_view line_;
    std::size_t at_;
};

// The lines of a text as the tools read them: a UTF-8 byte-order mark at the start is skipped,
// and a carriage return before each newline is dropped.
class TextLines {
public:
    explicit TextLines(std::string_view text);
    // The next line's bytes and its number (from 1); false after the last.
    bool Next(std::string_view& line, int& number);

private:
    std::string_view rest_;
    int number_ = 0;
};
