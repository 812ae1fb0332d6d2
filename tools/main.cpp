// main() of talvo-menu, the host command for Talvo's menu files.
#include "tools/menu_command.h"

#include <iostream>

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    return RunMenuTool(arguments, std::cout, std::cerr);
}
