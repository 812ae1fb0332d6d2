// Reading and writing shortcut files, and splitting command lines into program and arguments.
#include "platform/shell/shortcut.h"

#include "platform/kernel/object.h"
#include "platform/storage/storage.h"

#include <memory>
#include <string>

namespace {

// Strict UTF-8: no overlong forms, no encoded surrogates, nothing above U+10FFFF. The text
// layer's decoder replaces such sequences, but a shortcut holding them is damaged and must be
// refused rather than run with a changed command line.
bool IsValidUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        std::size_t length = 0;
        char32_t code = 0;
        // The lowest code point that needs this many bytes. Anything below it is an overlong form:
        // C0 80 decodes to 0, under 0x80, and is refused.
        char32_t smallest = 0;
        if ((lead & 0xE0) == 0xC0) {
            length = 2;
            code = lead & 0x1F;
            smallest = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            code = lead & 0x0F;
            smallest = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            code = lead & 0x07;
            smallest = 0x10000;
        } else {
            return false;
        }
        // Checked before the following bytes are read, so a sequence cut off at the end of the
        // text is refused instead of read past.
        if (text.size() - i < length)
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            // Each following byte adds six bits: for E2 82 AC the lead leaves 0x2, then 0x82, then
            // 0x20AC.
            code = (code << 6) | (next & 0x3F);
        }
        if (code < smallest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

// Accepts a high surrogate only with a low one right after it, and a low one only as part of such
// a pair. SHCreateShortcut needs this because an unpaired surrogate has no valid UTF-8 form and
// could not be read back unchanged.
bool IsValidUtf16(WideView text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        WCHAR unit = text[i];
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            if (i + 1 == text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF)
                return false;
            ++i;
        } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
            return false;
        }
    }
    return true;
}

// The expected length counts UTF-16 units, not bytes: a two-byte "é" counts 1, and a character
// above U+FFFF takes four bytes but counts 2. It can therefore be compared only after decoding. An
// embedded null is refused because it would cut the command line short once used as a C string.
std::optional<WideStr> DecodeCommandLine(std::string_view bytes, std::size_t expectedUnits) {
    if (bytes.find('\0') != std::string_view::npos || !IsValidUtf8(bytes))
        return std::nullopt;
    WideStr decoded = Utf8ToWide(bytes);
    if (decoded.size() != expectedUnits)
        return std::nullopt;
    return decoded;
}

std::string_view WithoutLineEnding(std::string_view text) {
    // The pair is tested first; otherwise only its line feed would go and the carriage return
    // would stay. At most one line ending is removed.
    if (text.ends_with("\r\n"))
        return text.substr(0, text.size() - 2);
    if (text.ends_with('\n') || text.ends_with('\r'))
        return text.substr(0, text.size() - 1);
    return text;
}

bool IsBlank(WCHAR c) {
    return c == u' ' || c == u'\t';
}

WideView SkipBlanks(WideView text) {
    std::size_t start = 0;
    while (start < text.size() && IsBlank(text[start]))
        ++start;
    return text.substr(start);
}

struct HandleCloser {
    void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using FileHandle = std::unique_ptr<void, HandleCloser>;

// Reads at most limit + 1 bytes, so that a file over the limit shows as one.
std::optional<std::string> ReadSmallFile(const WideStr& path, std::size_t limit) {
    HANDLE opened = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    // Tested before the handle gets an owner: INVALID_HANDLE_VALUE is not null, so FileHandle
    // would try to close it.
    if (opened == INVALID_HANDLE_VALUE || !opened)
        return std::nullopt;
    FileHandle file(opened);
    std::string bytes(limit + 1, '\0');
    std::size_t total = 0;
    // One read may deliver less than was asked for, so reading goes on until the buffer is full or
    // a read of zero bytes marks the end of the file.
    while (total < bytes.size()) {
        DWORD read = 0;
        if (!ReadFile(file.get(), bytes.data() + total, static_cast<DWORD>(bytes.size() - total),
                      &read, nullptr))
            return std::nullopt;
        if (read == 0)
            break;
        total += read;
    }
    bytes.resize(total);
    return bytes;
}

} // namespace

