// The system window classes every program can use without registering them.
#include "platform/window/window_manager.h"

namespace window {

void RegisterSystemClasses() {
    RegisterDialogClass();
    RegisterMessageBoxClass();
}

} // namespace window
