// WideString storage.
#include "talvo/util/wide_string.h"

#include "platform/text/wide.h"

void WideString::Assign(const WCHAR* newText) {
    // Copy first: newText may point into the buffer being replaced.
    WCHAR* copy = nullptr;
    LONG newLength = 0;
    if (newText) {
        newLength = static_cast<LONG>(WideLength(newText));
        copy = new WCHAR[static_cast<std::size_t>(newLength) + 1];
        WideCopy(copy, static_cast<std::size_t>(newLength) + 1, newText);
    }
    delete[] text;
    text = copy;
    length = newLength;
}
