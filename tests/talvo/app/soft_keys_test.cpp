// The soft-key take-over in the shell's registry keys, its backups and its undo.
#include "platform/registry/registry.h"
#include "platform/storage/storage.h"
#include "talvo/app/soft_keys.h"
#include "tests/talvo/app/talvo_fixture.h"

#include <optional>
#include <string>

namespace {

constexpr const WCHAR* kRight = u"\\Software\\Microsoft\\home\\keys\\113";
constexpr const WCHAR* kLeft = u"\\SOFTWARE\\Microsoft\\Shell\\Rai\\:MSStart";
constexpr const char* kShortcut = "\\Program Files\\Talvo\\Osmik.lnk";
constexpr const char* kLeftCommand = "\"\\Program Files\\Talvo\\talvo.exe\" -showmenul";

class SoftKeysTest : public TalvoFixture {
protected:
    void SetUp() override {
        TalvoFixture::SetUp();
        CreateDirectoryW(u"\\Program Files", nullptr);
        CreateDirectoryW(u"\\Program Files\\Talvo", nullptr);
    }
    static std::optional<std::string> Read(HKEY root, const WCHAR* path, const WCHAR* name) {
        HKEY key = nullptr;
        if (RegOpenKeyExW(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
            return std::nullopt;
        WCHAR value[260] = {0};
        DWORD size = sizeof(value);
        const LONG result =
            RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size);
        RegCloseKey(key);
        if (result != ERROR_SUCCESS)
            return std::nullopt;
        return WideToUtf8(value);
    }
    static void Write(HKEY root, const WCHAR* path, const WCHAR* name, const WCHAR* text) {
        HKEY key = nullptr;
        DWORD disposition = 0;
        RegCreateKeyExW(root, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, &disposition);
        RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                       static_cast<DWORD>((WideLength(text) + 1) * 2));
        RegCloseKey(key);
    }
};

TEST_F(SoftKeysTest, ForeignValuesAreBackedUpOnceAndComeBackOnUndo) {
    Write(HKEY_CURRENT_USER, kRight, nullptr, u"Contacts");
    Write(HKEY_CURRENT_USER, kRight, u"Open", u"\\Windows\\Start Menu\\Contacts.lnk");
    RegisterSoftKeys(kSoftKeyRight, nullptr);
    EXPECT_EQ(Read(HKEY_CURRENT_USER, kRight, u"Open"), kShortcut);
    EXPECT_EQ(Read(HKEY_CURRENT_USER, kRight, u"OpenBak"), "\\Windows\\Start Menu\\Contacts.lnk");
    EXPECT_EQ(Read(HKEY_CURRENT_USER, kRight, u"DefaultBak"), "Contacts");
    // Without a right root the label is empty: there is no menu whose caption it could show.
    EXPECT_EQ(Read(HKEY_CURRENT_USER, kRight, nullptr), "");

    // A second take-over finds its own values and keeps the backups as they are.
    RegisterSoftKeys(kSoftKeyRight, nullptr);
    EXPECT_EQ(Read(HKEY_CURRENT_USER, kRight, u"OpenBak"), "\\Windows\\Start Menu\\Contacts.lnk");

    UnregisterSoftKeys(kSoftKeyRight);
    EXPECT_EQ(Read(HKEY_CURRENT_USER, kRight, u"Open"), "\\Windows\\Start Menu\\Contacts.lnk");
    EXPECT_EQ(Read(HKEY_CURRENT_USER, kRight, nullptr), "Contacts");
    EXPECT_EQ(Read(HKEY_CURRENT_USER, kRight, u"OpenBak"), std::nullopt);
    EXPECT_EQ(Read(HKEY_CURRENT_USER, kRight, u"DefaultBak"), std::nullopt);
}

TEST_F(SoftKeysTest, TheProgramsOwnValuesAreNeverBackedUpAndUndoWithoutBackupsDeletes) {
    Write(HKEY_CURRENT_USER, kRight, u"Open", u"\\Program Files\\Talvo\\Osmik.lnk");
    RegisterSoftKeys(kSoftKeyRight, nullptr);
    EXPECT_EQ(Read(HKEY_CURRENT_USER, kRight, u"OpenBak"), std::nullopt);
    UnregisterSoftKeys(kSoftKeyRight);
    EXPECT_EQ(Read(HKEY_CURRENT_USER, kRight, u"Open"), std::nullopt);
    EXPECT_EQ(Read(HKEY_CURRENT_USER, kRight, nullptr), std::nullopt);
}

TEST_F(SoftKeysTest, BothKeysAndTheLeftKeysPlatformCommand) {
    Write(HKEY_LOCAL_MACHINE, kLeft, u"1", u"appman.exe -s BootApps :MSStart tpcutil.dll AMStart");
    RegisterSoftKeys(kSoftKeyBoth, nullptr);
    EXPECT_EQ(Read(HKEY_LOCAL_MACHINE, kLeft, u"1"), kLeftCommand);
    EXPECT_EQ(Read(HKEY_LOCAL_MACHINE, kLeft, u"DefaultBak"),
              "appman.exe -s BootApps :MSStart tpcutil.dll AMStart");
    EXPECT_EQ(Read(HKEY_CURRENT_USER, kRight, u"Open"), kShortcut);

    UnregisterSoftKeys(kSoftKeyBoth);
    EXPECT_EQ(Read(HKEY_LOCAL_MACHINE, kLeft, u"1"),
              "appman.exe -s BootApps :MSStart tpcutil.dll AMStart");
    EXPECT_EQ(Read(HKEY_LOCAL_MACHINE, kLeft, u"DefaultBak"), std::nullopt);

    // Without a backup the undo writes the platform's own command back.
    Write(HKEY_LOCAL_MACHINE, kLeft, u"1", u"\"\\Program Files\\Talvo\\talvo.exe\" -showmenul");
    UnregisterSoftKeys(kSoftKeyLeft);
    EXPECT_EQ(Read(HKEY_LOCAL_MACHINE, kLeft, u"1"),
              "appman.exe -s BootApps :MSStart tpcutil.dll AMStart");
}

TEST_F(SoftKeysTest, StartupShortcutLivesInTheStartupFolder) {
    WCHAR path[kPathSize];
    StartupShortcutPath(nullptr, path);
    EXPECT_EQ(WideToUtf8(path), "\\Windows\\StartUp\\Osmik.lnk");
}

} // namespace
