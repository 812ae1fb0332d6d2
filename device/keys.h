// The device's buttons and keys: their names in scripts and the virtual keys they send.
#pragma once

#include "platform/types.h"

#include <optional>
#include <string>
#include <string_view>

namespace device {

// Parses a key as scripts name it: a button name ("softleft", "action", "app2"), one letter or
// digit, or a virtual-key number in decimal or with a 0x prefix (1 to 254).
std::optional<BYTE> ParseKeyName(std::string_view name);

// The script name of a virtual key: its button name, its letter or digit, or "0xNN".
std::string KeyName(BYTE virtualKey);

// The application buttons: the device starts their program when no hotkey holds them.
bool IsApplicationButton(BYTE virtualKey);

// A key going down or up, as the hardware sends it (journalled as "keybd").
void SendKeyDown(BYTE virtualKey);
void SendKeyUp(BYTE virtualKey);
// The window system's key filter for the application buttons: a button no hotkey holds starts
// its own program on release.
bool ApplicationButtonFilter(BYTE virtualKey, bool up);

} // namespace device
