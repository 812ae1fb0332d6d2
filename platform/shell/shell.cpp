// Special folders, the journalled beep and the file-type test of the shell.
#include "platform/shell/shell.h"

#include "platform/kernel/journal.h"
#include "platform/storage/storage.h"

#include <array>
#include <optional>

namespace {

struct SpecialFolder {
    int csidl;
    const WCHAR* path;
};

constexpr std::array kSpecialFolders{
    SpecialFolder{CSIDL_PROGRAMS, u"\\Windows\\Start Menu\\Programs"},
    SpecialFolder{CSIDL_PERSONAL, u"\\My Documents"},
    SpecialFolder{CSIDL_STARTUP, u"\\Windows\\StartUp"},
    SpecialFolder{CSIDL_STARTMENU, u"\\Windows\\Start Menu"},
    SpecialFolder{CSIDL_DESKTOPDIRECTORY, u"\\Windows\\Desktop"},
    SpecialFolder{CSIDL_FONTS, u"\\Windows\\Fonts"},
};

// Searches the table from the front; an identifier that is not listed gives nullopt, which
// SHGetSpecialFolderPath turns into ERROR_INVALID_PARAMETER.
std::optional<WideView> SpecialFolderPath(int csidl) {
    for (const SpecialFolder& folder : kSpecialFolders) {
        if (folder.csidl == csidl)
            return WideView(folder.path);
    }
    return std::nullopt;
}

bool IsFolder(const WCHAR* path) {
    DWORD attributes = GetFileAttributesW(path);
    // INVALID_FILE_ATTRIBUTES has all bits set, the directory bit included, so it must be ruled
    // out first or a missing path would count as a folder.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Makes each folder on the way that is missing, from the root down. Sets the last error when
// one cannot be made or a file stands in its place.
bool MakeFolders(WideView path) {
    // The search starts at 1 to pass over the root's backslash. "\Windows\Start Menu\Programs"
    // gives "\Windows", then "\Windows\Start Menu", then, with end at npos, the whole path as the
    // last round.
    for (std::size_t end = path.find(u'\\', 1);; end = path.find(u'\\', end + 1)) {
        WideStr prefix(path.substr(0, end));
        if (!IsFolder(prefix.c_str())) {
            // ERROR_ALREADY_EXISTS is not yet a failure, since another program may have made the
            // folder after the test above. The second IsFolder decides whether a folder is really
            // there.
            if (!CreateDirectoryW(prefix.c_str(), nullptr) &&
                GetLastError() != ERROR_ALREADY_EXISTS)
                return false;
            if (!IsFolder(prefix.c_str())) {
                SetLastError(ERROR_ALREADY_EXISTS);
                return false;
            }
        }
        if (end == WideView::npos)
            return true;
    }
}

} // namespace

BOOL SHGetSpecialFolderPath(HWND /*owner*/, LPWSTR path, int csidl, BOOL create) {
    if (!path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Emptied before any step that can fail, so that each later FALSE leaves an empty string.
    path[0] = 0;
    std::optional<WideView> folder = SpecialFolderPath(csidl);
    if (!folder) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (create && !MakeFolders(*folder))
        return FALSE;
    WideCopy(path, MAX_PATH, *folder);
    return TRUE;
}

BOOL MessageBeep(UINT type) {
    journal::Write("beep", {{"type", type}});
    return TRUE;
}

namespace shell {

bool IsProgramFile(WideView path) {
    constexpr WideView kExtension = u".exe";
    // The length test comes first because the subtraction would wrap around for a path shorter
    // than four units.
    return path.size() >= kExtension.size() &&
           WideEqualNoCase(path.substr(path.size() - kExtension.size()), kExtension);
}

} // namespace shell
