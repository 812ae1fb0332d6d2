// Opening a file, program, shortcut or document through the shell, as chosen entries and the
// Run steps of batch files do.
#pragma once

#include "platform/types.h"

// One shell request: verb "Open", the file, the parameters (null for none), the root
// folder "\" as working folder, shown normally, no owner. The result is the shell's and is not
// examined by the callers: a file that cannot be opened gives no message.
BOOL OpenWithShell(const WCHAR* file, const WCHAR* parameters);
