// DirectoryListing: the sorted subfolder and file names of one folder, filtered by extensions;
// the listing behind the shortcut import and the file browser.
#pragma once

#include "platform/text/wide.h"
#include "platform/types.h"

#include <optional>
#include <string>
#include <vector>

// A growable array of owned names, each in a buffer of its own length (a name has at most 259
// units, as many as a path of kPathSize units holds). When full it grows by the growth step or
// by its capacity, whichever is more. The names belong to the DirectoryListing that fills it.
class NameList {
public:
    NameList(int initialCapacity, int growth);
    virtual ~NameList();
    NameList(const NameList&) = delete;
    NameList& operator=(const NameList&) = delete;

    // Copies name (cut to 259 units) to the end; false when no memory was left.
    bool Add(const WCHAR* name);
    // The name at index, or null past the end.
    const WCHAR* At(int index) const;
    int Count() const { return count; }
    // Sorts the names with CompareNames.
    void Sort(bool ascending);

    int count = 0;
    WCHAR** names = nullptr;
    int initialCapacity;
    int growth;
    int capacity = 0;
};

class DirectoryListing {
public:
    // Lists folder (which ends with "\") at once: subfolders into folders, and unless
    // foldersOnly the files whose extension matches a pattern (or every file for a pattern
    // starting with "*") into files; both sorted ascending. A folder that cannot be listed
    // gives empty lists.
    DirectoryListing(const WCHAR* folder, const WCHAR* const* patterns, int patternCount,
                     bool foldersOnly);
    virtual ~DirectoryListing();
    DirectoryListing(const DirectoryListing&) = delete;
    DirectoryListing& operator=(const DirectoryListing&) = delete;

    NameList folders{32, 8};
    NameList files{64, 8};
    // The caller's extensions, without the dot. They are read only while the constructor lists,
    // so they need not outlive it; the fields keep what was asked for.
    const WCHAR* const* patterns;
    int patternCount;
};

// Unit by unit as unsigned 16-bit values, no case folding: negative when a sorts before b (for
// ascending; the other way round otherwise), 0 when equal; a prefix sorts first.
int CompareNames(const WCHAR* a, const WCHAR* b, bool ascending);

// A folder listed as DirectoryListing lists it (the same names, filter and order), with the
// bytes of each accepted file read in the same pass over the folder, up to limit bytes a file:
// one host listing of the folder and one open and read of each file, with no lookup of the
// folder's path per file. A folder that cannot be listed gives empty lists.
struct FolderContents {
    struct File {
        WideStr name;
        // Nothing when the file could not be read or is larger than the limit.
        std::optional<std::string> bytes;
    };
    std::vector<WideStr> folders;
    std::vector<File> files;
};
FolderContents ReadFolderContents(const WCHAR* folder, const WCHAR* const* patterns,
                                  int patternCount, std::size_t limit);
