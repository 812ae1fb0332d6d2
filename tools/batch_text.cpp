// Batch files as text: the file's lines as the device reads them, each shown as a step or kept
// raw, read back into the same bytes, and checked against what the device does with them.
#include "tools/batch_text.h"

#include "platform/text/wide.h"
#include "talvo/batch/batch_file.h"
#include "tools/key_names.h"
#include "tools/quoted_text.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <optional>

namespace {

// The longest text a step holds; a line with a longer one is never run.
constexpr std::size_t kStepTextLimit = kBatchTextSize - 1;

// The split literals are raw byte escapes, so this view is exactly two bytes long and compares
// directly with the start of a file.
constexpr std::string_view kMark = "\xFF\xFE";

// How a line of the file ends: with CR LF as the device writes every line, with a line feed
// alone, or not at all (the last line of a file that does not end in a line feed).
enum class LineEnd { CrLf, Lf, None };

// A line keeps its end apart from its units, so that JoinBatchBytes can write back the bytes that
// SplitBatchBytes took apart, whichever of the three ends the line had.
struct FileLine {
    // The line's units before its end (for CR LF, before the CR).
    WideStr units;
    LineEnd end = LineEnd::CrLf;
};

// A batch file taken apart: the two bytes the readers skip (fewer in a shorter file), the lines
// after them, and a last byte that is half a unit.
struct BatchBytes {
    // The default matters when text is built into a file: without a mark line, BuildBatchBytes
    // keeps these two bytes. SplitBatchBytes overwrites them with what the file really holds.
    std::string mark{kMark};
    std::vector<FileLine> lines;
    std::optional<unsigned char> oddByte;
};

// Takes the bytes apart without rejecting any input. For example FF FE 41 00 0D 00 0A 00 gives the
// mark FF FE and one line holding the unit 0x0041 with a CrLf end, the CR having been removed from
// its units.
BatchBytes SplitBatchBytes(std::string_view bytes) {
    BatchBytes file;
    file.mark = std::string(bytes.substr(0, 2));
    // With two bytes or fewer everything is mark: an empty file has an empty mark, a file of one
    // byte a mark of one. Later code tells these cases apart by the mark's length.
    if (bytes.size() <= 2)
        return file;
    bytes.remove_prefix(2);
    // The lone byte has to go before the loop, which reads bytes in pairs and would otherwise
    // index one past the end.
    if (bytes.size() % 2 != 0) {
        file.oddByte = static_cast<unsigned char>(bytes.back());
        bytes.remove_suffix(1);
    }
    FileLine line;
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
        // Units are stored low byte first: 41 00 becomes 0x0041. The casts to unsigned char keep a
        // byte of 0x80 or more from being sign-extended into the other half.
        const auto unit = static_cast<WCHAR>(static_cast<unsigned char>(bytes[i]) |
                                             (static_cast<unsigned char>(bytes[i + 1]) << 8));
        if (unit != u'\n') {
            line.units += unit;
            continue;
        }
        // Just one CR belongs to the line end. In a line that ends CR CR LF the first CR stays in
        // the units, and so survives the way back to bytes.
        if (line.units.ends_with(u'\r')) {
            line.units.pop_back();
            line.end = LineEnd::CrLf;
        } else {
            line.end = LineEnd::Lf;
        }
        file.lines.push_back(std::move(line));
        // The line was moved from, so it is replaced by a fresh one before more units are added.
        line = FileLine();
    }
    // Units left over mean that the last line had no line feed. A file that ends in a line feed
    // adds no empty line here, so a line with LineEnd::None holds at least one unit.
    if (!line.units.empty()) {
        line.end = LineEnd::None;
        file.lines.push_back(std::move(line));
    }
    return file;
}

// Low byte first, the order in which SplitBatchBytes reads a unit.
void PutUnit(std::string& bytes, WCHAR unit) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
}

// The inverse of SplitBatchBytes: mark, then each line with its own end, then the odd byte. The
// odd byte has to come last, since anywhere else it would shift the pairing of all the bytes after
// it.
std::string JoinBatchBytes(const BatchBytes& file) {
    std::string bytes = file.mark;
    for (const FileLine& line : file.lines) {
        for (WCHAR unit : line.units)
            PutUnit(bytes, unit);
        if (line.end == LineEnd::CrLf)
            PutUnit(bytes, u'\r');
        if (line.end != LineEnd::None)
            PutUnit(bytes, u'\n');
    }
    if (file.oddByte)
        bytes += static_cast<char>(*file.oddByte);
    return bytes;
}

