// The dump formats.
#include "device/dump.h"

#include "device/soft_key_bar.h"
#include "platform/controls/button.h"
#include "platform/controls/controls.h"
#include "platform/controls/edit.h"
#include "platform/controls/list_box.h"
#include "platform/controls/list_view.h"
#include "platform/controls/tree_view.h"
#include "platform/kernel/process.h"
#include "platform/kernel/scheduler.h"
#include "platform/menus/menus.h"
#include "platform/window/queue.h"
#include "platform/window/window_manager.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <limits>
#include <vector>

namespace device {
namespace {

// Turns the live state of windows, open menus, keyboard focus, a tree view and the foreground
// window's controls into lines of UTF-8 text for scripts to read. The Dump functions at the end
// are the entry points; the helpers before them fetch one fact each and format it as a key=value
// field. Raw window data is copied under the window lock and formatted after its release, while
// control contents are asked for by messages sent with no lock held here. Nothing is kept between
// calls, so a dump can mix moments if programs run meanwhile.
std::string Number(long long value) {
    return std::to_string(value);
}

std::string Hex(unsigned long long value) {
    // The longest result is "0x", 16 digits and the terminator, 19 characters, so 24 hold any
    // 64-bit value.
    char text[24];
    std::snprintf(text, sizeof(text), "0x%llx", value);
    return text;
}

// Item data as the menus show it: small values in decimal, addresses in hexadecimal.
std::string Data(ULONG_PTR value) {
    // The limit itself is still decimal: 65535 prints as 65535, and 65536 as 0x10000.
    return value <= 0xFFFF ? Number(static_cast<long long>(value)) : Hex(value);
}

std::string ClassOf(HWND window) {
    // The zeroed buffer reads as an empty name when the call writes nothing, as for a window that
    // is gone.
    std::array<WCHAR, 128> name{};
    GetClassNameW(window, name.data(), static_cast<int>(name.size()));
    return WideToUtf8(name.data());
}

std::string ProcessPathOf(DWORD pid) {
    // The process may have ended since its id was read; the path is then empty and the caller
    // still prints its process field.
    if (auto process = kernel::FindProcess(pid))
        return WideToUtf8(process->ImagePath());
    return "";
}

// The text of a window of any thread, asked of the window itself so that controls which keep
// their text apart (edit boxes) answer with what they show. The text is shown whole, however
// long it is, so that a script sees everything a note or a field holds.
std::string TextOf(HWND window) {
    const LRESULT length = SendMessageW(window, WM_GETTEXTLENGTH, 0, 0);
    if (length <= 0)
        return "";
    // The reported length leaves out the terminator, so a text of 5 units gets a buffer of 6.
    std::vector<WCHAR> text(static_cast<std::size_t>(length) + 1, 0);
    // The buffer's full size goes along as the limit, so a text that grew since the length was
    // asked is cut rather than written past the end.
    SendMessageW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    return WideToUtf8(text.data());
}

std::string RectText(const RECT& rect) {
    return Number(rect.left) + "," + Number(rect.top) + "," + Number(rect.right) + "," +
           Number(rect.bottom);
}

// One top-level window's data, copied by value so that DumpWindows can format it after the lock is
// released, even if the window is destroyed by then.
struct WindowLine {
    HWND handle;
    std::string className;
    std::string title;
    DWORD pid;
    bool visible;
    RECT rect;
};

// The focused window of the thread that owns the foreground window.
HWND ForegroundFocus() {
    HWND foreground = GetForegroundWindow();
    std::lock_guard guard(window::WindowLock());
    // The foreground window was read before the lock was taken and may be gone, so its handle is
    // looked up again here.
    window::Window* front = window::Find(foreground);
    if (!front || !front->queue)
        return nullptr;
    // The queue's focus is read under the kernel lock, taken inside the window lock. Code that
    // needs both must take them in this same order, or two threads could each wait for the other.
    std::lock_guard kernelGuard(kernel::KernelLock());
    const HWND focus = front->queue->focus;
    // The stored handle may name a window that no longer exists; such a focus counts as none.
    return window::Find(focus) ? focus : nullptr;
}

// Searches depth first and returns the first match among the descendants; the parent itself is not
// tested. A hidden child is skipped with everything inside it.
HWND FindVisibleTree(HWND parent) {
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (!IsWindowVisible(child))
            continue;
        if (WideEqualNoCase(Utf8ToWide(ClassOf(child)), WC_TREEVIEWW))
            return child;
        if (HWND inner = FindVisibleTree(child))
            return inner;
    }
    return nullptr;
}

bool IsClass(HWND window, const WCHAR* name) {
    return WideEqualNoCase(Utf8ToWide(ClassOf(window)), name);
}

// Whether window is control or lies inside it.
bool Holds(HWND control, HWND window) {
    // The climb goes on only from child windows, because GetParent on a popup returns its owner,
    // which does not contain it. With the focus in an edit box inside a list view, the list view
    // counts as holding it; a null window is held by nothing.
    for (; window;
         window = (GetWindowLongW(window, GWL_STYLE) & WS_CHILD) ? GetParent(window) : nullptr) {
        if (window == control)
            return true;
    }
    return false;
}

// Check boxes and radio buttons of every kind; push buttons and group boxes have no check state.
bool HasCheckState(HWND button) {
    // The button type is a number in the low style bits, not a set of flags, so it is masked out
    // and compared whole.
    switch (static_cast<DWORD>(GetWindowLongW(button, GWL_STYLE)) & BS_TYPEMASK) {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE:
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
        return true;
    default:
        return false;
    }
}

std::string ListBoxRows(HWND list) {
    // An error answer is negative and becomes zero rows.
    const LRESULT count = std::max<LRESULT>(SendMessageW(list, LB_GETCOUNT, 0, 0), 0);
    const LRESULT selected = SendMessageW(list, LB_GETCURSEL, 0, 0);
    std::string out =
        " rows=" + Number(count) + " selected=" + Number(selected < 0 ? -1 : selected);
    for (LRESULT row = 0; row < count; ++row) {
        // LB_GETTEXT is given no buffer size, so the length has to be asked for first, row by row.
        // A negative length counts as 0, which leaves room for just the terminator.
        const LRESULT length = SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(row), 0);
        std::vector<WCHAR> text(static_cast<std::size_t>(std::max<LRESULT>(length, 0)) + 1, 0);
        SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(row),
                     reinterpret_cast<LPARAM>(text.data()));
        out += "\n  row " + Number(row) + " " + Quoted(WideToUtf8(text.data()));
    }
    return out;
}

