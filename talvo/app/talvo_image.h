// The program image the device runs for "\Program Files\Talvo\talvo.exe".
#pragma once

inline constexpr const char* kTalvoImageName = "talvo";

// Makes the program known to the device's process loader; safe to call more than once.
void RegisterTalvoProgram();
