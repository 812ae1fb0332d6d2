// The menu file format ("default.menu", "left.menu"): records of 32-bit little-endian words and
// UTF-16 little-endian texts, in pre-order, each level closed by a zero word.
#pragma once

#include "platform/text/wide.h"
#include "platform/types.h"

#include <memory>
#include <vector>

class MenuItem;
enum class MenuItemKind : LONG;

// A record holds size, kind, the caption and its terminator, the path (with "%" and the
// parameter when there is one) and its terminator, and two padding bytes when the parameter is
// empty: 14 + 2 x (caption + path + parameter) bytes.
constexpr DWORD kMenuRecordMinSize = 14;
constexpr DWORD kMenuRecordMaxSize = 648;
// The most UTF-16 units caption, path and parameter may hold together.
constexpr int kMenuRecordTextLimit = static_cast<int>(kMenuRecordMaxSize - kMenuRecordMinSize) / 2;
// Pop-ups nest at most this deep below a root. A file nested deeper is damaged there, and the
// writer refuses a tree that would make one, so that whatever is written can be read back.
constexpr int kMenuDepthLimit = 256;

// The unit that ends a record's path and starts its parameter.
constexpr WCHAR kMenuParameterMark = u'%';
// Whether a path comes back from the menu file as it went in: one that holds the parameter mark
// would end there on reading, and the rest of it would become the parameter.
inline bool PathFitsMenuFile(const WCHAR* path) {
    return !path || !WideFindChar(path, kMenuParameterMark);
}

// The size of the item's record in bytes; more than kMenuRecordMaxSize for an item whose texts
// are too long to be stored.
DWORD MenuRecordSize(const MenuItem& item);

// Writes the item's record into buffer and returns its size, or returns 0 and writes nothing
// when the record is longer than capacity.
DWORD EncodeMenuRecord(const MenuItem& item, BYTE* buffer, DWORD capacity);
// The same with the record's kind given rather than the item's own.
DWORD EncodeMenuRecord(const MenuItem& item, MenuItemKind kind, BYTE* buffer, DWORD capacity);

// Builds a new item from the bytes of a record that follow its size word. Null when the caption
// or the path is not terminated inside them, or when the texts would not fit the record's
// size together with the padding a record of them carries.
std::unique_ptr<MenuItem> DecodeMenuRecord(const BYTE* bytes, DWORD count);

// Whether the menu file at path is there but cannot be opened for reading: no right to read it,
// a folder in its place, a fault of the store. Such a file still holds the user's menu, so it is
// kept, and the default menu stands in for it; a missing file is not unreadable.
bool MenuFileUnreadable(const WCHAR* path);

// Reads an open file's bytes in order, through a buffer so that a record costs no call of its own.
class MenuFileInput {
public:
    explicit MenuFileInput(HANDLE file) : file_(file), buffer_(kBufferSize) {}
    // Reads bytes already in memory (a host tool's copy of a file) as if they were the file.
    MenuFileInput(const BYTE* bytes, DWORD count)
        : file_(nullptr), buffer_(bytes, bytes + count), end_(count), ended_(true) {}
    // Reads exactly count bytes; false when the file ends first or a read fails.
    bool Read(void* destination, DWORD count);
    // Reads a 32-bit little-endian word.
    bool ReadWord(DWORD& word);

private:
    static constexpr DWORD kBufferSize = 64 * 1024;
    bool Fill();

    HANDLE file_;
    std::vector<BYTE> buffer_;
    DWORD start_ = 0;
    DWORD end_ = 0;
    bool ended_ = false;
};

// Appends a 32-bit little-endian word.
void AppendMenuWord(std::vector<BYTE>& bytes, DWORD word);
