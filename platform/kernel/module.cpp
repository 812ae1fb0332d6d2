// Module file names, device libraries with their exports, and the OS version.
#include "platform/kernel/process.h"

#include <atomic>
#include <map>
#include <mutex>

namespace kernel {
namespace {

// The handle is fixed when the library is first registered. Exports are keyed by their exact name,
// case included, while fileName is compared without case.
struct Library {
    WideStr fileName; // as it lies in \Windows
    HMODULE module;
    std::map<std::string, FARPROC> exports;
};

struct LibraryTable {
    std::mutex lock;
    std::vector<Library> libraries;
};

LibraryTable& Libraries() {
    // Never destroyed: detached device threads may still use it while the host process ends.
    static auto* table = new LibraryTable;
    return *table;
}

std::atomic<DWORD> osMajorVersion{5};

// The name part of a library path, so that "coredll.dll" and "\Windows\coredll.dll" match.
WideView NamePart(WideView path) {
    auto slash = path.find_last_of(u"\\/");
    return slash == WideView::npos ? path : path.substr(slash + 1);
}

// The caller must hold table.lock for as long as it uses the result: a later push_back may move
// the libraries and leave the pointer dangling.
Library* FindLibrary(LibraryTable& table, WideView name) {
    for (auto& library : table.libraries)
        if (WideEqualNoCase(library.fileName, NamePart(name)))
            return &library;
    return nullptr;
}

Library* FindLibrary(LibraryTable& table, HMODULE module) {
    for (auto& library : table.libraries)
        if (library.module == module)
            return &library;
    return nullptr;
}

// Gives programs that look up the export before it is replaced a function to call, which reports
// that nothing was taken.
BOOL NoHotkeyToTake(UINT, UINT) {
    return FALSE;
}

// The system library exists from the start; the window layer replaces the export with the
// function that really takes a hotkey away from its holder.
const bool coredllRegistered = [] {
    RegisterLibraryExport(u"coredll.dll", "UnregisterFunc1",
                          reinterpret_cast<FARPROC>(&NoHotkeyToTake));
    return true;
}();

} // namespace

// Registering a library again finds its earlier entry, and a repeated export name overwrites the
// function: the last registration wins and the handle stays the same.
void RegisterLibraryExport(const WideStr& library, const std::string& name, FARPROC function) {
    LibraryTable& table = Libraries();
    std::lock_guard guard(table.lock);
    Library* found = FindLibrary(table, library);
    if (!found) {
        // The handle comes from the position in the vector: the first library gets 0x70000000, the
        // third 0x70020000. No entry is ever removed, so no two libraries share one.
        const auto index = static_cast<UINT_PTR>(table.libraries.size());
        table.libraries.push_back(Library{
            WideStr(NamePart(library)),
            reinterpret_cast<HMODULE>(static_cast<UINT_PTR>(0x70000000u) + index * 0x10000u),
            {}});
        found = &table.libraries.back();
    }
    found->exports[name] = function;
}

void SetOSMajorVersion(DWORD major) {
    osMajorVersion.store(major);
}
DWORD OSMajorVersion() {
    return osMajorVersion.load();
}

} // namespace kernel

using namespace kernel;

// Process modules are tried before libraries. A library's path is built from its stored name, so
// it names the Windows folder whatever path the library was asked for by.
DWORD GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size) {
    WideStr path;
    if (!module) {
        Process* process = CurrentProcess();
        if (!process) {
            SetLastError(ERROR_MOD_NOT_FOUND);
            return 0;
        }
        path = process->ImagePath();
    } else if (auto process = FindProcessByModule(module)) {
        path = process->ImagePath();
    } else {
        LibraryTable& table = Libraries();
        std::lock_guard guard(table.lock);
        Library* library = FindLibrary(table, module);
        if (!library) {
            SetLastError(ERROR_MOD_NOT_FOUND);
            return 0;
        }
        path = u"\\Windows\\" + library->fileName;
    }
    if (!fileName || size == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    // A path that does not fit is cut: the return value is then the length copied, and
    // ERROR_INSUFFICIENT_BUFFER tells the caller of the cut.
    const std::size_t copied = WideCopy(fileName, size, path);
    if (copied < path.size())
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return static_cast<DWORD>(copied);
}

HMODULE GetModuleHandleW(LPCWSTR moduleName) {
    if (!moduleName) {
        Process* process = CurrentProcess();
        return process ? process->Module() : nullptr;
    }
    LibraryTable& table = Libraries();
    std::lock_guard guard(table.lock);
    Library* library = FindLibrary(table, moduleName);
    return library ? library->module : nullptr;
}

// Nothing is read from disk: only a library known through RegisterLibraryExport is found, and each
// call for it gives the same handle.
HMODULE LoadLibraryW(LPCWSTR fileName) {
    if (!fileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    LibraryTable& table = Libraries();
    std::lock_guard guard(table.lock);
    Library* library = FindLibrary(table, fileName);
    if (!library) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    return library->module;
}

FARPROC GetProcAddressW(HMODULE module, LPCWSTR procName) {
    LibraryTable& table = Libraries();
    std::lock_guard guard(table.lock);
    Library* library = FindLibrary(table, module);
    // An unknown module is reported before a null name, so ERROR_INVALID_HANDLE wins when both are
    // wrong.
    if (!library || !procName) {
        SetLastError(library ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return nullptr;
    }
    auto found = library->exports.find(WideToUtf8(procName));
    if (found == library->exports.end()) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    return found->second;
}

// Only checks the handle. No count of loads is kept, so the handle and the functions got from it
// still work afterwards.
BOOL FreeLibrary(HMODULE module) {
    LibraryTable& table = Libraries();
    std::lock_guard guard(table.lock);
    if (!FindLibrary(table, module)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Device libraries stay loaded for the life of the device, as the system library does.
    return TRUE;
}

BOOL GetVersionExW(OSVERSIONINFOW* info) {
    if (!info) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Read once, so that the numbers agree even if SetOSMajorVersion runs meanwhile: 5 gives 5.1
    // build 2600, 4 gives 4.20 build 1000.
    const DWORD major = OSMajorVersion();
    info->dwMajorVersion = major;
    info->dwMinorVersion = major >= 5 ? 1 : 20;
    info->dwBuildNumber = major >= 5 ? 2600 : 1000;
    info->dwPlatformId = 3; // the CE platform
    info->szCSDVersion[0] = 0;
    return TRUE;
}
