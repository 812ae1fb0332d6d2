// A project header between angle brackets: the layering check must refuse it.
#include <talvo/menu/menu_tree.h>