// Both digits are written even for small values, so 10 becomes 0x0A. ByteOfWord reads this form
// back.
std::string HexByte(unsigned char byte) {
    constexpr char kHex[] = "0123456789ABCDEF";
    return std::string("0x") + kHex[byte >> 4] + kHex[byte & 15];
}

std::string Quote(WideView text) {
    return QuoteText(text);
}

// The number of a decimal text written as the device's editor writes numbers: an optional minus
// and digits without leading zeros, within a 32-bit long. Nothing for any other text.
std::optional<LONG> PlainNumber(WideView text) {
    std::string ascii;
    for (WCHAR unit : text) {
        // Checked before the narrowing below, which keeps only the low byte: U+0131 would
        // otherwise turn into 0x31, the digit 1.
        if (unit > 0x7F)
            return std::nullopt;
        ascii += static_cast<char>(unit);
    }
    long long value = 0;
    const char* last = ascii.data() + ascii.size();
    const auto [end, error] = std::from_chars(ascii.data(), last, value);
    // Comparing with std::to_string is what rejects spellings that parse but are not plain: "007"
    // gives 7 and "-0" gives 0, and neither matches its own text. Parsing into a long long first
    // lets a value just outside 32 bits be compared with the limits.
    if (ascii.empty() || error != std::errc() || end != last || value < INT32_MIN ||
        value > INT32_MAX || std::to_string(value) != ascii)
        return std::nullopt;
    return static_cast<LONG>(value);
}

struct KindWord {
    BatchStepKind kind;
    std::string_view word;
};
// Used in both directions: WordOf turns a kind into its word for output, and BuildBatchBytes looks
// a keyword up here. A new kind needs an entry here as well as cases in the switches below.
constexpr KindWord kKindWords[] = {
    {BatchStepKind::Run, "run"},           {BatchStepKind::Sleep, "sleep"},
    {BatchStepKind::PressKey, "press"},    {BatchStepKind::KeyDown, "down"},
    {BatchStepKind::KeyUp, "up"},          {BatchStepKind::CopyFile, "copy"},
    {BatchStepKind::DeleteFile, "delete"}, {BatchStepKind::Beep, "beep"},
};

std::string_view WordOf(BatchStepKind kind) {
    for (const KindWord& entry : kKindWords)
        if (entry.kind == kind)
            return entry.word;
    return "";
}

bool IsKeyKind(BatchStepKind kind) {
    return kind == BatchStepKind::PressKey || kind == BatchStepKind::KeyDown ||
           kind == BatchStepKind::KeyUp;
}

// The readable line of a step the device's editor would write as this line: its letter in lower
// case, a text it reads whole and a number written plainly; nothing for any other line.
std::optional<std::string> ReadableStep(const FileLine& line) {
    // ParseStep gives every step it builds a CR LF end, so a line with another end would come back
    // with different bytes as a readable step. It is left to be shown as raw.
    if (line.end != LineEnd::CrLf || line.units.empty())
        return std::nullopt;
    BatchStepKind kind;
    const WCHAR letter = line.units[0];
    // The enumerator's value is the letter the device writes. A letter that BatchStepKindOf
    // accepts in another form is refused here, because rebuilding the step would write the
    // enumerator's letter instead.
    if (!BatchStepKindOf(letter, kind) || letter != static_cast<WCHAR>(kind))
        return std::nullopt;
    const WideView text = WideView(line.units).substr(1);
    // ParseStep would refuse a longer text. The explicit length 2 is needed for the U+0000 to be
    // part of the set, since a plain literal would end before it.
    if (text.size() > kStepTextLimit || text.find_first_of(WideView(u"\r\0", 2)) != WideView::npos)
        return std::nullopt;
    const std::string word(WordOf(kind));
    const std::size_t comma = text.find(u',');
    // True for exactly one comma. With two or more, the quoted fields would themselves hold a
    // comma, which ParseStep refuses.
    const bool oneComma = comma != WideView::npos && text.find(u',', comma + 1) == WideView::npos;
    switch (kind) {
    case BatchStepKind::Run:
        if (comma == WideView::npos && !text.empty())
            return word + ' ' + Quote(text);
        // The parameters may be empty but the program may not: the text "A," becomes run "A" "",
        // which ParseStep turns back into "A,". Dropping the empty second field would lose the
        // comma.
        if (oneComma && comma > 0)
            return word + ' ' + Quote(text.substr(0, comma)) + ' ' + Quote(text.substr(comma + 1));
        return std::nullopt;
    case BatchStepKind::CopyFile:
        // Both sides of the comma must hold something, as ParseStep refuses an empty path.
        if (oneComma && comma > 0 && comma + 1 < text.size())
            return word + ' ' + Quote(text.substr(0, comma)) + ' ' + Quote(text.substr(comma + 1));
        return std::nullopt;
    case BatchStepKind::DeleteFile:
        // An empty path is readable too, even though such a step does nothing; CheckBatchBytes
        // reports it by comparing this form with Effect.
        return word + ' ' + Quote(text);
    case BatchStepKind::Sleep:
        // Zero and negative numbers are shown as steps as well, because ParseStep accepts them and
        // the bytes survive. Whether the step does anything is decided in Effect.
        if (const auto number = PlainNumber(text))
            return word + ' ' + std::to_string(*number);
        return std::nullopt;
    case BatchStepKind::PressKey:
    case BatchStepKind::KeyDown:
    case BatchStepKind::KeyUp:
        // Outside 1 to 255 the device would use only the low byte, and the name of that key would
        // not give the original number back.
        if (const auto number = PlainNumber(text); number && *number >= 1 && *number <= 255)
            return word + ' ' + NameOfKey(static_cast<BYTE>(*number));
        return std::nullopt;
    case BatchStepKind::Beep:
        if (text.empty())
            return word;
        return std::nullopt;
    }
    return std::nullopt;
}

