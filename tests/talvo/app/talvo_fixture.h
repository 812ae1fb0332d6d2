// A device folder with the platform started on it and the test thread running as the program.
#pragma once

#include "platform/boot.h"
#include "platform/kernel/process.h"
#include "talvo/res/resources.h"
#include "talvo/util/util.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <memory>

// Starts the platform on a temporary folder and attaches the test thread as a process with Talvo's
// resources, so tests can call program functions directly. The process holds a pointer to the
// image, so TearDown releases the process first and then stops the platform. The folder outlives
// both, being declared first.
class TalvoFixture : public ::testing::Test {
protected:
    static constexpr const char16_t* kProgramFile = u"\\Program Files\\Talvo\\talvo.exe";

    void SetUp() override {
        platform::PlatformConfig config;
        config.deviceFolder = folder.Path();
        ASSERT_TRUE(platform::StartPlatform(config).ok);
        image = kernel::ProgramImage{"talvo-test", nullptr, &TalvoResources()};
        process = std::make_unique<kernel::AttachedProcess>(kProgramFile, u"", &image);
        SetProgramInstance(GetModuleHandleW(nullptr));
    }
    void TearDown() override {
        process.reset();
        platform::StopPlatform();
    }

    testing_support::TempDir folder;
    kernel::ProgramImage image;
    std::unique_ptr<kernel::AttachedProcess> process;
};
