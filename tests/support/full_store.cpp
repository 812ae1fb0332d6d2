// The full store of the tests: a size-limited tmpfs, filled by one file.
#include "tests/support/full_store.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/mount.h>
#include <unistd.h>
#include <vector>

namespace testing_support {

namespace {

constexpr const char* kFiller = ".filler";

} // namespace

FullStore::FullStore(const std::filesystem::path& at, std::size_t bytes) : at_(at) {
    const std::string options = "size=" + std::to_string(bytes);
    mounted_ = ::mount("tmpfs", at.c_str(), "tmpfs", 0, options.c_str()) == 0;
}

FullStore::~FullStore() {
    if (mounted_)
        ::umount2(at_.c_str(), MNT_DETACH);
}

bool FullStore::Fill() {
    const int fd = ::open((at_ / kFiller).c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (fd < 0)
        return false;
    const std::vector<char> block(4096, 'f');
    // The store is full once a single byte no longer fits.
    bool full = false;
    for (std::size_t size = block.size(); !full;) {
        const ssize_t written = ::write(fd, block.data(), size);
        if (written >= 0)
            continue;
        if (errno != ENOSPC)
            break;
        if (size == 1)
            full = true;
        else
            size = 1;
    }
    ::close(fd);
    return full;
}

void FullStore::Free() {
    std::filesystem::remove(at_ / kFiller);
}

} // namespace testing_support
