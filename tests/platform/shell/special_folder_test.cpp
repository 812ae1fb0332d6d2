// Tests of the special folders: their paths, the create flag and unknown identifiers.
#include "platform/shell/shell.h"

#include "tests/platform/shell/device_root.h"

#include <filesystem>

namespace {

using SpecialFolderTest = DeviceRootTest;

// Pairs the device path the call must return with the same folder relative to the host root, where
// the test looks for it on disk.
struct FolderCase {
    int csidl;
    const char16_t* path;
    const char* hostPath;
};

// StartUp lies directly under Windows here, not under Start Menu\\Programs.
constexpr FolderCase kFolders[] = {
    {CSIDL_PROGRAMS, u"\\Windows\\Start Menu\\Programs", "Windows/Start Menu/Programs"},
    {CSIDL_PERSONAL, u"\\My Documents", "My Documents"},
    {CSIDL_STARTUP, u"\\Windows\\StartUp", "Windows/StartUp"},
    {CSIDL_STARTMENU, u"\\Windows\\Start Menu", "Windows/Start Menu"},
    {CSIDL_DESKTOPDIRECTORY, u"\\Windows\\Desktop", "Windows/Desktop"},
    {CSIDL_FONTS, u"\\Windows\\Fonts", "Windows/Fonts"},
};

TEST_F(SpecialFolderTest, GivesThePathWithoutMakingTheFolder) {
    for (const FolderCase& folder : kFolders) {
        SCOPED_TRACE(folder.hostPath);
        // The old text shows that the call really overwrites the buffer.
        WCHAR path[MAX_PATH] = u"stale";
        EXPECT_TRUE(SHGetSpecialFolderPath(nullptr, path, folder.csidl, FALSE));
        EXPECT_EQ(WideStr(path), folder.path);
        EXPECT_FALSE(std::filesystem::exists(HostRoot() / folder.hostPath));
    }
}

TEST_F(SpecialFolderTest, CreateMakesTheFolderAndItsParents) {
    // Programs comes first, so its call must make three levels at once: Windows, Start Menu and
    // Programs. The later Start Menu case then finds its folder already there and must still
    // succeed.
    for (const FolderCase& folder : kFolders) {
        SCOPED_TRACE(folder.hostPath);
        WCHAR path[MAX_PATH] = {};
        EXPECT_TRUE(SHGetSpecialFolderPath(nullptr, path, folder.csidl, TRUE));
        EXPECT_EQ(WideStr(path), folder.path);
        EXPECT_TRUE(std::filesystem::is_directory(HostRoot() / folder.hostPath));
    }
}

TEST_F(SpecialFolderTest, CreateUsesAnExistingFolderWhateverItsCase) {
    std::filesystem::create_directories(HostRoot() / "WINDOWS" / "start menu");
    WCHAR path[MAX_PATH] = {};
    ASSERT_TRUE(SHGetSpecialFolderPath(nullptr, path, CSIDL_PROGRAMS, TRUE));
    EXPECT_TRUE(std::filesystem::is_directory(HostRoot() / "WINDOWS" / "start menu" / "Programs"));
    // On a host that tells case apart, a careless create would put a second Windows folder beside
    // WINDOWS.
    EXPECT_FALSE(std::filesystem::exists(HostRoot() / "Windows"));
}

TEST_F(SpecialFolderTest, CreateFailsWhenAFileStandsInTheWay) {
    // A plain file takes the name of the parent folder, so StartUp cannot be made below it.
    Root().WriteFile("Windows", "not a folder");
    WCHAR path[MAX_PATH] = u"stale";
    EXPECT_FALSE(SHGetSpecialFolderPath(nullptr, path, CSIDL_STARTUP, TRUE));
    // A failed call empties the buffer, so no stale path is left for the caller to use.
    EXPECT_EQ(path[0], 0);
}

TEST_F(SpecialFolderTest, UnknownIdentifierFails) {
    for (int csidl : {-1, 0, 3, 0x99}) {
        WCHAR path[MAX_PATH] = u"stale";
        // Clears the last error so that a value from the previous round cannot satisfy the check.
        SetLastError(ERROR_SUCCESS);
        EXPECT_FALSE(SHGetSpecialFolderPath(nullptr, path, csidl, TRUE)) << csidl;
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
        EXPECT_EQ(path[0], 0);
    }
    // The loop passed the create flag, so this shows that unknown identifiers made nothing.
    EXPECT_TRUE(std::filesystem::is_empty(HostRoot()));
    EXPECT_FALSE(SHGetSpecialFolderPath(nullptr, nullptr, CSIDL_STARTMENU, FALSE));
}

} // namespace
