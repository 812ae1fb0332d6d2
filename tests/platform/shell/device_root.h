// A test fixture whose device file system is a fresh temporary folder.
#pragma once

// GoogleTest comes first: it calls fflush(nullptr), which the device's fflush overload in the
// storage header would make ambiguous.
#include <gtest/gtest.h>

#include "platform/storage/storage.h"
#include "tests/support/temp_dir.h"

class DeviceRootTest : public ::testing::Test {
protected:
    void SetUp() override { storage::SetRoot(root_.Path()); }

    const std::filesystem::path& HostRoot() const { return root_.Path(); }
    testing_support::TempDir& Root() { return root_; }

private:
    testing_support::TempDir root_;
};
