// Host files: whole reads, atomic replacement through an unnamed file and rename, and a checked
// standard output.
#include "tools/host_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <random>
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

// The most links followed from OUT, as the kernel allows in a path.
constexpr int kMostLinks = 40;

std::string KindOf(mode_t mode) {
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISFIFO(mode))
        return "a named pipe (FIFO)";
    if (S_ISCHR(mode))
        return "a character device";
    if (S_ISBLK(mode))
        return "a block device";
    if (S_ISSOCK(mode))
        return "a socket";
    return "of another kind";
}

// The file that writing to OUT replaces: OUT itself, or what its links lead to.
struct Target {
    std::filesystem::path path;
    bool exists = false;
    mode_t mode = 0;
    // Empty when the file may be written.
    std::string error;
};

Target FindTarget(const std::string& out) {
    Target target{.path = out};
    if (out.empty()) {
        errno = ENOENT;
        target.error = Reason("cannot write", out);
        return target;
    }
    for (int links = 0;; ++links) {
        struct stat info;
        if (::lstat(target.path.c_str(), &info) != 0) {
            // A missing name is made; a missing folder is told when the file is created in it.
            if (errno != ENOENT)
                target.error = Reason("cannot write", out);
            break;
        }
        if (S_ISREG(info.st_mode)) {
            target.exists = true;
            target.mode = info.st_mode & 07777;
            break;
        }
        if (!S_ISLNK(info.st_mode)) {
            target.error =
                "cannot write " + out + ": " +
                (links == 0 ? "it is " : "it links to " + target.path.string() + ", which is ") +
                KindOf(info.st_mode) + ", not a regular file";
            break;
        }
        std::error_code failed;
        const std::filesystem::path next = std::filesystem::read_symlink(target.path, failed);
        if (failed || links == kMostLinks) {
            errno = failed ? failed.value() : ELOOP;
            target.error = Reason("cannot write", out);
            break;
        }
        // A relative link is read from the link's own folder.
        target.path = next.is_absolute() ? next : target.path.parent_path() / next;
    }
    if (target.error.empty() && target.path.filename().empty()) {
        errno = EISDIR;
        target.error = Reason("cannot write", out);
    }
    return target;
}

std::filesystem::path FolderOf(const std::filesystem::path& path) {
    return path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
}

// A hidden name beside the target, ending in suffix, for the new file until it is renamed.
std::filesystem::path HiddenName(const std::filesystem::path& target, const std::string& suffix) {
    return target.parent_path() / ("." + target.filename().string() + "." + suffix);
}

std::string RandomSuffix() {
    static constexpr char kLetters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static std::random_device device;
    std::string suffix(6, ' ');
    for (char& letter : suffix)
        letter = kLetters[device() % (sizeof kLetters - 1)];
    return suffix;
}

// Gives the unnamed file behind fd the name, which must not exist yet.
bool LinkUnnamed(int fd, const std::filesystem::path& name) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
        return true;
    // Without /proc the descriptor is linked by itself, which only a privileged process may do.
    const int error = errno;
    if (error == ENOENT && ::access("/proc/self/fd", F_OK) != 0)
        return ::linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0;
    errno = error;
    return false;
}

// Writes, sets the mode and flushes the new file to the disk before it is given any name.
std::string Fill(int fd, std::string_view bytes, mode_t mode, const std::string& out) {
    if (!WriteAll(fd, bytes) || ::fchmod(fd, mode) != 0 || ::fsync(fd) != 0)
        return Reason("cannot write", out);
    return {};
}

// The unnamed file: written whole, then linked at a hidden name and renamed over the target. Only
// between those two calls does it have a name of its own, and it is complete by then.
std::string ReplaceThroughUnnamed(int fd, const Target& target, std::string_view bytes,
                                  const std::string& out) {
    std::string error = Fill(fd, bytes, target.exists ? target.mode : NewFileMode(), out);
    if (!error.empty()) {
        ::close(fd);
        return error;
    }
    // A missing target gets the file's name at once, and nothing needs renaming; when another
    // file took the name meanwhile, it is replaced as an old one is.
    if (!target.exists && LinkUnnamed(fd, target.path)) {
        ::close(fd);
        return {};
    }
    if (!target.exists && errno != EEXIST)
        error = Reason("cannot create", out);
    std::filesystem::path temporary;
    for (int attempt = 0; error.empty(); ++attempt) {
        temporary = HiddenName(target.path, RandomSuffix());
        if (LinkUnnamed(fd, temporary))
            break;
        if (errno != EEXIST || attempt == 100)
            error = Reason("cannot create a file beside", out);
    }
    ::close(fd);
    if (!error.empty())
        return error;
    if (::rename(temporary.c_str(), target.path.c_str()) != 0) {
        error = Reason("cannot replace", out);
        ::unlink(temporary.c_str());
    }
    return error;
}

// A named temporary, where an unnamed one cannot be made: it stays behind only when the process is
// killed before the rename.
std::string ReplaceThroughNamed(const Target& target, std::string_view bytes,
                                const std::string& out) {
    std::string temporary = HiddenName(target.path, "XXXXXX").string();
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return Reason("cannot create a file beside", out);
    std::string error = Fill(fd, bytes, target.exists ? target.mode : NewFileMode(), out);
    if (::close(fd) != 0 && error.empty())
        error = Reason("cannot write", out);
    if (error.empty() && ::rename(temporary.c_str(), target.path.c_str()) != 0)
        error = Reason("cannot replace", out);
    if (!error.empty())
        ::unlink(temporary.c_str());
    return error;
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

std::string WriteHostFileAtomically(const std::string& path, std::string_view bytes,
                                    HostTemporary temporary) {
    if (path == "-") {
        if (!WriteAll(STDOUT_FILENO, bytes))
            return Reason("cannot write", "standard output");
        return {};
    }
    const Target target = FindTarget(path);
    if (!target.error.empty())
        return target.error;
    // The messages name the file the user gave, and the one written when a link led elsewhere.
    const std::string name =
        target.path == path ? path : path + " (a link to " + target.path.string() + ")";
    if (temporary == HostTemporary::Unnamed) {
        // The new file is made in the target's folder, so that its link and the rename stay on
        // one file system.
        const int fd =
            ::open(FolderOf(target.path).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
        if (fd >= 0)
            return ReplaceThroughUnnamed(fd, target, bytes, name);
        // A file system without unnamed files says EOPNOTSUPP; a kernel older than them takes the
        // flag for O_DIRECTORY alone and says EISDIR. Only there is a named file used.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            return Reason("cannot create a file beside", name);
    }
    return ReplaceThroughNamed(target, bytes, name);
}

HostOutput::HostOutput(int fd, std::string name) : fd_(fd), name_(std::move(name)) {
    setp(buffer_.data(), buffer_.data() + buffer_.size());
}

HostOutput::~HostOutput() {
    Drain();
}

bool HostOutput::Drain() {
    if (!error_.empty())
        return false;
    if (!WriteAll(fd_, std::string_view(pbase(), static_cast<std::size_t>(pptr() - pbase())))) {
        error_ = Reason("cannot write", name_);
        return false;
    }
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    return true;
}

HostOutput::int_type HostOutput::overflow(int_type c) {
    if (!Drain())
        return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

int HostOutput::sync() {
    return Drain() ? 0 : -1;
}