// The subitems a list view shows, column by column: every column's in the report view, the
// item's own text in the other views and in a report view without columns.
std::vector<int> ShownSubItems(HWND list) {
    std::vector<int> subItems;
    if ((static_cast<DWORD>(GetWindowLongW(list, GWL_STYLE)) & LVS_TYPEMASK) == LVS_REPORT) {
        for (int column = 0;; ++column) {
            LVCOLUMNW info{};
            info.mask = LVCF_SUBITEM;
            // The columns are not counted beforehand: the first index the control refuses ends the
            // loop.
            if (!ListView_GetColumn(list, column, &info))
                break;
            // A column may show a subitem other than its own position, so the subitem number is
            // kept, not the column index.
            subItems.push_back(info.iSubItem);
        }
    }
    // The result is never empty, and ListViewRows relies on that when it divides by its size.
    if (subItems.empty())
        subItems.push_back(0);
    return subItems;
}

// Every row's texts come in one message, so that a long list costs one hand-over to the
// control's thread rather than one for each row and column.
std::string ListViewRows(HWND list) {
    LVROWTEXTSW request;
    request.subItems = ShownSubItems(list);
    const int count = std::max(static_cast<int>(SendMessageW(list, LVM_GETROWTEXTSW, 0,
                                                             reinterpret_cast<LPARAM>(&request))),
                               0);
    std::string out = " rows=" + Number(count) +
                      " selected=" + Number(ListView_GetNextItem(list, -1, LVNI_SELECTED));
    const std::size_t columns = request.subItems.size();
    // Only rows whose texts all arrived are printed. With a count of 5, 3 columns and 12 texts, 12
    // / 3 gives 4 rows, though the heading still says rows=5.
    const std::size_t rows =
        std::min(static_cast<std::size_t>(count), request.texts.size() / columns);
    for (std::size_t row = 0; row < rows; ++row) {
        out += "\n  row ";
        out += Number(static_cast<long long>(row));
        for (std::size_t column = 0; column < columns; ++column) {
            out += ' ';
            // The texts lie row after row: with 3 columns, row 2, column 1 is at index 2 * 3 + 1 =
            // 7.
            out += Quoted(WideToUtf8(request.texts[row * columns + column]));
        }
    }
    return out;
}

std::string ControlLine(HWND control, HWND focus) {
    RECT rect{};
    GetWindowRect(control, &rect);
    std::string out = "control class=" + Quoted(ClassOf(control)) +
                      " id=" + Number(GetDlgCtrlID(control)) + " text=" + Quoted(TextOf(control)) +
                      " rect=" + RectText(rect) +
                      " visible=" + (IsWindowVisible(control) ? "1" : "0") +
                      " enabled=" + (IsWindowEnabled(control) ? "1" : "0") +
                      " focus=" + (Holds(control, focus) ? "1" : "0");
    // At most one class-specific part follows the common fields. List rows begin with their own
    // line break, so the single one added at the end closes the last row, or the control line when
    // there are none.
    if (IsClass(control, WC_BUTTONW) && HasCheckState(control))
        out += " checked=" + Number(SendMessageW(control, BM_GETCHECK, 0, 0));
    else if (IsClass(control, WC_LISTBOXW))
        out += ListBoxRows(control);
    else if (IsClass(control, WC_LISTVIEWW))
        out += ListViewRows(control);
    return out + "\n";
}