// Models the device's own reading, which ReadableStep does not use: the first unit is the kind,
// and the text runs up to the first CR or U+0000. Effect and Differences work from this result, so
// their messages describe what the device sees.
BatchLineRead AsDeviceReads(const FileLine& line) {
    BatchLineRead read;
    WideStr units = line.units;
    // SplitBatchBytes took this CR off, but to the device it is part of the line. A line of CR LF
    // alone therefore has CR as its kind.
    if (line.end == LineEnd::CrLf)
        units += u'\r';
    // Only a line feed alone leaves nothing here, and then the line feed itself stands as the
    // kind.
    if (units.empty()) {
        read.kind = u'\n';
        return read;
    }
    read.kind = units[0];
    const WideView rest = WideView(units).substr(1);
    const std::size_t stop = rest.find_first_of(WideView(u"\r\0", 2));
    // When no stop is found, the count is npos and the whole rest is taken.
    read.text = WideStr(rest.substr(0, stop));
    // The CR of a CR LF line is where every line's text stops; only what lies beyond it is lost.
    const std::size_t ordinaryEnd =
        line.end == LineEnd::CrLf && !rest.empty() ? rest.size() - 1 : rest.size();
    // With CR LF, the rest "A" CR stops at 1, its ordinary end, and is not cut. The rest "A" CR
    // "B" CR also stops at 1, but its ordinary end is 3, so the "B" is lost and the line counts as
    // cut.
    read.cut = stop != WideView::npos && stop < ordinaryEnd;
    return read;
}

// What the device does with a line, as the readable step it amounts to; nothing when it does
// nothing. dropped is set for a line the batch editor leaves out when it loads the file.
std::optional<std::string> Effect(const BatchLineRead& read, bool& dropped) {
    // Cleared first, so a caller may read it whatever is returned. A line can do nothing without
    // being dropped: one with too long a text returns nothing below and leaves this false.
    dropped = false;
    BatchStepKind kind;
    if (!BatchStepKindOf(read.kind, kind)) {
        dropped = true;
        return std::nullopt;
    }
    if (read.text.size() > kStepTextLimit)
        return std::nullopt;
    const std::string word(WordOf(kind));
    switch (kind) {
    case BatchStepKind::Beep:
        return word;
    case BatchStepKind::Run:
    case BatchStepKind::CopyFile: {
        // CommaFields yields its fields as pointers, null for one that is absent. The read's text
        // stays alive and unchanged while they are used.
        const CommaFields fields(read.text.c_str());
        // A program is enough for run, with or without parameters. A run line with no first field
        // falls through to the test below, which fails for it too, so both kinds end in nothing.
        if (kind == BatchStepKind::Run && fields.first)
            return word + ' ' + Quote(fields.first) +
                   (fields.second ? ' ' + Quote(fields.second) : std::string());
        if (fields.first && fields.second)
            return word + ' ' + Quote(fields.first) + ' ' + Quote(fields.second);
        return std::nullopt;
    }
    case BatchStepKind::DeleteFile:
        if (read.text.empty())
            return std::nullopt;
        return word + ' ' + Quote(read.text);
    case BatchStepKind::Sleep:
    case BatchStepKind::PressKey:
    case BatchStepKind::KeyDown:
    case BatchStepKind::KeyUp: {
        const LONG number = WideToLong(read.text.c_str(), nullptr, 10);
        // Zero drops sleep and key lines alike, while a negative sleep merely does nothing and
        // stays in the editor's list. That is why this is set apart from the return value.
        dropped = number == 0;
        if (kind == BatchStepKind::Sleep)
            return number > 0 ? std::optional(word + ' ' + std::to_string(number)) : std::nullopt;
        if (number == 0)
            return std::nullopt;
        // A key is named by its low byte: 321 is 0x141, so the step shown is the one for key 65.
        return word + ' ' + NameOfKey(static_cast<BYTE>(number & 0xFF));
    }
    }
    return std::nullopt;
}