BOOL SHCreateShortcut(LPWSTR shortcutPath, LPWSTR target) {
    if (!shortcutPath || !target) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    WideView command(target);
    if (command.size() > kShortcutTargetLimit || !IsValidUtf16(command)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The format is the length in UTF-16 units, a '#', then the text in UTF-8: "\a.exe" becomes
    // "6#\a.exe". The comparison below reads up to one byte more than this, so a longer file that
    // merely begins the same way does not match.
    std::string bytes = std::to_string(command.size()) + '#' + WideToUtf8(command);
    // A shortcut that already says this is left alone: a program that makes its shortcut at
    // each start then writes, and flushes, nothing.
    if (ReadSmallFile(WideStr(shortcutPath), bytes.size()) == bytes)
        return TRUE;
    return storage::WriteFileAtomically(WideView(shortcutPath), bytes.data(), bytes.size()) ? TRUE
                                                                                            : FALSE;
}

bool SHGetShortcutTarget(LPCWSTR shortcutPath, LPWSTR target, int capacity) {
    if (!shortcutPath || !target || capacity < 1) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    target[0] = 0;
    WideStr commandLine;
    if (!shell::ReadShortcut(WideView(shortcutPath), commandLine))
        return false;
    // Equal is already too long, as the terminating null needs a unit: 10 units of text need a
    // capacity of 11. The target is then left empty, not cut short.
    if (commandLine.size() >= static_cast<std::size_t>(capacity)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return false;
    }
    WideCopy(target, static_cast<std::size_t>(capacity), commandLine);
    return true;
}

namespace shell {

std::optional<WideStr> ParseShortcut(std::string_view bytes) {
    if (bytes.size() > kShortcutFileLimit)
        return std::nullopt;
    // A UTF-8 byte order mark would otherwise be taken for part of the length and fail the digit
    // test.
    if (bytes.starts_with("\xEF\xBB\xBF"))
        bytes.remove_prefix(3);
    // The first '#' ends the length; later ones belong to the command line. One at position 0
    // means that the length is missing.
    std::size_t hash = bytes.find('#');
    if (hash == 0 || hash == std::string_view::npos)
        return std::nullopt;
    // Any length above the file limit cannot match, which also keeps the sum from overflowing.
    std::size_t units = 0;
    for (char digit : bytes.substr(0, hash)) {
        if (digit < '0' || digit > '9')
            return std::nullopt;
        units = units * 10 + static_cast<std::size_t>(digit - '0');
        if (units > kShortcutFileLimit)
            return std::nullopt;
    }
    // The command line as written is tried first, so that one ending in a line feed it counts
    // keeps it.
    std::string_view content = bytes.substr(hash + 1);
    if (auto commandLine = DecodeCommandLine(content, units))
        return commandLine;
    // Allows for an editor's line ending that the length does not count: in "5#a.exe" followed by
    // CR LF the content decodes to 7 units, which fails, and the trimmed text to 5, which fits.
    std::string_view trimmed = WithoutLineEnding(content);
    // Nothing was trimmed, so a second attempt would only fail in the same way.
    if (trimmed.size() == content.size())
        return std::nullopt;
    return DecodeCommandLine(trimmed, units);
}

bool ReadShortcut(WideView shortcutPath, WideStr& commandLine) {
    WideStr path(shortcutPath);
    // The file is opened through c_str, which would end at an embedded null and name a different
    // file.
    if (path.find(u'\0') != WideStr::npos) {
        SetLastError(ERROR_INVALID_NAME);
        return false;
    }
    std::optional<std::string> bytes = ReadSmallFile(path, kShortcutFileLimit);
    if (!bytes)
        return false;
    std::optional<WideStr> parsed = ParseShortcut(*bytes);
    if (!parsed) {
        SetLastError(ERROR_BAD_FORMAT);
        return false;
    }
    commandLine = std::move(*parsed);
    return true;
}

// The outputs are cleared first, so commandLine must not be a view into either of them. On false
// both are empty.
bool SplitCommandLine(WideView commandLine, WideStr& program, WideStr& arguments) {
    program.clear();
    arguments.clear();
    WideView rest = SkipBlanks(commandLine);
    WideView name;
    WideView after;
    if (rest.starts_with(u'"')) {
        // A quoted name may hold blanks. Without a closing quote the name runs to the end and no
        // arguments remain. Text directly after the closing quote counts as arguments even without
        // a blank between.
        std::size_t close = rest.find(u'"', 1);
        name = rest.substr(1, close == WideView::npos ? WideView::npos : close - 1);
        if (close != WideView::npos)
            after = rest.substr(close + 1);
    } else {
        std::size_t blank = rest.find_first_of(u" \t");
        name = rest.substr(0, blank);
        if (blank != WideView::npos)
            after = rest.substr(blank);
    }
    // Covers an empty or all-blank line as well as an empty pair of quotes.
    if (name.empty())
        return false;
    program = name;
    // Only the blanks before the arguments are dropped; those within and after them, and any
    // quotes, reach the program as written.
    arguments = SkipBlanks(after);
    return true;
}

} // namespace shell