const char* KindName(const menus::OpenEntry& entry) {
    switch (entry.kind) {
    case menus::EntryKind::String:
        return "string";
    case menus::EntryKind::Popup:
        return "popup";
    case menus::EntryKind::Separator:
        return "separator";
    case menus::EntryKind::OwnerDraw:
        // The separator flag is tested first, so an entry with both flags reads as a separator.
        if (entry.type & MF_SEPARATOR)
            return "ownerdraw+separator";
        if (entry.type & MF_POPUP)
            return "ownerdraw+popup";
        return "ownerdraw";
    }
    return "string";
}

} // namespace

// Escapes quotes, backslashes and control characters, so that a value stays on one line and its
// end can be found. A tab becomes \t, and the byte 7 becomes \x07.
std::string Quoted(const std::string& utf8) {
    std::string out = "\"";
    for (const char c : utf8) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            // The cast matters where char is signed: the bytes of a non-ASCII UTF-8 character
            // would be negative there, pass as less than 0x20 and be escaped instead of copied.
            if (static_cast<unsigned char>(c) < 0x20) {
                char escape[8];
                std::snprintf(escape, sizeof(escape), "\\x%02x",
                              static_cast<unsigned>(static_cast<unsigned char>(c)));
                out += escape;
            } else {
                out += c;
            }
        }
    }
    return out + "\"";
}

std::string DumpWindows() {
    std::vector<WindowLine> lines;
    {
        std::lock_guard guard(window::WindowLock());
        const auto& z = window::ZOrder();
        // The z-order list is walked from its last entry to its first, and the lines keep that
        // order.
        for (auto it = z.rbegin(); it != z.rend(); ++it) {
            window::Window* w = window::Find(*it);
            if (!w || w->destroying)
                continue;
            const gdi::IntRect r = w->rect;
            lines.push_back(WindowLine{
                w->handle, WideToUtf8(w->windowClass->name), WideToUtf8(w->text), w->processId,
                window::IsReallyVisible(*w), RECT{r.left, r.top, r.right, r.bottom}});
        }
    }
    // Read after the copy was made, so if the front window changes in between, it may be that no
    // line says front=1.
    const HWND foreground = GetForegroundWindow();
    std::string out;
    for (const WindowLine& line : lines) {
        out += "window class=" + Quoted(line.className) + " title=" + Quoted(line.title) +
               " process=" + Quoted(ProcessPathOf(line.pid)) +
               " visible=" + (line.visible ? "1" : "0") + " rect=" + RectText(line.rect) +
               " front=" + (line.handle == foreground ? "1" : "0") + "\n";
    }
    return out;
}

std::string DumpMenus() {
    const std::vector<menus::OpenLevel> levels = menus::OpenMenus();
    if (levels.empty())
        return "menu none\n";
    std::string out;
    for (std::size_t level = 0; level < levels.size(); ++level) {
        const menus::OpenLevel& open = levels[level];
        out += "menu level=" + Number(static_cast<long long>(level)) +
               " items=" + Number(static_cast<long long>(open.entries.size())) +
               " rect=" + RectText(open.rect) + "\n";
        for (std::size_t i = 0; i < open.entries.size(); ++i) {
            const menus::OpenEntry& entry = open.entries[i];
            out += "  item " + Number(static_cast<long long>(i)) + " " + KindName(entry);
            // Owner-drawn entries are identified by their item data here and by the texts they
            // drew at the end of the line; separators get neither. The flags between appear only
            // when they are set.
            if (entry.kind == menus::EntryKind::OwnerDraw)
                out += " data=" + Data(entry.itemData);
            else if (entry.kind != menus::EntryKind::Separator)
                out += " text=" + Quoted(WideToUtf8(entry.text));
            if (entry.highlighted)
                out += " highlighted";
            if (entry.grayed)
                out += " grayed";
            if (entry.checked)
                out += " checked";
            if (entry.open)
                out += " open";
            if (!entry.visible)
                out += " hidden";
            if (entry.kind == menus::EntryKind::OwnerDraw)
                out += " drawn=" + Quoted(WideToUtf8(entry.DrawnTextsJoined()));
            out += "\n";
        }
    }
    return out;
}

