// Reading and writing the files of talvo-menu's commands.
#include "tools/command_io.h"

#include "tools/host_files.h"

#include <ostream>

// Passes whole files between the host file layer and a command's strings; a failure becomes one
// line on err, started with the tool's name, and false, so the caller need not report it again.
std::string InputName(const std::string& path) {
    return path == "-" ? std::string("<stdin>") : path;
}

std::string OutputName(const std::string& path) {
    return path == "-" ? std::string("<stdout>") : path;
}

bool ReadInput(const std::string& path, std::string& bytes, std::ostream& err) {
    HostFile file = ReadHostFile(path);
    if (!file.error.empty()) {
        err << kToolName << ": " << file.error << '\n';
        return false;
    }
    // Reached only after a good read, so a failed one leaves the caller's bytes as they were.
    bytes = std::move(file.bytes);
    return true;
}

bool WriteOutput(const std::string& path, std::string_view bytes, std::ostream& err) {
    const std::string problem = WriteHostFileAtomically(path, bytes);
    if (problem.empty())
        return true;
    err << kToolName << ": " << problem << '\n';
    return false;
}
