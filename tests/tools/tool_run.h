// The built talvo-menu run as a user runs it: a process in a folder, its output and exit status.
#pragma once

#include "tests/support/device_run.h"

#include <filesystem>
#include <string>
#include <vector>

namespace tool_run {

// The program, beside talvo-device in the build folder (the test binaries are in tests/).
inline std::filesystem::path MenuToolBinary() {
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() /
           "talvo-menu";
}

// Runs talvo-menu with arguments in folder (empty: the test's own), its standard input read from
// input (a file in that folder; empty: no input).
inline testing_support::ProgramRun RunTool(const std::vector<std::string>& arguments,
                                           const std::filesystem::path& folder = {},
                                           const std::string& input = {}) {
    std::vector<std::string> command;
    if (input.empty()) {
        command.push_back(MenuToolBinary().string());
    } else {
        command = {"sh", "-c", "exec \"$0\" \"$@\" <\"$TALVO_TOOL_INPUT\"",
                   MenuToolBinary().string()};
    }
    command.insert(command.end(), arguments.begin(), arguments.end());
    testing_support::ProgramStart start{.arguments = command, .folder = folder};
    if (!input.empty())
        start.set.push_back("TALVO_TOOL_INPUT=" + input);
    return testing_support::RunProgram(start);
}

} // namespace tool_run
