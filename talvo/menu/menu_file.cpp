// The menu file's records: encoding, decoding, and the buffered reading of a file.
#include "talvo/menu/menu_file.h"

#include "platform/storage/storage.h"
#include "talvo/menu/menu_item.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace {

// Turns menu items into records and back, and reads a file's bytes through a refillable buffer.
// Words and text units are written byte by byte, low byte first, so the file is the same on any
// host. Encoding measures the record first and writes only if it fits; decoding checks the
// terminators and lengths before it builds an item. The size word belongs to the record on
// writing, but the decoder expects the bytes after it.
void PutWord(BYTE*& out, DWORD word) {
    for (int shift = 0; shift < 32; shift += 8)
        *out++ = static_cast<BYTE>(word >> shift);
}

void PutUnits(BYTE*& out, const WCHAR* text, LONG length) {
    for (LONG i = 0; i < length; ++i) {
        *out++ = static_cast<BYTE>(text[i]);
        *out++ = static_cast<BYTE>(text[i] >> 8);
    }
}

void PutUnit(BYTE*& out, WCHAR unit) {
    PutUnits(out, &unit, 1);
}

// The offset of the first zero unit at or after from, or units when there is none.
DWORD FindTerminator(const WCHAR* text, DWORD from, DWORD units) {
    // The bound is tested first, so text[units] is not read.
    while (from < units && text[from] != 0)
        ++from;
    return from;
}

} // namespace

DWORD MenuRecordSize(const MenuItem& item) {
    // Summed in 64 bits, so that long texts cannot wrap round to a small size that would pass the
    // encoder's capacity check.
    const std::uint64_t units = static_cast<std::uint64_t>(item.caption.Length()) +
                                static_cast<std::uint64_t>(item.path.Length()) +
                                static_cast<std::uint64_t>(item.parameter.Length());
    // Caption "Run", path "a.exe" and no parameter make 14 + 2 x 8 = 30 bytes.
    const std::uint64_t size = kMenuRecordMinSize + 2 * units;
    return size > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<DWORD>(size);
}

DWORD EncodeMenuRecord(const MenuItem& item, BYTE* buffer, DWORD capacity) {
    return EncodeMenuRecord(item, item.kind, buffer, capacity);
}

DWORD EncodeMenuRecord(const MenuItem& item, MenuItemKind kind, BYTE* buffer, DWORD capacity) {
    const DWORD size = MenuRecordSize(item);
    // The one capacity check: the Put helpers advance out without looking at the buffer's end.
    if (size > capacity)
        return 0;
    BYTE* out = buffer;
    PutWord(out, size);
    PutWord(out, static_cast<DWORD>(kind));
    PutUnits(out, item.caption.Text(), item.caption.Length());
    PutUnit(out, 0);
    PutUnits(out, item.path.Text(), item.path.Length());
    const bool hasParameter = item.parameter.Length() > 0;
    if (hasParameter) {
        PutUnit(out, u'%');
        PutUnits(out, item.parameter.Text(), item.parameter.Length());
    }
    PutUnit(out, 0);
    // Takes the place of the absent "%", so the fixed part is 14 bytes with or without a
    // parameter.
    if (!hasParameter)
        PutUnit(out, 0);
    return size;
}

