// Showing a soft-key menu: the owner chosen, the off-screen PopupHost, the Today window.
#pragma once

#include "app/base/settings.h"
#include "platform/types.h"

// Pops up one soft-key menu and returns once it closed and the chosen entry was carried out.
// Called while a menu is open (from that menu's message loop), it closes the open menu and
// returns at once; the call that showed the open menu then shows this one.
void ShowMenu(bool overToday, MenuIndex menu);

// The Today screen's window, cached once found.
HWND FindTodayWindow();

constexpr UINT kPopupHostDialogId = 113;

// A one-pixel dialog beyond the screen's right edge that owns menus shown over the Today
// screen and passes their owner-draw requests on to the main window.
class PopupHost {
public:
    virtual ~PopupHost() = default;
    void Create(HWND ownerWindow);
    void Show(int command);
    void Destroy();

    HWND hwnd = nullptr;
    HWND owner = nullptr;
};
