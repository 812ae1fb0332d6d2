// SHGetFileInfo and the system image list: pictures for folders, documents, programs, shortcuts.
#include "platform/shell/file_info.h"

#include "platform/gdi/icon.h"
#include "platform/gdi/image_list.h"
#include "platform/gdi/pixel_art.h"
#include "platform/gdi/resource_images.h"
#include "platform/gdi/surface_dc.h"
#include "platform/kernel/process.h"
#include "platform/shell/locate.h"
#include "platform/shell/program_icon.h"
#include "platform/shell/shell.h"
#include "platform/shell/shortcut.h"
#include "platform/storage/storage.h"
#include "platform/window/window.h"

#include <cstdint>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace {

// The fixed pictures, drawn on a 16 by 16 grid and enlarged by whole pixels.
constexpr gdi::PixelArtColour kPalette[] = {
    {'k', 0x000000}, {'w', 0xFFFFFF}, {'g', 0x808080}, {'o', 0xA07000},
    {'y', 0xF8D048}, {'Y', 0xFFF0A0}, {'b', 0x0040C0},
};

// Each string is one pixel row and each character one pixel, looked up by letter in kPalette. The
// '.' has no palette entry; kFixedPictures names it separately for each picture.
constexpr const char* kDocumentRows[] = {
    "...kkkkkkkk.....", "...kwwwwwwkk....", "...kwwwwwwkwk...", "...kwwwwwwkwwk..",
    "...kwwwwwwkkkkk.", "...kwggggwwwwwk.", "...kwwwwwwwwwwk.", "...kwgggggggwwk.",
    "...kwwwwwwwwwwk.", "...kwggggggggwk.", "...kwwwwwwwwwwk.", "...kwgggggggwwk.",
    "...kwwwwwwwwwwk.", "...kwwwwwwwwwwk.", "...kkkkkkkkkkkk.", "................",
};
constexpr const char* kFolderRows[] = {
    "................", "................", "..ooooo.........", ".oYYYYYo........",
    "oYyyyyyyoooooooo", "oYyyyyyyyyyyyyyo", "oYYYYYYYYYYYYYYo", "oYyyyyyyyyyyyyyo",
    "oYyyyyyyyyyyyyyo", "oYyyyyyyyyyyyyyo", "oYyyyyyyyyyyyyyo", "oYyyyyyyyyyyyyyo",
    "oYyyyyyyyyyyyyyo", "oyyyyyyyyyyyyyyo", "oooooooooooooooo", "................",
};
constexpr const char* kOpenFolderRows[] = {
    "................", "................", "..ooooo.........", ".oYYYYYo........",
    "oYyyyyyyoooooo..", "oYyyyyyyyyyyyyo.", "oYyyoooooooooooo", "oYyoYYYYYYYYYYYo",
    "oYyoYyyyyyyyyyo.", "oYoYyyyyyyyyyyo.", "oYoYyyyyyyyyyyo.", "ooYyyyyyyyyyyo..",
    "ooYyyyyyyyyyyo..", "oYyyyyyyyyyyyo..", "ooooooooooooo...", "................",
};
constexpr const char* kProgramRows[] = {
    "................", "kkkkkkkkkkkkkkkk", "kbbbbbbbbbbbwkwk", "kbbbbbbbbbbbkwkk",
    "kkkkkkkkkkkkkkkk", "kwwwwwwwwwwwwwwk", "kwggwggwggwwwwwk", "kwwwwwwwwwwwwwwk",
    "kwwwwwwwwwwwwwwk", "kwwwwwwwwwwwwwwk", "kwwwwwwwwwwwwwwk", "kwwwwwwwwwwwwwwk",
    "kwwwwwwwwwwwwwwk", "kwwwwwwwwwwwwwwk", "kkkkkkkkkkkkkkkk", "................",
};

// The order counts: kFixedPictures refers to these by position and ListLocked adds them in that
// order, so a picture put in the middle would shift the indices after it.
constexpr gdi::PixelArtImage kFixedImages[] = {{16, 16, kDocumentRows},
                                               {16, 16, kFolderRows},
                                               {16, 16, kOpenFolderRows},
                                               {16, 16, kProgramRows}};

// In the order of their indices (shell::kDocumentIcon, ...).
constexpr gdi::PixelArt kFixedPictures[] = {
    {&kFixedImages[0], 1, kPalette, std::size(kPalette), '.'},
    {&kFixedImages[1], 1, kPalette, std::size(kPalette), '.'},
    {&kFixedImages[2], 1, kPalette, std::size(kPalette), '.'},
    {&kFixedImages[3], 1, kPalette, std::size(kPalette), '.'},
};
// Each picture is named here by its index, so a new one is checked at compile time only once it
// gets its own term.
static_assert(gdi::IsWellFormed(kFixedPictures[0]) && gdi::IsWellFormed(kFixedPictures[1]) &&
                  gdi::IsWellFormed(kFixedPictures[2]) && gdi::IsWellFormed(kFixedPictures[3]),
              "the fixed pictures must be complete");

