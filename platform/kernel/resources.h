// String resources of program images: LoadStringW and a lookup in a resource table.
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
