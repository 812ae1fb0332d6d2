// The text form of a menu file: one entry a line, indented two spaces per level of nesting, each
// text in double quotes. It holds exactly what a menu file holds, so a file shown as text and
// built again gives the same bytes.
//
//   popup "Talvo"
//     command "Notes" "\Windows\Start Menu\Notes.lnk"
//     command "New SMS" "\Windows\tmail.exe" "-service ""SMS"" -to """""
//     separator
//     popup "Games"
//       command "Lights" "\Windows\Start Menu\Games\Lights.lnk"
//     builtin "Switch Backlight" backlight
#pragma once

#include "platform/text/wide.h"
#include "talvo/menu/menu_item.h"
#include "tools/quoted_text.h"
#include "tools/text_errors.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One entry of a menu in pre-order: depth 0 is the root, and an entry at depth d + 1 belongs
// to the nearest pop-up above it at depth d.
struct MenuTextEntry {
    int depth = 0;
    MenuItemKind kind = MenuItemKind::Command;
    WideStr caption;
    WideStr path;
    WideStr parameter;
    // The line of the source text (menu text or CSV) the entry came from; 0 for none.
    int line = 0;

    bool operator==(const MenuTextEntry& other) const {
        return depth == other.depth && kind == other.kind && caption == other.caption &&
               path == other.path && parameter == other.parameter;
    }
};

struct MenuTextResult {
    // The entries of the lines that are well-formed. When errors is not empty they are not a
    // menu: they serve only to find what else the text's entries get wrong.
    std::vector<MenuTextEntry> entries;
    std::vector<TextError> errors;
};

// The name of a built-in command in menu text ("backlight"), or nothing for a path that is not
// exactly "|" and one of the seven codes.
std::optional<std::string_view> BuiltinNameOfPath(WideView path);
// The path "|" + code of a built-in command's name; nothing for a name that is none.
std::optional<WideStr> BuiltinPathOfName(std::u32string_view name);

// The lines of entries, each ended by a newline. A command whose path is a built-in command and
// that has no parameter is written as "builtin CAPTION NAME".
std::string FormatMenuText(const std::vector<MenuTextEntry>& entries);

// Reads menu text. Blank lines and lines whose first character after the indentation is "#" are
// skipped; a UTF-8 byte-order mark at the start and a carriage return before each newline are
// ignored. Refuses, naming the line, what is not UTF-8, bad quoting, an unknown keyword, a
// command without its path, an unknown built-in name, fields in excess, and an indentation that
// is not two spaces per level, that skips a level, that puts entries under something other than
// a pop-up, or that makes a second root; every such line is named, and the lines after one are
// read as if it had been right. What a menu file cannot hold for other reasons (texts too long,
// nesting too deep, "%" in a path) is refused when the file is built from the entries.
MenuTextResult ParseMenuText(std::string_view text);
