// The main dialog: initialisation, the procedure shared with the subclassed tree view, the
// command table, the Options command and Exit.
#include "talvo/app/main_window.h"

#include "platform/controls/tree_view.h"
#include "platform/kernel/process.h"
#include "platform/kernel/resources.h"
#include "platform/menus/menus.h"
#include "platform/registry/registry.h"
#include "platform/shell/menu_bar.h"
#include "platform/text/wide.h"
#include "platform/window/dialog.h"
#include "talvo/app/hotkeys.h"
#include "talvo/app/show_menu.h"
#include "talvo/app/soft_keys.h"
#include "talvo/base/display_scale.h"
#include "talvo/base/settings.h"
#include "talvo/batch/batch_dialogs.h"
#include "talvo/menu/about_dialog.h"
#include "talvo/menu/editor_commands.h"
#include "talvo/menu/menu_item.h"
#include "talvo/menu/menu_tree.h"
#include "talvo/res/resource_ids.h"
#include "talvo/skin/menu_renderer.h"
#include "talvo/skin/options_dialog.h"
#include "talvo/util/util.h"

namespace {

constexpr UINT kMainMenuId = 103;

} // namespace

class MainWindow::Procedure {
public:
    static HTREEITEM Selection(const MainWindow& main) {
        return reinterpret_cast<HTREEITEM>(
            SendMessageW(main.tree_, TVM_GETNEXTITEM, TVGN_CARET, 0));
    }

    // Prepares a menu of menu 103 for showing: the File or the Edit drop-down of the menu bar, or
    // the Edit menu as the tree's context menu.
    static void UpdateEditMenu(MainWindow& main, HMENU menu) {
        if (main.menuTree_)
            main.menuTree_->UpdateEditMenu(menu);
    }

