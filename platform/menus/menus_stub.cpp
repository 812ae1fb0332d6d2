// Placeholder until the pop-up menus land; their own files replace this one.
#include "platform/menus/menus.h"

namespace menus {
void RegisterMenuClasses() {}
} // namespace menus
