// ShowMenu and the PopupHost: the owner of menus shown over the Today screen.
#include "talvo/app/show_menu.h"

#include "platform/kernel/process.h"
#include "platform/kernel/resources.h"
#include "platform/menus/menus.h"
#include "platform/shell/full_screen.h"
#include "platform/window/dialog.h"
#include "platform/window/window.h"
#include "talvo/base/hotkey_ids.h"
#include "talvo/menu/menu_tree.h"
#include "talvo/skin/skin_style.h"
#include "talvo/util/util.h"

#include <optional>

namespace {

// A menu asked for while another one is open.
struct MenuRequest {
    bool overToday = false;
    MenuIndex menu = MenuIndex::Right;
};

struct ShowMenuState {
    HWND todayWindow = nullptr;
    PopupHost* host = nullptr;
    // Set while a menu of this program is tracked and its entry carried out.
    bool tracking = false;
    // The latest request that came meanwhile; shown once the open menu has closed.
    std::optional<MenuRequest> next;
};
kernel::ProcessLocal<ShowMenuState> state;

INT_PTR OnInitDialog(HWND dialog, PopupHost* host) {
    state->host = host;
    host->hwnd = dialog;
    SHINITDLGINFO info{};
    info.dwMask = SHIDIM_FLAGS;
    info.hDlg = dialog;
    info.dwFlags = SHIDIF_DONEBUTTON | SHIDIF_SIZEDLGFULLSCREEN;
    SHInitDialog(&info);
    RECT rect{};
    GetWindowRect(dialog, &rect);
    MoveWindow(dialog, rect.right + 8, 20, 1, 1, FALSE);
    return TRUE;
}

INT_PTR PopupHostProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    PopupHost* host = state->host;
    switch (message) {
    case WM_INITDIALOG:
        return OnInitDialog(dialog, reinterpret_cast<PopupHost*>(lParam));
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
        return host ? SendMessageW(host->owner, message, wParam, lParam) : FALSE;
    case WM_MENUCHAR: {
        const LRESULT answer = host ? SendMessageW(host->owner, message, wParam, lParam) : 0;
        SetWindowLongW(dialog, DWL_MSGRESULT, answer);
        return answer;
    }
    case WM_CLOSE:
        DestroyWindow(dialog);
        return TRUE;
    case WM_KEYDOWN:
        return TRUE;
    default:
        return DefWindowProcW(dialog, message, wParam, lParam);
    }
}

// Tracks the menu and carries out the chosen entry, with the hardware hotkeys released to the
// shell and the close key in force for the time the menu is open.
void TrackAndCarryOut(const MenuContext& context, MenuIndex menu, HWND ownerWindow) {
    MenuTree* tree = context.tree;
    if (!tree || !tree->MenuToTrack(menu))
        return;
    ShowMenuState& show = state.Get();
    show.tracking = true;

    if (context.hotkeys)
        context.hotkeys->Release();
    RegisterHotKey(context.window, kCloseMenuHotkey, MOD_KEYUP, VK_F9);
    if (MenuItem* chosen = tree->TrackMenu(menu, ownerWindow))
        tree->ExecuteItem(chosen);
    UnregisterHotKey(context.window, kCloseMenuHotkey);
    if (context.hotkeys)
        context.hotkeys->TakeBack();

    show.tracking = false;
}

void ShowOneMenu(const MenuContext& context, bool overToday, MenuIndex menu) {
    if (!overToday && GetForegroundWindow() == FindTodayWindow())
        overToday = true;
    if (context.skins)
        context.skins[menu == MenuIndex::Right ? 0 : 1].ClearMenuSizes();
    if (overToday && context.popupHost) {
        context.popupHost->Show(SW_SHOW);
        context.popupHost->Show(SW_SHOWRESTORE);
        TrackAndCarryOut(context, menu, context.popupHost->hwnd);
        // The pause lets what the chosen entry opened come to the front before the host goes;
        // a menu asked for meanwhile follows at once, in front of the host still shown.
        if (state->next && state->next->overToday)
            return;
        Sleep(200);
        context.popupHost->Show(SW_MINIMIZE);
        context.popupHost->Show(SW_HIDE);
        return;
    }
    TrackAndCarryOut(context, menu, context.window);
}

} // namespace

HWND FindTodayWindow() {
    if (!state->todayWindow)
        state->todayWindow = FindWindowW(u"DesktopExplorerWindow", nullptr);
    return state->todayWindow;
}

void ShowMenu(const MenuContext& context, bool overToday, MenuIndex menu) {
    ShowMenuState& show = state.Get();
    if (show.tracking) {
        // A request that comes while a menu is open (a second start from a soft key, a
        // shortcut or a hotkey, handled by the open menu's message loop) is what the user wants
        // now: the open menu is closed, and the ShowMenu that tracks it shows the asked one once
        // it has closed and given the keys back. Tracking it here, inside the open one, would
        // fail, and hiding the owner on the way out would close the open menu as well.
        show.next = MenuRequest{overToday, menu};
        EndMenu();
        return;
    }
    ShowOneMenu(context, overToday, menu);
    while (show.next) {
        const MenuRequest next = *show.next;
        show.next.reset();
        ShowOneMenu(context, next.overToday, next.menu);
    }
}

void PopupHost::Create(HWND ownerWindow) {
    owner = ownerWindow;
    CreateDialogParamW(ProgramInstance(), MAKEINTRESOURCEW(kPopupHostDialogId), nullptr,
                       &PopupHostProc, reinterpret_cast<LPARAM>(this));
}

void PopupHost::Show(int command) {
    ShowWindow(hwnd, command);
    if (command == SW_SHOW)
        SetForegroundWindow(hwnd);
}

void PopupHost::Destroy() {
    if (hwnd)
        DestroyWindow(hwnd);
    hwnd = nullptr;
    if (state->host == this)
        state->host = nullptr;
}
