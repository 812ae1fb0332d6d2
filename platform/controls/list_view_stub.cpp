// Placeholder until the control lands; its own file replaces this one.
#include "platform/controls/controls.h"

namespace controls {
void RegisterListViewClass() {}
} // namespace controls
