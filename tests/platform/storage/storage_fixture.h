// A device file system in a fresh host folder for each storage test, and host-side helpers.
#pragma once

#include "platform/storage/storage.h"
#include "tests/support/temp_dir.h"

#include <algorithm>
#include <csignal>
#include <gtest/gtest.h>
#include <string>
#include <sys/resource.h>
#include <vector>

class StorageTest : public ::testing::Test {
protected:
    // The layout of a device folder: the file system, and beside it the replacements' temporary
    // folder.
    StorageTest() {
        std::filesystem::create_directories(Fs());
        std::filesystem::create_directories(Temporaries());
        storage::SetRoot(Fs());
        storage::SetTemporaryFolder(Temporaries());
    }

    std::filesystem::path Fs() const { return temp_.Path() / "fs"; }
    std::filesystem::path Temporaries() const { return temp_.Path() / "tmp"; }
    std::filesystem::path Outside() const { return temp_.Path(); }
    void Write(const std::filesystem::path& relative, const std::string& bytes) const {
        temp_.WriteFile(std::filesystem::path("fs") / relative, bytes);
    }
    std::string Read(const std::filesystem::path& relative) const {
        return temp_.ReadFile(std::filesystem::path("fs") / relative);
    }
    bool Exists(const std::filesystem::path& relative) const {
        std::error_code ignored;
        return std::filesystem::exists(std::filesystem::symlink_status(Fs() / relative, ignored));
    }
    void MakeFolder(const std::filesystem::path& relative) const {
        std::filesystem::create_directories(Fs() / relative);
    }
    void MakeReadOnly(const std::filesystem::path& relative) const {
        std::filesystem::permissions(Fs() / relative,
                                     std::filesystem::perms::owner_write |
                                         std::filesystem::perms::group_write |
                                         std::filesystem::perms::others_write,
                                     std::filesystem::perm_options::remove);
    }
    // The names in a host folder of the device, sorted, to see that no temporary stayed behind.
    std::vector<std::string> Listing(const std::filesystem::path& relative = {}) const {
        std::vector<std::string> names;
        for (const auto& item : std::filesystem::directory_iterator(Fs() / relative))
            names.push_back(item.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    testing_support::TempDir temp_;
};

// Caps the size of files this process may write, as a full disk would; SIGXFSZ is ignored so
// that the write fails instead of ending the process.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = saved_;
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_{};
    void (*previous_)(int) = SIG_DFL;
};
