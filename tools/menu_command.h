// The talvo-menu command line: show, build, check and import-csv over menu files on the host.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

// Exit statuses: done (and for check: the file is whole); refused, damaged or not readable;
// a command line that names no command or lacks its files.
constexpr int kMenuToolDone = 0;
constexpr int kMenuToolRefused = 1;
constexpr int kMenuToolUsage = 2;

// Runs talvo-menu with arguments (the program's name left out), printing to out and err. Text
// that out cannot take fails the command (kMenuToolRefused, with the reason on err).
int RunMenuTool(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);
