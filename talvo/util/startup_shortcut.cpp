// The start-up shortcut's path and target.
#include "talvo/util/startup_shortcut.h"

#include "platform/shell/shell.h"
#include "platform/text/wide.h"
#include "talvo/util/util.h"

void StartupShortcutPath(HWND owner, WCHAR* buffer) {
    buffer[0] = 0;
    SHGetSpecialFolderPath(owner, buffer, CSIDL_STARTUP, FALSE);
    WideAppend(buffer, kPathSize, u"\\");
    WideAppend(buffer, kPathSize, u"Osmik.lnk");
}

void StartupShortcutTarget(WCHAR* buffer) {
    WCHAR program[kPathSize] = {0};
    GetProgramPath(program, false);
    WideFormat(buffer, kPathSize, u"\"%s\" -startup", program);
}
