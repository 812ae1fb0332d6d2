// The fixture of the menu tests: an owner window that records what the menus send it and runs a
// script of input steps each time a tracked menu waits for input.
#pragma once

#include "platform/kernel/process.h"
#include "platform/kernel/scheduler.h"
#include "platform/menus/menus.h"
#include "platform/window/window_manager.h"
#include "tests/support/message_recorder.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace menus_test {

struct Measured {
    UINT itemID;
    ULONG_PTR itemData;
};

struct Drawn {
    UINT itemID;
    ULONG_PTR itemData;
    UINT state;
    UINT action;
    RECT rect;
    HMENU menu;
    SIZE bitmap; // of the bitmap selected into the DC, 0 x 0 when none
};

// What the owner window heard and how it answers.
struct OwnerLog {
    // "init <position>", "command <id>" and "menuchar <c> <flags>", in order.
    std::vector<std::string> Events() const;
    void ClearEvents();
    std::vector<HMENU> Initialised() const; // wParam of each WM_INITMENUPOPUP
    std::vector<Measured> MeasuredItems() const;
    std::vector<Drawn> DrawnItems() const;
    void ClearDrawn() { heard.Clear(WM_DRAWITEM); }
    std::vector<HMENU> MenuCharMenus() const;

    testing_support::MessageRecorder heard;
    std::deque<std::function<void()>> script; // one step per WM_ENTERIDLE
    bool scriptRanOut = false;
    UINT measureWidth = 80;
    UINT measureHeight = 22;
    std::function<LRESULT(WCHAR)> menuChar;          // the WM_MENUCHAR answer
    std::function<void(const DRAWITEMSTRUCT&)> draw; // extra drawing
    std::function<void(WPARAM, LPARAM)> hotkey;
};

// The running test's.
OwnerLog& Log();

class MenuTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Builds a popup menu of text entries; "-" makes a separator, a leading "!" a grayed entry.
    // Identifiers count from firstId in order, separators included.
    static HMENU TextMenu(std::initializer_list<const char16_t*> texts, UINT_PTR firstId = 100);

    // Queues script steps; each runs when the menu next waits for input.
    static void Then(std::function<void()> step) { Log().script.push_back(std::move(step)); }
    static void Press(BYTE key);
    static void ThenPress(std::initializer_list<BYTE> keys);
    static void Tap(POINT point);
    // The centre of entry `position` of open level `level`.
    static POINT EntryCentre(std::size_t level, std::size_t position);

    UINT_PTR Track(HMENU menu, UINT flags = TPM_RETURNCMD, int x = 10, int y = 10) {
        return TrackPopupMenuEx(menu, flags, x, y, owner, nullptr);
    }

    // Handles everything queued for this thread.
    static void Pump();

    kernel::AttachedProcess self{u"\\Windows\\menutest.exe"};
    HWND owner = nullptr;
};

} // namespace menus_test
