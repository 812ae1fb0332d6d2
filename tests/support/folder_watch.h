// What is done in host folders while a test runs, as the host tells it (inotify): which folders
// were listed, which names were made in them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

class FolderWatch {
public:
    FolderWatch();
    ~FolderWatch();
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    // Watches one folder (not the folders inside it); false when the host refuses.
    bool Watch(const std::filesystem::path& folder);

    struct Happening {
        std::filesystem::path folder;
        std::string name; // empty when it happened to the folder itself
        std::uint32_t mask;
    };
    // What happened in the watched folders since the last call.
    std::vector<Happening> Take();

    // The folders that were listed (read as folders, not merely opened), of those taken.
    static std::vector<std::filesystem::path> Listed(const std::vector<Happening>& happenings);
    // The names made in a folder (created, not moved there), of those taken.
    static std::vector<std::string> Created(const std::vector<Happening>& happenings,
                                            const std::filesystem::path& folder);

private:
    int fd_ = -1;
    std::vector<std::pair<int, std::filesystem::path>> watches_;
};

} // namespace testing_support