std::unique_ptr<MenuItem> DecodeMenuRecord(const BYTE* bytes, DWORD count) {
    // At least the kind word must be there. The upper bound of 644 bytes leaves at most 320 units
    // after it, which fit the 324 of text.
    if (count < 4 || count > kMenuRecordMaxSize - 4)
        return nullptr;
    const DWORD kindWord = static_cast<DWORD>(bytes[0]) | (static_cast<DWORD>(bytes[1]) << 8) |
                           (static_cast<DWORD>(bytes[2]) << 16) |
                           (static_cast<DWORD>(bytes[3]) << 24);
    WCHAR text[kMenuRecordMaxSize / 2];
    // An odd last byte is dropped.
    const DWORD units = (count - 4) / 2;
    if constexpr (std::endian::native == std::endian::little) {
        // The file's units are already in the host's order.
        std::memcpy(text, bytes + 4, static_cast<std::size_t>(units) * 2);
    } else {
        for (DWORD i = 0; i < units; ++i)
            text[i] = static_cast<WCHAR>(bytes[4 + 2 * i] | (bytes[5 + 2 * i] << 8));
    }

    const DWORD captionEnd = FindTerminator(text, 0, units);
    // Without a terminator in range the text could not be used as a string.
    if (captionEnd == units)
        return nullptr;
    const DWORD restStart = captionEnd + 1;
    const DWORD restEnd = FindTerminator(text, restStart, units);
    if (restEnd == units)
        return nullptr;

    WCHAR* rest = text + restStart;
    const DWORD restLength = restEnd - restStart;
    DWORD pathLength = restLength;
    DWORD parameterLength = 0;
    const WCHAR* parameter = u"";
    // Splits at the first "%": "a.exe%-x%1" gives path "a.exe" and parameter "-x%1". The mark is
    // overwritten with a terminator, so both parts are strings inside text.
    if (WCHAR* percent = WideFindChar(rest, u'%')) {
        pathLength = static_cast<DWORD>(percent - rest);
        parameterLength = restLength - pathLength - 1;
        *percent = 0;
        parameter = percent + 1;
    }
    // A record too short for its own texts and padding could not be written back as it is.
    const DWORD needed = kMenuRecordMinSize + 2 * (captionEnd + pathLength + parameterLength);
    // count leaves out the size word, hence the 4. The 30-byte record of "Run" and "a.exe" arrives
    // as count 26 and needs 14 + 2 x 8 = 30, so it passes; without its padding, count 24 would be
    // refused.
    if (needed > count + 4)
        return nullptr;
    return std::make_unique<MenuItem>(text, rest, parameter,
                                      static_cast<MenuItemKind>(static_cast<LONG>(kindWord)));
}

bool MenuFileUnreadable(const WCHAR* path) {
    if (!path || !*path)
        return false;
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        CloseHandle(file);
        return false;
    }
    const DWORD error = GetLastError();
    // Any other error counts as unreadable, including a sharing violation while another program
    // has the file open for writing.
    return error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND;
}

bool MenuFileInput::Fill() {
    // Set from the start for bytes in memory, so the null file_ is not passed to ReadFile.
    if (ended_)
        return false;
    DWORD read = 0;
    // Success with zero bytes read is the end of the file. A failed read ends the input in the
    // same way, and later calls do not try again.
    if (!ReadFile(file_, buffer_.data(), kBufferSize, &read, nullptr) || read == 0) {
        ended_ = true;
        return false;
    }
    start_ = 0;
    end_ = read;
    return true;
}

bool MenuFileInput::Read(void* destination, DWORD count) {
    BYTE* out = static_cast<BYTE*>(destination);
    while (count > 0) {
        // On failure the bytes already copied stay in destination and are used up, so the caller
        // must discard them.
        if (start_ == end_ && !Fill())
            return false;
        // A request that crosses the buffer's end is met in pieces: with 3 bytes left, a 4-byte
        // word takes 3, refills, then takes 1.
        const DWORD piece = std::min(count, end_ - start_);
        std::memcpy(out, buffer_.data() + start_, piece);
        start_ += piece;
        out += piece;
        count -= piece;
    }
    return true;
}

bool MenuFileInput::ReadWord(DWORD& word) {
    BYTE bytes[4];
    if (!Read(bytes, 4))
        return false;
    word = static_cast<DWORD>(bytes[0]) | (static_cast<DWORD>(bytes[1]) << 8) |
           (static_cast<DWORD>(bytes[2]) << 16) | (static_cast<DWORD>(bytes[3]) << 24);
    return true;
}

void AppendMenuWord(std::vector<BYTE>& bytes, DWORD word) {
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<BYTE>(word >> shift));
}
