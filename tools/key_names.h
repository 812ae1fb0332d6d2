// The device's keys by name in the tools' texts: the names its scripts give them (softleft,
// app1, action, ...), written with capitals for reading (SoftLeft, App1, Action) and read in any
// case; a letter or digit key by its character; any other key by its virtual-key code.
#pragma once

#include "platform/types.h"

#include <optional>
#include <string>
#include <string_view>

// The key of a name as a script names it, in any case: a button or key name, one letter or digit
// (the key that types it), or a virtual-key code from 1 to 255 in decimal or with 0x. So "5" is
// the digit key 5 (code 0x35), and "10" the code 10. Nothing for any other word.
std::optional<BYTE> KeyOfName(std::string_view name);

// The name of a key: "App1", "A", "5", or "0xNN" for a key with no name.
std::string NameOfKey(BYTE key);
