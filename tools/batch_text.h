// The text form of a batch file: one line of text for each line of the file, each step by a
// keyword and its fields, keys by name. Every file has exactly one text, and that text builds
// the file again byte for byte, so a line the device does not run as a step is kept too, as a
// raw line.
//
//   run "\Windows\notes.exe"
//   run "\Windows\pword.exe" "\My Documents\todo.pwd"
//   sleep 1000
//   press App1
//   down Shift
//   press Right
//   up Shift
//   copy "\My Documents\a.txt" "\Storage Card\a.txt"
//   delete "\Temp\old.txt"
//   beep
//   raw "Q not a step"
#pragma once

#include "platform/text/wide.h"
#include "tools/text_errors.h"

#include <string>
#include <string_view>
#include <vector>

// The text of a batch file's bytes, each line ended by a newline (nothing for an empty batch).
std::string FormatBatchText(std::string_view bytes);

struct BuiltBatch {
    std::string bytes;
    // Empty when the bytes were made.
    std::vector<TextError> errors;
    // The lines of the file made.
    int lines = 0;
};
// The bytes of batch text. Blank lines and lines starting with "#" are skipped, and a UTF-8
// byte-order mark and a carriage return before each newline are ignored. Refuses, naming each
// line, what is not UTF-8, an unknown keyword, bad quoting, a missing or extra field, a key with
// no name or code, a number out of range, and a step whose text the device would not read as it
// is written: a comma where the file separates fields with one, a line break or U+0000 in a
// text, a text longer than a step holds.
BuiltBatch BuildBatchBytes(std::string_view text);

// One line of a batch file as the device's line reader takes it: its kind letter (LF for an
// empty line), its text up to the first CR, LF or U+0000, and whether anything of the line after
// that was left unread.
struct BatchLineRead {
    WCHAR kind = 0;
    WideStr text;
    bool cut = false;
};
// The lines of a batch file's bytes, read as the device reads them.
std::vector<BatchLineRead> ReadBatchLines(std::string_view bytes);

struct BatchReport {
    // Each line that does nothing on the device or that the device does not write this way,
    // with what the device does with it; line 0 for the file's start and end.
    std::vector<TextError> findings;
    // The lines that run as steps, and all lines.
    int steps = 0;
    int lines = 0;
};
// Reads a batch file's bytes as the device reads them.
BatchReport CheckBatchBytes(std::string_view bytes);
