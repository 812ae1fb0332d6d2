// The menu text form: writing entries as lines and reading them back.
#include "tools/menu_text.h"

#include "talvo/menu/execute_item.h"
#include "talvo/menu/menu_tree.h"

#include <charconv>
#include <climits>
#include <cstdint>

namespace {

// Converts between a flat list of menu entries in pre-order and its text, one line an entry, in
// both directions. ParseMenuText turns indentation into depth, checks it against the line before,
// and leaves the rest of the line to ParseEntry, which reads the fields through a LineReader.
// FormatMenuText writes the same keywords and quoting back. The built-in names go through one
// table both ways, but the other keywords are spelled out in each direction, so a change to one
// needs the other. Errors are collected while parsing goes on, and nothing is kept between calls.
constexpr WideView kSeparatorCaption = kSeparatorText;

// Ties the word used in menu text to the code that stands second in the entry's path, after
// kBuiltinMark.
struct BuiltinName {
    std::string_view name;
    BuiltinCommand code;
};
// Each built-in command by the caption the editor gives it: Shut Down, Restart, New SMS, Switch
// Backlight, Copy, Paste, Shift.
constexpr BuiltinName kBuiltinNames[] = {
    {"shutdown", BuiltinCommand::ShutDown}, {"restart", BuiltinCommand::Restart},
    {"sms", BuiltinCommand::NewSms},        {"backlight", BuiltinCommand::Backlight},
    {"copy", BuiltinCommand::Copy},         {"paste", BuiltinCommand::Paste},
    {"shift", BuiltinCommand::Shift},
};

// Made from the table, so the error messages name a command as soon as it is added there.
std::string BuiltinNameList() {
    std::string list;
    for (std::size_t i = 0; i < std::size(kBuiltinNames); ++i) {
        // With seven names, index 6 gets " or " and indexes 1 to 5 get a comma, which ends the
        // list in "paste or shift".
        if (i > 0)
            list += i + 1 == std::size(kBuiltinNames) ? " or " : ", ";
        list += kBuiltinNames[i].name;
    }
    return list;
}

// The keywords that do nothing but fix the kind. "builtin" and "entry" stand apart below, because
// each has a field that is not a quoted text.
struct Keyword {
    std::u32string_view word;
    MenuItemKind kind;
};
constexpr Keyword kKeywords[] = {
    {U"popup", MenuItemKind::Popup},
    {U"command", MenuItemKind::Command},
    {U"separator", MenuItemKind::Separator},
};
constexpr std::u32string_view kAnyKind = U"entry";
constexpr std::u32string_view kBuiltin = U"builtin";

// "builtin CAPTION NAME" after its keyword.
std::optional<std::string> ParseBuiltin(LineReader& reader, MenuTextEntry& entry) {
    // A built-in is an ordinary command with a special path, so the result equals that of a
    // "command" line with the same path written out.
    entry.kind = MenuItemKind::Command;
    const std::string expected =
        "builtin takes a caption and the name of a built-in command (" + BuiltinNameList() + ")";
    if (!reader.SkipSpaces() || reader.AtEnd())
        return expected;
    if (auto problem = reader.Quoted(entry.caption))
        return problem;
    if (!reader.SkipSpaces() || reader.AtEnd())
        return expected;
    const std::u32string_view name = reader.Word();
    const std::optional<WideStr> path = BuiltinPathOfName(name);
    if (!path)
        return "unknown built-in command \"" + Utf8Of(name) + "\": it is " + BuiltinNameList();
    entry.path = *path;
    // The result is not needed: whatever is left after the name, with or without a space before
    // it, is refused as a field too many.
    reader.SkipSpaces();
    if (!reader.AtEnd())
        return "too many fields: " + expected;
    return std::nullopt;
}

// Parses the entry of one line (indentation removed) into entry; an error message otherwise.
// known tells whether the line's keyword was one, so that a line refused for its texts still
// nests the lines below it as its keyword says.
std::optional<std::string> ParseEntry(std::u32string_view line, std::size_t start,
                                      MenuTextEntry& entry, bool& known) {
    LineReader reader(line, start);
    const std::u32string_view word = reader.Word();
    known = false;
    for (const Keyword& keyword : kKeywords) {
        if (word == keyword.word) {
            entry.kind = keyword.kind;
            known = true;
        }
    }
    // known is set before the fields are read, so a builtin line with a bad name still counts as a
    // command and holds no entries.
    if (word == kBuiltin) {
        known = true;
        return ParseBuiltin(reader, entry);
    }
    if (!known && word == kAnyKind) {
        known = true;
        reader.SkipSpaces();
        const std::string number = Utf8Of(reader.Word());
        long long value = 0;
        const char* first = number.data();
        const char* last = number.data() + number.size();
        // from_chars takes a minus sign but no plus and no spaces. Stopping before last refuses
        // "12x", and the range test refuses 3000000000, which fits a long long but not 32 bits.
        // After a refusal the kind stays the default Command, so the line holds no entries.
        const auto [end, problem] = std::from_chars(first, last, value);
        if (number.empty() || problem != std::errc() || end != last || value < INT32_MIN ||
            value > INT32_MAX)
            return "entry takes a kind, a whole number from " + std::to_string(INT32_MIN) + " to " +
                   std::to_string(INT32_MAX) + ", before its texts";
        // The number may also be that of a popup, command or separator, which is why the checks
        // below mostly look at entry.kind and not at the word.
        entry.kind = static_cast<MenuItemKind>(static_cast<LONG>(value));
    }
    if (!known)
        return "unknown keyword \"" + Utf8Of(word) +
               "\": an entry is a popup, command, builtin, separator or entry";

    // The texts are told apart by position alone; count is both the number read so far and the
    // index of the next field.
    WideStr* fields[] = {&entry.caption, &entry.path, &entry.parameter};
    int count = 0;
    // A bare separator line gets the caption that FormatMenuText leaves out, so the two agree.
    if (entry.kind == MenuItemKind::Separator)
        entry.caption = kSeparatorCaption;
    for (;;) {
        // This has to succeed at the end of the line too, or a bare "separator" would be refused
        // before AtEnd is asked.
        if (!reader.SkipSpaces())
            return std::string("texts are separated by spaces");
        if (reader.AtEnd())
            break;
        // Tested before the next text is read, so the index into fields never passes 2.
        if (count == 3)
            return "too many texts: " + Utf8Of(word) + " takes a caption, a path and a parameter";
        if (auto problem = reader.Quoted(*fields[count]))
            return problem;
        ++count;
    }
    if (count == 0 && entry.kind != MenuItemKind::Separator)
        return Utf8Of(word) + " needs a caption";
    // The path is what a command runs, so a command always names one, even the empty one.
    if (count == 1 && word == U"command")
        return std::string("command needs a path after its caption (\"\" for none)");
    return std::nullopt;
}

} // namespace

