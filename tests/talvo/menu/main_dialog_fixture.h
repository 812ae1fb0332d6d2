// The program's main dialog as the menu code meets it: a window that hands WM_HOTKEY to the
// program's hotkey handler and runs one script step each time a menu it owns waits for input,
// with the settings record pointing at it and a stand-in for the program's main window that
// shows the menus of the tree a test hands it.
#pragma once

#include "platform/controls/tree_view.h"
#include "platform/gdi/picture.h"
#include "platform/kernel/journal.h"
#include "platform/kernel/scheduler.h"
#include "platform/menus/menus.h"
#include "platform/window/window.h"
#include "platform/window/window_manager.h"
#include "talvo/app/hotkeys.h"
#include "talvo/app/show_menu.h"
#include "talvo/base/display_scale.h"
#include "talvo/base/settings.h"
#include "talvo/skin/skin_style.h"
#include "tests/support/journal_reader.h"
#include "tests/support/shots.h"
#include "tests/talvo/menu/menu_test_support.h"

#include <cstdlib>
#include <deque>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace menu_test {

struct DialogScript {
    std::deque<std::function<void()>> steps;
    // Set when a menu waited for input with no step left; the menu is then closed.
    bool ranOut = false;
};

inline DialogScript& Script() {
    static DialogScript script;
    return script;
}

// What the program's main window gives the parts that show its menus: the dialog, the tree
// a test sets, two skins and the dialog's hotkeys.
struct MainStandIn {
    HWND hwnd = nullptr;
    MenuTree* menuTree = nullptr;
    SkinStyle skins[2];
    DialogHotkeys hotkeys;

    MenuContext Menus() { return MenuContext{hwnd, menuTree, skins, nullptr, &hotkeys}; }
};

// The stand-in of the dialog shown now, for its procedure.
inline MainStandIn*& DialogMain() {
    static MainStandIn* main = nullptr;
    return main;
}

inline LRESULT MainDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_HOTKEY:
        if (MainStandIn* main = DialogMain())
            HandleHotkey(main->Menus(), nullptr, static_cast<int>(wParam),
                         LOWORD(static_cast<DWORD_PTR>(lParam)),
                         HIWORD(static_cast<DWORD_PTR>(lParam)));
        return 0;
    case WM_NOTIFY: {
        // The nodes of a tree view the dialog holds own their items.
        const auto* notice = reinterpret_cast<const NMTREEVIEWW*>(lParam);
        if (notice->hdr.code == TVN_DELETEITEMW)
            delete reinterpret_cast<MenuItem*>(notice->itemOld.lParam);
        return 0;
    }
    case WM_ENTERIDLE: {
        DialogScript& script = Script();
        if (script.steps.empty()) {
            script.ranOut = true;
            EndMenu();
            return 0;
        }
        auto step = std::move(script.steps.front());
        script.steps.pop_front();
        step();
        return 0;
    }
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

// The journal's events of one name, since the last clear.
inline testing_support::JournalEvents Events(const std::string& event) {
    return testing_support::Events(journal::Recent(), event);
}

// The hotkeys in force for window, as "id:vk" in registration order.
inline std::vector<std::string> HotkeysOf(HWND window) {
    std::vector<std::string> keys;
    for (const window::HotkeyEntry& entry : window::Hotkeys())
        if (entry.window == window)
            keys.push_back(std::to_string(entry.id) + ":" + std::to_string(entry.virtualKey));
    return keys;
}

// Saves the screen for a person to look at, when TALVO_TEST_SHOTS names a folder.
inline void KeepShot(const std::string& name) {
    const char* folder = testing_support::ShotFolder();
    if (!folder)
        return;
    gdi::PixelBuffer pixels(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    window::ComposeScreen(pixels);
    std::string png;
    if (gdi::EncodePng(pixels, png))
        std::ofstream(std::string(folder) + "/" + name, std::ios::binary) << png;
}

class MainDialogFixture : public MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        kernel::SetClockMode(kernel::ClockMode::Virtual);
        window::StartWindowSystem();
        window::SetScreen(240, 320, 96);
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = &MainDialogProc;
        windowClass.lpszClassName = u"TestMainDialog";
        RegisterClassW(&windowClass); // kept from an earlier test when it fails
        dialog = CreateWindowExW(0, u"TestMainDialog", u"Talvo", WS_VISIBLE, 0, 0, 240, 320,
                                 nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(dialog, nullptr);
        SetForegroundWindow(dialog);
        ComputeDisplayScale();
        main = std::make_unique<MainStandIn>();
        main->hwnd = dialog;
        main->hotkeys.Attach(dialog);
        DialogMain() = main.get();
        settings = std::make_unique<Settings>(dialog);
        settings->Enabled = 0;
        settings->Enabled2 = 0;
        settings->OwnerDrawEnabled = 0;
        settings->OwnerDrawEnabled2 = 0;
        settings->MultiRowsEnabled = 0;
        SetCurrentSettings(settings.get());
        Script() = DialogScript{};
        Pump();
        journal::ClearRecent();
    }
    void TearDown() override {
        EXPECT_TRUE(Script().steps.empty()) << "script steps left over";
        EXPECT_TRUE(menus::OpenMenus().empty());
        SetCurrentSettings(nullptr);
        DialogMain() = nullptr;
        DestroyWindow(dialog);
        Pump();
        window::SetScreen(240, 320, 96);
        MenuFixture::TearDown();
    }

    // Sets the screen and the program's display scale as a start on that screen does.
    void Screen(int width, int height, int dpi) {
        window::SetScreen(width, height, dpi);
        ComputeDisplayScale();
        MoveWindow(dialog, 0, 0, width, height, TRUE);
    }

    // Queues a step that runs when a tracked menu next waits for input.
    static void Then(std::function<void()> step) { Script().steps.push_back(std::move(step)); }
    static void Press(BYTE key) {
        keybd_event(key, 0, 0, 0);
        keybd_event(key, 0, KEYEVENTF_KEYUP, 0);
    }
    static void ThenPress(std::initializer_list<BYTE> keys) {
        std::vector<BYTE> copy(keys);
        Then([copy] {
            for (BYTE key : copy)
                Press(key);
        });
    }

    // Handles everything queued for this thread, letting the other threads of the device run
    // until nothing is left to do anywhere.
    static void Pump() {
        for (;;) {
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
            kernel::WaitForIdle();
            if (!PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE))
                return;
        }
    }

    // As the main window shows a menu of main->menuTree, and takes and gives back its hotkeys.
    void ShowMenu(bool overToday, MenuIndex menu) { ::ShowMenu(main->Menus(), overToday, menu); }
    void RegisterHotkeys() { ::RegisterHotkeys(dialog); }
    void UnregisterHotkeys() { ::UnregisterHotkeys(dialog); }

    HWND dialog = nullptr;
    std::unique_ptr<MainStandIn> main;
    std::unique_ptr<Settings> settings;
};

} // namespace menu_test
