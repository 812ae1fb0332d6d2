// Menu resources: menus built from the static templates program images carry.
#include "platform/kernel/resources.h"
#include "platform/menus/menus.h"

namespace {

// Turns a static menu template into live menus by walking its items and calling the same public
// functions an application would. Each nested item list becomes its own pop-up, filled first and
// then attached to its parent; a failure at any depth destroys what was built and returns null.
constexpr int kMaxTemplateDepth = 16;

bool AppendTemplateItems(HMENU menu, const MenuTemplateItem* items, std::size_t count, int depth) {
    // The top level is depth 1, so 16 nested levels load and a 17th fails the whole template.
    if (depth > kMaxTemplateDepth)
        return false;
    if (!items)
        return count == 0;
    for (std::size_t i = 0; i < count; ++i) {
        const MenuTemplateItem& item = items[i];
        const UINT state = item.flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED);
        if (item.flags & MF_SEPARATOR) {
            if (!AppendMenuW(menu, MF_SEPARATOR, item.id, nullptr))
                return false;
            continue;
        }
        if (item.children || (item.flags & MF_POPUP)) {
            HMENU submenu = CreatePopupMenu();
            if (!AppendTemplateItems(submenu, item.children, item.childCount, depth + 1) ||
                !AppendMenuW(menu, MF_POPUP | state, reinterpret_cast<UINT_PTR>(submenu),
                             item.text)) {
                // The pop-up is not attached yet, so destroying the outer menu would not reach it.
                DestroyMenu(submenu);
                return false;
            }
            continue;
        }
        if (!AppendMenuW(menu, MF_STRING | state, item.id, item.text))
            return false;
    }
    return true;
}

} // namespace

HMENU LoadMenuIndirectW(const MenuTemplate* menuTemplate) {
    if (!menuTemplate) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    HMENU menu = CreateMenu();
    if (!AppendTemplateItems(menu, menuTemplate->items, menuTemplate->itemCount, 1)) {
        DestroyMenu(menu);
        // Set after DestroyMenu, so that this is the error the caller sees.
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    return menu;
}

HMENU LoadMenuW(HINSTANCE instance, LPCWSTR name) {
    const void* data = kernel::FindModuleResource(instance, kernel::ResourceType::Menu, name);
    if (!data)
        return nullptr;
    return LoadMenuIndirectW(static_cast<const MenuTemplate*>(data));
}
