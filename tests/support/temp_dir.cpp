// Temporary folders and fixture files for tests.
#include "tests/support/temp_dir.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace testing_support {

// Each TempDir makes a folder of its own in the system's temporary directory and deletes it with
// its contents when destroyed; TestDataPath points at fixtures.
TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "talvo-test-XXXXXX").string();
    // Replaces the X characters in place, so afterwards the string holds the real name.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary folder");
    path_ = pattern;
}

TempDir::~TempDir() {
    // With an error code remove_all reports no failure by throwing, which a destructor must not
    // do.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

void TempDir::WriteFile(const std::filesystem::path& relative, const std::string& bytes) const {
    // An absolute path would replace path_ here.
    auto full = path_ / relative;
    std::filesystem::create_directories(full.parent_path());
    std::ofstream out(full, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string TempDir::ReadFile(const std::filesystem::path& relative) const {
    std::ifstream in(path_ / relative, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::filesystem::path TestDataPath(const std::filesystem::path& relative) {
    // Without the variable the path is relative to the working directory.
    const char* root = std::getenv("TALVO_TEST_DATA");
    return std::filesystem::path(root ? root : "tests") / relative;
}

} // namespace testing_support
