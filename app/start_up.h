// The program's entry: request codes, the single-instance rule, the request handler and the
// start-up worker threads.
#pragma once

#include "platform/types.h"

// The private message that carries a request to the main window; both parameters hold the code.
constexpr UINT ShowRequest = 0x594;

enum class ShowRequestCode : LONG { Editor = 0, RightMenu = 1, Startup = 2, LeftMenu = 3 };

inline constexpr const WCHAR* kInstanceMutexName = u"Pellion_Osmik_App_Mutex";

// The code of a whole command line, compared without case and without trimming.
ShowRequestCode RequestCodeOf(LPCWSTR commandLine);

// The program's entry function; returns 0 on every path.
int TalvoMain(HINSTANCE instance, LPCWSTR commandLine);

// The main window's handling of ShowRequest.
void HandleShowRequest(ShowRequestCode code);

// Start-up work once both menus are loaded and built: the icons of the menu about to pop up,
// then the two worker threads.
void StartUpWork(ShowRequestCode startCode);

// Ends the start-up workers' use of the menu tree: a waiting worker stops at once, a running
// one is waited for. Exit calls it before it frees the tree.
void StopStartUpWork();

DWORD CloseMSStartWindow(LPVOID);
