// Shortcut files (.lnk) in the device's format, and splitting the command lines they hold.
#pragma once

#include "platform/text/wide.h"
#include "platform/types.h"

#include <cstddef>
#include <optional>
#include <string_view>

// A shortcut file is text: "N#command line", where N is the length of the command line in
// decimal. The command line is stored as UTF-8 and N counts the UTF-16 units of the decoded
// command line, not its bytes, so N is the length a WCHAR buffer needs; for ASCII text the two
// agree. One trailing line ending (CR LF, LF or CR) after the command line is allowed, for files
// written by hand.

// The longest command line a shortcut is created with, in UTF-16 units.
constexpr std::size_t kShortcutTargetLimit = MAX_PATH - 1;

// Writes a shortcut at shortcutPath that runs target, replacing an existing file atomically; a
// file that already holds exactly that shortcut is not written again.
// FALSE with ERROR_INVALID_PARAMETER for a null argument, a target over kShortcutTargetLimit
// units or one that is not valid UTF-16 (an unpaired surrogate); with ERROR_PATH_NOT_FOUND for
// a missing folder; otherwise with the storage layer's error when the write fails.
BOOL SHCreateShortcut(LPWSTR shortcutPath, LPWSTR target);

// Copies a shortcut's command line into target (capacity units, terminator included). False
// with ERROR_INVALID_PARAMETER for null arguments or a capacity below 1, with
// ERROR_INSUFFICIENT_BUFFER when the command line does not fit, or with ReadShortcut's error;
// target then holds the empty string.
bool SHGetShortcutTarget(LPCWSTR shortcutPath, LPWSTR target, int capacity);

namespace shell {

// The largest shortcut file read, in bytes; a larger one is not a shortcut.
constexpr std::size_t kShortcutFileLimit = 1024;

// Parses the bytes of a shortcut file. Empty when they are not a shortcut: no "#", a length that
// is not a plain decimal number (no sign, no blanks) or does not match the command line, more
// than kShortcutFileLimit bytes, invalid UTF-8, or a NUL in the command line. "0#" is a
// well-formed shortcut with an empty command line; running it is the caller's concern. A leading
// UTF-8 byte-order mark is skipped.
std::optional<WideStr> ParseShortcut(std::string_view bytes);

// Reads the shortcut file at a device path. False with the file layer's error when it cannot be
// read (ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND, ...), or with ERROR_BAD_FORMAT when it is not
// a shortcut; commandLine is left unchanged then.
bool ReadShortcut(WideView shortcutPath, WideStr& commandLine);

// Splits a command line into the program and its arguments. Leading blanks (spaces and tabs) are
// skipped; a program path in double quotes runs to the closing quote, and one without a closing
// quote to the end of the text; otherwise the program runs to the first blank. The arguments are
// the rest, leading blanks removed. False, with both outputs empty, when there is no program
// (an empty or blank command line, or "").
bool SplitCommandLine(WideView commandLine, WideStr& program, WideStr& arguments);

} // namespace shell
