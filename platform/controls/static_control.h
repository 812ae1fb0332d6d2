// The static control ("STATIC"): a label, a filled or framed rectangle, an icon or a bitmap.
#pragma once

#include "platform/gdi/resource_images.h"
#include "platform/window/window.h"

// Kinds (the low five bits of the style).
constexpr DWORD SS_LEFT = 0x0000;
constexpr DWORD SS_CENTER = 0x0001;
constexpr DWORD SS_RIGHT = 0x0002;
// With the creation text "#n", as a dialog template names an icon, the control shows icon n of
// the creating module at the system's large icon size and takes that size.
constexpr DWORD SS_ICON = 0x0003;
constexpr DWORD SS_BLACKRECT = 0x0004;
constexpr DWORD SS_GRAYRECT = 0x0005;
constexpr DWORD SS_WHITERECT = 0x0006;
constexpr DWORD SS_BLACKFRAME = 0x0007;
constexpr DWORD SS_GRAYFRAME = 0x0008;
constexpr DWORD SS_WHITEFRAME = 0x0009;
constexpr DWORD SS_SIMPLE = 0x000B;
constexpr DWORD SS_LEFTNOWORDWRAP = 0x000C;
constexpr DWORD SS_BITMAP = 0x000E;
constexpr DWORD SS_TYPEMASK = 0x001F;
// Options.
constexpr DWORD SS_NOPREFIX = 0x0080;
constexpr DWORD SS_NOTIFY = 0x0100;
// Centres the picture, or one line of text vertically.
constexpr DWORD SS_CENTERIMAGE = 0x0200;

// Messages.
constexpr UINT STM_SETICON = 0x0170;
constexpr UINT STM_GETICON = 0x0171;
constexpr UINT STM_SETIMAGE = 0x0172;
constexpr UINT STM_GETIMAGE = 0x0173; // wParam: IMAGE_ICON or IMAGE_BITMAP (gdi/resource_images.h)

// Notifications (WM_COMMAND), with SS_NOTIFY.
constexpr WORD STN_CLICKED = 0;

namespace controls {
void RegisterStaticClass();
} // namespace controls
