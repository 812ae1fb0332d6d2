// Registration of the control classes.
#include "platform/controls/controls.h"

#include "platform/window/window_manager.h"

#include <mutex>

namespace controls {

// However many threads call this, the registrations run once; concurrent callers wait for them to
// finish. The window system starts before any class registers.
void RegisterControlClasses() {
    static std::once_flag once;
    std::call_once(once, [] {
        window::StartWindowSystem();
        RegisterBasicControlClasses();
        RegisterTreeViewClass();
        RegisterListViewClass();
    });
}

} // namespace controls
