// The menu bar window: its buttons from a menu-bar resource, presses, drop-downs and key overrides.
#include "platform/shell/menu_bar.h"

#include "platform/kernel/resources.h"
#include "platform/menus/menus.h"
#include "platform/shell/screen_areas.h"
#include "platform/window/window_manager.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <set>

namespace {

// Posted to a bar by PressSoftKey: wParam is the button's index.
constexpr UINT kPressMessage = 0x05A0;

// The bar's own copy of a button from the resource. It is a copy because enabled changes while the
// bar lives, and other threads read it through SoftKeysOf.
struct BarButton {
    int command = 0;
    WideStr text;
    // The position of the drop-down in the bar's menu; with kNoSubMenu a press sends the command
    // instead.
    int subMenu = kNoSubMenu;
    bool enabled = true;
};

// Everything known about one bar. SHCreateMenuBar enters it once the window exists; OnDestroy or
// ForgetIfGone removes it, so each lookup must allow for a missing entry. pendingPress is set only
// while openIndex is 0 or more, and is taken after the drop-down has closed.
struct BarState {
    HWND owner = nullptr;
    HMENU menu = nullptr;
    std::vector<BarButton> buttons;
    std::map<UINT, WORD> overrides; // virtual key -> SHMBOF_ flags
    std::set<UINT> reportedPresses; // overridden keys whose press reached the owner
    int openIndex = -1;             // the button whose drop-down is showing
    int pendingPress = -1;          // a press that waits for the open drop-down to close
    std::uint64_t order = 0;        // creation order, for SHFindMenuBar's newest bar
};

// Menu bars are looked at from the device's threads as well as their own, so their state lives
// here under a lock rather than in the window. No window call is made while the lock is held.
struct Bars {
    std::mutex lock;
    std::map<HWND, BarState> byWindow;
    std::uint64_t nextOrder = 1;
    // Atomic, so that MenuBarGeneration can read it without the lock.
    std::atomic<std::uint64_t> generation{1};
};

Bars& AllBars() {
    static Bars bars;
    return bars;
}

// Call it after a change to the table and with the lock released, since it reaches into the window
// system. The count rises before the screen is touched, so whoever reacts to the screen already
// sees the new generation.
void Changed() {
    AllBars().generation.fetch_add(1);
    window::TouchScreen();
}

// Gives back a copy, because the bar's entry may vanish as soon as the lock is released. An
// unknown bar, an index out of range or a disabled button gives nothing, and then owner and menu
// are left untouched.
std::optional<BarButton> TakeButtonForPress(HWND bar, int index, HWND& owner, HMENU& menu) {
    Bars& bars = AllBars();
    std::lock_guard guard(bars.lock);
    auto found = bars.byWindow.find(bar);
    if (found == bars.byWindow.end())
        return std::nullopt;
    BarState& state = found->second;
    if (index < 0 || index >= static_cast<int>(state.buttons.size()))
        return std::nullopt;
    const BarButton& button = state.buttons[static_cast<std::size_t>(index)];
    if (!button.enabled)
        return std::nullopt;
    owner = state.owner;
    menu = state.menu;
    return button;
}

// True when a drop-down of the bar is showing; a press then closes it, and a press of another
// button is remembered to follow once it has closed.
bool DeferWhileOpen(HWND bar, int index) {
    Bars& bars = AllBars();
    std::lock_guard guard(bars.lock);
    auto found = bars.byWindow.find(bar);
    if (found == bars.byWindow.end() || found->second.openIndex < 0)
        return false;
    // With button 0 open, a press of button 1 stores 1, while a press of button 0 stores nothing
    // and so merely closes the menu.
    if (index != found->second.openIndex)
        found->second.pendingPress = index;
    return true;
}

// The inner block ends the lock before Changed is called.
void SetOpen(HWND bar, int index) {
    {
        Bars& bars = AllBars();
        std::lock_guard guard(bars.lock);
        if (auto found = bars.byWindow.find(bar); found != bars.byWindow.end())
            found->second.openIndex = index;
    }
    Changed();
}

int TakePendingPress(HWND bar) {
    Bars& bars = AllBars();
    std::lock_guard guard(bars.lock);
    auto found = bars.byWindow.find(bar);
    if (found == bars.byWindow.end())
        return -1;
    const int pending = found->second.pendingPress;
    // Cleared as it is read, so that one remembered press is carried out once.
    found->second.pendingPress = -1;
    return pending;
}

std::size_t ButtonCount(HWND bar) {
    Bars& bars = AllBars();
    std::lock_guard guard(bars.lock);
    auto found = bars.byWindow.find(bar);
    return found == bars.byWindow.end() ? 0 : found->second.buttons.size();
}

// Shows the button's drop-down and returns only when it has closed, with the choice posted to the
// owner. A position that has no submenu does nothing.
void OpenDropDown(HWND bar, int index, const BarButton& button, HWND owner, HMENU menu) {
    HMENU dropDown = GetSubMenu(menu, button.subMenu);
    if (!dropDown)
        return;
    shell::SoftKeyBar shape;
    // The layout gets the number of buttons only; texts and states stay at their defaults.
    shape.buttons.resize(ButtonCount(bar));
    const RECT strip = shell::SoftKeyBarRect();
    // The test below compares midpoints without halving them: in a strip from 0 to 320, a cell
    // from 160 to 320 gives 480 > 320 and opens leftwards, one from 0 to 160 gives 160 and opens
    // rightwards.
    const RECT cell = shell::SoftKeyButtonRect(shape, strip, index);
    // Buttons in the right half open their menu leftwards, so that it stays on the screen.
    const bool rightSide = cell.left + cell.right > strip.left + strip.right;
    const UINT flags =
        TPM_BOTTOMALIGN | TPM_RETURNCMD | (rightSide ? TPM_RIGHTALIGN : TPM_LEFTALIGN);

    // Must come before the menu is tracked: TrackPopupMenu runs its own message loop, in which
    // further presses reach this bar, and openIndex is what lets DeferWhileOpen catch them.
    SetOpen(bar, index);
    // The owner learns which button opens the menu from the low word of lParam.
    SendMessageW(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(dropDown),
                 MAKELPARAM(static_cast<WORD>(button.command), 0));
    // TPM_RETURNCMD makes the call return the chosen command rather than send it; 0 means that
    // nothing was chosen. Aligned by its bottom to strip.top, the menu stands on the bar.
    const UINT_PTR chosen = TrackPopupMenu(dropDown, flags, rightSide ? cell.right : cell.left,
                                           strip.top, 0, owner, nullptr);
    SetOpen(bar, -1);
    // The owner may have been destroyed while the menu was showing.
    if (chosen != 0 && IsWindow(owner))
        PostMessageW(owner, WM_COMMAND, static_cast<WPARAM>(chosen), 0);
}

// Carries out a press on the bar's thread. It can be entered again while an outer call still waits
// in OpenDropDown; the inner call then only ends the menu, and the outer one goes on to the
// remembered press.
void OnPress(HWND bar, int index) {
    if (DeferWhileOpen(bar, index)) {
        EndMenu();
        return;
    }
    HWND owner = nullptr;
    HMENU menu = nullptr;
    std::optional<BarButton> button = TakeButtonForPress(bar, index, owner, menu);
    // A disabled owner, such as one behind a modal dialog, gets no command and shows no menu.
    if (!button || !IsWindowEnabled(owner))
        return;
    if (button->subMenu == kNoSubMenu) {
        SendMessageW(owner, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(button->command), 0), 0);
        return;
    }
    OpenDropDown(bar, index, *button, owner, menu);
    // The remembered press runs through OnPress again, so its index and enabled state are checked
    // afresh. The bar itself may have gone while the menu was open.
    if (const int pending = TakePendingPress(bar); pending >= 0 && IsWindow(bar))
        OnPress(bar, pending);
}

