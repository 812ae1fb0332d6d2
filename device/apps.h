// The built-in applications' program images.
#pragma once

#include "platform/kernel/process.h"

namespace device {

const kernel::ProgramImage& NotesImage();
const kernel::ProgramImage& MessagingImage();
const kernel::ProgramImage& ContactsImage();
const kernel::ProgramImage& CalculatorImage();
const kernel::ProgramImage& GameImage();
// The window of any program file that names no image the device has.
const kernel::ProgramImage& GenericProgramImage();

} // namespace device
