// The About dialog: the program's picture, name and version.
#pragma once

#include "platform/types.h"

// Runs dialog 108 modally, owned by owner; returns once it is closed.
void ShowAbout(HWND owner);
