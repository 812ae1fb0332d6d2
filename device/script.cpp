// Parsing the script language.
#include "device/script.h"

#include "device/keys.h"
#include "device/screen.h"

#include <charconv>
#include <cstdio>
#include <vector>

namespace device {
namespace {

// Turns one line of script text into a ScriptCommand or an error message, carrying nothing over
// from one line to the next. ReadScriptLine cuts lines of bounded length from a stream;
// ParseScriptLine takes the first word of a line, splits the rest with Words and passes the pieces
// to the parser for that kind of command. The pieces are views into the caller's line, so whatever
// outlives it, such as command.text and the messages, is copied. Only the form of a command is
// checked here: whether a position lies on the screen or the device is the right one is decided
// when the command runs.
bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    // Blanks and line ends go in one loop because they can be mixed at the end, as in "press a
    // \r\n".
    while (!text.empty() && (IsBlank(text.back()) || text.back() == '\r' || text.back() == '\n'))
        text.remove_suffix(1);
    return text;
}

// The words of the arguments up to a comment.
std::vector<std::string_view> Words(std::string_view text) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && IsBlank(text[i]))
            ++i;
        // The "#" is looked for only where a word starts, so "tap 10 20 # note" gives two words
        // while "a#b" stays one word.
        if (i >= text.size() || text[i] == '#')
            break;
        const std::size_t start = i;
        while (i < text.size() && !IsBlank(text[i]))
            ++i;
        words.push_back(text.substr(start, i - start));
    }
    return words;
}

// Takes plain decimal digits from 0 to limit. For an unsigned type from_chars accepts no sign,
// blank or "0x", so "-5" and "+5" are refused, and a value too large for unsigned comes back as an
// error instead of wrapping. Ten characters are enough for 4294967295.
std::optional<unsigned> ParseCount(std::string_view word, unsigned limit) {
    if (word.empty() || word.size() > 10)
        return std::nullopt;
    unsigned value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    // The end test refuses a number with something behind it: in "12ms" the conversion succeeds
    // but stops at the "m".
    if (error != std::errc() || end != word.data() + word.size() || value > limit)
        return std::nullopt;
    return value;
}

// Error and Command each fill one side of ParsedLine. A line with neither, the default ParsedLine,
// is blank or a comment, so callers test both sides.
ParsedLine Error(std::string message) {
    return ParsedLine{std::nullopt, std::move(message)};
}
ParsedLine Command(ScriptCommand command) {
    return ParsedLine{std::move(command), {}};
}

bool EndsWithPng(std::string_view path) {
    // Five characters is the shortest name with something before the extension: "a.png" passes,
    // ".png" alone does not.
    if (path.size() < 5)
        return false;
    std::string extension(path.substr(path.size() - 4));
    // Only ASCII letters are folded, whatever the locale, so "A.PNG" passes too.
    for (char& c : extension)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return extension == ".png";
}

// "device screen WxH os-version N": the device the script is for, by the options that make one
// (either or both, in any order).
ParsedLine ParseDeviceCommand(const std::vector<std::string_view>& args) {
    // The words are read in pairs below, and an even count is what makes args[i + 1] valid:
    // "screen 240x320 os-version" has three words and stops here.
    if (args.empty() || args.size() % 2 != 0)
        return Error("device needs what the script is for: screen 240x320|480x640, os-version 4|5");
    ScriptCommand command;
    command.kind = CommandKind::DeviceCheck;
    for (std::size_t i = 0; i < args.size(); i += 2) {
        const std::string_view setting = args[i];
        const std::string_view value = args[i + 1];
        // Zero also means "not given yet". Once a setting is stored its field is no longer zero,
        // so giving it a second time falls through to the last branch and is refused.
        if (setting == "screen" && command.screenWidth == 0) {
            const auto mode = ParseScreenMode(value);
            if (!mode)
                return Error("device screen must be 240x320 or 480x640");
            command.screenWidth = mode->width;
            command.screenHeight = mode->height;
        } else if (setting == "os-version" && command.osMajorVersion == 0) {
            if (value != "4" && value != "5")
                return Error("device os-version must be 4 or 5");
            command.osMajorVersion = static_cast<DWORD>(value[0] - '0');
        } else {
            return Error("unknown device setting " + QuotedStart(setting) +
                         "; use screen and os-version, each once");
        }
    }
    return Command(command);
}

