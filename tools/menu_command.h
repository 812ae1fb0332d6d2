// The talvo-menu command line: show, build, check and import-csv over menu files on the host,
// render for a picture of a menu as the device shows it, batch-show, batch-build and batch-check
// over batch files.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

// Exit statuses: done (and for check and batch-check: nothing is wrong with the file); bad data
// (a text refused, a file damaged or found at fault) or a file or standard output that could not
// be read or written; a wrong command line.
constexpr int kMenuToolDone = 0;
constexpr int kMenuToolRefused = 1;
constexpr int kMenuToolUsage = 2;

// Runs talvo-menu with arguments (the program's name left out), printing to out and err. Text
// that out cannot take fails the command (kMenuToolRefused, with the reason on err).
int RunMenuTool(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);
