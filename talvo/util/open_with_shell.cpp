// OpenWithShell: one shell-execute request.
#include "talvo/util/open_with_shell.h"

#include "platform/shell/shell_execute.h"

BOOL OpenWithShell(const WCHAR* file, const WCHAR* parameters) {
    SHELLEXECUTEINFO info{};
    info.cbSize = sizeof info;
    info.lpVerb = u"Open";
    info.lpFile = file;
    info.lpParameters = parameters;
    info.lpDirectory = u"\\";
    info.nShow = SW_SHOW;
    return ShellExecuteEx(&info);
}