ParsedLine ParseKeyCommand(CommandKind kind, std::string_view name,
                           const std::vector<std::string_view>& args) {
    // The kind decides how many words are needed; name serves only for the messages.
    const std::size_t wanted = kind == CommandKind::Hold ? 2 : 1;
    if (args.size() != wanted)
        return Error(std::string(name) + (kind == CommandKind::Hold
                                              ? " needs a key and a time in milliseconds"
                                              : " needs one key"));
    auto key = ParseKeyName(args[0]);
    if (!key)
        return Error("unknown key " + QuotedStart(args[0]));
    ScriptCommand command;
    command.kind = kind;
    command.key = *key;
    if (kind == CommandKind::Hold) {
        auto millis = ParseCount(args[1], kMaxScriptMillis);
        if (!millis)
            return Error("hold time must be a number of milliseconds from 0 to " +
                         std::to_string(kMaxScriptMillis));
        command.millis = *millis;
    }
    return Command(command);
}

ParsedLine ParseTapCommand(CommandKind kind, std::string_view name,
                           const std::vector<std::string_view>& args) {
    if (args.size() != 2)
        return Error(std::string(name) + " needs a screen position: X Y");
    // The limit keeps the values well inside int, and ParseCount lets no negative through. A
    // position such as 5000 5000 parses here and is refused by ScriptRunner, which knows the
    // screen's size.
    auto x = ParseCount(args[0], 65535);
    auto y = ParseCount(args[1], 65535);
    if (!x || !y)
        return Error(std::string(name) + " position must be two whole numbers of pixels");
    ScriptCommand command;
    command.kind = kind;
    command.x = static_cast<int>(*x);
    command.y = static_cast<int>(*y);
    return Command(command);
}

ParsedLine ParseDragCommand(const std::vector<std::string_view>& args) {
    if (args.size() != 4)
        return Error("drag needs two screen positions: X1 Y1 X2 Y2");
    std::optional<unsigned> values[4];
    for (std::size_t i = 0; i < 4; ++i) {
        values[i] = ParseCount(args[i], 65535);
        if (!values[i])
            return Error("drag positions must be four whole numbers of pixels");
    }
    ScriptCommand command;
    command.kind = CommandKind::Drag;
    command.x = static_cast<int>(*values[0]);
    command.y = static_cast<int>(*values[1]);
    command.x2 = static_cast<int>(*values[2]);
    command.y2 = static_cast<int>(*values[3]);
    return Command(command);
}

} // namespace

std::string QuotedStart(std::string_view text) {
    constexpr std::size_t kShownCharacters = 60;
    std::string out = "\"";
    std::size_t characters = 0;
    std::size_t i = 0;
    // i counts bytes and characters counts what is shown. An escape counts as one character, since
    // the increment in the loop header also runs after continue.
    for (; i < text.size() && characters < kShownCharacters; ++characters) {
        // As a signed char, a byte from 0x80 up would be negative, pass the "< 0x20" test and be
        // escaped, which would break up UTF-8 text.
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02x", static_cast<unsigned>(c));
            out += escape;
            ++i;
            continue;
        }
        // A character of several bytes is shown whole: its continuation bytes come with it.
        out += text[i++];
        while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
            out += text[i++];
    }
    // Bytes left over mean the text was cut; one of exactly 60 characters ends with i at its size
    // and gets no dots.
    if (i < text.size())
        out += "...";
    return out + "\"";
}

// Takes bytes straight from the stream's buffer, which does not touch the stream's state, so the
// end and fail bits are set by hand. An empty line in the middle of a script returns true with
// line empty; only the return value tells it from the end.
bool ReadScriptLine(std::istream& in, std::string& line) {
    line.clear();
    std::streambuf* buffer = in.rdbuf();
    if (!buffer || !in.good()) {
        in.setstate(std::ios::failbit);
        return false;
    }
    for (;;) {
        const int c = buffer->sbumpc();
        if (c == std::char_traits<char>::eof()) {
            // A last line without a line end is still returned, with only eofbit set; the next
            // call then stops at the good() test. A script that ends in a line end gives no extra
            // empty line.
            in.setstate(line.empty() ? std::ios::eofbit | std::ios::failbit : std::ios::eofbit);
            return !line.empty();
        }
        if (c == '\n')
            return true;
        line.push_back(static_cast<char>(c));
        // Tested after the byte is added, so an overlong line comes out one byte over the limit,
        // which is what ParseScriptLine's size test looks for. A line of exactly 1048576 bytes is
        // accepted.
        if (line.size() > kMaxScriptLineBytes)
            return true;
    }
}

