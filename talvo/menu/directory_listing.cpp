// DirectoryListing: one folder's subfolders and accepted files, read with the platform's find
// calls and sorted by CompareNames.
#include "talvo/menu/directory_listing.h"

#include "platform/storage/storage.h"
#include "platform/text/wide.h"
#include "talvo/util/util.h"

#include <algorithm>
#include <cstdlib>
#include <new>

NameList::NameList(int initial, int step) : initialCapacity(initial), growth(step) {}

NameList::~NameList() {
    std::free(names);
}

bool NameList::Add(const WCHAR* name) {
    if (count == capacity) {
        // Growing by the step alone would copy the array once per step, which a folder of
        // thousands of files turns into most of the listing's time; doubling keeps it linear.
        const int wanted =
            capacity == 0 ? std::max(initialCapacity, 1) : capacity + std::max(growth, capacity);
        void* grown = std::realloc(names, static_cast<std::size_t>(wanted) * sizeof(WCHAR*));
        if (!grown)
            return false;
        names = static_cast<WCHAR**>(grown);
        capacity = wanted;
    }
    // Each name takes the room it needs: buffers of kPathSize units would make a folder of
    // 10,000 files cost five megabytes, and the listing's time would go to touching them.
    const WCHAR* text = name ? name : u"";
    const std::size_t length = std::min<std::size_t>(WideLength(text), kPathSize - 1);
    WCHAR* copy = new (std::nothrow) WCHAR[length + 1];
    if (!copy)
        return false;
    WideCopy(copy, length + 1, text);
    names[count++] = copy;
    return true;
}

const WCHAR* NameList::At(int index) const {
    if (index < 0 || index >= count)
        return nullptr;
    return names[index];
}

void NameList::Sort(bool ascending) {
    if (count < 2)
        return;
    std::sort(names, names + count, [ascending](const WCHAR* a, const WCHAR* b) {
        return CompareNames(a, b, ascending) < 0;
    });
}

namespace {

// The first pattern that is "*..." or equals the extension, ignoring case, accepts the name.
bool IsAccepted(const WCHAR* name, const WCHAR* const* patterns, int patternCount) {
    const WCHAR* dot = WideFindLastChar(name, u'.');
    const WCHAR* extension = dot ? dot + 1 : u"";
    for (int i = 0; i < patternCount; ++i) {
        const WCHAR* pattern = patterns[i];
        if (!pattern)
            continue;
        if (pattern[0] == u'*' || WideCompareNoCase(pattern, extension) == 0)
            return true;
    }
    return false;
}

void FreeNames(NameList& list) {
    for (int i = 0; i < list.count; ++i)
        delete[] list.names[i];
    list.count = 0;
}

} // namespace

DirectoryListing::DirectoryListing(const WCHAR* folder, const WCHAR* const* extensionPatterns,
                                   int count, bool foldersOnly)
    : patterns(extensionPatterns), patternCount(extensionPatterns ? count : 0) {
    WCHAR search[kPathSize];
    if (!folder || WideFormat(search, kPathSize, u"%s*.*", folder) < 0)
        return;
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW(search, &found);
    if (find == INVALID_HANDLE_VALUE)
        return;
    do {
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            folders.Add(found.cFileName);
        else if (!foldersOnly && IsAccepted(found.cFileName, patterns, patternCount))
            files.Add(found.cFileName);
    } while (FindNextFileW(find, &found));
    FindClose(find);
    folders.Sort(true);
    files.Sort(true);
}

DirectoryListing::~DirectoryListing() {
    FreeNames(folders);
    FreeNames(files);
}

int CompareNames(const WCHAR* a, const WCHAR* b, bool ascending) {
    // Unsigned units, so that the order is the same whatever WCHAR's signedness.
    std::size_t i = 0;
    while (a[i] && a[i] == b[i])
        ++i;
    const int difference = static_cast<int>(static_cast<unsigned>(a[i])) -
                           static_cast<int>(static_cast<unsigned>(b[i]));
    return ascending ? difference : -difference;
}

FolderContents ReadFolderContents(const WCHAR* folder, const WCHAR* const* patterns,
                                  int patternCount, std::size_t limit) {
    FolderContents contents;
    // The same search text as DirectoryListing's, so that a folder too long for it is refused
    // here too, and the same folder part as the search takes from it.
    WCHAR search[kPathSize];
    if (!folder || WideFormat(search, kPathSize, u"%s*.*", folder) < 0)
        return contents;
    const WideView full(search);
    if (full.size() >= MAX_PATH)
        return contents;
    const std::size_t cut = full.find_last_of(u"\\/");
    const WideView folderPart = cut == WideView::npos ? WideView() : full.substr(0, cut);
    if (!patterns)
        patternCount = 0;
    std::optional<std::vector<storage::FolderFile>> entries =
        storage::ReadFolderFiles(folderPart, limit, [patterns, patternCount](WideView name) {
            const WideStr text(name);
            return IsAccepted(text.c_str(), patterns, patternCount);
        });
    if (!entries)
        return contents;
    for (storage::FolderFile& entry : *entries) {
        if (entry.isFolder)
            contents.folders.push_back(std::move(entry.name));
        else if (entry.bytes || IsAccepted(WideStr(entry.name).c_str(), patterns, patternCount))
            contents.files.push_back(
                FolderContents::File{std::move(entry.name), std::move(entry.bytes)});
    }
    const auto byName = [](const WideStr& a, const WideStr& b) {
        return CompareNames(a.c_str(), b.c_str(), true) < 0;
    };
    std::sort(contents.folders.begin(), contents.folders.end(), byName);
    std::sort(contents.files.begin(), contents.files.end(),
              [&byName](const FolderContents::File& a, const FolderContents::File& b) {
                  return byName(a.name, b.name);
              });
    return contents;
}
