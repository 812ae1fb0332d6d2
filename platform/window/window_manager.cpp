// Windows and classes: creation, destruction, the tree, geometry, z-order, activation and focus.
#include "platform/window/window_manager.h"

#include "platform/kernel/process.h"
#include "platform/kernel/scheduler.h"
#include "platform/window/queue.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <unordered_map>

namespace window {
namespace {

constexpr DWORD ERROR_CLASS_ALREADY_EXISTS = 1410;
constexpr DWORD ERROR_CANNOT_FIND_WND_CLASS = 1407;
constexpr DWORD ERROR_INVALID_WINDOW_HANDLE = 1400;

struct Manager {
    std::recursive_mutex lock;
    std::unordered_map<UINT_PTR, std::unique_ptr<Window>> windows;
    std::vector<std::shared_ptr<WindowClass>> classes;
    std::vector<HWND> zOrder; // top-level windows, bottom to top
    HWND foreground = nullptr;
    UINT_PTR nextHandle = 0x10000;
    int screenWidth = 240;
    int screenHeight = 320;
    int dpi = 96;
    std::atomic<std::uint64_t> generation{1};
};

Manager& M() {
    // Never destroyed: detached device threads may still use it while the host process ends.
    static auto* manager = new Manager;
    return *manager;
}

std::shared_ptr<WindowClass> FindClassLocked(WideView name, HINSTANCE instance) {
    StartWindowSystem();
    std::shared_ptr<WindowClass> global;
    for (const auto& windowClass : M().classes) {
        if (!WideEqualNoCase(windowClass->name, name))
            continue;
        if (windowClass->instance == instance)
            return windowClass;
        if (!windowClass->instance || (windowClass->style & 0x4000 /* CS_GLOBALCLASS */))
            global = windowClass;
        else if (!global)
            global = windowClass;
    }
    return global;
}

void Unlink(Window& window) {
    Manager& m = M();
    if (IsTopLevel(window)) {
        std::erase(m.zOrder, window.handle);
    } else if (Window* parent = Find(window.parent)) {
        std::erase(parent->children, window.handle);
    }
}

// The next window to activate when the active one goes away: the topmost visible top-level
// window that can be activated.
HWND NextToActivate(HWND leaving) {
    const auto& z = M().zOrder;
    for (auto it = z.rbegin(); it != z.rend(); ++it) {
        if (*it == leaving)
            continue;
        Window* candidate = Find(*it);
        if (candidate && IsReallyVisible(*candidate) && !(candidate->style & WS_DISABLED) &&
            !(candidate->exStyle & WS_EX_NOACTIVATE))
            return *it;
    }
    return nullptr;
}

bool IsDescendantOf(HWND child, HWND ancestor) {
    for (Window* w = Find(child); w; w = IsTopLevel(*w) ? nullptr : Find(w->parent))
        if (w->handle == ancestor)
            return true;
    return false;
}

void CollectSubtree(HWND handle, std::vector<HWND>& out) {
    Window* window = Find(handle);
    if (!window)
        return;
    for (HWND child : window->children)
        CollectSubtree(child, out);
    out.push_back(handle);
}

void ResizeBacking(Window& window) {
    if (!IsTopLevel(window))
        return;
    const int width = std::max(window.rect.Width(), 1);
    const int height = std::max(window.rect.Height(), 1);
    if (window.backing && window.backing->Width() == width && window.backing->Height() == height)
        return;
    auto fresh = std::make_shared<gdi::PixelBuffer>(width, height, 0xFFFFFF);
    if (window.backing) {
        const int w = std::min(width, window.backing->Width());
        const int h = std::min(height, window.backing->Height());
        for (int y = 0; y < h; ++y)
            std::copy_n(window.backing->Row(y), w, fresh->Row(y));
    }
    window.backing = std::move(fresh);
}

// Sends a message from the window manager, to the window's own thread.
LRESULT Notify(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    return SendMessageW(handle, message, wParam, lParam);
}

} // namespace

std::recursive_mutex& WindowLock() { return M().lock; }

void StartWindowSystem() {
    static std::once_flag once;
    std::call_once(once, [] {
        kernel::AddThreadExitCallback(&ThreadEnded);
        kernel::RegisterLibraryExport(u"coredll.dll", "UnregisterFunc1",
                                      reinterpret_cast<FARPROC>(&TakeHotkeyAway));
        RegisterSystemClasses();
    });
}

Window* Find(HWND handle) {
    auto& windows = M().windows;
    auto found = windows.find(reinterpret_cast<UINT_PTR>(handle));
    return found == windows.end() ? nullptr : found->second.get();
}

bool IsTopLevel(const Window& window) { return !(window.style & WS_CHILD); }

Window* TopLevelOf(Window* window) {
    while (window && !IsTopLevel(*window))
        window = Find(window->parent);
    return window;
}

int BorderWidth(const Window& window) {
    if (window.style & (WS_BORDER | WS_DLGFRAME))
        return 1;
    if (window.exStyle & WS_EX_CLIENTEDGE)
        return 1;
    return 0;
}

gdi::IntRect ScreenRect(const Window& window) {
    if (IsTopLevel(window))
        return window.rect;
    const Window* parent = Find(window.parent);
    if (!parent)
        return window.rect;
    const gdi::IntRect client = ClientRectOnScreen(*parent);
    return {client.left + window.rect.left, client.top + window.rect.top,
            client.left + window.rect.right, client.top + window.rect.bottom};
}

gdi::IntRect ClientRectOnScreen(const Window& window) {
    const gdi::IntRect outer = ScreenRect(window);
    const int border = BorderWidth(window);
    return {outer.left + border, outer.top + border, std::max(outer.left + border, outer.right - border),
            std::max(outer.top + border, outer.bottom - border)};
}

const std::vector<HWND>& ZOrder() { return M().zOrder; }

bool IsReallyVisible(const Window& window) {
    for (const Window* w = &window; w; w = IsTopLevel(*w) ? nullptr : Find(w->parent)) {
        if (!(w->style & WS_VISIBLE) || w->minimized)
            return false;
    }
    return true;
}

void SetScreen(int width, int height, int dpi) {
    std::lock_guard guard(WindowLock());
    M().screenWidth = width;
    M().screenHeight = height;
    M().dpi = dpi;
    gdi::SetDeviceDpi(dpi);
    TouchScreen();
}
int ScreenWidth() { return M().screenWidth; }
int ScreenHeight() { return M().screenHeight; }
int ScreenDpi() { return M().dpi; }
int Scaled(int n) { return n * M().dpi / 96; }

std::uint64_t ScreenGeneration() { return M().generation.load(); }
void TouchScreen() { M().generation.fetch_add(1); }

void RaiseLocked(Window& window) {
    auto& z = M().zOrder;
    std::erase(z, window.handle);
    if (window.exStyle & WS_EX_TOPMOST) {
        z.push_back(window.handle);
        return;
    }
    // Below the first topmost window.
    auto position = std::find_if(z.begin(), z.end(), [](HWND h) {
        const Window* w = Find(h);
        return w && (w->exStyle & WS_EX_TOPMOST);
    });
    z.insert(position, window.handle);
    TouchScreen();
}

LRESULT CallProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    WNDPROC proc = nullptr;
    {
        std::lock_guard guard(WindowLock());
        Window* window = Find(handle);
        if (!window)
            return 0;
        proc = window->proc;
    }
    return proc ? proc(handle, message, wParam, lParam) : 0;
}

