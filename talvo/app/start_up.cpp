// The entry function and the single-instance rule.
#include "talvo/app/start_up.h"

#include "platform/kernel/kernel.h"
#include "platform/kernel/process.h"
#include "platform/text/wide.h"
#include "platform/window/dialog.h"
#include "platform/window/window.h"
#include "talvo/app/main_window.h"
#include "talvo/base/dialog_base.h"
#include "talvo/base/settings.h"
#include "talvo/menu/execute_item.h"
#include "talvo/menu/menu_file.h"
#include "talvo/menu/menu_tree.h"
#include "talvo/res/resource_ids.h"
#include "talvo/skin/file_browser.h"
#include "talvo/util/util.h"

namespace {

// A menu file that is there but cannot be read has left its menu at the default one and the
// file as it is (see MenuTree::LoadMenuFile). Without a word the user would believe their menu
// lost, so each such file is named once, before the first request is handled.
void ReportUnreadableMenus(HWND owner) {
    for (MenuIndex index : {MenuIndex::Right, MenuIndex::Left}) {
        WCHAR path[kPathSize];
        if (!MenuTree::MenuFilePath(index, path) || !MenuFileUnreadable(path))
            continue;
        WCHAR format[kResStringSize];
        WCHAR caption[kResStringSize];
        WCHAR text[kResStringSize + kPathSize];
        LoadResString(format, IDS_MENU_NOT_READ);
        LoadResString(caption, IDS_WARNING);
        WideFormat(text, sizeof(text) / sizeof(text[0]), format, path);
        MessageBoxW(owner, text, caption, MB_ICONINFORMATION);
    }
}

} // namespace

ShowRequestCode RequestCodeOf(LPCWSTR commandLine) {
    const WCHAR* line = commandLine ? commandLine : u"";
    if (WideCompareNoCase(line, u"-showmenu") == 0)
        return ShowRequestCode::RightMenu;
    if (WideCompareNoCase(line, u"-startup") == 0)
        return ShowRequestCode::Startup;
    if (WideCompareNoCase(line, u"-showmenul") == 0)
        return ShowRequestCode::LeftMenu;
    return ShowRequestCode::Editor;
}

int TalvoMain(HINSTANCE instance, LPCWSTR commandLine) {
    SetProgramInstance(instance);
    SavedBacklightState() = 0;
    RegisterSpecialGetFocusMessage();
    const ShowRequestCode code = RequestCodeOf(commandLine);
    HANDLE mutex = CreateMutexW(nullptr, FALSE, kInstanceMutexName);
    if (!mutex)
        return 0;
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        WCHAR title[kResStringSize];
        LoadResString(title, IDS_APP_NAME);
        if (HWND running = FindWindowW(u"Dialog", title))
            PostMessageW(running, ShowRequest, static_cast<WPARAM>(code),
                         static_cast<LPARAM>(code));
        CloseHandle(mutex);
        return 0;
    }
    InstallFileBrowser(&RunFileBrowser);
    MainWindow mainWindow;
    HWND window = mainWindow.Create(code);
    if (!window) {
        CloseHandle(mutex);
        return 0;
    }
    ReportUnreadableMenus(window);
    SendMessageW(window, ShowRequest, static_cast<WPARAM>(code), static_cast<LPARAM>(code));
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    // A quit message from outside (the device shutting down) ends the loop without Exit; the
    // editor and its window must still go before the MainWindow they refer to.
    if (mainWindow.Window() && IsWindow(mainWindow.Window()))
        mainWindow.Exit();
    mainWindow.CleanUp();
    CloseStartUpWork();
    CloseHandle(mutex);
    return 0;
}
