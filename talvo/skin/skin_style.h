// SkinStyle: the look of one soft-key menu, read from a skin file.
#pragma once

#include "platform/gdi/gdi.h"
#include "platform/types.h"
#include "platform/window/window.h"

#include <map>

// The colour stored for a colour key whose value is not valid. It is handed to the drawing calls
// as it is, which use its low three bytes: it draws as red 100, green 0, blue 0.
constexpr COLORREF SKIN_COLOR_NONE = 0x40000064;

// Bits of a skin's Option value.
constexpr DWORD kSkinOptionSecondPicture = 0x01;
constexpr DWORD kSkinOptionNoNumberHints = 0x04;

// The size every font of a skin is made at.
constexpr int kSkinFontPoints = 9;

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
    // the default look. The first background picture is looked for beside the file even when the
    // file holds no skin section.
    void Load(const WCHAR* path);
    // Releases the fonts and pictures, then takes the system's menu colours, the default margins
    // and no option bits. The menu sizes stay.
    void SetDefaults();
    void FreeObjects();
    // Forgets the sizes of the menus drawn so far, so that the next showing measures them anew.
    void ClearMenuSizes() { menuSizes.clear(); }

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

// A new font of the given size in points with style bits 1 bold, 2 italic, 4 underlined, in the
// skin font face. The caller deletes it.
HFONT CreateSkinFont(int points, LONG style);

// Tries the picture files named by path with its last three characters replaced by "gif", "jpg"
// and "bmp" in turn; path keeps the last name tried. Returns the first picture that loads, or
// null. A path shorter than three characters names no picture.
HBITMAP LoadSkinImage(WCHAR* path);
