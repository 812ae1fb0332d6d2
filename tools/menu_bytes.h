// Menu files as bytes, through the program's own reader and writer: what the program keeps of a
// file, the file it would write for a list of entries, and where a damaged file goes wrong.
#pragma once

#include "platform/types.h"
#include "tools/menu_text.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// What the program's reader keeps of a file's bytes: the entries of its root in pre-order
// (none when the file yields no root) and whether it found the file damaged.
struct ReadMenu {
    std::vector<MenuTextEntry> entries;
    bool damaged = false;
};
ReadMenu ReadMenuBytes(const std::vector<BYTE>& bytes);

// Every entry a menu file cannot hold, named by its line: texts over the record's size, a pop-up
// nested deeper than the reader follows, a "%" in a path (the reader would take it for the
// parameter's start), or a U+0000 in a text.
std::vector<TextError> CheckMenuEntries(const std::vector<MenuTextEntry>& entries);

struct BuiltMenu {
    std::vector<BYTE> bytes;
    // Empty when the bytes were written.
    std::vector<TextError> errors;
};
// The file the program writes for entries (pre-order, one root at depth 0), or, with no bytes,
// what CheckMenuEntries finds wrong with them, or the entries that are not placed as a menu.
BuiltMenu BuildMenuBytes(const std::vector<MenuTextEntry>& entries);

// A walk over a file's bytes by the rules the program's reader follows, which tells where and
// why it stops.
struct MenuFileReport {
    enum class State {
        Whole,    // one menu, closed, and nothing after it
        Trailing, // one menu, closed, then bytes the reader never looks at
        Empty,    // no record: an empty file or a lone closing word
        Damaged,  // the reader stops inside the menu
    };
    State state = State::Whole;
    // For Damaged: the offset of the word or record where reading stops, and why.
    std::size_t offset = 0;
    std::string reason;
    // For Trailing: where the menu ends and how many bytes follow.
    std::size_t end = 0;
    std::size_t trailing = 0;
    // The entries read before the reader stopped, and the deepest level among them (root: 0).
    int entries = 0;
    int deepest = 0;
    // The captions of the pop-ups open where the reader stopped, outermost first.
    std::vector<WideStr> openPopups;
};
MenuFileReport InspectMenuBytes(const std::vector<BYTE>& bytes);

// Where a damaged file stops, for a person: "at byte B, entry N (in "Root" > "Popup")".
std::string DamagePlace(const MenuFileReport& report);
