// A full store for the length of a test: a small memory file system mounted at a folder and
// filled to its last block, so that every write into it fails as on a device whose storage has
// no room left.
#pragma once

#include <cstddef>
#include <filesystem>

namespace testing_support {

class FullStore {
public:
    // Mounts a file system of `bytes` at `at` (an existing empty folder). Mounting needs
    // privileges the host may not grant; Mounted() tells whether it happened.
    FullStore(const std::filesystem::path& at, std::size_t bytes);
    // Detaches the mount, and with it everything written into it.
    ~FullStore();
    FullStore(const FullStore&) = delete;
    FullStore& operator=(const FullStore&) = delete;

    bool Mounted() const { return mounted_; }
    // Takes up the room that is left with one file; false when the store did not fill.
    bool Fill();
    // Gives that room back.
    void Free();

private:
    std::filesystem::path at_;
    bool mounted_ = false;
};

} // namespace testing_support
