// Placeholder until the icon cache lands; its own file replaces this one.
#include "menu/menu_tree.h"

int MenuTree::PictureOfPath(const WCHAR*) { return kImageGeneric; }
void MenuTree::RefreshIcons(MenuIndex) {}
