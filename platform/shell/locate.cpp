// The places a name given to the shell may mean, tried in order.
#include "platform/shell/locate.h"

#include "platform/storage/storage.h"

#include <vector>

namespace shell {
namespace {

// Turns a name into a list of possible paths and returns the first that exists. LocateFile gets
// the list from Candidates and probes it with GetFileAttributesW. The list's order decides which
// file wins: the given directory before "\Windows", and the name as given before the one with
// ".exe".
WideStr InFolder(WideView folder, WideView name) {
    WideStr path(folder);
    if (path.empty() || (path.back() != u'\\' && path.back() != u'/'))
        path += u'\\';
    path += name;
    return path;
}

// The file name must not be empty, as its first character is read. "calc" with directory "\Temp"
// gives "\Temp\calc", "\Temp\calc.exe", "\Windows\calc", "\Windows\calc.exe".
std::vector<WideStr> Candidates(WideView file, WideView directory) {
    std::vector<WideStr> bases;
    if (file.front() == u'\\' || file.front() == u'/') {
        bases.emplace_back(file);
    } else {
        if (!directory.empty())
            bases.push_back(InFolder(directory, file));
        // Only a bare name is looked for among the system's programs.
        if (file.find_first_of(u"\\/") == WideView::npos)
            bases.push_back(InFolder(u"\\Windows", file));
    }
    std::vector<WideStr> candidates;
    for (const WideStr& base : bases) {
        candidates.push_back(base);
        if (FileExtensionOf(base).empty())
            candidates.push_back(base + u".exe");
    }
    return candidates;
}

} // namespace

WideView FileNameOf(WideView path) {
    const std::size_t slash = path.find_last_of(u"\\/");
    return slash == WideView::npos ? path : path.substr(slash + 1);
}

WideView FileExtensionOf(WideView path) {
    const WideView name = FileNameOf(path);
    // Searched in the name part only, so the dot in "\v1.2\readme" is no extension.
    const std::size_t dot = name.rfind(u'.');
    return dot == WideView::npos ? WideView() : name.substr(dot + 1);
}

WideView Unquoted(WideView text) {
    // The size test keeps a single quote from counting as both ends.
    if (text.size() >= 2 && text.front() == u'"' && text.back() == u'"')
        return text.substr(1, text.size() - 2);
    return text;
}

std::optional<WideStr> LocateFile(WideView file, WideView directory, DWORD& attributes) {
    if (file.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return std::nullopt;
    }
    std::optional<DWORD> firstError;
    for (const WideStr& candidate : Candidates(file, directory)) {
        attributes = GetFileAttributesW(candidate.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES)
            return candidate;
        if (!firstError)
            firstError = GetLastError();
    }
    // The fallback serves an empty list: a relative path with a slash and no directory.
    SetLastError(firstError.value_or(ERROR_FILE_NOT_FOUND));
    return std::nullopt;
}

} // namespace shell
