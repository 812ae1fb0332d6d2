// Helpers of the skin tests: a device with the program's skins folder, skin files written into
// it, and the screen at 96 or 192 dots per inch.
#pragma once

#include "platform/storage/storage.h"
#include "platform/window/window_manager.h"
#include "talvo/base/display_scale.h"
#include "talvo/skin/skin_style.h"
#include "tests/talvo/app/talvo_fixture.h"

#include <filesystem>
#include <string>

namespace skin_test {

class SkinFixture : public TalvoFixture {
protected:
    static constexpr const char* kSkins = "fs/Program Files/Talvo/skins";

    void SetUp() override {
        TalvoFixture::SetUp();
        SetDpi(96);
        ASSERT_TRUE(CreateDirectoryW(u"\\Program Files", nullptr));
        ASSERT_TRUE(CreateDirectoryW(u"\\Program Files\\Talvo", nullptr));
        ASSERT_TRUE(CreateDirectoryW(u"\\Program Files\\Talvo\\skins", nullptr));
    }
    void TearDown() override {
        SetDpi(96);
        TalvoFixture::TearDown();
    }

    // The screen at dpi, and the display scale computed from it as the main window does.
    static void SetDpi(int dpi) {
        window::StartWindowSystem();
        window::SetScreen(240 * dpi / 96, 320 * dpi / 96, dpi);
        ComputeDisplayScale();
    }

    // The device path of a file in the skins folder.
    static WideStr SkinPath(const std::string& name) {
        return u"\\Program Files\\Talvo\\skins\\" + Utf8ToWide(name);
    }
    WideStr WriteSkin(const std::string& name, const std::string& text) const {
        folder.WriteFile(std::filesystem::path(kSkins) / name, text);
        return SkinPath(name);
    }
    // Copies a fixture file of tests/skin/data into the skins folder, under another name if given.
    void CopyData(const std::string& name, const std::string& as = "") const {
        std::filesystem::copy_file(testing_support::TestDataPath("talvo/skin/data/" + name),
                                   folder.Path() / kSkins / (as.empty() ? name : as),
                                   std::filesystem::copy_options::overwrite_existing);
    }
};

} // namespace skin_test
