// MainWindow: the main dialog, the menu editor that also receives every request, hotkey and
// owner-draw message of the program.
#pragma once

#include "app/start_up.h"
#include "platform/shell/full_screen.h"
#include "platform/types.h"
#include "skin/skin_style.h"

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

    HWND hwnd = nullptr;
    HWND tree = nullptr;
    MenuTree* menuTree = nullptr;
    SHACTIVATEINFO activateInfo{};
    SkinStyle skinStyles[2];
    PopupHost* popupHost = nullptr;
    ShowRequestCode startCode = ShowRequestCode::Editor;
    MenuSize currentMenuSize{};
};

// The process-wide main window, set when its dialog initialises.
MainWindow* CurrentMainWindow();
void SetCurrentMainWindow(MainWindow* window);

// The procedure shared by the main dialog and its subclassed tree view.
INT_PTR MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
