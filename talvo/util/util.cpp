// Shell and path utilities.
#include "talvo/util/util.h"

#include "platform/kernel/kernel.h"
#include "platform/kernel/process.h"
#include "platform/kernel/resources.h"
#include "platform/storage/storage.h"
#include "platform/text/wide.h"

namespace {

kernel::ProcessLocal<HINSTANCE> programInstance;

bool IsHighSurrogate(WCHAR unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(WCHAR unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

} // namespace

HINSTANCE ProgramInstance() {
    return programInstance.Get();
}
void SetProgramInstance(HINSTANCE instance) {
    programInstance = instance;
}

void LoadResString(WCHAR* buffer, UINT id) {
    LoadStringW(ProgramInstance(), id, buffer, kResStringSize);
    for (WCHAR* p = buffer; *p; ++p)
        if (*p == u'|')
            *p = 0;
}

int GetProgramPath(WCHAR* buffer, bool folderOnly) {
    const DWORD copied = GetModuleFileNameW(ProgramInstance(), buffer, kPathSize);
    if (!folderOnly)
        return static_cast<int>(copied);
    WCHAR* slash = WideFindLastChar(buffer, u'\\');
    if (!slash)
        return static_cast<int>(copied);
    slash[1] = 0;
    return static_cast<int>(slash + 1 - buffer);
}

DWORD GetOSMajorVersion() {
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof info;
    GetVersionExW(&info);
    return info.dwMajorVersion;
}

bool PathExists(const WCHAR* path, bool wantFolder) {
    const DWORD attributes = GetFileAttributesW(path);
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return GetLastError() != ERROR_FILE_NOT_FOUND;
    const bool isFolder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    return isFolder == wantFolder;
}

std::size_t CopyWhole(WCHAR* dst, std::size_t capacity, const WCHAR* src) {
    if (capacity == 0)
        return 0;
    const WCHAR* text = src ? src : u"";
    std::size_t length = 0;
    while (length + 1 < capacity && text[length])
        ++length;
    // A cut after the first unit of a pair would store half a character.
    if (length > 0 && IsHighSurrogate(text[length - 1]) && IsLowSurrogate(text[length]))
        --length;
    for (std::size_t i = 0; i < length; ++i)
        dst[i] = text[i];
    dst[length] = 0;
    return length;
}

WCHAR* CutAtLineEnd(WCHAR* text) {
    for (WCHAR* p = text; *p; ++p) {
        if (*p == 13 || *p == 10) {
            *p = 0;
            break;
        }
    }
    return text;
}

WCHAR* StripToTitle(WCHAR* path) {
    if (WCHAR* dot = WideFindLastChar(path, u'.'))
        *dot = 0;
    WCHAR* slash = WideFindLastChar(path, u'\\');
    return slash ? slash + 1 : path;
}

bool FileTitle(const WCHAR* path, WCHAR* output) {
    if (!path || !*path)
        return false;
    const WCHAR* slash = WideFindLastChar(path, u'\\');
    CopyWhole(output, kPathSize, slash ? slash + 1 : path);
    if (WCHAR* dot = WideFindLastChar(output, u'.'))
        *dot = 0;
    return true;
}

const WCHAR* ExtensionOf(const WCHAR* path) {
    const WCHAR* dot = WideFindLastChar(path, u'.');
    return dot ? dot + 1 : path + WideLength(path);
}

bool ParentFolder(WCHAR* path) {
    if (!path)
        return false;
    std::size_t length = WideLength(path);
    if (length == 0) {
        WideCopy(path, 2, u"\\");
        return true;
    }
    if (path[length - 1] == u'\\')
        path[--length] = 0;
    if (WCHAR* slash = WideFindLastChar(path, u'\\'))
        slash[1] = 0;
    else
        WideCopy(path, 2, u"\\");
    return true;
}
