// The headless script language: one command a line, parsed here and carried out by ScriptRunner.
#pragma once

#include "platform/types.h"

#include <cstddef>
#include <istream>
#include <optional>
#include <string>
#include <string_view>

namespace device {

enum class CommandKind {
    Press,
    Down,
    Up,
    Hold,
    Type,
    Tap,
    TapHold,
    Drag,
    Wait,
    Run,
    Shot,
    Dump,
    DeviceCheck
};
enum class DumpKind { Windows, Menu, Focus, Tree, Dialog };

struct ScriptCommand {
    CommandKind kind = CommandKind::Press;
    BYTE key = 0;        // press, down, up, hold
    unsigned millis = 0; // hold, wait
    int x = 0, y = 0;    // tap, taphold; where a drag goes down
    int x2 = 0, y2 = 0;  // where a drag is lifted
    std::string text;    // type (UTF-8), run (UTF-8), shot (host path)
    DumpKind dump = DumpKind::Windows;
    // device: the screen and the system version the script is for; 0 where the line names none.
    int screenWidth = 0, screenHeight = 0;
    DWORD osMajorVersion = 0;
};

// Longest wait or hold a script may ask for: one day of device time.
inline constexpr unsigned kMaxScriptMillis = 24u * 60u * 60u * 1000u;

// The largest script file, as large as the largest file talvo-menu reads: a script that size
// already holds millions of lines. A longer one is refused before anything of it is read.
inline constexpr std::size_t kMaxScriptBytes = 256u << 20;
// The longest script line: a megabyte is far more than any command and the text it types or
// runs. A longer line is a mistake, and is not read past that length.
inline constexpr std::size_t kMaxScriptLineBytes = 1u << 20;

struct ParsedLine {
    std::optional<ScriptCommand> command; // none for blank and comment lines, and on error
    std::string error;                    // why the line is not a command; empty when it is
};

// Parses one line. Blank lines and lines whose first word starts with "#" are nothing; a word
// starting with "#" after the command's arguments starts a comment, except in the text of "type"
// and "run", which take the rest of the line as it is.
// A line longer than kMaxScriptLineBytes is an error that quotes its start.
ParsedLine ParseScriptLine(std::string_view line);

// Reads the next line of a script into line, without its line end; false at the end of the
// script. At most kMaxScriptLineBytes + 1 bytes of a line are read, so that a line without an
// end (standard input from a device that never ends a line) cannot grow without limit; the
// stream is then left inside the line, and ParseScriptLine refuses it.
bool ReadScriptLine(std::istream& in, std::string& line);

// A text of a script for a message, in double quotes: its first 60 characters and "..." when it
// is longer, with control characters written as \xNN.
std::string QuotedStart(std::string_view text);

} // namespace device
