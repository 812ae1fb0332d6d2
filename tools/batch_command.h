// talvo-menu's commands over batch files: batch-show, batch-build and batch-check.
#pragma once

#include <iosfwd>
#include <string>

// Prints the batch file at path as batch text.
int ShowBatch(const std::string& path, std::ostream& out, std::ostream& err);
// Writes the batch file outPath from the batch text at textPath; with verbose, says what it
// wrote on err.
int BuildBatch(const std::string& textPath, const std::string& outPath, bool verbose,
               std::ostream& err);
// Prints each line of the batch file at path that does nothing on the device or that the device
// does not write that way, then a line that counts its steps.
int CheckBatch(const std::string& path, std::ostream& out, std::ostream& err);
