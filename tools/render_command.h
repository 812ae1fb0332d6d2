// talvo-menu render: a picture of the pop-up menu the device shows for a menu file and a skin.
#pragma once

#include "tools/command_line.h"

#include <iosfwd>

// The command as the dispatcher lists it: its operand, options, synopsis and help.
CommandSpec RenderCommandSpec();

// Runs render for a command line that ParseCommandLine accepted for it. The device runs in a
// child process of its own, in a fresh temporary folder that is removed however the child ends,
// and when this process is asked to end by SIGINT, SIGTERM, SIGHUP or SIGQUIT (a SIGKILL cannot
// be caught, and leaves the folder). Returns the exit status; messages go to err.
int Render(const CommandLine& line, std::ostream& err);
