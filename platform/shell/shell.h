// The shell's services without windows: special folders, the default beep, file types.
#pragma once

#include "platform/text/wide.h"
#include "platform/types.h"

// Special folders. Each names one fixed device folder.
constexpr int CSIDL_PROGRAMS = 0x02;         // "\Windows\Start Menu\Programs"
constexpr int CSIDL_PERSONAL = 0x05;         // "\My Documents"
constexpr int CSIDL_STARTUP = 0x07;          // "\Windows\StartUp"
constexpr int CSIDL_STARTMENU = 0x0B;        // "\Windows\Start Menu"
constexpr int CSIDL_DESKTOPDIRECTORY = 0x10; // "\Windows\Desktop"
constexpr int CSIDL_FONTS = 0x14;            // "\Windows\Fonts"

// Writes the device path of a special folder into path (MAX_PATH units). With create TRUE the
// folder and its parents are made when missing, and a failure to make them gives FALSE; with
// create FALSE the path is given whether or not the folder exists, since callers build file
// names in it and test for those. An unknown csidl or a null path gives FALSE with
// ERROR_INVALID_PARAMETER. On any failure path holds the empty string. The owner is not used.
BOOL SHGetSpecialFolderPath(HWND owner, LPWSTR path, int csidl, BOOL create);

// Sound types of MessageBeep; MB_OK is the default sound.

// Plays a sound: the device has no speaker, so the beep is written to the journal as
// {"event":"beep","type":type}. Always TRUE.
BOOL MessageBeep(UINT type);

namespace shell {

// True for a path whose name ends in ".exe", in any case: a file the device can start.
bool IsProgramFile(WideView path);

} // namespace shell