void ThreadEnded(DWORD threadId) {
    std::vector<HWND> owned;
    {
        std::lock_guard guard(WindowLock());
        for (HWND handle : M().zOrder) {
            Window* window = Find(handle);
            if (window && window->threadId == threadId)
                owned.push_back(handle);
        }
    }
    for (HWND handle : owned)
        DestroyWindow(handle);

    auto queue = QueueOf(threadId);
    std::lock_guard guard(kernel::KernelLock());
    queue->alive = false;
    // Senders waiting on this thread get 0, as for a window that went away.
    for (SentMessage* sent : queue->sent)
        sent->done = true;
    queue->sent.clear();
    queue->posted.clear();
    queue->timers.clear();
    kernel::WakeWaiters();
}

void ResetWindowSystem() {
    std::lock_guard guard(WindowLock());
    Manager& m = M();
    m.windows.clear();
    m.zOrder.clear();
    m.foreground = nullptr;
    std::erase_if(m.classes, [](const auto& c) { return c->instance != nullptr; });
    ResetQueues();
    ResetInput();
    TouchScreen();
}

// Activation with the window lock held. Returns the window that was active before; the
// WM_ACTIVATE notifications are sent by the caller once the lock is released.
struct Activation {
    HWND previous = nullptr;
    HWND next = nullptr;
    bool changed = false;
};

