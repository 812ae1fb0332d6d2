// The program's entry: request codes and the single-instance rule.
#pragma once

#include "platform/types.h"
#include "talvo/app/requests.h"

inline constexpr const WCHAR* kInstanceMutexName = u"Pellion_Osmik_App_Mutex";

// The code of a whole command line, compared without case and without trimming.
ShowRequestCode RequestCodeOf(LPCWSTR commandLine);

// The program's entry function; returns 0 on every path.
int TalvoMain(HINSTANCE instance, LPCWSTR commandLine);
