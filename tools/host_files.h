// Host files for the host tools: read whole, replaced atomically, and standard output that
// tells when it could not be written.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <streambuf>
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

// How the new bytes wait on the disk until they take the old file's place.
enum class HostTemporary {
    // A file with no name in the target's folder, given one only once it is written and flushed,
    // so that a write that fails or a process that is killed leaves nothing behind. Where the
    // file system cannot make such a file, a named one is used instead.
    Unnamed,
    // A hidden file of a unique name beside the target, removed when the write fails; a process
    // killed while writing it leaves it there.
    Named,
};

// Replaces the file at path with bytes: they go to a new file in the same folder, which is flushed
// and then renamed over the old one, so that a reader sees the old file or the new one and never
// a part. A symbolic link at path is followed to the file it names, which is replaced (or made,
// when its folder exists) while the link stays; a name that is neither a regular file nor
// missing (a folder, a FIFO, a device) is refused and left as it is. The new file keeps the old
// one's permissions (a new one gets the usual ones). "-" writes standard output instead. An empty
// string when it worked, else why not; the old file is left as it was then.
std::string WriteHostFileAtomically(const std::string& path, std::string_view bytes,
                                    HostTemporary temporary = HostTemporary::Unnamed);

// A buffer over a descriptor for the tools' printed text (standard output), written out as it
// fills and when flushed. It remembers the first write that failed, so that the command can say
// why its text was lost instead of ending as if it had been printed.
class HostOutput : public std::streambuf {
public:
    // name is the descriptor's name in messages ("standard output").
    HostOutput(int fd, std::string name);
    // Writes what is left; a command that cares whether it arrived flushes first.
    ~HostOutput() override;
    HostOutput(const HostOutput&) = delete;
    HostOutput& operator=(const HostOutput&) = delete;

    // Empty while every write worked, else what failed and why.
    const std::string& Error() const { return error_; }

protected:
    int_type overflow(int_type c) override;
    int sync() override;

private:
    bool Drain();

    int fd_;
    std::string name_;
    std::string error_;
    std::array<char, 64 * 1024> buffer_;
};
