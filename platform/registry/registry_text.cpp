// Reading and writing the .reg text form of the registry.
#include "platform/registry/registry.h"
#include "platform/registry/registry_data.h"

#include <array>
#include <optional>

namespace registry {

namespace {

constexpr std::string_view kHeader = "Windows Registry Editor Version 5.00";
// The older export format: the same lines, with text in the Western code page instead of
// UTF-8 and the text values given as hex (types 1, 2 and 7) in single bytes.
constexpr std::string_view kOlderHeader = "REGEDIT4";
constexpr std::string_view kLineEnd = "\r\n";
// Far above what the device keeps; a bigger text is not a registry file of ours.
constexpr std::size_t kMaxTextBytes = 32 * 1024 * 1024;
// A value of 64 KiB as a hex list, with room for spacing and continuation lines.
constexpr std::size_t kMaxLogicalLineBytes = 1024 * 1024;
// Hex lists wrap before this column, continuing on the next line after a backslash.
constexpr std::size_t kHexWrapColumn = 77;

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

std::string_view TrimLeft(std::string_view s) {
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    return s;
}

std::string_view Trim(std::string_view s) {
    s = TrimLeft(s);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

char LowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (LowerAscii(a[i]) != LowerAscii(b[i]))
            return false;
    }
    return true;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && EqualNoCase(text.substr(0, prefix.size()), prefix);
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    c = LowerAscii(c);
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// 1 to 8 hex digits and nothing else.
std::optional<DWORD> ParseHexNumber(std::string_view digits) {
    if (digits.empty() || digits.size() > 8)
        return std::nullopt;
    DWORD value = 0;
    for (char c : digits) {
        const int digit = HexDigit(c);
        if (digit < 0)
            return std::nullopt;
        value = (value << 4) | static_cast<DWORD>(digit);
    }
    return value;
}

// Comma-separated bytes of one or two hex digits each; blanks around them and one trailing comma
// are accepted.
const char* ParseHexList(std::string_view list, std::vector<BYTE>& bytes) {
    bytes.clear();
    list = Trim(list);
    if (list.empty())
        return nullptr;
    if (list.back() == ',')
        list.remove_suffix(1);
    while (true) {
        const std::size_t comma = list.find(',');
        const std::string_view item = Trim(list.substr(0, comma));
        if (item.empty() || item.size() > 2)
            return "a hex list item is not one byte";
        const auto byte = ParseHexNumber(item);
        if (!byte)
            return "a hex list holds a character that is not a hex digit";
        if (bytes.size() == kMaxValueBytes)
            return "a value is larger than 64 KiB";
        bytes.push_back(static_cast<BYTE>(*byte));
        if (comma == std::string_view::npos)
            return nullptr;
        list.remove_prefix(comma + 1);
    }
}

// Reads a quoted text starting at rest's opening quote; \\ and \" are escapes, any other
// backslash stands for itself. rest is left after the closing quote.
bool ParseQuoted(std::string_view& rest, std::string& text) {
    text.clear();
    std::size_t i = 1;
    while (i < rest.size()) {
        const char c = rest[i];
        if (c == '"') {
            rest.remove_prefix(i + 1);
            return true;
        }
        if (c == '\\' && i + 1 < rest.size() && (rest[i + 1] == '\\' || rest[i + 1] == '"')) {
            text.push_back(rest[i + 1]);
            i += 2;
            continue;
        }
        text.push_back(c);
        ++i;
    }
    return false;
}

std::vector<BYTE> WideBytes(WideView text, bool withTerminator) {
    std::vector<BYTE> bytes;
    bytes.reserve((text.size() + 1) * 2);
    for (WCHAR c : text) {
        bytes.push_back(static_cast<BYTE>(c & 0xFF));
        bytes.push_back(static_cast<BYTE>(c >> 8));
    }
    if (withTerminator) {
        bytes.push_back(0);
        bytes.push_back(0);
    }
    return bytes;
}

// The Western code page (Windows-1252): bytes 0x80 to 0x9F carry the characters below, every
// other byte the character of its own number. The five bytes the code page leaves out read as
// their own number too.
WCHAR WesternCharacter(unsigned char byte) {
    static constexpr WCHAR kHigh[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    return byte >= 0x80 && byte < 0xA0 ? kHigh[byte - 0x80] : static_cast<WCHAR>(byte);
}

WideStr WesternToWide(std::string_view bytes) {
    WideStr wide;
    wide.reserve(bytes.size());
    for (char c : bytes)
        wide.push_back(WesternCharacter(static_cast<unsigned char>(c)));
    return wide;
}

bool HasOlderHeader(std::string_view text) {
    const std::size_t end = text.find('\n');
    return Trim(text.substr(0, end)) == kOlderHeader;
}

// Turns UTF-16 text with a byte-order mark into UTF-8; a file of the older format into UTF-8
// from the Western code page; other text is taken as UTF-8, without its byte-order mark if it
// has one.
bool DecodeText(std::string_view bytes, std::string& storage, std::string_view& text) {
    const bool littleEndian = bytes.starts_with("\xFF\xFE");
    if (littleEndian || bytes.starts_with("\xFE\xFF")) {
        bytes.remove_prefix(2);
        if (bytes.size() % 2 != 0)
            return false;
        WideStr wide;
        wide.reserve(bytes.size() / 2);
        for (std::size_t i = 0; i < bytes.size(); i += 2) {
            const auto first = static_cast<unsigned char>(bytes[i]);
            const auto second = static_cast<unsigned char>(bytes[i + 1]);
            wide.push_back(littleEndian ? static_cast<WCHAR>(first | (second << 8))
                                        : static_cast<WCHAR>((first << 8) | second));
        }
        storage = WideToUtf8(wide);
        text = storage;
        return true;
    }
    if (bytes.starts_with("\xEF\xBB\xBF")) {
        bytes.remove_prefix(3);
    } else if (HasOlderHeader(bytes)) {
        storage = WideToUtf8(WesternToWide(bytes));
        text = storage;
        return true;
    }
    text = bytes;
    return true;
}

class Parser {
public:
    Parser(std::string_view text, RegistryData& out) : text_(text), out_(out) {}

    bool Run() {
        // Even a registry without keys is written with its header, so a file with nothing in it
        // is one whose writing never ended: damaged, not empty.
        if (text_.find_first_not_of(" \t\r\n\f\v") == std::string_view::npos) {
            errorLine_ = 1;
            return Fail("the file is empty");
        }
        std::string_view line;
        NextLine(line);
        line = Trim(line);
        older_ = line == kOlderHeader;
        if (line != kHeader && !older_)
            return Fail("the first line is not \"" + std::string(kHeader) + "\"");
        while (NextLine(line)) {
            line = Trim(line);
            if (line.empty() || line.front() == ';')
                continue;
            bool ok = false;
            if (line.front() == '[')
                ok = ParseSection(line);
            else if (line.front() == '"' || line.front() == '@')
                ok = ParseValue(line);
            else
                ok = Fail("not a section, value or comment");
            if (!ok)
                return false;
        }
        return true;
    }

    const std::string& Error() const { return error_; }

private:
    bool NextLine(std::string_view& line) {
        if (pos_ >= text_.size())
            return false;
        const std::size_t end = text_.find('\n', pos_);
        const std::size_t stop = end == std::string_view::npos ? text_.size() : end;
        line = text_.substr(pos_, stop - pos_);
        pos_ = stop + 1;
        ++lineNumber_;
        return true;
    }

    bool Fail(const std::string& why) {
        error_ = "line " + std::to_string(errorLine_ ? errorLine_ : lineNumber_) + ": " + why;
        return false;
    }

    bool ParseSection(std::string_view line) {
        if (line.size() < 2 || line.back() != ']')
            return Fail("a section line does not end with ']'");
        std::string_view inner = line.substr(1, line.size() - 2);
        const bool remove = inner.starts_with('-');
        if (remove)
            inner.remove_prefix(1);
        const std::size_t slash = inner.find('\\');
        const std::string_view rootName = inner.substr(0, slash);
        Root root;
        if (EqualNoCase(rootName, "HKEY_CURRENT_USER") || EqualNoCase(rootName, "HKCU"))
            root = Root::CurrentUser;
        else if (EqualNoCase(rootName, "HKEY_LOCAL_MACHINE") || EqualNoCase(rootName, "HKLM"))
            root = Root::LocalMachine;
        else
            return Fail("unknown root key \"" + std::string(rootName) + "\"");

        const WideStr path =
            slash == std::string_view::npos ? WideStr() : Utf8ToWide(inner.substr(slash + 1));
        std::vector<WideView> names;
        if (const char* why = SplitKeyPath(path, 0, names))
            return Fail(why);
        inSection_ = true;
        std::shared_ptr<RegistryKey> key = out_.RootKey(root);
        if (remove) {
            if (names.empty())
                return Fail("a root key cannot be deleted");
            for (std::size_t i = 0; key && i + 1 < names.size(); ++i)
                key = key->FindChild(names[i]);
            if (key)
                key->DeleteChild(names.back());
            // Values under a deleted key's section have no key to go to and are dropped.
            current_ = nullptr;
            return true;
        }
        for (WideView name : names)
            key = key->EnsureChild(name, nullptr);
        current_ = key;
        return true;
    }

    bool ParseValue(std::string_view line) {
        if (!inSection_)
            return Fail("a value before the first section");
        WideStr name;
        std::string_view rest = line;
        if (rest.front() == '@') {
            rest.remove_prefix(1);
        } else {
            std::string raw;
            if (!ParseQuoted(rest, raw))
                return Fail("a value name without its closing quote");
            name = Utf8ToWide(raw);
            if (const char* why = CheckValueName(name))
                return Fail(why);
        }
        rest = TrimLeft(rest);
        if (!rest.starts_with('='))
            return Fail("no '=' after the value name");
        rest = Trim(rest.substr(1));

        if (rest == "-") {
            if (current_)
                current_->DeleteValue(name);
            return true;
        }
        DWORD type = REG_NONE;
        std::vector<BYTE> data;
        if (rest.starts_with('"')) {
            std::string raw;
            if (!ParseQuoted(rest, raw))
                return Fail("a text value without its closing quote");
            if (!Trim(rest).empty())
                return Fail("text after the closing quote of a value");
            type = REG_SZ;
            data = WideBytes(Utf8ToWide(raw), true);
            if (data.size() > kMaxValueBytes)
                return Fail("a value is larger than 64 KiB");
        } else if (StartsWithNoCase(rest, "dword:")) {
            const auto number = ParseHexNumber(rest.substr(6));
            if (!number)
                return Fail("a dword value needs 1 to 8 hex digits");
            type = REG_DWORD;
            for (int shift = 0; shift < 32; shift += 8)
                data.push_back(static_cast<BYTE>(*number >> shift));
        } else if (StartsWithNoCase(rest, "hex")) {
            if (!ParseHexValue(rest.substr(3), type, data))
                return false;
        } else {
            return Fail("the value's data is neither text, dword nor hex");
        }
        if (current_)
            current_->SetValue(name, type, data);
        return true;
    }

    // rest follows "hex": an optional "(type)", a colon, and the list, which may continue over
    // the next lines while a line ends with a backslash.
    bool ParseHexValue(std::string_view rest, DWORD& type, std::vector<BYTE>& data) {
        type = REG_BINARY;
        if (rest.starts_with('(')) {
            const std::size_t close = rest.find(')');
            const auto number = close == std::string_view::npos
                                    ? std::nullopt
                                    : ParseHexNumber(rest.substr(1, close - 1));
            if (!number)
                return Fail("a hex value type needs 1 to 8 hex digits in brackets");
            type = *number;
            rest.remove_prefix(close + 1);
        }
        if (!rest.starts_with(':'))
            return Fail("no ':' after hex");
        rest.remove_prefix(1);

        const char* why = nullptr;
        if (!rest.ends_with('\\')) {
            why = ParseHexList(rest, data);
        } else {
            errorLine_ = lineNumber_;
            std::string joined(rest);
            while (!joined.empty() && joined.back() == '\\') {
                joined.pop_back();
                std::string_view next;
                if (!NextLine(next))
                    return Fail("a hex list continues past the end of the file");
                joined += Trim(next);
                if (joined.size() > kMaxLogicalLineBytes)
                    return Fail("a hex list is too long");
            }
            why = ParseHexList(joined, data);
        }
        if (why)
            return Fail(why);
        errorLine_ = 0;
        if (older_ && (type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ)) {
            // The older format holds these as single bytes of the code page, their terminators
            // included; the registry keeps them as UTF-16 like any other text.
            data = WideBytes(WesternToWide(std::string_view(
                                 reinterpret_cast<const char*>(data.data()), data.size())),
                             false);
            if (data.size() > kMaxValueBytes)
                return Fail("a value is larger than 64 KiB");
        }
        return true;
    }

    std::string_view text_;
    RegistryData& out_;
    std::size_t pos_ = 0;
    std::size_t lineNumber_ = 0;
    // The first line of a value that spans several, for errors found after reading them all.
    std::size_t errorLine_ = 0;
    bool inSection_ = false;
    bool older_ = false;
    std::shared_ptr<RegistryKey> current_;
    std::string error_;
};

void AppendQuoted(std::string& out, std::string_view text) {
    out += '"';
    for (char c : text) {
        if (c == '\\' || c == '"')
            out += '\\';
        out += c;
    }
    out += '"';
}

// Text that reads back to exactly these bytes: valid UTF-16 ending in its one terminator, with
// no other NUL and nothing that would break the line.
std::optional<WideStr> QuotableText(const std::vector<BYTE>& data) {
    if (data.size() < 2 || data.size() % 2 != 0)
        return std::nullopt;
    WideStr text;
    text.reserve(data.size() / 2 - 1);
    for (std::size_t i = 0; i + 2 < data.size(); i += 2)
        text.push_back(static_cast<WCHAR>(data[i] | (data[i + 1] << 8)));
    if (data[data.size() - 2] != 0 || data[data.size() - 1] != 0)
        return std::nullopt;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const WCHAR c = text[i];
        if (c < 0x20 && c != u'\t')
            return std::nullopt;
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            ++i;
            continue;
        }
        if (c >= 0xD800 && c <= 0xDFFF)
            return std::nullopt;
    }
    return text;
}

void AppendHex(std::string& out, unsigned value, int digits) {
    static constexpr char kDigits[] = "0123456789abcdef";
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
        out += kDigits[(value >> shift) & 0xF];
}

void AppendHexList(std::string& out, std::size_t lineStart, const std::vector<BYTE>& data) {
    std::size_t column = out.size() - lineStart;
    for (std::size_t i = 0; i < data.size(); ++i) {
        const std::size_t width = i + 1 < data.size() ? 3 : 2;
        if (i > 0 && column + width > kHexWrapColumn) {
            out += '\\';
            out += kLineEnd;
            out += "  ";
            column = 2;
        }
        AppendHex(out, data[i], 2);
        if (i + 1 < data.size())
            out += ',';
        column += width;
    }
}

void AppendValue(std::string& out, const RegistryValue& value) {
    const std::size_t lineStart = out.size();
    if (value.name.empty())
        out += '@';
    else
        AppendQuoted(out, WideToUtf8(value.name));
    out += '=';
    if (value.type == REG_DWORD && value.data.size() == 4) {
        const DWORD number = static_cast<DWORD>(value.data[0]) | (value.data[1] << 8) |
                             (value.data[2] << 16) | (static_cast<DWORD>(value.data[3]) << 24);
        out += "dword:";
        AppendHex(out, number, 8);
    } else if (const auto text = value.type == REG_SZ ? QuotableText(value.data) : std::nullopt) {
        AppendQuoted(out, WideToUtf8(*text));
    } else {
        out += "hex";
        if (value.type != REG_BINARY) {
            out += '(';
            int digits = 1;
            while (digits < 8 && (value.type >> (digits * 4)) != 0)
                ++digits;
            AppendHex(out, value.type, digits);
            out += ')';
        }
        out += ':';
        AppendHexList(out, lineStart, value.data);
    }
    out += kLineEnd;
}

// path holds the key's full name and is restored before returning.
void AppendKey(std::string& out, const RegistryKey& key, std::string& path, bool isRoot) {
    if (!key.Values().empty() || (!isRoot && key.SubKeys().empty())) {
        out += kLineEnd;
        out += '[';
        out += path;
        out += ']';
        out += kLineEnd;
        for (const RegistryValue& value : key.Values())
            AppendValue(out, value);
    }
    const std::size_t length = path.size();
    for (const auto& [folded, child] : key.SubKeys()) {
        path += '\\';
        path += WideToUtf8(child->Name());
        AppendKey(out, *child, path, false);
        path.resize(length);
    }
}

} // namespace

bool ParseRegText(std::string_view bytes, RegistryData& out, std::string* error) {
    if (bytes.size() > kMaxTextBytes) {
        if (error)
            *error = "line 1: the file is larger than 32 MiB";
        return false;
    }
    std::string storage;
    std::string_view text;
    if (!DecodeText(bytes, storage, text)) {
        if (error)
            *error = "line 1: UTF-16 text with an odd number of bytes";
        return false;
    }
    Parser parser(text, out);
    if (parser.Run())
        return true;
    if (error)
        *error = parser.Error();
    return false;
}

std::string FormatRegText(const RegistryData& data) {
    std::string out(kHeader);
    out += kLineEnd;
    const std::array<std::pair<Root, const char*>, 2> roots = {
        {{Root::CurrentUser, "HKEY_CURRENT_USER"}, {Root::LocalMachine, "HKEY_LOCAL_MACHINE"}}};
    for (const auto& [root, name] : roots) {
        std::string path = name;
        AppendKey(out, *data.RootKey(root), path, true);
    }
    return out;
}

} // namespace registry
