// A host folder mounted a second time at another place for the length of a test, the one way
// the host can make a folder lead back into itself without a symbolic link.
#pragma once

#include <filesystem>

namespace testing_support {

class BindMount {
public:
    // Mounts from at to (an existing empty folder). Mounting needs privileges the host may not
    // grant; Mounted() tells whether it happened.
    BindMount(const std::filesystem::path& from, const std::filesystem::path& to);
    // Detaches the mount, so that the folder can be removed.
    ~BindMount();
    BindMount(const BindMount&) = delete;
    BindMount& operator=(const BindMount&) = delete;

    bool Mounted() const { return mounted_; }

private:
    std::filesystem::path to_;
    bool mounted_ = false;
};

} // namespace testing_support
