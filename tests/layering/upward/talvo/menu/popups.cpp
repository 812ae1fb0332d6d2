// A menu file that reaches up into the application: the layering check must refuse it.
#include "talvo/app/main_window.h"
#include "talvo/menu/menu_tree.h"
