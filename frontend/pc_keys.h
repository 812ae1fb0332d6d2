// The PC keys of the talvo-device window that are device keys.
#pragma once

#include "platform/types.h"

#include <SDL_keyboard.h>

#include <optional>

namespace frontend {

// The device key a PC key presses, or none. Letters and digits press the device's letter and
// digit keys (the layout's letter, as the key is labelled); the keypad's digits press the same
// digit keys, whatever the state of Num Lock, since the device has no keypad of its own.
std::optional<BYTE> DeviceKeyOf(const SDL_Keysym& keysym);

// The device's shift and control keys, which the window holds down for every PC key that does.
bool IsModifierKey(BYTE virtualKey);

} // namespace frontend
