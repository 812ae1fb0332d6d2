// Registration of the program image with the device.
#include "app/talvo_image.h"

#include "app/start_up.h"
#include "platform/kernel/process.h"
#include "res/resources.h"

#include <mutex>

void RegisterTalvoProgram() {
    static std::once_flag once;
    std::call_once(once, [] {
        kernel::RegisterProgramImage(
            kernel::ProgramImage{kTalvoImageName, &TalvoMain, &TalvoResources()});
    });
}