// Changes only the flags named in the low word of lParam, to the values in the high word: flags 3
// with mask 1 and value 0 become 2. A key without an entry starts from 0, and an entry that is 0
// counts as no override.
LRESULT OnOverrideKey(HWND bar, WPARAM key, LPARAM lParam) {
    const WORD mask = LOWORD(static_cast<DWORD_PTR>(lParam));
    const WORD values = HIWORD(static_cast<DWORD_PTR>(lParam));
    Bars& bars = AllBars();
    std::lock_guard guard(bars.lock);
    auto found = bars.byWindow.find(bar);
    if (found == bars.byWindow.end())
        return FALSE;
    WORD& flags = found->second.overrides[static_cast<UINT>(key & 0xFF)];
    flags = static_cast<WORD>((flags & ~mask) | (values & mask));
    return TRUE;
}

LRESULT OnGetSubMenu(HWND bar, LPARAM command) {
    HMENU menu = nullptr;
    int position = kNoSubMenu;
    {
        Bars& bars = AllBars();
        std::lock_guard guard(bars.lock);
        auto found = bars.byWindow.find(bar);
        if (found == bars.byWindow.end())
            return 0;
        menu = found->second.menu;
        for (const BarButton& button : found->second.buttons) {
            // When several buttons share the command, the last one that has a submenu decides.
            if (button.command == static_cast<int>(command) && button.subMenu != kNoSubMenu)
                position = button.subMenu;
        }
    }
    // The menu call is made after the lock has been released.
    if (!menu || position == kNoSubMenu)
        return 0;
    return reinterpret_cast<LRESULT>(GetSubMenu(menu, position));
}

