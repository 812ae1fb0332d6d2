// Finding the file a name given to the shell means (inside the shell floor).
#pragma once

#include "platform/text/wide.h"
#include "platform/types.h"

#include <optional>

namespace shell {

// The name part of a path (after its last backslash or slash).
WideView FileNameOf(WideView path);
// The text after the last dot of the name part, or empty.
WideView FileExtensionOf(WideView path);
// text without one pair of surrounding double quotes.
WideView Unquoted(WideView text);

// The existing device path a file name means, and its attributes. A path with a leading
// backslash is taken as it is; a relative one is looked for in directory (when not empty) and,
// when it is a bare name, in "\Windows". A name without an extension is also tried with ".exe".
// Nothing, with the first place's error (ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND, ...), when
// the name exists in none of them.
std::optional<WideStr> LocateFile(WideView file, WideView directory, DWORD& attributes);

} // namespace shell
