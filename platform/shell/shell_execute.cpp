// ShellExecuteEx: finds what a path names and opens it as a device program.
#include "platform/shell/shell_execute.h"

#include "platform/kernel/journal.h"
#include "platform/registry/registry.h"
#include "platform/shell/locate.h"
#include "platform/shell/shell.h"
#include "platform/shell/shortcut.h"
#include "platform/storage/storage.h"

#include <optional>
#include <vector>

namespace {

// Shortcuts and associations may lead on to further files; a cycle among them ends here.
constexpr int kMaxResolveDepth = 8;

// Carried by reference through the whole chain of Open calls: the mask and directory of the
// original call hold for each file it leads to, and StartProgram leaves the process handle here
// for ShellExecuteEx.
struct Request {
    DWORD mask;
    WideStr directory;
    HANDLE process = nullptr;
};

// The blank goes in only between two non-empty parts, so a missing part leaves no stray blank at
// either end.
WideStr JoinArguments(WideView first, WideView second) {
    WideStr joined(first);
    if (!first.empty() && !second.empty())
        joined += u' ';
    joined += second;
    return joined;
}

bool StartProgram(const WideStr& program, const WideStr& arguments, Request& request) {
    PROCESS_INFORMATION started{};
    const WCHAR* directory = request.directory.empty() ? nullptr : request.directory.c_str();
    if (!CreateProcessW(program.c_str(), arguments.c_str(), nullptr, nullptr, FALSE, 0, nullptr,
                        directory, nullptr, &started))
        return false;
    // CreateProcessW hands over two handles. The thread's is of no use to the caller and is closed
    // at once; the process's is either passed on through the request or closed, so neither leaks.
    if (started.hThread)
        CloseHandle(started.hThread);
    if (request.mask & SEE_MASK_NOCLOSEPROCESS)
        request.process = started.hProcess;
    else
        CloseHandle(started.hProcess);
    return true;
}

// Declared ahead because Open, OpenShortcut and OpenWith call each other: a shortcut or an
// associated program is itself a file to be resolved.
bool Open(WideView file, const WideStr& arguments, Request& request, int depth);

bool OpenShortcut(const WideStr& path, const WideStr& arguments, Request& request, int depth) {
    WideStr commandLine;
    if (!shell::ReadShortcut(path, commandLine))
        return false;
    WideStr program;
    WideStr ownArguments;
    if (!shell::SplitCommandLine(commandLine, program, ownArguments)) {
        SetLastError(ERROR_BAD_FORMAT);
        return false;
    }
    // The shortcut's own arguments come first: a shortcut to "\Windows\tmail.exe -a" opened with
    // "-b" starts the program with "-a -b". The deeper level is what ends a shortcut that leads
    // back to itself.
    return Open(program, JoinArguments(ownArguments, arguments), request, depth + 1);
}

// Turns opening a document or folder into opening its program with the path as first argument. The
// program goes through Open again, so it may be a shortcut, or a bare name that LocateFile has to
// find.
bool OpenWith(const WideStr& program, const WideStr& path, const WideStr& arguments,
              Request& request, int depth) {
    if (program.empty()) {
        SetLastError(ERROR_NO_ASSOCIATION);
        return false;
    }
    // The quotes keep a path with blanks, such as "\My Documents\a.txt", together as one argument.
    const WideStr quoted = u"\"" + path + u"\"";
    return Open(program, JoinArguments(quoted, arguments), request, depth + 1);
}

bool Open(WideView file, const WideStr& arguments, Request& request, int depth) {
    // The caller's file is depth 0 and each shortcut or association adds one, so depths 0 to 8 are
    // resolved and a ninth step onward fails.
    if (depth > kMaxResolveDepth) {
        SetLastError(ERROR_CANT_RESOLVE_FILENAME);
        return false;
    }
    DWORD attributes = 0;
    std::optional<WideStr> path =
        shell::LocateFile(shell::Unquoted(file), request.directory, attributes);
    if (!path)
        return false;
    // Tested before the extension, so that a folder named like a program or shortcut still opens
    // as a folder.
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        return OpenWith(shell::FolderProgram(), *path, arguments, request, depth);
    const WideView extension = shell::FileExtensionOf(*path);
    if (WideEqualNoCase(extension, u"lnk"))
        return OpenShortcut(*path, arguments, request, depth);
    if (shell::IsProgramFile(*path))
        return StartProgram(*path, arguments, request);
    // Reached only by files that are neither folders, shortcuts nor programs. Without an
    // association the program is empty, and OpenWith reports ERROR_NO_ASSOCIATION.
    return OpenWith(shell::AssociatedProgram(extension), *path, arguments, request, depth);
}

bool IsOpenVerb(LPCWSTR verb) {
    return !verb || !*verb || WideEqualNoCase(verb, u"open");
}

HINSTANCE ResultCode(UINT_PTR code) {
    return reinterpret_cast<HINSTANCE>(code);
}

// Squeezes an error into the range below 33 that means failure. Small errors pass unchanged, so
// ERROR_FILE_NOT_FOUND stays 2; ERROR_NO_ASSOCIATION (1155) becomes 31; other large ones, such as
// 1921, become SE_ERR_FNF. The full error remains available from GetLastError.
UINT_PTR FailureCode(DWORD error) {
    if (error == ERROR_NO_ASSOCIATION)
        return SE_ERR_NOASSOC;
    return error < kShellExecuteSucceeded ? error : SE_ERR_FNF;
}

// The default value of a key under HKEY_LOCAL_MACHINE "\Software\Classes", as a program path.
WideStr ClassProgram(WideView className) {
    if (className.empty())
        return {};
    const WideStr keyPath = u"\\Software\\Classes\\" + WideStr(className);
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return {};
    DWORD type = REG_NONE;
    DWORD size = 0;
    WideStr value;
    // The first query only asks for type and size. A value of another type, or one too short for a
    // single unit, is skipped and leaves the result empty.
    if (RegQueryValueExW(key, nullptr, nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
        (type == REG_SZ || type == REG_EXPAND_SZ) && size >= sizeof(WCHAR)) {
        // The size is in bytes, and stored text need not end in a null, so one zeroed unit is
        // added: 10 bytes give 5 units plus 1. If the value grows between the two queries, the
        // second fails and the result stays empty.
        std::vector<WCHAR> buffer(size / sizeof(WCHAR) + 1, 0);
        if (RegQueryValueExW(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()),
                             &size) == ERROR_SUCCESS)
            value = WideStr(buffer.data());
    }
    RegCloseKey(key);
    return WideStr(shell::Unquoted(value));
}

} // namespace