// Why a line has no readable form: each way it differs from a line the device's editor writes.
std::vector<std::string> Differences(const FileLine& line, const BatchLineRead& read) {
    std::vector<std::string> reasons;
    BatchStepKind kind;
    const bool known = BatchStepKindOf(read.kind, kind);
    if (!known) {
        // Looks at the line's units rather than at the kind read: a bare CR LF has the CR as its
        // kind, yet is better described as blank than by that character.
        const bool blank = line.units.find_first_not_of(u' ') == WideStr::npos;
        reasons.push_back(blank ? std::string("a blank line")
                                : "its first character, " + Quote(WideStr(1, read.kind)) +
                                      ", is no step's letter");
    } else if (read.kind != static_cast<WCHAR>(kind)) {
        reasons.push_back("its letter " + Quote(WideStr(1, read.kind)) +
                          " is upper case, where the device writes " +
                          Quote(WideStr(1, static_cast<WCHAR>(kind))));
    }
    if (line.end == LineEnd::Lf)
        reasons.push_back("it ends in a line feed alone, where the device writes CR LF");
    else if (line.end == LineEnd::None)
        reasons.push_back("the file ends in it without a line end");
    if (read.cut)
        reasons.push_back("its text stops at a carriage return or U+0000, and the rest of the "
                          "line is not read");
    // Without a known kind there is no rule for the text, and the value in kind must not be used.
    if (!known)
        return reasons;
    // Nothing further is worth reporting once the text is too long, since its fields or number are
    // never acted on.
    if (read.text.size() > kStepTextLimit) {
        reasons.push_back("its text is " + std::to_string(read.text.size()) +
                          " characters long, more than the " + std::to_string(kStepTextLimit) +
                          " a step holds, so the device never runs it");
        return reasons;
    }
    const WideView text = read.text;
    const std::size_t commas = static_cast<std::size_t>(std::count(text.begin(), text.end(), u','));
    switch (kind) {
    case BatchStepKind::Beep:
        if (!text.empty())
            reasons.push_back("the text after its letter is not read");
        break;
    case BatchStepKind::Run:
    case BatchStepKind::CopyFile: {
        const CommaFields fields(read.text.c_str());
        // Copy needs both fields while run needs only the first, which decides both the test and
        // the wording.
        const bool two = kind == BatchStepKind::CopyFile;
        // A missing field is tested first, so the remark about splitting appears only for lines
        // that still yield enough fields. A run text "A,B,C" has two commas and gets that remark,
        // as its third field is ignored.
        if (!fields.first || (two && !fields.second))
            reasons.push_back(two ? "it needs two paths, separated by a comma"
                                  : "it names no program");
        else if (commas > 1 || text.starts_with(u',') || (two && text.ends_with(u',')))
            reasons.push_back("its fields are split at commas, empty ones skipped and a third "
                              "one ignored");
        break;
    }
    case BatchStepKind::DeleteFile:
        break;
    case BatchStepKind::Sleep:
    case BatchStepKind::PressKey:
    case BatchStepKind::KeyDown:
    case BatchStepKind::KeyUp: {
        const LONG number = WideToLong(read.text.c_str(), nullptr, 10);
        // Zero is reported ahead of spelling. Otherwise "065" is reported as read as 65, while a
        // plain "65" passes without a remark.
        if (number == 0)
            reasons.push_back("it holds no number but 0");
        else if (!PlainNumber(text))
            reasons.push_back("its number is read as " + std::to_string(number));
        // Can add to the reason before it: a key text of "0321" is both read as 321 and reduced to
        // its low byte.
        if (IsKeyKind(kind) && number != 0 && (number < 1 || number > 255))
            reasons.push_back("only the low byte of " + std::to_string(number) + " counts");
        break;
    }
    }
    return reasons;
}

std::string Join(const std::vector<std::string>& parts) {
    std::string joined;
    for (const std::string& part : parts)
        joined += (joined.empty() ? "" : "; ") + part;
    return joined;
}

// Reading batch text back into the lines of a file.

struct TextLine {
    int number = 0;
    std::u32string_view line;
    std::size_t start = 0;
};