std::optional<std::string_view> BuiltinNameOfPath(WideView path) {
    // Exactly two units are asked for: a longer path that starts with the mark is not a built-in
    // and is written as a plain command.
    if (path.size() != 2 || path[0] != kBuiltinMark)
        return std::nullopt;
    for (const BuiltinName& builtin : kBuiltinNames)
        if (path[1] == static_cast<WCHAR>(builtin.code))
            return builtin.name;
    return std::nullopt;
}

std::optional<WideStr> BuiltinPathOfName(std::u32string_view name) {
    for (const BuiltinName& builtin : kBuiltinNames) {
        // The comparison is exact, so "Copy" is not found while "copy" is.
        if (Utf8Of(name) == builtin.name)
            return WideStr{kBuiltinMark, static_cast<WCHAR>(builtin.code)};
    }
    return std::nullopt;
}

std::string FormatMenuText(const std::vector<MenuTextEntry>& entries) {
    std::string text;
    for (const MenuTextEntry& entry : entries) {
        // Depth 2 gives four spaces. A negative depth must not come in, as the cast would make a
        // huge count of it.
        text.append(2 * static_cast<std::size_t>(entry.depth), ' ');
        // The builtin form has no place for a parameter, so an entry with one is written as a
        // command with its path in full.
        if (entry.kind == MenuItemKind::Command && entry.parameter.empty()) {
            if (const auto name = BuiltinNameOfPath(entry.path)) {
                text += "builtin " + QuoteText(entry.caption) + ' ' + std::string(*name) + '\n';
                continue;
            }
        }
        // The path is written for a command even when empty; for other kinds only when it or
        // the parameter holds something, and a separator's usual caption is left out too.
        bool writeCaption = true;
        // A parameter needs the path written before it, even as "", because the reader goes by
        // position.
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
            // For the same reason a path brings the caption with it; alone, the caption is written
            // when it is not the usual one.
            writeCaption = writePath || entry.caption != kSeparatorCaption;
            break;
        default:
            text += "entry " + std::to_string(static_cast<LONG>(entry.kind));
            break;
        }
        if (writeCaption)
            text += ' ' + QuoteText(entry.caption);
        if (writePath)
            text += ' ' + QuoteText(entry.path);
        if (!entry.parameter.empty())
            text += ' ' + QuoteText(entry.parameter);
        text += '\n';
    }
    return text;
}

