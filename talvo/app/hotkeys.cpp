// Hardware hotkeys: registration with the special keys taken from the shell, and the
// press-duration rule that tells a short press (the key's own function) from a hold (the menu).
#include "talvo/app/hotkeys.h"

#include "platform/controls/tree_view.h"
#include "platform/kernel/process.h"
#include "platform/window/window.h"
#include "talvo/base/settings.h"
#include "talvo/menu/execute_item.h"

namespace {

struct SpecialKey {
    UINT virtualKey;
    int shellId;
};
constexpr SpecialKey kSpecialKeys[] = {
    {VK_F1, 0}, {VK_F2, 1}, {VK_F6, 3}, {VK_F7, 4}, {VK_F10, 5},
};

// The press-duration state shared by hotkeys 0 and 1.
struct PressState {
    WCHAR keyState = u'U';
    DWORD pressTick = 0;
};
kernel::ProcessLocal<PressState> pressState;

MenuIndex MenuOfIndex(int index) {
    return index == 0 ? MenuIndex::Right : MenuIndex::Left;
}

// Gives the shell's hotkey on a special key back to its "Tray" window.
void GiveBackToShell(UINT virtualKey) {
    int shellId = 0;
    if (!IsSpecialKey(virtualKey, &shellId))
        return;
    HWND tray = FindWindowW(u"Tray", u"Tray");
    if (tray)
        RegisterHotKey(tray, shellId, MOD_KEYUP, virtualKey);
}

// Takes a special key from the shell through the device library's unregister function.
void TakeFromShell(UINT virtualKey) {
    if (!IsSpecialKey(virtualKey, nullptr))
        return;
    HMODULE library = LoadLibraryW(u"coredll.dll");
    if (!library)
        return;
    using UnregisterFunc = BOOL (*)(UINT, UINT);
    auto unregister =
        reinterpret_cast<UnregisterFunc>(GetProcAddressW(library, u"UnregisterFunc1"));
    if (unregister)
        unregister(MOD_KEYUP, virtualKey);
    FreeLibrary(library);
}

void SendKey(UINT virtualKey, DWORD flags) {
    keybd_event(static_cast<BYTE>(virtualKey), 0, flags, 0);
}

// The Back key in the editor: up to the parent node, or hide the editor on a root.
void BackToParent(HWND dialog, HWND tree) {
    if (!tree)
        return;
    auto selection =
        reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
    if (!selection)
        return;
    auto parent = reinterpret_cast<HTREEITEM>(
        SendMessageW(tree, TVM_GETNEXTITEM, TVGN_PARENT, reinterpret_cast<LPARAM>(selection)));
    if (parent) {
        SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(parent));
        return;
    }
    ShowWindow(dialog, SW_HIDE);
}

// Hotkeys 0 and 1: a release after at least Delay milliseconds opens the menu; a shorter
// press is replayed to the system with the hotkeys out of the way.
void PressDurationRule(const MenuContext& context, int identifier, bool release, UINT virtualKey) {
    PressState& state = pressState.Get();
    if (!release) {
        if (state.keyState == u'U') {
            state.keyState = u'D';
            state.pressTick = GetTickCount();
        }
        return;
    }
    if (state.keyState != u'D')
        return;
    state.keyState = u'U';
    if (state.pressTick == 0)
        return;
    const DWORD elapsed = GetTickCount() - state.pressTick;
    state.pressTick = 0;
    Settings* settings = CurrentSettings();
    const DWORD delay = settings ? settings->Delay : 0;
    if (elapsed < delay) {
        UnregisterHotkeys(context.window);
        SendKey(virtualKey, KEYEVENTF_SILENT);
        SendKey(virtualKey, KEYEVENTF_KEYUP);
        RegisterHotkeys(context.window);
        return;
    }
    ShowMenu(context, false, MenuOfIndex(identifier));
}

} // namespace

bool IsSpecialKey(UINT virtualKey, int* shellId) {
    for (const SpecialKey& key : kSpecialKeys) {
        if (key.virtualKey == virtualKey) {
            if (shellId)
                *shellId = key.shellId;
            return true;
        }
    }
    return false;
}

DWORD RegisterHotkey(HWND dialog, int index) {
    Settings* settings = CurrentSettings();
    if (!settings)
        return 0;
    const MenuIndex menu = MenuOfIndex(index);
    if (settings->EnabledOf(menu) == 0)
        return 0;
    const UINT virtualKey = settings->KeyOf(menu);
    TakeFromShell(virtualKey);
    settings->EnabledOf(menu) = RegisterHotKey(dialog, index, MOD_KEYUP, virtualKey) ? 1 : 0;
    return settings->EnabledOf(menu);
}

BOOL UnregisterHotkey(HWND dialog, int index) {
    const BOOL result = UnregisterHotKey(dialog, index);
    if (Settings* settings = CurrentSettings())
        GiveBackToShell(settings->KeyOf(MenuOfIndex(index)));
    return result;
}

void RegisterHotkeys(HWND dialog) {
    RegisterHotkey(dialog, 0);
    RegisterHotkey(dialog, 1);
}

void UnregisterHotkeys(HWND dialog) {
    UnregisterHotkey(dialog, 1);
    UnregisterHotkey(dialog, 0);
}

void HandleHotkey(const MenuContext& context, HWND treeView, int identifier, UINT modifiers,
                  UINT virtualKey) {
    const bool release = (modifiers & MOD_KEYUP) != 0;
    if (identifier == kCloseMenuHotkey) {
        if (release) {
            SendKey(VK_ESCAPE, KEYEVENTF_SILENT);
            SendKey(VK_ESCAPE, KEYEVENTF_KEYUP | KEYEVENTF_SILENT);
        }
        return;
    }
    if (virtualKey == VK_ESCAPE) {
        if (release)
            BackToParent(context.window, treeView);
        return;
    }
    if (virtualKey >= VK_LEFT && virtualKey <= VK_DOWN && IsShiftModeOn()) {
        if (!release) {
            SendKey(VK_LSHIFT, KEYEVENTF_SILENT);
            SendKey(virtualKey, KEYEVENTF_SILENT);
            SendKey(virtualKey, KEYEVENTF_KEYUP);
            SendKey(VK_LSHIFT, KEYEVENTF_KEYUP);
        }
        return;
    }
    if (virtualKey == VK_F7 || virtualKey == VK_F6 || virtualKey == VK_F10) {
        if (release)
            ShowMenu(context, false, MenuOfIndex(identifier));
        return;
    }
    PressDurationRule(context, identifier, release, virtualKey);
}
