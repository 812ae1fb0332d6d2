// The files and registry values a new device folder starts with.
#pragma once

#include "platform/text/wide.h"

#include <string>
#include <string_view>

namespace device {

// The device paths of the built-in programs.
inline constexpr const WCHAR* kShellProgram = u"\\Windows\\shell32.exe";
inline constexpr const WCHAR* kNotesProgram = u"\\Windows\\notes.exe";
inline constexpr const WCHAR* kMessagingProgram = u"\\Windows\\tmail.exe";
inline constexpr const WCHAR* kContactsProgram = u"\\Windows\\contacts.exe";
inline constexpr const WCHAR* kCalculatorProgram = u"\\Windows\\calc.exe";
inline constexpr const WCHAR* kGameProgram = u"\\Windows\\lights.exe";
inline constexpr const WCHAR* kTalvoProgram = u"\\Program Files\\Talvo\\talvo.exe";

// The shell's own command for the Today screen's left soft key: it opens the Start launcher.
inline constexpr const WCHAR* kStartLauncherCommand =
    u"appman.exe -s BootApps :MSStart tpcutil.dll AMStart";

// Registry keys the Today screen reads its soft keys from.
inline constexpr const WCHAR* kRightSoftKeyKey = u"\\Software\\Microsoft\\home\\keys\\113";
inline constexpr const WCHAR* kLeftSoftKeyKey = u"\\SOFTWARE\\Microsoft\\Shell\\Rai\\:MSStart";

// Writes the files of the default image that the device's file system lacks (the platform
// must be started) and adds the image's registry values that the registry lacks; once all of it
// is in, marks the image installed (see platform::FinishImageInstall). Returns an empty string,
// or a description of what could not be written.
std::string InstallDefaultImage();

} // namespace device
