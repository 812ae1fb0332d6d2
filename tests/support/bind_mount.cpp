// Bind mounts for tests of folders that lead back into themselves.
#include "tests/support/bind_mount.h"

#include <sys/mount.h>

namespace testing_support {

BindMount::BindMount(const std::filesystem::path& from, const std::filesystem::path& to) : to_(to) {
    mounted_ = ::mount(from.c_str(), to.c_str(), nullptr, MS_BIND, nullptr) == 0;
}

BindMount::~BindMount() {
    if (mounted_)
        ::umount2(to_.c_str(), MNT_DETACH);
}

} // namespace testing_support
