// The headless script language: one command a line, parsed here and carried out by ScriptRunner.
#pragma once

#include "platform/types.h"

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

struct ParsedLine {
    std::optional<ScriptCommand> command; // none for blank and comment lines, and on error
    std::string error;                    // why the line is not a command; empty when it is
};

// Parses one line. Blank lines and lines whose first word starts with "#" are nothing; a word
// starting with "#" after the command's arguments starts a comment, except in the text of "type"
// and "run", which take the rest of the line as it is.
ParsedLine ParseScriptLine(std::string_view line);

} // namespace device
