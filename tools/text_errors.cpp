// Reporting the problems of a text file, line by line.
#include "tools/text_errors.h"

#include <ostream>

// Writes a problem with its line number even when that is 0, whereas the report below leaves a 0
// out.
std::ostream& operator<<(std::ostream& out, const TextError& error) {
    return out << "line " << error.line << ": " << error.message;
}

void ReportTextErrors(std::ostream& out, const std::string& file,
                      const std::vector<TextError>& errors) {
    const std::size_t shown = std::min(errors.size(), kReportedErrorLimit);
    for (std::size_t i = 0; i < shown; ++i) {
        out << file << ':';
        if (errors[i].line > 0)
            out << errors[i].line << ':';
        out << ' ' << errors[i].message << '\n';
    }
    // With 23 errors, 20 are printed and then "and 3 more"; exactly 20 add no tail.
    if (errors.size() > shown)
        out << file << ": and " << errors.size() - shown << " more\n";
}