// A line feed would split the step into two lines of the file, and a carriage return would end its
// text early for the device. ParseStep runs this over the finished text of every kind.
std::optional<std::string> NoLineBreak(WideView text) {
    if (text.find_first_of(u"\r\n") != WideView::npos)
        return std::string("a step's text cannot hold a line break (\\u{D} or \\u{A}), which "
                           "ends it in the file; write the line as raw");
    return std::nullopt;
}

// Reads exactly count quoted texts, or between least and count of them.
std::optional<std::string> ReadTexts(LineReader& reader, std::vector<WideStr>& texts,
                                     std::size_t least, std::size_t most, const char* usage,
                                     bool allowNul = false) {
    texts.clear();
    for (;;) {
        // Separation is checked before each field, so two quoted texts written against each other
        // are refused rather than taken as two fields.
        if (!reader.SkipSpaces())
            return std::string("fields are separated by spaces");
        if (reader.AtEnd())
            break;
        // Tested only once something more is known to follow, so a line with exactly the most
        // fields is accepted and one more is refused before it is parsed.
        if (texts.size() == most)
            return std::string("too many fields: ") + usage;
        WideStr text;
        if (auto problem = reader.Quoted(text, allowNul))
            return problem;
        texts.push_back(std::move(text));
    }
    if (texts.size() < least)
        return std::string(usage);
    return std::nullopt;
}

// One word after the keyword, and nothing after it.
std::optional<std::string> ReadWord(LineReader& reader, std::string& word, const char* usage) {
    reader.SkipSpaces();
    word = Utf8Of(reader.Word());
    reader.SkipSpaces();
    if (word.empty())
        return std::string(usage);
    if (!reader.AtEnd())
        return std::string("too many fields: ") + usage;
    return std::nullopt;
}

// Only the form with a 0x prefix and at least one hex digit counts as a byte. "0x41" gives 65,
// "0x100" is 256 and refused, and "41" has no prefix. Trailing characters fail too, because the
// parse has to reach the end of the word.
std::optional<unsigned char> ByteOfWord(std::string_view word) {
    if (word.size() < 3 || word[0] != '0' || (word[1] != 'x' && word[1] != 'X'))
        return std::nullopt;
    unsigned value = 0;
    const char* last = word.data() + word.size();
    const auto [end, error] = std::from_chars(word.data() + 2, last, value, 16);
    if (error != std::errc() || end != last || value > 255)
        return std::nullopt;
    return static_cast<unsigned char>(value);
}

constexpr const char* kRunUsage =
    "run takes a program and, after it, its parameters: run \"PROGRAM\" [\"PARAMETERS\"]";
constexpr const char* kCopyUsage = "copy takes two paths: copy \"FROM\" \"TO\"";
constexpr const char* kDeleteUsage = "delete takes one path: delete \"PATH\"";
constexpr const char* kSleepUsage = "sleep takes milliseconds, a whole number: sleep 1000";
// Starts without its keyword because press, down and up share it; ParseStep puts the right word in
// front.
constexpr const char* kKeyUsage = "takes a key: a name (App1, Action, Shift, SoftLeft, ...), a "
                                  "letter or digit, or a code from 1 to 255 (0x5B)";
constexpr const char* kBeepUsage = "beep takes nothing";
constexpr const char* kRawUsage = "raw takes the line's text in quotes, then lf for a line that "
                                  "ends in a line feed alone or eof for one with no line end";
constexpr const char* kMarkUsage =
    "mark takes the file's first two bytes (mark 0xFF 0xFE), one for a file of one byte, or none "
    "for an empty file";
constexpr const char* kOddByteUsage = "odd-byte takes the file's last byte (odd-byte 0x41)";