    // Owner-drawn menus: the skin renderer measures and draws each entry and picks one by digit.
    static BOOL DrawMenuItemOf(MainWindow& main, LPARAM lParam) {
        HIMAGELIST icons = main.menuTree_ ? main.menuTree_->icons.ImageList() : nullptr;
        return DrawMenuItem(main.skinStyles_, main.currentMenuSize_, main.tree_, icons,
                            reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
    }
    static BOOL MeasureMenuItemOf(MainWindow& main, LPARAM lParam) {
        return MeasureMenuItem(main.skinStyles_, main.tree_,
                               reinterpret_cast<MEASUREITEMSTRUCT*>(lParam));
    }
    static LRESULT MenuCharOf(MainWindow& main, WPARAM wParam, LPARAM lParam) {
        return MenuCharToItem(main.tree_, static_cast<WCHAR>(LOWORD(wParam)), HIWORD(wParam),
                              reinterpret_cast<HMENU>(lParam));
    }

    static LRESULT CallPreviousTreeProc(const MainWindow& main, HWND window, UINT message,
                                        WPARAM wParam, LPARAM lParam) {
        return CallWindowProcW(main.previousTreeProc_, window, message, wParam, lParam);
    }

    static void OpenContextMenu(MainWindow& main, POINT screen) {
        HMENU loaded = LoadMenuW(ProgramInstance(), MAKEINTRESOURCEW(kMainMenuId));
        if (!loaded)
            return;
        HMENU edit = GetSubMenu(loaded, 1);
        UpdateEditMenu(main, edit);
        TrackPopupMenu(edit, 0, screen.x, screen.y, 0, main.hwnd_, nullptr);
        DestroyMenu(loaded);
    }

    static LRESULT OnTreeContextMenu(MainWindow& main, HWND window, WPARAM wParam, LPARAM lParam) {
        const POINT screen{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        TVHITTESTINFO hit{};
        hit.pt = screen;
        ScreenToClient(main.tree_, &hit.pt);
        SendMessageW(main.tree_, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
        if (hit.hItem && (hit.flags & TVHT_ONITEM)) {
            SendMessageW(main.tree_, TVM_SELECTITEM, TVGN_CARET,
                         reinterpret_cast<LPARAM>(hit.hItem));
            OpenContextMenu(main, screen);
        }
        return CallPreviousTreeProc(main, window, WM_CONTEXTMENU, wParam, lParam);
    }

    // The tree's own editing keys: the arrows collapse and expand, the digits act as the Edit
    // menu's Up[2], Cut[4], Paste[6] and Down[8]. False for every other key.
    static bool OnTreeKey(MenuTree& tree, UINT key) {
        switch (key) {
        case VK_LEFT:
            tree.ExpandOrCollapse(false);
            return true;
        case VK_RIGHT:
            tree.ExpandOrCollapse(true);
            return true;
        case '2':
            tree.MoveUp();
            return true;
        case '4':
            tree.CutItem();
            return true;
        case '6':
            tree.PasteItem();
            return true;
        case '8':
            tree.MoveDown();
            return true;
        default:
            return false;
        }
    }

    static LRESULT TreeProc(MainWindow& main, HWND window, UINT message, WPARAM wParam,
                            LPARAM lParam) {
        // After Exit has freed the editor, the tree only winds down.
        if (!main.menuTree_)
            return CallPreviousTreeProc(main, window, message, wParam, lParam);
        switch (message) {
        case WM_CONTEXTMENU:
            return OnTreeContextMenu(main, window, wParam, lParam);
        case WM_GETDLGCODE:
            return DLGC_WANTALLKEYS;
        case WM_KEYDOWN:
            if (OnTreeKey(*main.menuTree_, static_cast<UINT>(wParam)))
                return 1;
            break;
        default:
            break;
        }
        return CallPreviousTreeProc(main, window, message, wParam, lParam);
    }

    // The tree fills the dialog but for two pixels on every side.
    static void FitTree(const MainWindow& main) {
        if (!main.hwnd_ || !main.tree_)
            return;
        RECT client{};
        GetClientRect(main.hwnd_, &client);
        MoveWindow(main.tree_, client.left + 2, client.top + 2, client.right - client.left - 4,
                   client.bottom - client.top - 4, FALSE);
    }

    static BOOL OnInitDialog(HWND dialog, MainWindow* main) {
        // The procedure finds its MainWindow from here on, the size SHInitDialog sends included.
        SetWindowLongW(dialog, DWL_USER, reinterpret_cast<LONG_PTR>(main));
        SHINITDLGINFO info{};
        info.dwMask = SHIDIM_FLAGS;
        info.hDlg = dialog;
        info.dwFlags = SHIDIF_DONEBUTTON | SHIDIF_SIZEDLGFULLSCREEN;
        SHInitDialog(&info);
        main->hwnd_ = dialog;
        main->hotkeys_.Attach(dialog);

        SHMENUBARINFO bar{};
        bar.cbSize = 36;
        bar.hwndParent = dialog;
        bar.nToolBarId = kMainMenuId;
        bar.hInstRes = ProgramInstance();
        if (SHCreateMenuBar(&bar))
            SendMessageW(
                bar.hwndMB, SHCMBM_OVERRIDEKEY, VK_ESCAPE,
                MAKELPARAM(SHMBOF_NODEFAULT | SHMBOF_NOTIFY, SHMBOF_NODEFAULT | SHMBOF_NOTIFY));

        WCHAR title[kResStringSize];
        LoadResString(title, IDS_APP_NAME);
        SetWindowTextW(dialog, title);

        main->tree_ = GetDlgItem(dialog, kTreeControlId);
        // The full-screen size came while there was no tree to fit yet.
        FitTree(*main);
        main->menuTree_ = new MenuTree(dialog, main->tree_);
        SetWindowLongW(main->tree_, GWL_USERDATA, reinterpret_cast<LONG_PTR>(main));
        main->previousTreeProc_ = reinterpret_cast<WNDPROC>(
            SetWindowLongW(main->tree_, GWL_WNDPROC,
                           reinterpret_cast<LONG_PTR>(reinterpret_cast<WNDPROC>(&MainWindowProc))));

        auto* settings = new Settings(dialog);
        SetCurrentSettings(settings);
        settings->LoadSettings();
        main->skinStyles_[0].Load(settings->SkinName.Text());
        main->skinStyles_[1].Load(settings->SkinName2.Text());

        main->menuTree_->LoadMenus(MenuIndex::Right);
        StartUpWork(dialog, main->menuTree_, main->startCode_);

        main->popupHost_ = new PopupHost;
        main->popupHost_->Create(dialog);
        return TRUE;
    }

    // The Options command: the dialog edits the live record, and what it changed is applied and
    // saved when it is accepted.
    static void RunOptions(MainWindow& main) {
        Settings* settings = CurrentSettings();
        if (!settings)
            return;
        OptionsDialog dialog;
        const WideString skinName(settings->SkinName);
        const WideString skinName2(settings->SkinName2);
        const DWORD autoRegister = settings->AutoRegister;
        const LONG rowsNum = settings->RowsNum;
        const LONG usingLeftKey = settings->UsingLeftKey;
        const DWORD ownerDraw = settings->OwnerDrawEnabled;
        const DWORD ownerDraw2 = settings->OwnerDrawEnabled2;
        const DWORD multiRows = settings->MultiRowsEnabled;

        // The key capture must see every key, the bound buttons included.
        UnregisterHotkeys(main.hwnd_);
        if (dialog.Run(main.hwnd_, settings) == 1) {
            bool reloaded = false;
            if (WideCompare(settings->SkinName.Text(), skinName.Text()) != 0) {
                main.skinStyles_[0].Load(settings->SkinName.Text());
                reloaded = true;
            }
            if (WideCompare(settings->SkinName2.Text(), skinName2.Text()) != 0) {
                main.skinStyles_[1].Load(settings->SkinName2.Text());
                reloaded = true;
            }
            if (main.menuTree_ &&
                (reloaded || settings->OwnerDrawEnabled != ownerDraw ||
                 settings->OwnerDrawEnabled2 != ownerDraw2 || settings->RowsNum != rowsNum ||
                 settings->MultiRowsEnabled != multiRows)) {
                main.menuTree_->BuildMenu(MenuIndex::Right);
                main.menuTree_->BuildMenu(MenuIndex::Left);
            }
            const bool saved = settings->SaveSettings() != 0;
            if ((settings->AutoRegister != autoRegister ||
                 settings->UsingLeftKey != usingLeftKey) &&
                autoRegister) {
                UnregisterSoftKeys(usingLeftKey);
                if (HWND start = FindWindowW(u"MSStart", nullptr))
                    PostMessageW(start, WM_CLOSE, 0, 0);
            }
            if (settings->AutoRegister)
                RegisterSoftKeys(settings->UsingLeftKey, main.menuTree_);
            // The registry takes every value even when its file cannot be written, so only the
            // flush tells whether the settings and the soft-key take-over will outlive a restart.
            if (!saved || RegFlushKey(HKEY_CURRENT_USER) != ERROR_SUCCESS)
                ShowInfoBox(main.hwnd_, IDS_OPTIONS_NOT_SAVED, IDS_WARNING);
        }
        RegisterHotkeys(main.hwnd_);
    }

    static BOOL OnCommand(MainWindow& main, UINT id) {
        if (!main.menuTree_)
            return FALSE;
        MenuTree& tree = *main.menuTree_;
        switch (id) {
        case kCommandDone:
        case kCommandHide:
            ShowWindow(main.hwnd_, SW_HIDE);
            return TRUE;
        case kCommandPreview: {
            const int menu = tree.MenuOfNode(Selection(main));
            if (menu != -1)
                ShowMenu(main.Menus(), false, menu == 0 ? MenuIndex::Right : MenuIndex::Left);
            return TRUE;
        }
        case kCommandOption:
            RunOptions(main);
            return TRUE;
        case kCommandImportShortcut:
            tree.ImportShortcuts();
            return TRUE;
        case kCommandAbout:
            ShowAbout(main.hwnd_);
            return TRUE;
        case kCommandBatchEditor:
            ShowBatchManager(main.hwnd_);
            return TRUE;
        case kCommandExit:
            main.Exit();
            return TRUE;
        case kCommandInsertShortcut:
            tree.InsertShortcut();
            return TRUE;
        case kCommandInsertPopup:
            tree.InsertPopup();
            return TRUE;
        case kCommandEdit:
            tree.EditItem();
            return TRUE;
        case kCommandInsertNewSms:
            tree.InsertNewSms();
            return TRUE;
        case kCommandInsertSeparator:
            tree.InsertSeparator();
            return TRUE;
        case kCommandDelete:
            tree.DeleteItem();
            return TRUE;
        case kCommandCut:
            tree.CutItem();
            return TRUE;
        case kCommandPaste:
            tree.PasteItem();
            return TRUE;
        case kCommandUp:
            tree.MoveUp();
            return TRUE;
        case kCommandDown:
            tree.MoveDown();
            return TRUE;
        case kCommandDeleteAll:
            tree.DeleteAll();
            return TRUE;
        case kCommandInsertShutDown:
            tree.InsertBuiltin(1);
            return TRUE;
        case kCommandInsertRestart:
            tree.InsertBuiltin(2);
            return TRUE;
        case kCommandInsertBacklight:
            tree.InsertBuiltin(4);
            return TRUE;
        case kCommandInsertContacts:
            tree.InsertContacts();
            return TRUE;
        case kCommandInsertCopy:
            tree.InsertBuiltin(5);
            return TRUE;
        case kCommandInsertPaste:
            tree.InsertBuiltin(6);
            return TRUE;
        case kCommandInsertShift:
            tree.InsertBuiltin(7);
            return TRUE;
        default:
            return FALSE;
        }
    }

    static INT_PTR DialogProc(MainWindow* main, HWND dialog, UINT message, WPARAM wParam,
                              LPARAM lParam) {
        switch (message) {
        case WM_INITDIALOG:
            return OnInitDialog(dialog, reinterpret_cast<MainWindow*>(lParam));
        case WM_DESTROY:
            PostQuitMessage(0);
            return TRUE;
        case WM_SIZE:
        case WM_SETTINGCHANGE:
            if (main)
                FitTree(*main);
            return TRUE;
        case WM_ACTIVATE:
            if (!main)
                return TRUE;
            if (LOWORD(wParam) == WA_ACTIVE)
                SetFocus(main->tree_);
            main->activateInfo_ = SHACTIVATEINFO{};
            main->activateInfo_.cbSize = 12;
            SHHandleWMActivate(main->hwnd_, wParam, lParam, &main->activateInfo_, SHA_INPUTDIALOG);
            SetWindowLongW(dialog, DWL_MSGRESULT, 0);
            return TRUE;
        case WM_CLOSE:
            if (main)
                main->Exit();
            return TRUE;
        case WM_DRAWITEM:
            return main ? DrawMenuItemOf(*main, lParam) : FALSE;
        case WM_MEASUREITEM:
            return main ? MeasureMenuItemOf(*main, lParam) : FALSE;
        case WM_MENUCHAR: {
            const LRESULT value = main ? MenuCharOf(*main, wParam, lParam) : 0;
            SetWindowLongW(dialog, DWL_MSGRESULT, value);
            return value;
        }
        case WM_NOTIFY: {
            const auto* header = reinterpret_cast<const NMHDR*>(lParam);
            if (!header || header->idFrom != static_cast<UINT_PTR>(kTreeControlId))
                return TRUE;
            if (header->code == TVN_DELETEITEMW) {
                const auto* notice = reinterpret_cast<const NMTREEVIEWW*>(lParam);
                delete reinterpret_cast<MenuItem*>(notice->itemOld.lParam);
            }
            return 0;
        }
        case WM_COMMAND:
            return main ? OnCommand(*main, LOWORD(wParam)) : FALSE;
        case WM_INITMENUPOPUP:
            if (main && (LOWORD(lParam) == kFileButton || LOWORD(lParam) == kEditButton))
                UpdateEditMenu(*main, reinterpret_cast<HMENU>(wParam));
            return TRUE;
        case WM_HOTKEY:
            if (main)
                HandleHotkey(main->Menus(), main->tree_, static_cast<int>(wParam), LOWORD(lParam),
                             HIWORD(lParam));
            return TRUE;
        case ShowRequest:
            if (main)
                HandleShowRequest(main->Menus(), static_cast<ShowRequestCode>(wParam));
            return TRUE;
        default:
            return FALSE;
        }
    }

    // The procedure of both windows: the tree's GWL_USERDATA and the dialog's DWL_USER hold the
    // MainWindow, set when the dialog initialises.
    static INT_PTR Run(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        auto* main = reinterpret_cast<MainWindow*>(GetWindowLongW(window, GWL_USERDATA));
        if (main && window == main->tree_ && main->tree_)
            return TreeProc(*main, window, message, wParam, lParam);
        return DialogProc(reinterpret_cast<MainWindow*>(GetWindowLongW(window, DWL_USER)), window,
                          message, wParam, lParam);
    }
};

MainWindow::MainWindow() {
    ComputeDisplayScale();
}

MainWindow::~MainWindow() = default;

MenuContext MainWindow::Menus() {
    return MenuContext{hwnd_, menuTree_, skinStyles_, popupHost_, &hotkeys_};
}

HWND MainWindow::Create(ShowRequestCode code) {
    startCode_ = code;
    return CreateDialogParamW(ProgramInstance(), MAKEINTRESOURCEW(kMainDialogId), nullptr,
                              &MainWindowProc, reinterpret_cast<LPARAM>(this));
}

void MainWindow::Exit() {
    ShowWindow(hwnd_, SW_HIDE);
    StopStartUpWork();
    delete menuTree_;
    menuTree_ = nullptr;
    if (Settings* settings = CurrentSettings()) {
        UnregisterHotkeys(hwnd_);
        delete settings;
        SetCurrentSettings(nullptr);
    }
    DestroyWindow(hwnd_);
}

void MainWindow::CleanUp() {
    if (popupHost_) {
        popupHost_->Destroy();
        delete popupHost_;
        popupHost_ = nullptr;
    }
    skinStyles_[0].FreeObjects();
    skinStyles_[1].FreeObjects();
}

INT_PTR MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return MainWindow::Procedure::Run(window, message, wParam, lParam);
}
