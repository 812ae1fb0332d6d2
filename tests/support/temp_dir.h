// A fresh host folder for one test, removed with everything in it when the test ends.
#pragma once

#include <filesystem>
#include <string>

namespace testing_support {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    // Writes a host file below the folder, creating the folders on the way.
    void WriteFile(const std::filesystem::path& relative, const std::string& bytes) const;
    std::string ReadFile(const std::filesystem::path& relative) const;

private:
    std::filesystem::path path_;
};

// A file beside the tests (tests/<relative>), for fixture files.
std::filesystem::path TestDataPath(const std::filesystem::path& relative);

} // namespace testing_support
