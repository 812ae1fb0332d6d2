// Placeholder until the pop-up menu builder lands; its own file replaces this one.
#include "menu/menu_tree.h"

void MenuTree::BuildMenu(MenuIndex) {}
void MenuTree::TrackMenu(MenuIndex, HWND) {}
