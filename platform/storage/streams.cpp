// The wide C run-time file streams, buffered by the host's stdio on a descriptor we opened.
#include "platform/storage/host_fs.h"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>

// Gives device code wide-text streams on top of host FILE objects. _wfopen parses the mode, opens
// a descriptor through storage::detail::OpenFile and wraps it with fdopen; the WFILE it returns
// belongs to the caller until fclose frees it. Reads and writes first call TurnTo, which uses the
// stored direction to put the needed flush or seek between them, while fseek, and fflush after
// writing, reset that direction. Only fgetws and fputws convert between bytes and 16-bit units;
// fread and fwrite pass bytes through unchanged.
struct WFILE {
    enum class Direction { None, Reading, Writing };

    std::FILE* file = nullptr;
    bool binary = false;
    Direction direction = Direction::None;
};

namespace {

struct StreamMode {
    DWORD disposition;
    bool read;
    bool write;
    bool append;
    bool binary;
    // fdopen neither creates nor truncates a file, so that is left to disposition; this string
    // only has to agree with the descriptor's access.
    const char* hostMode;
};

// The first letter alone picks the disposition. "r+b" gives OPEN_EXISTING, read, write and binary,
// with host mode "r+". An empty mode ends in the default case, so the loop cannot start past the
// terminator.
std::optional<StreamMode> ParseMode(const WCHAR* mode) {
    StreamMode parsed{};
    switch (mode[0]) {
    case u'r':
        parsed = {OPEN_EXISTING, true, false, false, false, "r"};
        break;
    case u'w':
        parsed = {CREATE_ALWAYS, false, true, false, false, "w"};
        break;
    case u'a':
        parsed = {OPEN_ALWAYS, false, true, true, false, "a"};
        break;
    default:
        return std::nullopt;
    }
    bool update = false;
    for (const WCHAR* c = mode + 1; *c; ++c) {
        if (*c == u'+')
            update = true;
        else if (*c == u'b')
            parsed.binary = true;
        else if (*c != u't')
            return std::nullopt;
    }
    if (update) {
        parsed.read = parsed.write = true;
        parsed.hostMode = mode[0] == u'r' ? "r+" : mode[0] == u'w' ? "w+" : "a+";
    }
    return parsed;
}

// Standard streams need a flush or a seek between writing and reading; callers of the device's
// run-time do not always make one, so the stream makes it itself.
void TurnTo(WFILE* stream, WFILE::Direction direction) {
    if (stream->direction == direction)
        return;
    // From None nothing is pending. The zero-distance seek keeps the position but clears the
    // end-of-file mark.
    if (stream->direction == WFILE::Direction::Writing)
        std::fflush(stream->file);
    else if (stream->direction == WFILE::Direction::Reading)
        std::fseek(stream->file, 0, SEEK_CUR);
    stream->direction = direction;
}

// The next unit, or -1 at the end. Binary streams hold 16-bit little-endian units (an odd
// byte at the end is no unit); text streams hold one byte a unit, with CR LF read as LF.
int ReadUnit(WFILE* stream) {
    // The caller must hold the FILE's lock, since getc_unlocked takes none. The int result keeps
    // -1 apart from the unit 0xFFFF.
    std::FILE* file = stream->file;
    const int first = getc_unlocked(file);
    if (first == EOF)
        return -1;
    if (stream->binary) {
        const int second = getc_unlocked(file);
        return second == EOF ? -1 : first | (second << 8);
    }
    if (first != '\r')
        return first;
    const int next = getc_unlocked(file);
    if (next == '\n')
        return '\n';
    // Put back for the next call, so CR CR LF reads as CR and then LF.
    if (next != EOF)
        std::ungetc(next, file);
    return '\r';
}

void SetErrorFromErrno(DWORD otherwise) {
    // Callers clear errno before the host call; otherwise a value left by an older failure could
    // be reported here.
    SetLastError(errno == 0 || errno == EIO ? otherwise : storage::detail::ErrorFromErrno(errno));
}

} // namespace

WFILE* _wfopen(LPCWSTR path, LPCWSTR mode) {
    if (!path || !mode) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto parsed = ParseMode(mode);
    if (!parsed) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto fd = storage::detail::OpenFile(path, parsed->read, parsed->write, parsed->disposition,
                                        parsed->append);
    if (!fd)
        return nullptr;
    auto stream = std::make_unique<WFILE>();
    stream->binary = parsed->binary;
    stream->file = ::fdopen(fd->Get(), parsed->hostMode);
    if (!stream->file) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // From here the FILE owns the descriptor and std::fclose closes it, so fd must give it up;
    // until fdopen succeeds, fd keeps it.
    fd->Release();
    return stream.release();
}

