// main() of talvo-menu, the host command for Talvo's menu files.
#include "tools/menu_command.h"

#include "tools/host_files.h"

#include <iostream>
#include <unistd.h>

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    // Standard output through a buffer that remembers why a write failed, so that the command
    // can say so. Messages flush it first, so that they follow the text printed before them.
    HostOutput output(STDOUT_FILENO, "standard output");
    std::ostream out(&output);
    std::cerr.tie(&out);
    const int status = RunMenuTool(arguments, out, std::cerr);
    // The stream goes with main, and what is written to std::cerr after it must not flush it.
    std::cerr.tie(nullptr);
    return status;
}
