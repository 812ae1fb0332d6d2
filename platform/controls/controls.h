// The common controls: their class names and the registration of their window classes.
#pragma once

#include "platform/window/window.h"

// Class names, as dialog templates and CreateWindowExW name them.
inline constexpr const WCHAR* WC_STATICW = u"STATIC";
inline constexpr const WCHAR* WC_BUTTONW = u"BUTTON";
inline constexpr const WCHAR* WC_EDITW = u"EDIT";
inline constexpr const WCHAR* WC_LISTBOXW = u"LISTBOX";
inline constexpr const WCHAR* UPDOWN_CLASSW = u"msctls_updown32";
inline constexpr const WCHAR* WC_TREEVIEWW = u"SysTreeView32";
inline constexpr const WCHAR* WC_LISTVIEWW = u"SysListView32";

namespace controls {

// Registers every control class once; safe to call from any thread, any number of times.
void RegisterControlClasses();

// Each family's registration, called by RegisterControlClasses.
void RegisterBasicControlClasses(); // static, button, edit, list box, up-down
void RegisterTreeViewClass();
void RegisterListViewClass();

} // namespace controls
