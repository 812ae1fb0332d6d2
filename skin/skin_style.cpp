// SkinStyle: defaults and the release of its drawing objects. The skin file reader fills it.
#include "skin/skin_style.h"

#include "app/display_scale.h"

SkinStyle::SkinStyle() { SetDefaults(); }

SkinStyle::~SkinStyle() { FreeObjects(); }

void SkinStyle::Load(const WCHAR* /*path*/) { SetDefaults(); }

void SkinStyle::SetDefaults() {
    FreeObjects();
    BackGroundColor = GetSysColor(COLOR_MENU);
    BackGroundSelectedColor = GetSysColor(COLOR_HIGHLIGHT);
    TextColor = GetSysColor(COLOR_MENUTEXT);
    TextSelectedColor = GetSysColor(COLOR_HIGHLIGHTTEXT);
    LineColor = GetSysColor(COLOR_MENUTEXT);
    offset[0] = offset[1] = static_cast<LONG>(10.0 * DisplayScale());
    option = 0;
}

void SkinStyle::FreeObjects() {
    for (HBITMAP& picture : image) {
        if (picture)
            DeleteObject(picture);
        picture = nullptr;
    }
    if (textFont)
        DeleteObject(textFont);
    if (selectFont)
        DeleteObject(selectFont);
    textFont = selectFont = nullptr;
}