MenuTextResult ParseMenuText(std::string_view text) {
    MenuTextResult result;
    auto fail = [&](int line, std::string message) {
        result.errors.push_back(TextError{line, std::move(message)});
    };
    // The line before, as the lines after it are placed: a refused line still holds the lines
    // indented below it when it is a pop-up, or when its keyword is unknown and so what it was
    // meant to be.
    struct Placed {
        int depth = 0;
        int line = 0;
        bool holds = false;
    };
    // One line back is enough to check nesting: in pre-order an entry can go one level deeper just
    // below its predecessor, and any shallower depth closes popups.
    std::optional<Placed> previous;
    std::optional<int> rootLine;

    TextLines lines(text);
    std::string_view bytes;
    int number = 0;
    std::u32string line;
    while (lines.Next(bytes, number)) {
        // A line refused here, or for a tab or an odd indentation below, has no depth to go by and
        // does not become previous.
        if (!DecodeUtf8(bytes, line)) {
            fail(number, "not UTF-8 text");
            continue;
        }
        std::size_t spaces = 0;
        while (spaces < line.size() && line[spaces] == U' ')
            ++spaces;
        // Tested before the indentation, so blank lines and comments may be indented by any number
        // of spaces.
        if (spaces == line.size() || line[spaces] == U'#')
            continue;
        if (line[spaces] == U'\t') {
            fail(number, "bad indentation: a tab; indent by two spaces a level");
            continue;
        }
        if (spaces % 2 != 0) {
            fail(number, "bad indentation: " + std::to_string(spaces) +
                             " spaces; indent by two spaces a level");
            continue;
        }

        MenuTextEntry entry;
        entry.depth = static_cast<int>(spaces / 2);
        entry.line = number;
        if (!previous && entry.depth > 0)
            fail(number, "bad indentation: the root entry is not indented");
        if (previous) {
            // With previous at depth 1, depth 3 skips a level, depth 2 needs previous to hold
            // entries, and depth 1 is always in order. The line number falls back to previous when
            // no unindented entry has been seen yet.
            if (entry.depth == 0)
                fail(number, "a second root entry (the first is on line " +
                                 std::to_string(rootLine.value_or(previous->line)) +
                                 "); a menu file holds one");
            else if (entry.depth > previous->depth + 1)
                fail(number, "bad indentation: more than one level below line " +
                                 std::to_string(previous->line));
            else if (entry.depth == previous->depth + 1 && !previous->holds)
                fail(number, "bad indentation: line " + std::to_string(previous->line) +
                                 " is not a popup, and only a popup holds entries");
        }
        if (!rootLine && entry.depth == 0)
            rootLine = number;
        bool known = false;
        const std::optional<std::string> problem = ParseEntry(line, spaces, entry, known);
        // Set before problem is looked at, so that a popup with a badly quoted caption does not
        // draw a second error for each entry below it.
        previous = Placed{entry.depth, number, !known || entry.kind == MenuItemKind::Popup};
        if (problem) {
            fail(number, *problem);
            continue;
        }
        // An entry whose indentation was refused is still added when its fields are good, so
        // depths are consistent just when errors is empty.
        result.entries.push_back(std::move(entry));
    }
    return result;
}
