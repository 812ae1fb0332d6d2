// Registration of the basic controls: static, button, edit, list box and up-down.
#include "platform/controls/button.h"
#include "platform/controls/controls.h"
#include "platform/controls/edit.h"
#include "platform/controls/list_box.h"
#include "platform/controls/static_control.h"
#include "platform/controls/up_down.h"

namespace controls {

void RegisterBasicControlClasses() {
    RegisterStaticClass();
    RegisterButtonClass();
    RegisterEditClass();
    RegisterListBoxClass();
    RegisterUpDownClass();
}

} // namespace controls