std::string DumpFocus() {
    HWND focus = ForegroundFocus();
    if (!focus)
        return "focus none\n";
    DWORD pid = 0;
    GetWindowThreadProcessId(focus, &pid);
    HWND top = focus;
    // Climbs from the focused control to its top-level window, whose title is printed as window=.
    while (GetWindowLongW(top, GWL_STYLE) & WS_CHILD)
        top = GetParent(top);
    std::string out = "focus class=" + Quoted(ClassOf(focus)) +
                      " id=" + Number(GetDlgCtrlID(focus)) + " text=" + Quoted(TextOf(focus));
    if (WideEqualNoCase(Utf8ToWide(ClassOf(focus)), WC_EDITW)) {
        DWORD start = 0;
        DWORD end = 0;
        // The positions come back through the pointers because the message's return value has only
        // 16 bits for each. A caret after the third character with nothing selected prints
        // sel=3,3.
        SendMessageW(focus, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                     reinterpret_cast<LPARAM>(&end));
        out += " sel=" + Number(start) + "," + Number(end);
    }
    out += " window=" + Quoted(TextOf(top)) + " process=" + Quoted(ProcessPathOf(pid)) + "\n";
    return out;
}

std::string DumpTree() {
    HWND tree = nullptr;
    // The foreground window is searched first and the chrome window only if it holds no visible
    // tree.
    for (HWND candidate : {GetForegroundWindow(), ChromeWindow()}) {
        if (candidate && (tree = FindVisibleTree(candidate)))
            break;
    }
    if (!tree)
        return "tree none\n";
    std::string out = "tree count=" + Number(SendMessageW(tree, TVM_GETCOUNT, 0, 0)) + "\n";
    // Each top-level item's subtree comes in one message, in pre-order with the size of every
    // item's subtree, so that only the texts and states are asked for node by node. Nodes below
    // 64 levels are left out and the dump stops at 100000 nodes, as a bound on its length.
    constexpr std::size_t kMaxDepth = 64;
    constexpr std::size_t kMaxNodes = 100000;
    std::size_t nodes = 0;
    TVSUBTREEW subtree{};
    std::vector<std::size_t> ends; // where each open level's subtree ends
    for (HTREEITEM top = TreeView_GetRoot(tree); top && nodes < kMaxNodes;
         top = TreeView_GetNextSibling(tree, top)) {
        subtree.hItem = top;
        subtree.withTexts = true;
        // A failed request ends the dump, keeping the nodes already written.
        if (!TreeView_GetSubtree(tree, &subtree))
            break;
        ends.clear();
        const std::size_t size = subtree.items.size();
        for (std::size_t at = 0; at < size && nodes < kMaxNodes;) {
            // Closes the levels that end at or before this entry, so the size of ends is its
            // depth. For subtree sizes 4, 2, 1, 1 the ends are 4, 3, 3, 4: at index 3 both 3s are
            // dropped, leaving one open level and an indent of 4 blanks.
            while (!ends.empty() && at >= ends.back())
                ends.pop_back();
            const TVSUBTREEITEMW& entry = subtree.items[at];
            // Counting at least one entry keeps the loop moving even if a size is 0.
            const std::size_t next = at + std::max<std::size_t>(entry.size, 1);
            if (ends.size() >= kMaxDepth) {
                // Jumps over the whole subtree, since its descendants would be deeper still.
                at = next;
                continue;
            }
            // The text as a 260-unit buffer would read it, as the dump always has.
            const std::u16string_view text =
                std::u16string_view(entry.text).substr(0, 259).substr(0, entry.text.find(u'\0'));
            out.append(2 * (ends.size() + 1), ' ');
            out += "node text=";
            out += Quoted(WideToUtf8(WideStr(text)));
            out += " image=";
            out += Number(entry.iImage);
            out += (entry.state & TVIS_EXPANDED) ? " expanded=1" : " expanded=0";
            out += (entry.state & TVIS_SELECTED) ? " selected=1" : " selected=0";
            out += (entry.state & TVIS_CUT) ? " cut=1\n" : " cut=0\n";
            ++nodes;
            // Pushed after the node's own line is written, so that only the entries after it are
            // indented beneath it. A leaf's end is the very next index and is dropped at once.
            ends.push_back(next);
            ++at;
        }
    }
    return out;
}

std::string DumpDialog() {
    // Whatever window is in front is dumped, whether or not it is a dialog.
    const HWND foreground = GetForegroundWindow();
    if (!foreground)
        return "dialog none\n";
    std::string out = "dialog title=" + Quoted(TextOf(foreground)) +
                      " class=" + Quoted(ClassOf(foreground)) + "\n";
    // The platform's tab navigation visits the direct children in this order, skipping those
    // that are not tab stops, hidden or disabled; the dump lists those too, where they stand.
    const HWND focus = ForegroundFocus();
    for (HWND child = GetWindow(foreground, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        out += ControlLine(child, focus);
    return out;
}

} // namespace device