// One size of the system image list: the fixed pictures, then one picture per program image
// that has an icon of its own, added the first time it is asked for.
struct SizedList {
    // The pixel size the list was made for, 0 until there is one. ListLocked compares it with the
    // current system metric.
    int size = 0;
    HIMAGELIST list = nullptr;
    // From resolved image name to index in this list. The indices mean nothing in another list, so
    // the map is replaced together with it. Images without a usable icon are kept too, under
    // kProgramIcon.
    std::map<std::string, int> programPictures;
};

struct SystemLists {
    // Guards everything below. It is not recursive, so nothing that ends in ProgramPicture may be
    // called while holding it.
    std::mutex lock;
    SizedList small;
    SizedList large;
    // Lists made for an earlier dpi stay valid, since programs may still hold them.
    std::vector<HIMAGELIST> retired;
};

SystemLists& Lists() {
    static SystemLists lists;
    return lists;
}

// The list of the wanted size at the current dpi, made when missing. Holds the lock.
SizedList& ListLocked(SystemLists& lists, bool small) {
    SizedList& sized = small ? lists.small : lists.large;
    // Asked for on every call, so a dpi change is noticed at the next use. If the small size goes
    // from 16 to 24, the 16-pixel list is retired and a 24-pixel one is made with just the fixed
    // pictures.
    const int size = GetSystemMetrics(small ? SM_CXSMICON : SM_CXICON);
    if (sized.list && sized.size == size)
        return sized;
    if (sized.list)
        lists.retired.push_back(sized.list);
    // Assigning the whole struct also empties programPictures; old entries would point at pictures
    // the new list does not have yet.
    sized = SizedList{size, ImageList_Create(size, size, ILC_MASK | ILC_COLOR32, 8, 8), {}};
    // The list is still empty here, so the fixed pictures take indices 0 to 3 and program pictures
    // follow from 4.
    for (const gdi::PixelArt& art : kFixedPictures) {
        HICON icon = gdi::CreateIconFromPixelArt(art, size, size);
        ImageList_AddIcon(sized.list, icon);
        // The list has its own copy of the picture by now, so the icon can go.
        DestroyIcon(icon);
    }
    return sized;
}

// The picture of a program file: its image's icon, or the generic program picture.
int ProgramPicture(const WideStr& path, bool small) {
    // Resolved before the lock is taken, so other callers don't wait for it.
    const std::string image = kernel::ResolveImage(path);
    SystemLists& lists = Lists();
    std::lock_guard guard(lists.lock);
    SizedList& sized = ListLocked(lists, small);
    if (image.empty())
        return shell::kProgramIcon;
    // A known image keeps its index for the life of the list; its icon is not read again until a
    // size change makes a new list.
    if (auto known = sized.programPictures.find(image); known != sized.programPictures.end())
        return known->second;
    int index = shell::kProgramIcon;
    if (HICON icon = shell::ProgramImageIcon(image, sized.size)) {
        const int added = ImageList_AddIcon(sized.list, icon);
        DestroyIcon(icon);
        // A negative index means the icon could not be added, and the generic picture stays.
        if (added >= 0)
            index = added;
    }
    // Failures are stored as well, so a program without an icon is searched for one only once per
    // list.
    sized.programPictures[image] = index;
    return index;
}

// Ends chains of shortcuts, including one that leads back to itself: depths 0 to 7 are followed,
// and at depth 8 the document picture is returned.
constexpr int kMaxShortcutDepth = 8;

bool IsShortcutName(WideView path) {
    return WideEqualNoCase(shell::FileExtensionOf(path), u"lnk");
}

// The picture of path; for a shortcut whose command line the caller has read already, that
// command line.
int PictureOf(const WideStr& path, DWORD attributes, UINT flags, int depth,
              const WideStr* knownCommandLine) {
    // Tested before the name, so a folder called "tools.exe" still gets a folder picture.
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        return (flags & SHGFI_OPENICON) ? shell::kOpenFolderIcon : shell::kFolderIcon;
    const bool small = (flags & SHGFI_SMALLICON) != 0;
    // With SHGFI_USEFILEATTRIBUTES the path need not exist, so only its name is used: a program
    // gets the generic picture and a shortcut the document one.
    const bool fileKnown = !(flags & SHGFI_USEFILEATTRIBUTES);
    if (shell::IsProgramFile(path))
        return fileKnown ? ProgramPicture(path, small) : shell::kProgramIcon;
    if (!IsShortcutName(path) || !fileKnown || depth >= kMaxShortcutDepth)
        return shell::kDocumentIcon;
    WideStr commandLine;
    WideStr program;
    WideStr arguments;
    if (knownCommandLine)
        commandLine = *knownCommandLine;
    else if (!shell::ReadShortcut(path, commandLine))
        return shell::kDocumentIcon;
    if (!shell::SplitCommandLine(commandLine, program, arguments))
        return shell::kDocumentIcon;
    // Filled in for the file found, so a shortcut to a folder shows the folder picture in the next
    // round.
    DWORD targetAttributes = 0;
    std::optional<WideStr> target = shell::LocateFile(program, u"", targetAttributes);
    if (!target)
        return shell::kDocumentIcon;
    // The flags go along unchanged, keeping the wanted size. The known command line belonged to
    // the first shortcut only, hence nullptr.
    return PictureOf(*target, targetAttributes, flags, depth + 1, nullptr);
}

