// Shell-execute requests of the device's programs.
#include "device/shell_run.h"

#include "platform/shell/shell_execute.h"

namespace device {

// Fills one request and reduces its result to a bool; empty parameters become null, and the
// request only borrows the caller's strings during the call.
bool ShellOpen(const WideStr& file, const WideStr& parameters) {
    SHELLEXECUTEINFO info{};
    info.cbSize = sizeof(info);
    info.lpVerb = u"Open";
    info.lpFile = file.c_str();
    info.lpParameters = parameters.empty() ? nullptr : parameters.c_str();
    info.lpDirectory = u"\\";
    info.nShow = SW_SHOW;
    return ShellExecuteEx(&info) != FALSE;
}

} // namespace device