Activation ActivateLocked(HWND handle) {
    Manager& m = M();
    Activation result{m.foreground, handle, m.foreground != handle};
    Window* window = Find(handle);
    if (window) {
        RaiseLocked(*window);
        std::lock_guard kernelGuard(kernel::KernelLock());
        window->queue->active = handle;
    }
    m.foreground = handle;
    TouchScreen();
    return result;
}

void SendActivation(const Activation& activation) {
    if (!activation.changed)
        return;
    if (activation.previous && IsWindow(activation.previous))
        PostMessageW(activation.previous, WM_ACTIVATE, WA_INACTIVE,
                     reinterpret_cast<LPARAM>(activation.next));
    if (activation.next && IsWindow(activation.next)) {
        DWORD owner = GetWindowThreadProcessId(activation.next, nullptr);
        // The new window learns of it at once when it is ours, else through its queue.
        if (owner == GetCurrentThreadId())
            SendMessageW(activation.next, WM_ACTIVATE, WA_ACTIVE,
                         reinterpret_cast<LPARAM>(activation.previous));
        else
            PostMessageW(activation.next, WM_ACTIVATE, WA_ACTIVE,
                         reinterpret_cast<LPARAM>(activation.previous));
    }
}

} // namespace window

using namespace window;

ATOM RegisterClassW(const WNDCLASSW* windowClass) {
    if (!windowClass || !windowClass->lpszClassName || !windowClass->lpfnWndProc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::lock_guard guard(WindowLock());
    auto& classes = M().classes;
    for (const auto& existing : classes) {
        if (WideEqualNoCase(existing->name, windowClass->lpszClassName) &&
            existing->instance == windowClass->hInstance) {
            SetLastError(ERROR_CLASS_ALREADY_EXISTS);
            return 0;
        }
    }
    auto entry = std::make_shared<WindowClass>();
    entry->name = windowClass->lpszClassName;
    entry->proc = windowClass->lpfnWndProc;
    entry->instance = windowClass->hInstance;
    entry->background = windowClass->hbrBackground;
    entry->style = windowClass->style;
    entry->windowExtra = windowClass->cbWndExtra;
    classes.push_back(entry);
    return static_cast<ATOM>(0xC000 + classes.size());
}

BOOL UnregisterClassW(LPCWSTR className, HINSTANCE instance) {
    if (!className)
        return FALSE;
    std::lock_guard guard(WindowLock());
    auto& classes = M().classes;
    const auto before = classes.size();
    std::erase_if(classes, [&](const auto& c) {
        return c->instance == instance && WideEqualNoCase(c->name, className);
    });
    return classes.size() != before;
}

BOOL GetClassInfoW(HINSTANCE instance, LPCWSTR className, WNDCLASSW* windowClass) {
    if (!className || !windowClass)
        return FALSE;
    std::lock_guard guard(WindowLock());
    auto found = FindClassLocked(className, instance);
    if (!found) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return FALSE;
    }
    *windowClass = WNDCLASSW{found->style, found->proc, 0, found->windowExtra, found->instance,
                             nullptr, nullptr, found->background, nullptr, found->name.c_str()};
    return TRUE;
}

int GetClassNameW(HWND handle, LPWSTR className, int maxCount) {
    std::lock_guard guard(WindowLock());
    Window* window = Find(handle);
    if (!window || !className || maxCount <= 0)
        return 0;
    return static_cast<int>(WideCopy(className, static_cast<std::size_t>(maxCount), window->windowClass->name));
}

HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
    if (!className) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    HWND handle = nullptr;
    {
        std::lock_guard guard(WindowLock());
        auto windowClass = FindClassLocked(className, instance);
        if (!windowClass) {
            SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
            return nullptr;
        }
        Window* parentWindow = parent ? Find(parent) : nullptr;
        if ((style & WS_CHILD) && !parentWindow) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        Manager& m = M();
        auto window = std::make_unique<Window>();
        handle = reinterpret_cast<HWND>(m.nextHandle);
        m.nextHandle += 4;
        window->handle = handle;
        window->windowClass = windowClass;
        window->proc = windowClass->proc;
        window->style = style;
        window->exStyle = exStyle;
        window->text = windowName ? WideStr(windowName) : WideStr();
        window->parent = parent;
        window->instance = instance;
        if (style & WS_CHILD)
            window->id = static_cast<int>(reinterpret_cast<INT_PTR>(menu));
        if (x == CW_USEDEFAULT || width == CW_USEDEFAULT) {
            // Top-level windows fill the screen by default, as on the device.
            x = y = 0;
            width = parentWindow ? 0 : m.screenWidth;
            height = parentWindow ? 0 : m.screenHeight;
        }
        window->rect = {x, y, x + std::max(width, 0), y + std::max(height, 0)};
        window->queue = CurrentQueue();
        window->threadId = GetCurrentThreadId();
        window->processId = GetCurrentProcessId();
        Window* raw = window.get();
        m.windows.emplace(reinterpret_cast<UINT_PTR>(handle), std::move(window));
        if (style & WS_CHILD) {
            parentWindow->children.push_back(handle);
        } else {
            ResizeBacking(*raw);
            // New top-level windows go to the top of their band but are not activated yet.
            RaiseLocked(*raw);
        }
        raw->style &= ~WS_VISIBLE;
    }

    CREATESTRUCTW create{param,    instance, menu,  parent, height, width, y, x,
                         static_cast<LONG>(style), windowName, className, exStyle};
    if (Notify(handle, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
        DestroyWindow(handle);
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (!IsWindow(handle))
        return nullptr;
    RECT client;
    GetClientRect(handle, &client);
    Notify(handle, WM_SIZE, 0, MAKELPARAM(static_cast<WORD>(client.right), static_cast<WORD>(client.bottom)));
    if (style & WS_VISIBLE)
        ShowWindow(handle, SW_SHOW);
    return handle;
}

BOOL DestroyWindow(HWND handle) {
    std::vector<HWND> subtree;
    Activation activation;
    {
        std::lock_guard guard(WindowLock());
        Window* window = Find(handle);
        if (!window) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        if (window->destroying)
            return TRUE;
        CollectSubtree(handle, subtree);
        for (HWND h : subtree)
            if (Window* w = Find(h))
                w->destroying = true;
        // Owned top-level windows go with their owner.
        std::vector<HWND> owned;
        for (HWND h : M().zOrder) {
            Window* w = Find(h);
            if (w && w->parent == handle && !w->destroying)
                owned.push_back(h);
        }
        window->style &= ~WS_VISIBLE;
        if (IsTopLevel(*window)) {
            TouchScreen();
        } else if (Window* parent = Find(window->parent)) {
            gdi::IntRect area = window->rect;
            InvalidateLocked(*parent, &area, true);
        }
        if (M().foreground && (M().foreground == handle || IsDescendantOf(M().foreground, handle)))
            activation = ActivateLocked(NextToActivate(handle));
        // Owned windows first, outside this lock's bookkeeping.
        for (HWND h : owned) {
            if (Window* w = Find(h))
                w->destroying = false;
        }
        if (!owned.empty()) {
            for (HWND h : owned)
                DestroyWindow(h);
        }
    }
    // Children are destroyed before their parent; each gets WM_DESTROY and then WM_NCDESTROY.
    for (HWND h : subtree) {
        Notify(h, WM_DESTROY, 0, 0);
        Notify(h, WM_NCDESTROY, 0, 0);
        std::lock_guard guard(WindowLock());
        Window* w = Find(h);
        if (!w)
            continue;
        {
            std::lock_guard kernelGuard(kernel::KernelLock());
            auto& queue = *w->queue;
            if (w->needsPaint)
                --queue.paintCount;
            if (queue.focus == h)
                queue.focus = nullptr;
            if (queue.active == h)
                queue.active = nullptr;
            if (queue.capture == h)
                queue.capture = nullptr;
            std::erase_if(queue.timers, [h](const Timer& t) { return t.hwnd == h; });
            std::erase_if(queue.posted, [h](const MSG& msg) { return msg.hwnd == h; });
        }
        ForgetHotkeysOf(h);
        Unlink(*w);
        M().windows.erase(reinterpret_cast<UINT_PTR>(h));
    }
    SendActivation(activation);
    return TRUE;
}

BOOL IsWindow(HWND handle) {
    std::lock_guard guard(WindowLock());
    return Find(handle) != nullptr;
}

BOOL IsWindowVisible(HWND handle) {
    std::lock_guard guard(WindowLock());
    Window* window = Find(handle);
    return window && IsReallyVisible(*window);
}

BOOL IsWindowEnabled(HWND handle) {
    std::lock_guard guard(WindowLock());
    Window* window = Find(handle);
    return window && !(window->style & WS_DISABLED);
}

BOOL ShowWindow(HWND handle, int command) {
    bool wasVisible = false;
    bool changed = false;
    Activation activation;
    {
        std::lock_guard guard(WindowLock());
        Window* window = Find(handle);
        if (!window)
            return FALSE;
        wasVisible = (window->style & WS_VISIBLE) != 0;
        const bool wasShown = IsReallyVisible(*window);
        const bool topLevel = IsTopLevel(*window);
        switch (command) {
        case SW_HIDE:
            window->style &= ~WS_VISIBLE;
            break;
        case SW_MINIMIZE:
            window->minimized = true;
            window->style |= WS_VISIBLE;
            break;
        default:
            window->minimized = false;
            window->style |= WS_VISIBLE;
            break;
        }
        const bool shown = IsReallyVisible(*window);
        changed = shown != wasShown;
        if (shown && !wasShown) {
            InvalidateLocked(*window, nullptr, true);
        } else if (!shown && wasShown && !topLevel) {
            if (Window* parent = Find(window->parent)) {
                gdi::IntRect area = window->rect;
                InvalidateLocked(*parent, &area, true);
            }
        }
        if (topLevel) {
            TouchScreen();
            const bool activate = command != SW_HIDE && command != SW_MINIMIZE &&
                                  command != SW_SHOWNA && command != SW_SHOWNOACTIVATE &&
                                  !(window->exStyle & WS_EX_NOACTIVATE);
            if (activate && shown)
                activation = ActivateLocked(handle);
            else if (!shown && M().foreground == handle)
                activation = ActivateLocked(NextToActivate(handle));
            else if (shown && command != SW_SHOWNA && command != SW_SHOWNOACTIVATE)
                RaiseLocked(*window);
        }
    }
    if (changed)
        Notify(handle, WM_SHOWWINDOW, command != SW_HIDE && command != SW_MINIMIZE, 0);
    SendActivation(activation);
    return wasVisible ? TRUE : FALSE;
}

BOOL EnableWindow(HWND handle, BOOL enable) {
    bool wasDisabled = false;
    {
        std::lock_guard guard(WindowLock());
        Window* window = Find(handle);
        if (!window)
            return FALSE;
        wasDisabled = (window->style & WS_DISABLED) != 0;
        if (enable)
            window->style &= ~WS_DISABLED;
        else
            window->style |= WS_DISABLED;
        if (wasDisabled == !enable)
            return wasDisabled;
        InvalidateLocked(*window, nullptr, true);
    }
    Notify(handle, WM_ENABLE, enable, 0);
    return wasDisabled;
}

HWND GetParent(HWND handle) {
    std::lock_guard guard(WindowLock());
    Window* window = Find(handle);
    return window ? window->parent : nullptr;
}

HWND GetWindow(HWND handle, UINT command) {
    std::lock_guard guard(WindowLock());
    Window* window = Find(handle);
    if (!window)
        return nullptr;
    if (command == GW_CHILD)
        return window->children.empty() ? nullptr : window->children.front();
    if (command == GW_OWNER)
        return IsTopLevel(*window) ? window->parent : nullptr;
    const std::vector<HWND>* siblings = &M().zOrder;
    std::vector<HWND> topDown;
    if (!IsTopLevel(*window)) {
        Window* parent = Find(window->parent);
        if (!parent)
            return nullptr;
        siblings = &parent->children;
    } else {
        // Top-level order is reported from the top, as on the device.
        topDown.assign(M().zOrder.rbegin(), M().zOrder.rend());
        siblings = &topDown;
    }
    auto it = std::find(siblings->begin(), siblings->end(), handle);
    switch (command) {
    case GW_HWNDFIRST:
        return siblings->front();
    case GW_HWNDLAST:
        return siblings->back();
    case GW_HWNDNEXT:
        return (it == siblings->end() || it + 1 == siblings->end()) ? nullptr : *(it + 1);
    case GW_HWNDPREV:
        return (it == siblings->begin() || it == siblings->end()) ? nullptr : *(it - 1);
    default:
        return nullptr;
    }
}

HWND GetDlgItem(HWND dialog, int id) {
    std::lock_guard guard(WindowLock());
    Window* window = Find(dialog);
    if (!window)
        return nullptr;
    for (HWND child : window->children) {
        Window* c = Find(child);
        if (c && c->id == id)
            return child;
    }
    return nullptr;
}

int GetDlgCtrlID(HWND handle) {
    std::lock_guard guard(WindowLock());
    Window* window = Find(handle);
    return window ? window->id : 0;
}

HWND FindWindowW(LPCWSTR className, LPCWSTR windowName) {
    std::lock_guard guard(WindowLock());
    const auto& z = M().zOrder;
    for (auto it = z.rbegin(); it != z.rend(); ++it) {
        Window* window = Find(*it);
        if (!window || window->destroying)
            continue;
        if (className && !WideEqualNoCase(window->windowClass->name, className))
            continue;
        if (windowName && window->text != WideView(windowName))
            continue;
        return *it;
    }
    return nullptr;
}

DWORD GetWindowThreadProcessId(HWND handle, DWORD* processId) {
    std::lock_guard guard(WindowLock());
    Window* window = Find(handle);
    if (!window)
        return 0;
    if (processId)
        *processId = window->processId;
    return window->threadId;
}

BOOL SetWindowTextW(HWND handle, LPCWSTR text) {
    if (!IsWindow(handle))
        return FALSE;
    return SendMessageW(handle, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : u"")) != 0;
}

