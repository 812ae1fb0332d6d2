// Resources of program images: LoadStringW, and the lookup of any resource by type and id.
#pragma once

#include "platform/kernel/process.h"
#include "platform/types.h"

// GetLastError after LoadStringW of an id the module's table does not hold.
constexpr DWORD ERROR_RESOURCE_NAME_NOT_FOUND = 1814;

// Copies string id of the module instance into buffer, cut to bufferMax units with the terminator
// included, and returns the number of units copied without the terminator. A null instance stands
// for the calling process's own module. An unknown module or id gives 0 and, when bufferMax > 0,
// an empty buffer.
int LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int bufferMax);

// The text of string id in table, whose strings must be sorted by id, or null when it has none.
const WCHAR* FindStringResource(const kernel::ResourceTable& table, UINT id);

// Resource names: an id in the low word of a pointer, as the Win32 surface passes them.
inline LPCWSTR MAKEINTRESOURCEW(UINT id) {
    return reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(id)));
}
inline bool IS_INTRESOURCE(LPCWSTR name) {
    return (reinterpret_cast<ULONG_PTR>(name) >> 16) == 0;
}
#define MAKEINTRESOURCE MAKEINTRESOURCEW

namespace kernel {
// The resource table of a module; a null instance stands for the calling process's module.
const ResourceTable* ResourcesOfModule(HINSTANCE instance);
// The data of resource (type, id) of the module, or null (GetLastError says why).
const void* FindModuleResource(HINSTANCE instance, ResourceType type, UINT id);
// The same, with the name as the Win32 calls take it; names that are not ids find nothing.
const void* FindModuleResource(HINSTANCE instance, ResourceType type, LPCWSTR name);
} // namespace kernel
