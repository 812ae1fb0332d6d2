// Loading and saving the options record.
#include "talvo/base/settings.h"

#include "platform/kernel/process.h"
#include "platform/registry/registry.h"
#include "platform/shell/shortcut.h"
#include "platform/storage/storage.h"
#include "tests/talvo/app/talvo_fixture.h"

#include <gtest/gtest.h>

namespace {

class SettingsTest : public TalvoFixture {
protected:
    HKEY CreateKey() {
        HKEY key = nullptr;
        EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"\\software\\Osmik", 0, nullptr, 0,
                                  KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        return key;
    }
    void SetDword(const WCHAR* name, DWORD value) {
        HKEY key = CreateKey();
        RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4);
        RegCloseKey(key);
    }
    void SetString(const WCHAR* name, const WideStr& value) {
        HKEY key = CreateKey();
        RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>((value.size() + 1) * 2));
        RegCloseKey(key);
    }
};

TEST_F(SettingsTest, FirstRunCreatesStartMenuShortcutAndKeepsDefaults) {
    ASSERT_TRUE(CreateDirectoryW(u"\\Windows", nullptr));
    ASSERT_TRUE(CreateDirectoryW(u"\\Windows\\Start Menu", nullptr));
    Settings settings(nullptr);
    EXPECT_EQ(settings.LoadSettings(), 0);
    EXPECT_EQ(settings.Delay, 500u);
    EXPECT_EQ(settings.RowsNum, 10);
    EXPECT_EQ(settings.AutoRegister, 1u);
    EXPECT_EQ(settings.UsingLeftKey, 0);
    EXPECT_EQ(settings.OwnerDrawEnabled, 1u);

    WideStr target;
    ASSERT_TRUE(shell::ReadShortcut(u"\\Windows\\Start Menu\\Talvo.lnk", target));
    EXPECT_EQ(target, u"\"\\Program Files\\Talvo\\talvo.exe\"");

    // Loading never creates the key, so the next start is a first run again.
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"\\software\\Osmik", 0, KEY_READ, &key),
              ERROR_FILE_NOT_FOUND);
}

TEST_F(SettingsTest, ExistingKeyWithoutValuesUsesItsOwnDefaults) {
    for (DWORD version : {4u, 5u}) {
        SCOPED_TRACE(version);
        kernel::SetOSMajorVersion(version);
        RegCloseKey(CreateKey());
        Settings settings(nullptr);
        EXPECT_EQ(settings.LoadSettings(), 1);
        EXPECT_EQ(settings.Delay, 1000u);
        EXPECT_EQ(settings.RowsNum, 10);
        EXPECT_EQ(settings.AutoRegister, 1u);
        EXPECT_EQ(settings.OwnerDrawEnabled, version > 4 ? 1u : 0u);
        EXPECT_EQ(settings.OwnerDrawEnabled2, version > 4 ? 1u : 0u);
        EXPECT_EQ(settings.SkinName.Length(), 0);
        EXPECT_EQ(settings.SkinName2.Length(), 0);
    }
    kernel::SetOSMajorVersion(5);
}

TEST_F(SettingsTest, OutOfRangeDelayAndRowsAreReplaced) {
    struct Case {
        DWORD stored;
        DWORD delay;
        LONG rows;
    };
    const Case cases[] = {
        {1, 0, 10},   {2, 0, 2},        {20, 0, 20},   {21, 0, 10},          {49, 0, 10},
        {50, 50, 10}, {5000, 5000, 10}, {5001, 0, 10}, {0xFFFFFFFFu, 0, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        SetDword(u"Delay", c.stored);
        SetDword(u"RowsNum", c.stored);
        Settings settings(nullptr);
        settings.LoadSettings();
        EXPECT_EQ(settings.Delay, c.delay);
        EXPECT_EQ(settings.RowsNum, c.rows);
    }
}

TEST_F(SettingsTest, ValuesThatDoNotFitCountAsMissing) {
    // A skin path of 300 characters does not fit the 520-byte buffer; 259 characters do.
    SetString(u"SkinName", WideStr(300, u'x'));
    SetString(u"SkinName2", WideStr(259, u'y'));
    // A number with more than four bytes of data is missing too, whatever its type.
    HKEY key = CreateKey();
    const BYTE eight[8] = {1, 0, 0, 0, 0, 0, 0, 0};
    RegSetValueExW(key, u"Delay", 0, REG_BINARY, eight, sizeof eight);
    RegSetValueExW(key, u"Key", 0, REG_BINARY, eight, sizeof eight);
    RegCloseKey(key);

    Settings settings(nullptr);
    settings.LoadSettings();
    EXPECT_EQ(settings.SkinName.Length(), 0);
    EXPECT_EQ(settings.SkinName2.Length(), 259);
    EXPECT_EQ(settings.Delay, 1000u);
    EXPECT_EQ(settings.Key, 0u);
}

TEST_F(SettingsTest, SaveThenLoadGivesEveryFieldBack) {
    Settings saved(nullptr);
    saved.Enabled = 1;
    saved.Enabled2 = 0;
    saved.MultiRowsEnabled = 1;
    saved.Key = 0xC1;
    saved.Key2 = 0x75;
    saved.Delay = 0;
    saved.RowsNum = 20;
    saved.AutoRegister = 0;
    saved.OwnerDrawEnabled = 0;
    saved.OwnerDrawEnabled2 = 1;
    saved.UsingLeftKey = 2;
    saved.SkinName = u"\\Program Files\\Talvo\\skins\\Blue.cfg";
    saved.SkinName2 = u"";
    ASSERT_EQ(saved.SaveSettings(), 1);

    Settings loaded(nullptr);
    ASSERT_EQ(loaded.LoadSettings(), 1);
    EXPECT_EQ(loaded.Enabled, 1u);
    EXPECT_EQ(loaded.Enabled2, 0u);
    EXPECT_EQ(loaded.MultiRowsEnabled, 1u);
    EXPECT_EQ(loaded.Key, 0xC1u);
    EXPECT_EQ(loaded.Key2, 0x75u);
    EXPECT_EQ(loaded.Delay, 0u);
    EXPECT_EQ(loaded.RowsNum, 20);
    EXPECT_EQ(loaded.AutoRegister, 0u);
    EXPECT_EQ(loaded.OwnerDrawEnabled, 0u);
    EXPECT_EQ(loaded.OwnerDrawEnabled2, 1u);
    EXPECT_EQ(loaded.UsingLeftKey, 2);
    EXPECT_EQ(WideStr(loaded.SkinName.Text()), u"\\Program Files\\Talvo\\skins\\Blue.cfg");
    EXPECT_EQ(WideStr(loaded.SkinName2.Text()), u"");

    // The registry file on the host carries them too.
    platform::StopPlatform();
    const std::string reg = folder.ReadFile("registry.reg");
    EXPECT_NE(reg.find("\"RowsNum\"=dword:00000014"), std::string::npos) << reg;
    platform::PlatformConfig config;
    config.deviceFolder = folder.Path();
    ASSERT_TRUE(platform::StartPlatform(config).ok);
    Settings reloaded(nullptr);
    EXPECT_EQ(reloaded.LoadSettings(), 1);
    EXPECT_EQ(reloaded.Key, 0xC1u);
}

} // namespace