LRESULT OnGetMenu(HWND bar) {
    Bars& bars = AllBars();
    std::lock_guard guard(bars.lock);
    auto found = bars.byWindow.find(bar);
    return found == bars.byWindow.end() ? 0 : reinterpret_cast<LRESULT>(found->second.menu);
}

// Sets every button that has this command and reports FALSE when there is none. The screen is
// touched only if a button matched.
LRESULT OnEnableButton(HWND bar, WPARAM command, LPARAM enable) {
    bool changed = false;
    {
        Bars& bars = AllBars();
        std::lock_guard guard(bars.lock);
        auto found = bars.byWindow.find(bar);
        if (found == bars.byWindow.end())
            return FALSE;
        for (BarButton& button : found->second.buttons) {
            if (button.command == static_cast<int>(command)) {
                button.enabled = LOWORD(static_cast<DWORD_PTR>(enable)) != 0;
                changed = true;
            }
        }
    }
    if (changed)
        Changed();
    return changed ? TRUE : FALSE;
}

void OnPaint(HWND bar) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(bar, &paint);
    RECT client{};
    GetClientRect(bar, &client);
    shell::DrawSoftKeyBar(bar, dc, client);
    EndPaint(bar, &paint);
}

// Takes the entry out of the table before destroying the menu, so that no later lookup can hand
// out the dead handle. The menu belongs to the bar, which loaded it in SHCreateMenuBar.
void OnDestroy(HWND bar) {
    HMENU menu = nullptr;
    {
        Bars& bars = AllBars();
        std::lock_guard guard(bars.lock);
        auto found = bars.byWindow.find(bar);
        if (found == bars.byWindow.end())
            return;
        menu = found->second.menu;
        bars.byWindow.erase(found);
    }
    if (menu)
        DestroyMenu(menu);
    Changed();
}

LRESULT MenuBarProc(HWND bar, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    // Posted by PressSoftKey from whatever thread, so that the press, and the menu it may open,
    // run on the bar's own thread.
    case kPressMessage:
        OnPress(bar, static_cast<int>(wParam));
        return 0;
    case SHCMBM_OVERRIDEKEY:
        return OnOverrideKey(bar, wParam, lParam);
    case SHCMBM_GETSUBMENU:
        return OnGetSubMenu(bar, lParam);
    case SHCMBM_GETMENU:
        return OnGetMenu(bar);
    case TB_ENABLEBUTTON:
        return OnEnableButton(bar, wParam, lParam);
    case WM_PAINT:
        OnPaint(bar);
        return 0;
    case WM_DESTROY:
        OnDestroy(bar);
        return 0;
    default:
        return DefWindowProcW(bar, message, wParam, lParam);
    }
}

// The owner and flags of the override of a key on the bar of the foreground window, if any.
struct ActiveOverride {
    HWND bar = nullptr;
    HWND owner = nullptr;
    WORD flags = 0;
};

std::optional<ActiveOverride> OverrideOfForeground(BYTE key) {
    HWND foreground = GetForegroundWindow();
    // Called before the lock is taken, because SHFindMenuBar takes the same lock and a std::mutex
    // must not be locked twice by one thread.
    HWND bar = SHFindMenuBar(foreground);
    if (!bar)
        return std::nullopt;
    Bars& bars = AllBars();
    std::lock_guard guard(bars.lock);
    auto found = bars.byWindow.find(bar);
    if (found == bars.byWindow.end())
        return std::nullopt;
    auto entry = found->second.overrides.find(key);
    // An override whose flags have all been cleared leaves the key alone.
    if (entry == found->second.overrides.end() || entry->second == 0)
        return std::nullopt;
    return ActiveOverride{bar, found->second.owner, entry->second};
}