int fclose(WFILE* stream) {
    if (!stream)
        return EOF;
    // The WFILE is freed even when the host close fails, so the caller must not use the stream
    // again either way.
    std::unique_ptr<WFILE> owned(stream);
    errno = 0;
    if (std::fclose(owned->file) != 0) {
        SetErrorFromErrno(ERROR_WRITE_FAULT);
        return EOF;
    }
    return 0;
}

WCHAR* fgetws(WCHAR* buffer, int count, WFILE* stream) {
    if (!buffer || !stream || count <= 0)
        return nullptr;
    TurnTo(stream, WFILE::Direction::Reading);
    std::FILE* file = stream->file;
    ::flockfile(file);
    int stored = 0;
    // The loop below would store nothing and return null as if the file had ended, so one byte is
    // peeked at instead.
    if (count == 1) {
        // Nothing fits but the terminator; the end of the file still shows.
        const int next = getc_unlocked(file);
        if (next != EOF)
            std::ungetc(next, file);
        ::funlockfile(file);
        if (next == EOF)
            return nullptr;
        buffer[0] = 0;
        return buffer;
    }
    // With count 5, "abcdef" and a line feed come back as "abcd", then "ef" with the line feed.
    while (stored < count - 1) {
        const int unit = ReadUnit(stream);
        if (unit < 0)
            break;
        buffer[stored++] = static_cast<WCHAR>(unit);
        if (unit == '\n')
            break;
    }
    ::funlockfile(file);
    if (stored == 0)
        return nullptr;
    buffer[stored] = 0;
    return buffer;
}

int fputws(const WCHAR* text, WFILE* stream) {
    if (!text || !stream)
        return EOF;
    TurnTo(stream, WFILE::Direction::Writing);
    std::string bytes;
    for (const WCHAR* c = text; *c; ++c) {
        // U+0441 is written as 0x41 0x04 to a binary stream and as '?' to a text one. A line feed
        // gets no CR in either.
        if (stream->binary) {
            bytes += static_cast<char>(*c & 0xFF);
            bytes += static_cast<char>(*c >> 8);
        } else {
            bytes += *c <= 0xFF ? static_cast<char>(*c) : '?';
        }
    }
    errno = 0;
    if (std::fwrite(bytes.data(), 1, bytes.size(), stream->file) != bytes.size()) {
        SetErrorFromErrno(ERROR_WRITE_FAULT);
        return EOF;
    }
    return 0;
}

std::size_t fread(void* buffer, std::size_t size, std::size_t count, WFILE* stream) {
    if (!buffer || !stream || size == 0)
        return 0;
    TurnTo(stream, WFILE::Direction::Reading);
    // Counts whole elements only, and CR LF stays two bytes even in a text stream.
    return std::fread(buffer, size, count, stream->file);
}

std::size_t fwrite(const void* buffer, std::size_t size, std::size_t count, WFILE* stream) {
    if (!buffer || !stream || size == 0)
        return 0;
    TurnTo(stream, WFILE::Direction::Writing);
    errno = 0;
    const std::size_t written = std::fwrite(buffer, size, count, stream->file);
    if (written != count)
        SetErrorFromErrno(ERROR_WRITE_FAULT);
    return written;
}

int fseek(WFILE* stream, long offset, int origin) {
    if (!stream || (origin != SEEK_SET && origin != SEEK_CUR && origin != SEEK_END))
        return -1;
    // A seek already satisfies stdio's rule, so the next transfer may go either way without
    // another step.
    stream->direction = WFILE::Direction::None;
    return std::fseek(stream->file, offset, origin) == 0 ? 0 : -1;
}

long ftell(WFILE* stream) {
    return stream ? std::ftell(stream->file) : -1L;
}

int feof(WFILE* stream) {
    return stream ? std::feof(stream->file) : 0;
}

int fflush(WFILE* stream) {
    if (!stream)
        return EOF;
    // The reading direction is kept, so a write that follows still gets its seek from TurnTo.
    if (stream->direction == WFILE::Direction::Writing)
        stream->direction = WFILE::Direction::None;
    errno = 0;
    if (std::fflush(stream->file) != 0) {
        SetErrorFromErrno(ERROR_WRITE_FAULT);
        return EOF;
    }
    return 0;
}

// Chosen for a literal nullptr and flushes all the host's output streams; a null WFILE pointer
// variable gets EOF from the other overload.
int fflush(std::nullptr_t) {
    return std::fflush(nullptr) == 0 ? 0 : EOF;
}
