// Host files for the host tools: read whole, and replaced atomically.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The largest file read; a menu file this size would already hold millions of entries.
constexpr std::size_t kHostFileLimit = 256u << 20;

struct HostFile {
    std::string bytes;
    // Empty when the file was read.
    std::string error;
};
// Reads a file whole; "-" reads standard input.
HostFile ReadHostFile(const std::string& path);

// Replaces the file at path with bytes: they go to a new file of a unique name beside it, which is
// flushed and then renamed over the old one, so that a reader sees the old file or the new one
// and never a part. The new file keeps the old one's permissions (a new one gets the usual ones).
// "-" writes standard output instead. An empty string when it worked, else why not; the old
// file is left as it was then.
std::string WriteHostFileAtomically(const std::string& path, std::string_view bytes);
