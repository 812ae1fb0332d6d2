// Registration of the program image with the device.
#include "talvo/app/talvo_image.h"

#include "platform/kernel/process.h"
#include "talvo/app/start_up.h"
#include "talvo/res/resources.h"

#include <mutex>

void RegisterTalvoProgram() {
    static std::once_flag once;
    std::call_once(once, [] {
        kernel::RegisterProgramImage(
            kernel::ProgramImage{kTalvoImageName, &TalvoMain, &TalvoResources()});
    });
}