// A readable step's line of the file, or why it cannot be one.
std::optional<std::string> ParseStep(BatchStepKind kind, LineReader& reader, FileLine& line) {
    // The counterpart of ReadableStep: it collects the text after the letter, checks it, and fills
    // the line only at the end. What this accepts and what ReadableStep shows must change
    // together, or batch-show would print steps that batch-build refuses.
    std::vector<WideStr> texts;
    WideStr text;
    switch (kind) {
    case BatchStepKind::Run:
        if (auto problem = ReadTexts(reader, texts, 1, 2, kRunUsage))
            return problem;
        if (texts[0].empty())
            return std::string("run needs a program: its path is empty");
        // A comma here would move the boundary: the program "A,B" would be read from the file as
        // program "A" with the parameters "B".
        if (texts[0].find(u',') != WideStr::npos)
            return std::string("a program's path cannot hold a comma, which separates it from "
                               "the parameters in the file");
        if (texts.size() == 2 && texts[1].find(u',') != WideStr::npos)
            return std::string("the parameters cannot hold a comma: the device reads them only "
                               "up to it");
        // Two fields keep their comma even when the second is empty, which preserves the
        // difference between "A" and "A," in the file.
        text = texts[0] + (texts.size() == 2 ? u"," + texts[1] : WideStr());
        break;
    case BatchStepKind::CopyFile:
        if (auto problem = ReadTexts(reader, texts, 2, 2, kCopyUsage))
            return problem;
        for (const WideStr& path : texts) {
            if (path.empty())
                return std::string("copy needs two paths, and one is empty");
            if (path.find(u',') != WideStr::npos)
                return std::string("a path to copy cannot hold a comma, which separates the two "
                                   "paths in the file");
        }
        text = texts[0] + u"," + texts[1];
        break;
    case BatchStepKind::DeleteFile:
        if (auto problem = ReadTexts(reader, texts, 1, 1, kDeleteUsage))
            return problem;
        text = texts[0];
        break;
    case BatchStepKind::Sleep: {
        std::string word;
        if (auto problem = ReadWord(reader, word, kSleepUsage))
            return problem;
        long long value = 0;
        const char* last = word.data() + word.size();
        const auto [end, error] = std::from_chars(word.data(), last, value);
        if (error != std::errc() || end != last || value < INT32_MIN || value > INT32_MAX)
            return "sleep takes a whole number from " + std::to_string(INT32_MIN) + " to " +
                   std::to_string(INT32_MAX) + ", not \"" + word + "\"";
        // The number is written anew from its value, so "007" in the text goes into the file as 7,
        // the spelling PlainNumber accepts.
        text = Utf8ToWide(std::to_string(value));
        break;
    }
    case BatchStepKind::PressKey:
    case BatchStepKind::KeyDown:
    case BatchStepKind::KeyUp: {
        // Kept in a named string because ReadWord takes a pointer, and the unknown key message
        // needs the same text again.
        const std::string usage = std::string(WordOf(kind)) + ' ' + kKeyUsage;
        std::string word;
        if (auto problem = ReadWord(reader, word, usage.c_str()))
            return problem;
        const std::optional<BYTE> key = KeyOfName(word);
        if (!key)
            return "unknown key \"" + word + "\": " + usage;
        // The file holds the key's code in decimal, however the text named it: 0x5B is stored as
        // 91.
        text = Utf8ToWide(std::to_string(*key));
        break;
    }
    case BatchStepKind::Beep:
        reader.SkipSpaces();
        if (!reader.AtEnd())
            return std::string(kBeepUsage);
        break;
    }
    if (auto problem = NoLineBreak(text))
        return problem;
    // Measured without the step's letter, which is added only below; ReadableStep and Effect apply
    // the limit to the same part of the line.
    if (text.size() > kStepTextLimit)
        return "the step's text is " + std::to_string(text.size()) +
               " characters long, and a step holds at most " + std::to_string(kStepTextLimit) +
               " (the device never runs a longer line; raw keeps one)";
    line.units = WideStr(1, static_cast<WCHAR>(kind)) + text;
    line.end = LineEnd::CrLf;
    return std::nullopt;
}

std::optional<std::string> ParseRaw(LineReader& reader, FileLine& line) {
    reader.SkipSpaces();
    if (reader.AtEnd())
        return std::string(kRawUsage);
    // U+0000 is allowed here, unlike in a step, because raw has to carry lines of the file that no
    // step can express.
    if (auto problem = reader.Quoted(line.units, true))
        return problem;
    line.end = LineEnd::CrLf;
    if (reader.SkipSpaces() && !reader.AtEnd()) {
        const std::u32string_view end = reader.Word();
        if (end == U"lf")
            line.end = LineEnd::Lf;
        else if (end == U"eof")
            line.end = LineEnd::None;
        else
            return "unknown line end \"" + Utf8Of(end) + "\": " + kRawUsage;
        reader.SkipSpaces();
        if (!reader.AtEnd())
            return std::string("too many fields: ") + kRawUsage;
    }
    // Only the line feed is refused. A carriage return may stand in a raw text, since
    // SplitBatchBytes does not break lines at it.
    if (line.units.find(u'\n') != WideStr::npos)
        return std::string("a raw line cannot hold a line feed (\\u{A}), which ends a line; write "
                           "two raw lines");
    // Such a line would add no bytes at all, yet would be counted as a line. SplitBatchBytes does
    // not produce one either.
    if (line.end == LineEnd::None && line.units.empty())
        return std::string("a raw line without a line end holds at least one character");
    return std::nullopt;
}

