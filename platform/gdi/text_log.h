// A record of the texts drawn through a DC, for code that must tell what was drawn without
// reading pixels back (the menus keep what each owner-drawn entry shows this way).
#pragma once

#include "platform/gdi/gdi.h"

#include <string>
#include <vector>

namespace gdi {

// One text as the caller passed it to the text call ("&" prefixes included), and the box it was
// laid out in, in the DC's coordinates, before any clipping.
struct DrawnText {
    std::u16string text;
    RECT box{};
};
using TextLog = std::vector<DrawnText>;

// While a DC carries a log, DrawTextW (other than DT_CALCRECT) and ExtTextOutW append each
// non-empty text they draw through it, in drawing order. A null log stops the recording. The log
// must outlive its use; deleting the DC drops it. False (ERROR_INVALID_HANDLE) when dc is not a DC.
bool SetTextLog(HDC dc, TextLog* log);

} // namespace gdi
