// The requests the main window handles, and the start-up work it starts once its menus are
// loaded.
#pragma once

#include "platform/types.h"
#include "talvo/app/show_menu.h"

class MenuTree;

// The private message that carries a request to the main window; both parameters hold the code.
constexpr UINT ShowRequest = 0x594;

enum class ShowRequestCode : LONG { Editor = 0, RightMenu = 1, Startup = 2, LeftMenu = 3 };

// The main window's handling of ShowRequest.
void HandleShowRequest(const MenuContext& context, ShowRequestCode code);

// Start-up work once both menus are loaded and built: the icons of the menu about to pop up,
// then the two worker threads, which read tree and register the hotkeys of dialog.
void StartUpWork(HWND dialog, MenuTree* tree, ShowRequestCode startCode);

// Ends the start-up workers' use of the menu tree: a waiting worker stops at once, a running
// one is waited for. Exit calls it before it frees the tree.
void StopStartUpWork();
// Closes what the workers waited on, once the program's message loop has ended.
void CloseStartUpWork();

DWORD CloseMSStartWindow(LPVOID);