WideStr TypeNameOf(WideView path, DWORD attributes) {
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        return u"Folder";
    const WideView extension = shell::FileExtensionOf(path);
    if (WideEqualNoCase(extension, u"lnk"))
        return u"Shortcut";
    if (WideEqualNoCase(extension, u"exe"))
        return u"Application";
    if (extension.empty())
        return u"File";
    WideStr name;
    // Only a to z are raised, other characters stay as they are: "txt" gives "TXT File".
    for (WCHAR c : extension)
        name += (c >= u'a' && c <= u'z') ? static_cast<WCHAR>(c - u'a' + u'A') : c;
    return name + u" File";
}

// Gives a view into path, which must outlive it. Only a shortcut loses its extension, the 4
// characters of ".lnk": "Notes.lnk" shows as "Notes", "Notes.txt" stays whole.
WideView DisplayNameOf(WideView path, DWORD attributes) {
    WideView name = shell::FileNameOf(path);
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY) &&
        WideEqualNoCase(shell::FileExtensionOf(name), u"lnk"))
        name.remove_suffix(4);
    return name;
}

} // namespace

// Returns 0 on failure, the image list itself with SHGFI_SYSICONINDEX, and otherwise 1. That list
// is shared by all callers and must not be destroyed by them; an icon from SHGFI_ICON is the
// caller's to destroy.
DWORD_PTR SHGetFileInfo(LPCWSTR path, DWORD fileAttributes, SHFILEINFO* info, UINT infoSize,
                        UINT flags) {
    if (!path || !*path || !info || infoSize < sizeof(SHFILEINFO)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    *info = SHFILEINFO{};
    const WideStr devicePath(path);
    // The caller's attributes stand only with SHGFI_USEFILEATTRIBUTES; otherwise one of the
    // branches below replaces them.
    DWORD attributes = fileAttributes;
    std::optional<WideStr> commandLine;
    if (!(flags & SHGFI_USEFILEATTRIBUTES)) {
        // A shortcut that reads is a file, and reading it first spares resolving its path a
        // second time for the attributes, which a menu of thousands of shortcuts would feel.
        // Only a caller that asks for the attributes themselves has them looked up as well.
        if (!(flags & SHGFI_ATTRIBUTES) && IsShortcutName(devicePath)) {
            WideStr read;
            if (shell::ReadShortcut(devicePath, read)) {
                commandLine = std::move(read);
                // Any value without the directory bit would do for the picture and the names, the
                // only uses left on this path.
                attributes = FILE_ATTRIBUTE_ARCHIVE;
            }
        }
        // Reached for everything but a shortcut just read, including a ".lnk" that is a folder or
        // cannot be read. A path that does not exist ends the call here, with info already
        // cleared.
        if (!commandLine) {
            attributes = GetFileAttributesW(path);
            if (attributes == INVALID_FILE_ATTRIBUTES)
                return 0;
        }
    }
    // Must come before the lock below, since ProgramPicture takes the same one. The index is
    // filled in whatever the flags ask for.
    info->iIcon =
        PictureOf(devicePath, attributes, flags, 0, commandLine ? &*commandLine : nullptr);
    HIMAGELIST list = nullptr;
    {
        SystemLists& lists = Lists();
        std::lock_guard guard(lists.lock);
        // Chosen by the same flag as in PictureOf, because an index for the small list may be a
        // different program in the large one.
        list = ListLocked(lists, (flags & SHGFI_SMALLICON) != 0).list;
        if (flags & SHGFI_ICON)
            info->hIcon = ImageList_GetIcon(list, info->iIcon, ILD_NORMAL);
    }
    if (flags & SHGFI_ATTRIBUTES)
        info->dwAttributes = attributes;
    if (flags & SHGFI_DISPLAYNAME)
        WideCopy(info->szDisplayName, MAX_PATH, DisplayNameOf(devicePath, attributes));
    if (flags & SHGFI_TYPENAME)
        WideCopy(info->szTypeName, 80, TypeNameOf(devicePath, attributes));
    if (flags & SHGFI_SYSICONINDEX)
        return reinterpret_cast<DWORD_PTR>(list);
    return 1;
}

namespace shell {

// Makes the list on first use. A handle got earlier stays valid after a dpi change, but a new call
// then returns a different one.
HIMAGELIST SystemImageList(bool small) {
    SystemLists& lists = Lists();
    std::lock_guard guard(lists.lock);
    return ListLocked(lists, small).list;
}

} // namespace shell
