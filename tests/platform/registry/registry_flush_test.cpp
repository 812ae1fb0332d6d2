// RegFlushKey: whether the registry's changes are in its file, not only in memory.
#include "platform/registry/registry.h"

#include "platform/kernel/host_io.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

class RegistryFlushTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(registry::Open(folder.Path() / "registry.reg", nullptr)); }
    void TearDown() override {
        kernel::host_io::FailStep(0);
        registry::Close();
    }

    static void SetDelay(HKEY key, DWORD value) {
        EXPECT_EQ(RegSetValueExW(key, u"Delay", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                                 sizeof value),
                  ERROR_SUCCESS);
    }
    bool FileHasDelay(DWORD value) const {
        char expected[32];
        std::snprintf(expected, sizeof expected, "\"Delay\"=dword:%08x", value);
        return folder.ReadFile("registry.reg").find(expected) != std::string::npos;
    }

    testing_support::TempDir folder;
};

TEST_F(RegistryFlushTest, TellsOfAChangeThatIsInMemoryOnlyUntilItIsSaved) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"\\software\\Osmik", 0, nullptr, 0, 0, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS);
    SetDelay(key, 1);
    EXPECT_EQ(RegFlushKey(key), ERROR_SUCCESS);

    // The change's own save fails as on a full store; the call still succeeds.
    kernel::host_io::FailStep(1);
    SetDelay(key, 2);
    EXPECT_FALSE(FileHasDelay(2));
    // Its flush fails too: the change is not in the file yet.
    kernel::host_io::FailStep(1);
    EXPECT_EQ(RegFlushKey(HKEY_CURRENT_USER), static_cast<LONG>(ERROR_DISK_FULL));
    EXPECT_FALSE(FileHasDelay(2));
    // Once the store takes it, the flush saves it.
    EXPECT_EQ(RegFlushKey(HKEY_LOCAL_MACHINE), ERROR_SUCCESS);
    EXPECT_TRUE(FileHasDelay(2));

    RegCloseKey(key);
    EXPECT_EQ(RegFlushKey(key), static_cast<LONG>(ERROR_INVALID_HANDLE));
}

} // namespace
