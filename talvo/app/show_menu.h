// Showing a soft-key menu: the owner chosen, the off-screen PopupHost, the Today window.
#pragma once

#include "platform/types.h"
#include "talvo/base/settings.h"

class MenuTree;
class PopupHost;
class SkinStyle;

// The hardware hotkeys as a shown menu needs them: let go to the shell while the menu is open,
// and taken back once it has closed.
class HotkeySwitch {
public:
    virtual ~HotkeySwitch() = default;
    virtual void Release() = 0;
    virtual void TakeBack() = 0;
};

// What showing a menu needs of the main window. The main window fills one for each request it
// handles, so that the parts below it never look for it.
struct MenuContext {
    HWND window = nullptr; // the main dialog: owner of the menus not shown over Today
    MenuTree* tree = nullptr;
    SkinStyle* skins = nullptr; // the two skins, the right menu's first
    PopupHost* popupHost = nullptr;
    HotkeySwitch* hotkeys = nullptr;
};

// Pops up one soft-key menu and returns once it closed and the chosen entry was carried out.
// Called while a menu is open (from that menu's message loop), it closes the open menu and
// returns at once; the call that showed the open menu then shows this one.
void ShowMenu(const MenuContext& context, bool overToday, MenuIndex menu);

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
