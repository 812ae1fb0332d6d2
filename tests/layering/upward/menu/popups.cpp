// A menu file that reaches up into the application: the layering check must refuse it.
#include "app/main_window.h"
#include "menu/menu_tree.h"