BOOL ShellExecuteEx(LPSHELLEXECUTEINFO info) {
    if (!info || info->cbSize != sizeof(SHELLEXECUTEINFO)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const WideView file = info->lpFile ? WideView(info->lpFile) : WideView();
    const WideStr arguments = info->lpParameters ? WideStr(info->lpParameters) : WideStr();
    Request request{info->fMask, info->lpDirectory ? WideStr(info->lpDirectory) : WideStr()};
    journal::Write(
        "shell.execute",
        {{"file", file}, {"params", arguments}, {"dir", request.directory}, {"show", info->nShow}});
    // Cleared before the first check that can fail from here on, so hProcess is non-null only if a
    // program started and its handle was asked for.
    info->hProcess = nullptr;
    if (!IsOpenVerb(info->lpVerb)) {
        info->hInstApp = ResultCode(SE_ERR_NOASSOC);
        SetLastError(ERROR_NO_ASSOCIATION);
        return FALSE;
    }
    if (!Open(file, arguments, request, 0)) {
        // Taken before anything else can change it, since both hInstApp and the last error the
        // caller sees are derived from it.
        const DWORD error = GetLastError();
        info->hInstApp = ResultCode(FailureCode(error));
        SetLastError(error);
        return FALSE;
    }
    info->hProcess = request.process;
    info->hInstApp = ResultCode(kShellExecuteSucceeded);
    return TRUE;
}

namespace shell {

WideStr AssociatedProgram(WideView extension) {
    if (extension.empty())
        return {};
    // Class keys for extensions include the dot, which the extension passed in lacks: "txt" is
    // looked up as ".txt".
    WideStr key(u".");
    key += extension;
    return ClassProgram(key);
}

WideStr FolderProgram() {
    return ClassProgram(u"Folder");
}

} // namespace shell
