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
//     command "Switch Backlight" "|\u{4}"
#pragma once

#include "menu/menu_item.h"
#include "platform/text/wide.h"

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

// Why a text was refused: the line it names (0 for the text as a whole) and the reason.
struct MenuTextError {
    int line = 0;
    std::string message;
    // "line N: message", or the message alone for line 0.
    std::string Describe() const;
};

struct MenuTextResult {
    std::vector<MenuTextEntry> entries;
    std::optional<MenuTextError> error;
};

// Strict UTF-8 (no overlong forms, no encoded surrogates) as UTF-16; nothing when it is not.
std::optional<WideStr> WideOfUtf8(std::string_view bytes);

// A text in double quotes: a quote is doubled, and control characters, unpaired surrogates and a
// backslash that starts "\u{" are written as \u{HEX}; everything else stands for itself (UTF-8).
std::string QuoteMenuText(WideView text);

// The lines of entries, each ended by a newline.
std::string FormatMenuText(const std::vector<MenuTextEntry>& entries);

// Reads menu text. Blank lines and lines whose first character after the indentation is "#" are
// skipped; a UTF-8 byte-order mark at the start and a carriage return before each newline are
// ignored. Refuses, naming the line, what is not UTF-8, bad quoting, an unknown keyword, fields
// in excess, and an indentation that is not two spaces per level, that skips a level, that puts
// entries under something other than a pop-up, or that makes a second root. What a menu file
// cannot hold for other reasons (texts too long, nesting too deep, "%" in a path) is refused when
// the file is built from the entries.
MenuTextResult ParseMenuText(std::string_view text);
