// Desktop menus in the common CSV form ("caption,command" lines; a submenu's entries follow a
// line holding ^tag(name), and an entry whose command is ^checkout(name) opens them) as the
// entries of one menu file.
#pragma once

#include "tools/menu_text.h"

#include <string>
#include <string_view>
#include <vector>

struct CsvImport {
    // The menu; when errors is not empty, only what the lines that are right make of it.
    std::vector<MenuTextEntry> entries;
    // What was left out, each at its line; the import goes on after them.
    std::vector<TextError> notes;
    // Why the CSV cannot become a menu, each at its line.
    std::vector<TextError> errors;
};

// The most entries an import makes; submenus opened from several places are copied into each,
// so a small file could otherwise ask for a vast menu.
constexpr std::size_t kCsvEntryLimit = 100000;

// Reads a CSV menu into entries under a root pop-up captioned rootCaption. The menu of the
// lines before the first ^tag() is the root's (or, when the file starts with a ^tag() line, that
// tag's); each line is description,command[,icon,...], a field in triple quotes may hold commas,
// and "#" lines and blank lines are skipped. The description may be ^sep() or ^sep(text) for a
// separator, and its &lt; &gt; &amp; &quot; &apos; stand for their characters. The command is
// split as the device runs a command line: its program becomes the entry's path and the rest its
// parameter; ^sub(command) and ^term(command) run their command, ^checkout(tag) and ^root(tag)
// become a popup holding that tag's entries, and ^back(), ^pipe() and the like, which have no
// counterpart on the device, are left out with a note. Refuses, with the line of each, a
// ^checkout() of a tag that does not exist or that holds the entry itself, a tag defined twice,
// a field whose triple quotes are not closed, and text that is not UTF-8.
CsvImport ImportCsvMenu(std::string_view csv, WideView rootCaption);