// A menu tracked by the owner's thread takes the keys itself: Escape must close it.
bool OwnerThreadTracksMenu(HWND owner) {
    const DWORD thread = GetWindowThreadProcessId(owner, nullptr);
    for (const menus::OpenLevel& level : menus::OpenMenus()) {
        if (GetWindowThreadProcessId(level.window, nullptr) == thread ||
            GetWindowThreadProcessId(level.owner, nullptr) == thread)
            return true;
    }
    return false;
}

// Remembers whether the latest press of key on the bar reached its owner.
void RememberPress(HWND bar, BYTE key, bool reached) {
    Bars& bars = AllBars();
    std::lock_guard guard(bars.lock);
    auto found = bars.byWindow.find(bar);
    if (found == bars.byWindow.end())
        return;
    if (reached)
        found->second.reportedPresses.insert(key);
    else
        found->second.reportedPresses.erase(key);
}

// True when the press that this release ends reached the owner; forgets it.
bool TakePress(HWND bar, BYTE key) {
    Bars& bars = AllBars();
    std::lock_guard guard(bars.lock);
    auto found = bars.byWindow.find(bar);
    return found != bars.byWindow.end() && found->second.reportedPresses.erase(key) > 0;
}

// Applies the foreground bar's override to a key and returns true only when SHMBOF_NODEFAULT is
// set. A press is recorded and, with SHMBOF_NOTIFY, reported to the owner; its release is reported
// only if that record is still there. With no override, a disabled owner or a tracked menu, the
// result is false and nothing is posted.
bool FilterOverriddenKey(BYTE key, bool up) {
    std::optional<ActiveOverride> active = OverrideOfForeground(key);
    if (!active || !IsWindowEnabled(active->owner))
        return false;
    if (OwnerThreadTracksMenu(active->owner)) {
        // Drops any earlier record, so that a release arriving after the menu has closed finds no
        // press to match.
        RememberPress(active->bar, key, false);
        return false;
    }
    // A release whose press closed a menu, or went to another window, is not the owner's: that
    // press was the key's whole effect.
    if (up && !TakePress(active->bar, key))
        return (active->flags & SHMBOF_NODEFAULT) != 0;
    if (!up)
        RememberPress(active->bar, key, true);
    if (active->flags & SHMBOF_NOTIFY) {
        // For Escape (0x1B) a press posts lParam 0x001B0000, and a release has MOD_KEYUP in the
        // low word as well; SHSendBackToFocusWindow reads this form.
        const WORD modifiers = up ? static_cast<WORD>(MOD_KEYUP) : 0;
        PostMessageW(active->owner, WM_HOTKEY, key, MAKELPARAM(modifiers, key));
    }
    return (active->flags & SHMBOF_NODEFAULT) != 0;
}

void RegisterMenuBarClass() {
    WNDCLASSW existing{};
    // Each new bar comes through here, but the class is registered only while it does not exist
    // yet.
    if (GetClassInfoW(nullptr, kMenuBarClassName, &existing))
        return;
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = &MenuBarProc;
    windowClass.lpszClassName = kMenuBarClassName;
    RegisterClassW(&windowClass);
}

std::vector<BarButton> ButtonsOf(const MenuBarTemplate& bar, HINSTANCE instance) {
    std::vector<BarButton> buttons;
    for (std::size_t i = 0; i < bar.buttonCount; ++i) {
        const MenuBarButtonTemplate& source = bar.buttons[i];
        BarButton button{source.command, {}, source.subMenu, source.enabled};
        // A string id wins over a literal text. The buffer starts zeroed, so a string that cannot
        // be loaded leaves the button blank, and a long one is cut to 127 characters.
        if (source.stringId != 0) {
            WCHAR text[128] = {0};
            LoadStringW(instance, source.stringId, text, 128);
            button.text = text;
        } else if (source.text) {
            button.text = source.text;
        }
        buttons.push_back(std::move(button));
    }
    return buttons;
}

// A bar whose window went away without WM_DESTROY (the window system was reset for a new boot)
// is dropped from the table.
void ForgetIfGone(HWND bar) {
    if (!bar || IsWindow(bar))
        return;
    Bars& bars = AllBars();
    std::lock_guard guard(bars.lock);
    bars.byWindow.erase(bar);
}

bool IsValidSize(DWORD size) {
    return size == kShMenuBarInfoDeviceSize || size == sizeof(SHMENUBARINFO);
}

} // namespace

