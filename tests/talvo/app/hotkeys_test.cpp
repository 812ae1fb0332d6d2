// Hardware hotkeys of the running program: the press-duration rule and the keys of the shell.
#include "platform/kernel/journal.h"
#include "platform/menus/menus.h"
#include "talvo/app/hotkeys.h"
#include "tests/support/journal_reader.h"
#include "tests/talvo/app/running_talvo.h"

#include <algorithm>
#include <string>

namespace {

class HotkeysTest : public RunningTalvo {
protected:
    // Binds the right menu to key with the given delay, starts the program at boot and waits
    // until its hotkeys are registered.
    void StartBound(DWORD key, DWORD delay) {
        HKEY settings = nullptr;
        DWORD disposition = 0;
        RegCreateKeyExW(HKEY_CURRENT_USER, u"\\software\\Osmik", 0, nullptr, 0, KEY_ALL_ACCESS,
                        nullptr, &settings, &disposition);
        const DWORD one = 1;
        RegSetValueExW(settings, u"Enabled", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4);
        RegSetValueExW(settings, u"Key", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&key), 4);
        RegSetValueExW(settings, u"Delay", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&delay), 4);
        RegSetValueExW(settings, u"OwnerDrawEnabled", 0, REG_DWORD,
                       reinterpret_cast<const BYTE*>(&one), 4);
        RegCloseKey(settings);
        Start(u"-startup");
        Sleep(26000);
        kernel::WaitForIdle();
    }
    // Holds key for ms of device time.
    static void Hold(BYTE key, DWORD ms) {
        keybd_event(key, 0, 0, 0);
        Sleep(ms);
        keybd_event(key, 0, KEYEVENTF_KEYUP, 0);
        kernel::WaitForIdle();
    }
    static void CloseMenu() {
        keybd_event(VK_ESCAPE, 0, 0, 0);
        keybd_event(VK_ESCAPE, 0, KEYEVENTF_KEYUP, 0);
        kernel::WaitForIdle();
    }
    // The key events of the journal's memory with those fields.
    static std::size_t KeyEvents(const nlohmann::json& fields) {
        return testing_support::CountEvents(testing_support::ParseJournal(journal::Recent()),
                                            "keybd", fields);
    }
};

TEST_F(HotkeysTest, AShortPressIsReplayedAndAHoldOpensTheMenu) {
    StartBound(0xC1, 1000);
    journal::ClearRecent();
    Hold(0xC1, 300);
    EXPECT_TRUE(menus::OpenMenus().empty());
    // The two events of the press, and the replay: a silent press and a release.
    EXPECT_EQ(KeyEvents({{"vk", 193}}), 4u);
    EXPECT_EQ(KeyEvents({{"vk", 193}, {"scan", 0}, {"flags", 4}}), 1u);

    Hold(0xC1, 1200);
    EXPECT_EQ(menus::OpenMenus().size(), 1u);
    CloseMenu();
    EXPECT_TRUE(menus::OpenMenus().empty());
}

TEST_F(HotkeysTest, VolumeKeyOpensTheMenuAtOnceAndF9ClosesIt) {
    StartBound(VK_F6, 1000);
    Hold(VK_F6, 10);
    ASSERT_EQ(menus::OpenMenus().size(), 1u);
    // While the menu is open, the release of F9 closes it as Escape would.
    Hold(VK_F9, 10);
    EXPECT_TRUE(menus::OpenMenus().empty());
}

} // namespace
