// MainWindow: the main dialog, the menu editor that also receives every request, hotkey and
// owner-draw message of the program.
#pragma once

#include "platform/shell/full_screen.h"
#include "platform/types.h"
#include "talvo/app/hotkeys.h"
#include "talvo/app/requests.h"
#include "talvo/skin/skin_style.h"

class MenuTree;
class PopupHost;

// Ids of the main dialog.
constexpr UINT kMainDialogId = 102;
constexpr int kTreeControlId = 1007;

class MainWindow {
public:
    // Computes the display scale; no window exists yet.
    MainWindow();
    virtual ~MainWindow();
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    // Creates the hidden main dialog from its resource, modeless and without a parent.
    HWND Create(ShowRequestCode code);
    // The Exit command, also run for WM_CLOSE.
    void Exit();
    // After the message loop: the PopupHost and both skins are released.
    void CleanUp();

    // The main dialog, once it has initialised.
    HWND Window() const { return hwnd_; }

private:
    // The dialog's procedure and its handlers, in main_window.cpp. The procedure finds its
    // MainWindow from the window it is called for: the dialog's DWL_USER, the tree's
    // GWL_USERDATA.
    class Procedure;
    friend INT_PTR MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    // What the parts below the main window need of it for one request.
    MenuContext Menus();

    HWND hwnd_ = nullptr;
    HWND tree_ = nullptr;
    MenuTree* menuTree_ = nullptr;
    SHACTIVATEINFO activateInfo_{};
    SkinStyle skinStyles_[2];
    PopupHost* popupHost_ = nullptr;
    ShowRequestCode startCode_ = ShowRequestCode::Editor;
    MenuSize currentMenuSize_{};
    DialogHotkeys hotkeys_;
    // The subclassed tree's own procedure.
    WNDPROC previousTreeProc_ = nullptr;
};

// The procedure shared by the main dialog and its subclassed tree view.
INT_PTR MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