std::optional<std::string> ParseMark(LineReader& reader, std::string& mark) {
    std::vector<std::string> words;
    while (reader.SkipSpaces() && !reader.AtEnd())
        words.push_back(Utf8Of(reader.Word()));
    if (words.size() == 1 && words[0] == "none") {
        mark.clear();
        return std::nullopt;
    }
    if (words.empty() || words.size() > 2)
        return std::string(kMarkUsage);
    // The mark arrives holding the default two bytes, so it is emptied before the given ones are
    // added. A bad second byte leaves it half filled, which does no harm because the error keeps
    // BuildBatchBytes from using it.
    mark.clear();
    for (const std::string& word : words) {
        const auto byte = ByteOfWord(word);
        if (!byte)
            return "not a byte: \"" + word + "\": " + kMarkUsage;
        mark += static_cast<char>(*byte);
    }
    return std::nullopt;
}

} // namespace

// Turns any bytes into text, falling back to raw, mark and odd-byte lines where no step fits, so
// it has no way to fail. The output follows the order BuildBatchBytes insists on: mark first,
// odd-byte last.
std::string FormatBatchText(std::string_view bytes) {
    const BatchBytes file = SplitBatchBytes(bytes);
    std::string text;
    // The usual mark is left unsaid, as BuildBatchBytes supplies it by default. An empty file
    // gives "mark none" and a single byte FF gives "mark 0xFF".
    if (file.mark != kMark) {
        text += "mark";
        if (file.mark.empty())
            text += " none";
        for (char byte : file.mark)
            text += ' ' + HexByte(static_cast<unsigned char>(byte));
        text += '\n';
    }
    for (const FileLine& line : file.lines) {
        if (const auto step = ReadableStep(line)) {
            text += *step + '\n';
            continue;
        }
        // The line end is named only when it is not CR LF, which ParseRaw assumes when nothing
        // follows the quotes.
        text += "raw " + Quote(line.units);
        if (line.end == LineEnd::Lf)
            text += " lf";
        else if (line.end == LineEnd::None)
            text += " eof";
        text += '\n';
    }
    if (file.oddByte)
        text += "odd-byte " + HexByte(*file.oddByte) + '\n';
    return text;
}

// Goes on after a bad line so that one run reports them all, with at most one error for each line
// of text. The bytes are joined only if there were no errors; otherwise the result carries the
// errors and leaves bytes and lines as they started.
BuiltBatch BuildBatchBytes(std::string_view text) {
    BuiltBatch result;
    BatchBytes file;
    auto fail = [&](int line, std::string message) {
        result.errors.push_back(TextError{line, std::move(message)});
    };
    bool anyLine = false;
    // The line that ends the file, why, and whether a last odd byte may still follow it.
    struct Closed {
        int line = 0;
        std::string why;
        bool oddByteMayFollow = false;
    };
    std::optional<Closed> closed;

    TextLines lines(text);
    std::string_view bytes;
    int number = 0;
    std::u32string decoded;
    while (lines.Next(bytes, number)) {
        if (!DecodeUtf8(bytes, decoded)) {
            fail(number, "not UTF-8 text");
            continue;
        }
        std::size_t start = 0;
        while (start < decoded.size() && (decoded[start] == U' ' || decoded[start] == U'\t'))
            ++start;
        // Blank lines and comments are passed over before any ordering rule, so they may stand
        // before mark and after the line that closes the file.
        if (start == decoded.size() || decoded[start] == U'#')
            continue;
        LineReader reader(decoded, start);
        const std::string word = Utf8Of(reader.Word());
        // Comes before the keywords are told apart, so that after a closing line even a misplaced
        // mark or an unknown word gets this message.
        if (closed && !(word == "odd-byte" && closed->oddByteMayFollow)) {
            fail(number,
                 "nothing can follow line " + std::to_string(closed->line) + ", " + closed->why);
            continue;
        }
        if (word == "mark") {
            if (anyLine) {
                fail(number, "mark comes first, before every other line");
                continue;
            }
            // Set before the mark is parsed, so a second mark is refused even if the first was
            // faulty.
            anyLine = true;
            if (auto problem = ParseMark(reader, file.mark)) {
                fail(number, *problem);
                continue;
            }
            // The first two bytes of a file are its mark, so anything written after a shorter one
            // would be read back as part of the mark. Not even an odd byte may follow.
            if (file.mark.size() < 2)
                closed = Closed{number, "whose mark makes a file too short to hold more"};
            continue;
        }
        anyLine = true;
        if (word == "odd-byte") {
            std::string value;
            if (auto problem = ReadWord(reader, value, kOddByteUsage)) {
                fail(number, *problem);
                continue;
            }
            file.oddByte = ByteOfWord(value);
            if (!file.oddByte)
                fail(number, "not a byte: \"" + value + "\": " + kOddByteUsage);
            // Closes the file even when the value was bad, so lines after it are still reported as
            // misplaced.
            closed = Closed{number, "the file's last byte"};
            continue;
        }
        FileLine line;
        std::optional<std::string> problem;
        if (word == "raw") {
            problem = ParseRaw(reader, line);
        } else {
            std::optional<BatchStepKind> kind;
            for (const KindWord& entry : kKindWords)
                if (word == entry.word)
                    kind = entry.kind;
            if (!kind) {
                fail(number, "unknown keyword \"" + word +
                                 "\": a line is run, sleep, press, "
                                 "down, up, copy, delete, beep or raw");
                continue;
            }
            problem = ParseStep(*kind, reader, line);
        }
        // A faulty line is neither added nor allowed to close the file, so a broken eof line does
        // not cause further errors about the lines after it.
        if (problem) {
            fail(number, *problem);
            continue;
        }
        // An odd byte may still follow, because SplitBatchBytes takes a lone last byte off before
        // it looks at lines: a file can have both an unended line and half a unit.
        if (line.end == LineEnd::None)
            closed = Closed{number, "a line with no line end, which ends the file", true};
        file.lines.push_back(std::move(line));
    }
    if (!result.errors.empty())
        return result;
    result.bytes = JoinBatchBytes(file);
    result.lines = static_cast<int>(file.lines.size());
    return result;
}

