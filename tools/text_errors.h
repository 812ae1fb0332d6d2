// The problems the tools find in a text file, each tied to its line, and how they are reported.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>
#include <vector>

// A problem at a line of a text (0: the text as a whole) and what is wrong there.
struct TextError {
    int line = 0;
    std::string message;

    bool operator==(const TextError&) const = default;
};

// "line N: message", for messages and test failures.
std::ostream& operator<<(std::ostream& out, const TextError& error);

// The most problems of one file that are printed; the rest are counted.
constexpr std::size_t kReportedErrorLimit = 20;

// Prints each problem as "FILE:LINE: message" ("FILE: message" for line 0), in the order given,
// the first kReportedErrorLimit of them, then "FILE: and N more" for the rest.
void ReportTextErrors(std::ostream& out, const std::string& file,
                      const std::vector<TextError>& errors);
