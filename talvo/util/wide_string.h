// WideString: an owned, zero-terminated UTF-16 text with its length.
#pragma once

#include "platform/types.h"

class WideString {
public:
    WideString() = default;
    explicit WideString(const WCHAR* initial) { Assign(initial); }
    WideString(const WideString& other) { Assign(other.text); }
    WideString& operator=(const WideString& other) {
        if (this != &other)
            Assign(other.text);
        return *this;
    }
    WideString& operator=(const WCHAR* newText) {
        Assign(newText);
        return *this;
    }
    virtual ~WideString() { delete[] text; }

    // Copies text into a new buffer of length + 1 units and frees the old one; no text (null)
    // leaves no buffer and length 0.
    void Assign(const WCHAR* newText);

    // The text, or the empty text when there is no buffer.
    const WCHAR* Text() const { return text ? text : u""; }
    bool HasText() const { return text != nullptr; }
    LONG Length() const { return length; }

private:
    WCHAR* text = nullptr;
    LONG length = 0;
};