// Gives the lines as the device reads them, in file order and including those that do nothing. The
// mark and an odd last byte leave no trace in the result.
std::vector<BatchLineRead> ReadBatchLines(std::string_view bytes) {
    std::vector<BatchLineRead> lines;
    for (const FileLine& line : SplitBatchBytes(bytes).lines)
        lines.push_back(AsDeviceReads(line));
    return lines;
}

BatchReport CheckBatchBytes(std::string_view bytes) {
    const BatchBytes file = SplitBatchBytes(bytes);
    BatchReport report;
    report.lines = static_cast<int>(file.lines.size());
    // The lengths 0 and 1 are handled first because the last branch indexes both bytes of the
    // mark. Findings that concern the whole file carry line number 0, while those about a line
    // count from 1.
    if (file.mark.empty()) {
        report.findings.push_back({0, "an empty file, without the mark FF FE the device writes: "
                                      "it runs nothing"});
    } else if (file.mark.size() == 1) {
        report.findings.push_back(
            {0, "a file of one byte, without the mark FF FE the device writes: it runs nothing"});
    } else if (file.mark != kMark) {
        report.findings.push_back(
            {0, "the file starts with " + HexByte(static_cast<unsigned char>(file.mark[0])) + ' ' +
                    HexByte(static_cast<unsigned char>(file.mark[1])) +
                    ", not the mark FF FE the device writes; the device skips these two bytes "
                    "unread, so a file without the mark loses its first character"});
    }
    for (std::size_t i = 0; i < file.lines.size(); ++i) {
        const FileLine& line = file.lines[i];
        const int number = static_cast<int>(i + 1);
        const BatchLineRead read = AsDeviceReads(line);
        bool dropped = false;
        const std::optional<std::string> effect = Effect(read, dropped);
        // Counts what the device would run, however oddly it is written, so a line can add to the
        // steps and still be reported below.
        if (effect)
            ++report.steps;
        const std::string drops = dropped ? ", and the batch editor drops it" : "";
        // A readable line is reported only if it has no effect: "sleep 0 does nothing, and the
        // batch editor drops it", but "sleep -5 does nothing" without the second part.
        if (const auto step = ReadableStep(line)) {
            if (!effect)
                report.findings.push_back({number, *step + " does nothing" + drops});
            continue;
        }
        std::vector<std::string> reasons = Differences(line, read);
        // Keeps the message from starting with a bare semicolon, should a line be unreadable for a
        // cause Differences does not list.
        if (reasons.empty())
            reasons.push_back("it is not written as the device writes this step");
        std::string message = Join(reasons);
        message += effect ? "; the device runs it as " + *effect : "; it does nothing" + drops;
        report.findings.push_back({number, message});
    }
    // Added after the findings on lines, so the report keeps the order of the file.
    if (file.oddByte)
        report.findings.push_back({0, "the file ends in a lone byte, " + HexByte(*file.oddByte) +
                                          ", half a character, which the device does not read"});
    return report;
}
