// Resources of program images: LoadStringW, and the lookup of any resource by type and id.
#include "platform/kernel/resources.h"

#include "platform/text/wide.h"

#include <algorithm>
#include <memory>

namespace kernel {

// Finds strings and other resources in the tables that program images carry. LoadStringW and both
// forms of FindModuleResource first turn the module handle into its image's table here, then
// search that table by id. Tables are read without a lock, so they must not change while programs
// run. A missing table and a missing entry set different last errors.
const ResourceTable* ResourcesOfModule(HINSTANCE instance) {
    std::shared_ptr<kernel::Process> owner;
    const kernel::ProgramImage* image = nullptr;
    if (instance) {
        owner = kernel::FindProcessByModule(instance);
        if (owner)
            image = owner->Image();
    } else if (kernel::Process* current = kernel::CurrentProcess()) {
        image = current->Image();
    }
    // Program images are registered for the life of the device, so their tables outlive the
    // process reference taken above.
    return image ? image->resources : nullptr;
}

const void* FindModuleResource(HINSTANCE instance, ResourceType type, UINT id) {
    const ResourceTable* table = ResourcesOfModule(instance);
    if (!table) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    // A plain scan: entries need no order, and the first match wins.
    for (std::size_t i = 0; i < table->resourceCount; ++i) {
        const Resource& entry = table->resources[i];
        if (entry.type == type && entry.id == id)
            return entry.data;
    }
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
}

const void* FindModuleResource(HINSTANCE instance, ResourceType type, LPCWSTR name) {
    if (!IS_INTRESOURCE(name)) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    // The pointer's value is the id itself: MAKEINTRESOURCEW(101) arrives as address 101 and is
    // cast back to 101.
    return FindModuleResource(instance, type, static_cast<UINT>(reinterpret_cast<ULONG_PTR>(name)));
}

} // namespace kernel

using kernel::ResourcesOfModule;

const WCHAR* FindStringResource(const kernel::ResourceTable& table, UINT id) {
    if (!table.strings || table.stringCount == 0)
        return nullptr;
    const kernel::StringResource* begin = table.strings;
    const kernel::StringResource* end = table.strings + table.stringCount;
    // Halves the range at each step, which is why the ids must be sorted. With ids 10, 20 and 30,
    // a search for 25 stops at 30, and the check below turns that into null.
    const kernel::StringResource* found =
        std::lower_bound(begin, end, id, [](const kernel::StringResource& entry, UINT key) {
            return entry.id < key;
        });
    if (found == end || found->id != id)
        return nullptr;
    return found->text;
}

int LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int bufferMax) {
    if (!buffer || bufferMax <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Done before the lookups, so that each failure below leaves an empty string.
    buffer[0] = 0;
    const kernel::ResourceTable* table = ResourcesOfModule(instance);
    if (!table) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    const WCHAR* text = FindStringResource(*table, id);
    if (!text) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return 0;
    }
    return static_cast<int>(WideCopy(buffer, static_cast<std::size_t>(bufferMax), text));
}