int GetWindowTextW(HWND handle, LPWSTR text, int maxCount) {
    if (!text || maxCount <= 0)
        return 0;
    text[0] = 0;
    DWORD owner = GetWindowThreadProcessId(handle, nullptr);
    if (!owner)
        return 0;
    if (owner == GetCurrentThreadId())
        return static_cast<int>(SendMessageW(handle, WM_GETTEXT, static_cast<WPARAM>(maxCount),
                                             reinterpret_cast<LPARAM>(text)));
    // Another thread's window: its text is read directly, as the device does, so that a
    // caller never waits for a busy thread.
    std::lock_guard guard(WindowLock());
    Window* window = Find(handle);
    return window ? static_cast<int>(WideCopy(text, static_cast<std::size_t>(maxCount), window->text)) : 0;
}

int GetWindowTextLengthW(HWND handle) {
    DWORD owner = GetWindowThreadProcessId(handle, nullptr);
    if (!owner)
        return 0;
    if (owner == GetCurrentThreadId())
        return static_cast<int>(SendMessageW(handle, WM_GETTEXTLENGTH, 0, 0));
    std::lock_guard guard(WindowLock());
    Window* window = Find(handle);
    return window ? static_cast<int>(window->text.size()) : 0;
}

LONG_PTR SetWindowLongW(HWND handle, int index, LONG_PTR value) {
    std::lock_guard guard(WindowLock());
    Window* window = Find(handle);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    LONG_PTR old = 0;
    switch (index) {
    case GWL_WNDPROC:
        old = reinterpret_cast<LONG_PTR>(window->proc);
        window->proc = reinterpret_cast<WNDPROC>(value);
        break;
    case GWL_STYLE:
        old = static_cast<LONG_PTR>(window->style);
        window->style = static_cast<DWORD>(value);
        InvalidateLocked(*window, nullptr, true);
        break;
    case GWL_EXSTYLE:
        old = static_cast<LONG_PTR>(window->exStyle);
        window->exStyle = static_cast<DWORD>(value);
        break;
    case GWL_USERDATA:
        old = window->userData;
        window->userData = value;
        break;
    case GWL_ID:
        old = window->id;
        window->id = static_cast<int>(value);
        break;
    case DWL_MSGRESULT:
        old = window->dialogResult;
        window->dialogResult = value;
        break;
    case DWL_DLGPROC:
        old = reinterpret_cast<LONG_PTR>(window->dialogProc);
        window->dialogProc = reinterpret_cast<DLGPROC>(value);
        break;
    case DWL_USER:
        old = window->dialogUser;
        window->dialogUser = value;
        break;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    SetLastError(ERROR_SUCCESS);
    return old;
}

LONG_PTR GetWindowLongW(HWND handle, int index) {
    std::lock_guard guard(WindowLock());
    Window* window = Find(handle);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    switch (index) {
    case GWL_WNDPROC:
        return reinterpret_cast<LONG_PTR>(window->proc);
    case GWL_HINSTANCE:
        return reinterpret_cast<LONG_PTR>(window->instance);
    case GWL_HWNDPARENT:
        return reinterpret_cast<LONG_PTR>(window->parent);
    case GWL_STYLE:
        return static_cast<LONG_PTR>(window->style);
    case GWL_EXSTYLE:
        return static_cast<LONG_PTR>(window->exStyle);
    case GWL_USERDATA:
        return window->userData;
    case GWL_ID:
        return window->id;
    case DWL_MSGRESULT:
        return window->dialogResult;
    case DWL_DLGPROC:
        return reinterpret_cast<LONG_PTR>(window->dialogProc);
    case DWL_USER:
        return window->dialogUser;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
}

LRESULT CallWindowProcW(WNDPROC proc, HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    return proc ? proc(handle, message, wParam, lParam) : 0;
}

BOOL GetWindowRect(HWND handle, RECT* rect) {
    std::lock_guard guard(WindowLock());
    Window* window = Find(handle);
    if (!window || !rect)
        return FALSE;
    const gdi::IntRect r = ScreenRect(*window);
    *rect = RECT{r.left, r.top, r.right, r.bottom};
    return TRUE;
}

BOOL GetClientRect(HWND handle, RECT* rect) {
    std::lock_guard guard(WindowLock());
    Window* window = Find(handle);
    if (!window || !rect)
        return FALSE;
    const gdi::IntRect r = ClientRectOnScreen(*window);
    *rect = RECT{0, 0, r.Width(), r.Height()};
    return TRUE;
}

BOOL ClientToScreen(HWND handle, POINT* point) {
    std::lock_guard guard(WindowLock());
    Window* window = Find(handle);
    if (!window || !point)
        return FALSE;
    const gdi::IntRect r = ClientRectOnScreen(*window);
    point->x += r.left;
    point->y += r.top;
    return TRUE;
}

BOOL ScreenToClient(HWND handle, POINT* point) {
    std::lock_guard guard(WindowLock());
    Window* window = Find(handle);
    if (!window || !point)
        return FALSE;
    const gdi::IntRect r = ClientRectOnScreen(*window);
    point->x -= r.left;
    point->y -= r.top;
    return TRUE;
}

int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count) {
    std::lock_guard guard(WindowLock());
    int dx = 0;
    int dy = 0;
    if (Window* w = Find(from)) {
        const gdi::IntRect r = ClientRectOnScreen(*w);
        dx += r.left;
        dy += r.top;
    }
    if (Window* w = Find(to)) {
        const gdi::IntRect r = ClientRectOnScreen(*w);
        dx -= r.left;
        dy -= r.top;
    }
    for (UINT i = 0; i < count; ++i) {
        points[i].x += dx;
        points[i].y += dy;
    }
    return MAKELPARAM(static_cast<WORD>(dx), static_cast<WORD>(dy));
}

BOOL SetWindowPos(HWND handle, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    bool sized = false;
    bool moved = false;
    gdi::IntRect client;
    Activation activation;
    {
        std::lock_guard guard(WindowLock());
        Window* window = Find(handle);
        if (!window)
            return FALSE;
        gdi::IntRect rect = window->rect;
        if (!(flags & SWP_NOMOVE)) {
            rect = {x, y, x + rect.Width(), y + rect.Height()};
        }
        if (!(flags & SWP_NOSIZE))
            rect.right = rect.left + std::max(cx, 0), rect.bottom = rect.top + std::max(cy, 0);
        sized = rect.Width() != window->rect.Width() || rect.Height() != window->rect.Height();
        moved = rect.left != window->rect.left || rect.top != window->rect.top;
        if (!IsTopLevel(*window) && (sized || moved)) {
            if (Window* parent = Find(window->parent)) {
                gdi::IntRect old = window->rect;
                InvalidateLocked(*parent, &old, true);
            }
        }
        window->rect = rect;
        ResizeBacking(*window);
        if (sized || moved)
            InvalidateLocked(*window, nullptr, true);
        if (!(flags & SWP_NOZORDER) && IsTopLevel(*window)) {
            if (insertAfter == HWND_TOPMOST)
                window->exStyle |= WS_EX_TOPMOST;
            else if (insertAfter == HWND_NOTOPMOST)
                window->exStyle &= ~WS_EX_TOPMOST;
            if (insertAfter == HWND_BOTTOM) {
                std::erase(M().zOrder, handle);
                M().zOrder.insert(M().zOrder.begin(), handle);
            } else {
                RaiseLocked(*window);
            }
        }
        if (flags & SWP_SHOWWINDOW)
            window->style |= WS_VISIBLE;
        if (flags & SWP_HIDEWINDOW)
            window->style &= ~WS_VISIBLE;
        if (IsTopLevel(*window) && !(flags & SWP_NOACTIVATE) && (flags & SWP_SHOWWINDOW))
            activation = ActivateLocked(handle);
        client = ClientRectOnScreen(*window);
        TouchScreen();
    }
    if (sized)
        Notify(handle, WM_SIZE, 0, MAKELPARAM(static_cast<WORD>(client.Width()), static_cast<WORD>(client.Height())));
    if (moved)
        Notify(handle, WM_MOVE, 0, 0);
    SendActivation(activation);
    return TRUE;
}

BOOL MoveWindow(HWND handle, int x, int y, int width, int height, BOOL repaint) {
    return SetWindowPos(handle, nullptr, x, y, width, height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

static HWND DeepestChildAt(HWND handle, int x, int y) {
    Window* window = Find(handle);
    if (!window)
        return nullptr;
    for (auto it = window->children.rbegin(); it != window->children.rend(); ++it) {
        Window* child = Find(*it);
        if (!child || !IsReallyVisible(*child))
            continue;
        if (ScreenRect(*child).Contains(x, y))
            return DeepestChildAt(*it, x, y);
    }
    return handle;
}

HWND WindowFromPoint(POINT point) {
    std::lock_guard guard(WindowLock());
    const auto& z = M().zOrder;
    for (auto it = z.rbegin(); it != z.rend(); ++it) {
        Window* window = Find(*it);
        if (window && IsReallyVisible(*window) && window->rect.Contains(point.x, point.y))
            return DeepestChildAt(*it, point.x, point.y);
    }
    return nullptr;
}

HWND ChildWindowFromPoint(HWND parent, POINT point) {
    std::lock_guard guard(WindowLock());
    Window* window = Find(parent);
    if (!window)
        return nullptr;
    const gdi::IntRect client = ClientRectOnScreen(*window);
    const int x = client.left + point.x;
    const int y = client.top + point.y;
    for (auto it = window->children.rbegin(); it != window->children.rend(); ++it) {
        Window* child = Find(*it);
        if (child && ScreenRect(*child).Contains(x, y))
            return *it;
    }
    return client.Contains(x, y) ? parent : nullptr;
}

BOOL SetForegroundWindow(HWND handle) {
    Activation activation;
    {
        std::lock_guard guard(WindowLock());
        Window* window = TopLevelOf(Find(handle));
        if (!window)
            return FALSE;
        activation = ActivateLocked(window->handle);
    }
    SendActivation(activation);
    return TRUE;
}

HWND GetForegroundWindow() {
    std::lock_guard guard(WindowLock());
    return Find(M().foreground) ? M().foreground : nullptr;
}

HWND SetActiveWindow(HWND handle) {
    HWND previous = GetActiveWindow();
    if (!handle || !IsWindow(handle))
        return previous;
    SetForegroundWindow(handle);
    return previous;
}

HWND GetActiveWindow() {
    auto queue = CurrentQueue();
    std::lock_guard guard(WindowLock());
    std::lock_guard kernelGuard(kernel::KernelLock());
    return Find(queue->active) ? queue->active : nullptr;
}

BOOL BringWindowToTop(HWND handle) {
    std::lock_guard guard(WindowLock());
    Window* window = TopLevelOf(Find(handle));
    if (!window)
        return FALSE;
    RaiseLocked(*window);
    TouchScreen();
    return TRUE;
}

HWND SetFocus(HWND handle) {
    std::shared_ptr<ThreadQueue> queue;
    HWND previous = nullptr;
    {
        std::lock_guard guard(WindowLock());
        Window* window = handle ? Find(handle) : nullptr;
        if (handle && !window)
            return nullptr;
        queue = window ? window->queue : CurrentQueue();
        std::lock_guard kernelGuard(kernel::KernelLock());
        previous = queue->focus;
        if (previous == handle)
            return previous;
        queue->focus = handle;
    }
    if (previous && IsWindow(previous))
        SendMessageW(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(handle), 0);
    if (handle)
        SendMessageW(handle, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
    return previous;
}

HWND GetFocus() {
    auto queue = CurrentQueue();
    std::lock_guard guard(WindowLock());
    std::lock_guard kernelGuard(kernel::KernelLock());
    return Find(queue->focus) ? queue->focus : nullptr;
}

HWND SetCapture(HWND handle) {
    auto queue = CurrentQueue();
    std::lock_guard kernelGuard(kernel::KernelLock());
    HWND previous = queue->capture;
    queue->capture = handle;
    return previous;
}

BOOL ReleaseCapture() {
    auto queue = CurrentQueue();
    std::lock_guard kernelGuard(kernel::KernelLock());
    queue->capture = nullptr;
    return TRUE;
}

HWND GetCapture() {
    auto queue = CurrentQueue();
    std::lock_guard kernelGuard(kernel::KernelLock());
    return queue->capture;
}
