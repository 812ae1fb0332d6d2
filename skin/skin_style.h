// SkinStyle: the look of one soft-key menu, read from a skin file.
#pragma once

#include "platform/gdi/gdi.h"
#include "platform/types.h"
#include "platform/window/window.h"

#include <map>

// The colour stored for a colour key whose value is not valid.
constexpr COLORREF SKIN_COLOR_NONE = 0x40000064;

struct MenuSize {
    LONG width = 0;
    LONG height = 0;
};

class SkinStyle {
public:
    SkinStyle();
    virtual ~SkinStyle();
    SkinStyle(const SkinStyle&) = delete;
    SkinStyle& operator=(const SkinStyle&) = delete;

    // Reads the skin file at path; a null or empty path, or a file that cannot be opened, gives
    // the default look.
    void Load(const WCHAR* path);
    void SetDefaults();
    void FreeObjects();

    // Size of the bitmap each open menu is drawn into, by menu handle.
    std::map<LONG, MenuSize> menuSizes;
    COLORREF BackGroundColor = 0;
    COLORREF BackGroundSelectedColor = 0;
    COLORREF TextColor = 0;
    COLORREF TextSelectedColor = 0;
    COLORREF LineColor = 0;
    HFONT textFont = nullptr;
    HFONT selectFont = nullptr;
    HBITMAP image[2] = {nullptr, nullptr};
    LONG imageWidth[2] = {0, 0};
    LONG imageHeight[2] = {0, 0};
    LONG offset[2] = {0, 0};
    DWORD option = 0;
};
