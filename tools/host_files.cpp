// Host files: whole reads and atomic replacement through a temporary file and rename.
#include "tools/host_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Reads a host file or standard input into one string, and replaces a file by filling a temporary
// one beside it and renaming that over the target. Reading and writing loop over the system calls
// until all bytes have passed. Messages take their reason from errno, so each is built right after
// the failing call, before closing or unlinking can change it.
std::string Reason(const std::string& what, const std::string& path) {
    return what + " " + path + ": " + std::strerror(errno);
}

bool ReadAll(int fd, std::string& bytes) {
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        // Checked before appending, so the string never grows past the limit; exactly the limit
        // still passes.
        if (bytes.size() + static_cast<std::size_t>(got) > kHostFileLimit) {
            errno = EFBIG;
            return false;
        }
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
}

// write() may take only a part, so each round offers what is left: of 100 bytes with 60 taken, the
// next call gets 40.
bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t put = ::write(fd, bytes.data(), bytes.size());
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(put));
    }
    return true;
}

// The mask can only be read by setting it, hence the second call that puts it back. A mask of 022
// gives 0644.
mode_t NewFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

} // namespace

HostFile ReadHostFile(const std::string& path) {
    HostFile file;
    if (path == "-") {
        if (!ReadAll(STDIN_FILENO, file.bytes))
            file.error = Reason("cannot read", "standard input");
        return file;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        file.error = Reason("cannot open", path);
        return file;
    }
    struct stat info;
    if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        errno = EISDIR;
        file.error = Reason("cannot read", path);
    } else if (!ReadAll(fd, file.bytes)) {
        file.error = Reason("cannot read", path);
    }
    ::close(fd);
    // A read that fails halfway leaves a part behind, which must not pass for the file.
    if (!file.error.empty())
        file.bytes.clear();
    return file;
}

std::string WriteHostFileAtomically(const std::string& path, std::string_view bytes) {
    if (path == "-") {
        if (!WriteAll(STDOUT_FILENO, bytes))
            return Reason("cannot write", "standard output");
        return {};
    }
    const std::filesystem::path target(path);
    if (target.filename().empty()) {
        errno = EISDIR;
        return Reason("cannot write", path);
    }
    // The temporary file is hidden and beside the target, so the rename stays on one file system.
    std::string temporary =
        (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return Reason("cannot create a file beside", path);
    struct stat old;
    const mode_t mode = ::stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : NewFileMode();
    std::string error;
    // mkstemp() gives access to the owner alone, so the final mode is set here. The flush has to
    // come before the rename, or the new name could stand for data not yet on disk.
    if (!WriteAll(fd, bytes) || ::fchmod(fd, mode) != 0 || ::fsync(fd) != 0)
        error = Reason("cannot write", temporary);
    if (::close(fd) != 0 && error.empty())
        error = Reason("cannot write", temporary);
    if (error.empty() && ::rename(temporary.c_str(), path.c_str()) != 0)
        error = Reason("cannot replace", path);
    if (!error.empty())
        ::unlink(temporary.c_str());
    return error;
}