ParsedLine ParseScriptLine(std::string_view line) {
    if (line.size() > kMaxScriptLineBytes)
        return Error("the line is longer than " + std::to_string(kMaxScriptLineBytes) +
                     " bytes, the most a script line may hold: " + QuotedStart(line));
    // The text of a type line is everything after the one blank that follows the word, blanks
    // at its end included; only the line end is not part of it.
    std::string_view typed = line;
    // typed and line lose the same blanks at the front, so nameEnd, measured in line, is also
    // right in typed. They differ at the back: for "type hi  " line ends after "hi" and typed
    // keeps both blanks.
    while (!typed.empty() && (typed.back() == '\r' || typed.back() == '\n'))
        typed.remove_suffix(1);
    while (!typed.empty() && IsBlank(typed.front()))
        typed.remove_prefix(1);
    line = TrimBlanks(line);
    if (line.empty() || line.front() == '#')
        return {};
    std::size_t nameEnd = 0;
    while (nameEnd < line.size() && !IsBlank(line[nameEnd]))
        ++nameEnd;
    const std::string_view name = line.substr(0, nameEnd);
    std::string_view rest = line.substr(nameEnd);
    // A command word alone leaves rest empty, and remove_prefix on an empty view is undefined.
    if (!rest.empty())
        rest.remove_prefix(1); // the one blank after the command word
    const std::vector<std::string_view> args = Words(rest);

    if (name == "press")
        return ParseKeyCommand(CommandKind::Press, name, args);
    if (name == "down")
        return ParseKeyCommand(CommandKind::Down, name, args);
    if (name == "up")
        return ParseKeyCommand(CommandKind::Up, name, args);
    if (name == "hold")
        return ParseKeyCommand(CommandKind::Hold, name, args);
    if (name == "tap")
        return ParseTapCommand(CommandKind::Tap, name, args);
    if (name == "taphold")
        return ParseTapCommand(CommandKind::TapHold, name, args);
    if (name == "drag")
        return ParseDragCommand(args);
    if (name == "type" || name == "run") {
        // "type" followed by two blanks types one blank, though line has been trimmed to the bare
        // word. "type" with one blank or none leaves no text and is an error. run keeps the
        // trimmed rest.
        if (name == "type")
            rest = typed.size() > nameEnd ? typed.substr(nameEnd + 1) : std::string_view();
        if (rest.empty())
            return Error(name == "type" ? "type needs the text to type"
                                        : "run needs a command line");
        ScriptCommand command;
        command.kind = name == "type" ? CommandKind::Type : CommandKind::Run;
        command.text = std::string(rest);
        return Command(command);
    }
    if (name == "wait") {
        if (args.size() != 1)
            return Error("wait needs a time in milliseconds");
        auto millis = ParseCount(args[0], kMaxScriptMillis);
        if (!millis)
            return Error("wait time must be a number of milliseconds from 0 to " +
                         std::to_string(kMaxScriptMillis));
        ScriptCommand command;
        command.kind = CommandKind::Wait;
        command.millis = *millis;
        return Command(command);
    }
    if (name == "shot") {
        // The path is the whole rest of the line, not a word of args, so it may contain blanks. A
        // comment behind it is therefore not cut off: "shot a.png # first" fails the extension
        // test.
        const std::string_view path = TrimBlanks(rest);
        if (path.empty() || path.front() == '#')
            return Error("shot needs a file name ending in .png");
        if (!EndsWithPng(path))
            return Error("shot file name must end in .png");
        ScriptCommand command;
        command.kind = CommandKind::Shot;
        command.text = std::string(path);
        return Command(command);
    }
    if (name == "dump") {
        if (args.size() != 1)
            return Error("dump needs one of: windows, menu, focus, tree, dialog");
        ScriptCommand command;
        command.kind = CommandKind::Dump;
        if (args[0] == "windows")
            command.dump = DumpKind::Windows;
        else if (args[0] == "menu")
            command.dump = DumpKind::Menu;
        else if (args[0] == "focus")
            command.dump = DumpKind::Focus;
        else if (args[0] == "tree")
            command.dump = DumpKind::Tree;
        else if (args[0] == "dialog")
            command.dump = DumpKind::Dialog;
        else
            return Error("unknown dump " + QuotedStart(args[0]) +
                         "; use windows, menu, focus, tree or dialog");
        return Command(command);
    }
    if (name == "device")
        return ParseDeviceCommand(args);
    return Error("unknown command " + QuotedStart(name));
}

} // namespace device