// Loads the resource and menu first, then creates the window, and enters the state in the table
// last, so a failure on the way leaves no half-made bar. An empty bar skips the resource and has
// neither menu nor buttons.
BOOL SHCreateMenuBar(PSHMENUBARINFO info) {
    if (!info || !IsValidSize(info->cbSize) || !IsWindow(info->hwndParent)) {
        if (info)
            info->hwndMB = nullptr;
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Cleared early, so that each failure below leaves the caller a null handle.
    info->hwndMB = nullptr;
    BarState state;
    state.owner = info->hwndParent;
    if (!(info->dwFlags & SHCMBF_EMPTYBAR)) {
        const auto* bar = static_cast<const MenuBarTemplate*>(kernel::FindModuleResource(
            info->hInstRes, kernel::ResourceType::MenuBar, info->nToolBarId));
        if (!bar)
            return FALSE;
        if (bar->menuId != 0) {
            state.menu = LoadMenuW(info->hInstRes, MAKEINTRESOURCEW(bar->menuId));
            if (!state.menu)
                return FALSE;
        }
        state.buttons = ButtonsOf(*bar, info->hInstRes);
    }
    RegisterMenuBarClass();
    window::AddKeyFilter(&FilterOverriddenKey);
    const RECT strip = shell::SoftKeyBarRect();
    // WS_EX_NOACTIVATE keeps a tap on the bar from taking activation away from the owner. As an
    // owned popup, the bar is destroyed together with its owner.
    HWND window =
        CreateWindowExW(WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW, kMenuBarClassName, u"", WS_POPUP,
                        strip.left, strip.top, strip.right - strip.left, strip.bottom - strip.top,
                        info->hwndParent, nullptr, nullptr, nullptr);
    if (!window) {
        // Saved because DestroyMenu may replace the error.
        const DWORD error = GetLastError();
        if (state.menu)
            DestroyMenu(state.menu);
        SetLastError(error);
        return FALSE;
    }
    {
        Bars& bars = AllBars();
        std::lock_guard guard(bars.lock);
        // Numbered under the lock, so that no two bars share an order; it must be set before the
        // state is moved into the table.
        state.order = bars.nextOrder++;
        bars.byWindow[window] = std::move(state);
    }
    Changed();
    info->hwndMB = window;
    return TRUE;
}

// Copies the owner's bars under the lock and tests them after releasing it. Dead ones met on the
// way are dropped from the table.
HWND SHFindMenuBar(HWND owner) {
    if (!owner)
        return nullptr;
    std::vector<std::pair<std::uint64_t, HWND>> candidates;
    {
        Bars& bars = AllBars();
        std::lock_guard guard(bars.lock);
        for (const auto& [bar, state] : bars.byWindow) {
            if (state.owner == owner)
                candidates.emplace_back(state.order, bar);
        }
    }
    // Sorting through reverse iterators puts the highest order first: of bars 3 and 7, bar 7 is
    // tried first.
    std::sort(candidates.rbegin(), candidates.rend());
    for (const auto& [order, bar] : candidates) {
        if (IsWindow(bar))
            return bar;
        ForgetIfGone(bar);
    }
    return nullptr;
}

namespace shell {

// Gives a snapshot that the caller may use without the lock; a later change shows only in a new
// call. A button counts as open when its index equals openIndex, which is -1 while no drop-down is
// showing.
std::optional<SoftKeyBar> SoftKeysOf(HWND menuBar) {
    if (!IsWindow(menuBar)) {
        ForgetIfGone(menuBar);
        return std::nullopt;
    }
    Bars& bars = AllBars();
    std::lock_guard guard(bars.lock);
    auto found = bars.byWindow.find(menuBar);
    if (found == bars.byWindow.end())
        return std::nullopt;
    SoftKeyBar keys;
    const BarState& state = found->second;
    for (std::size_t i = 0; i < state.buttons.size(); ++i) {
        const BarButton& button = state.buttons[i];
        keys.buttons.push_back(SoftKeyBar::Button{button.text, button.enabled,
                                                  button.subMenu != kNoSubMenu,
                                                  state.openIndex == static_cast<int>(i)});
    }
    return keys;
}

void PressSoftKey(HWND menuBar, int index) {
    // SoftKeysOf fails for a window that is not a bar, which keeps the private message away from
    // other windows. An index past the last button is still posted and is dropped by
    // TakeButtonForPress.
    if (index < 0 || !SoftKeysOf(menuBar))
        return;
    PostMessageW(menuBar, kPressMessage, static_cast<WPARAM>(index), 0);
}

// Grows with each change to a bar, so comparing it with an earlier value shows whether a snapshot
// from SoftKeysOf may be out of date.
std::uint64_t MenuBarGeneration() {
    return AllBars().generation.load();
}

} // namespace shell
