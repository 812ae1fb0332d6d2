// File icons: the system image list and SHGetFileInfo.
#pragma once

#include "platform/gdi/gdi.h"
#include "platform/types.h"

// SHGetFileInfo flags.
constexpr UINT SHGFI_LARGEICON = 0x000000;
constexpr UINT SHGFI_SMALLICON = 0x000001;
constexpr UINT SHGFI_OPENICON = 0x000002;
constexpr UINT SHGFI_USEFILEATTRIBUTES = 0x000010;
constexpr UINT SHGFI_ICON = 0x000100;
constexpr UINT SHGFI_DISPLAYNAME = 0x000200;
constexpr UINT SHGFI_TYPENAME = 0x000400;
constexpr UINT SHGFI_ATTRIBUTES = 0x000800;
constexpr UINT SHGFI_SYSICONINDEX = 0x004000;

struct SHFILEINFO {
    HICON hIcon;
    int iIcon;
    DWORD dwAttributes;
    WCHAR szDisplayName[MAX_PATH];
    WCHAR szTypeName[80];
};

// Describes a file, folder or shortcut. Its picture is an index into the system image list
// (small or large icons, by SHGFI_SMALLICON): a folder (open with SHGFI_OPENICON), a document,
// a program's own icon (the first icon resource of its program image, or the generic program
// icon), and for a shortcut the picture of what it leads to. With SHGFI_ICON, hIcon is a new
// icon of that picture, which the caller destroys; iIcon is always set. SHGFI_DISPLAYNAME gives
// the name without its folder (and without ".lnk" for a shortcut), SHGFI_TYPENAME "Folder",
// "Shortcut", "Application" or "<EXT> File", SHGFI_ATTRIBUTES the file attributes.
// The file must exist unless SHGFI_USEFILEATTRIBUTES is given, in which case only its name and
// the attributes passed in are used. Returns the system image list (as DWORD_PTR) with
// SHGFI_SYSICONINDEX, else nonzero; 0 when the file does not exist or the arguments are null,
// with the file layer's error, and then info holds no icon.
DWORD_PTR SHGetFileInfo(LPCWSTR path, DWORD fileAttributes, SHFILEINFO* info, UINT infoSize,
                        UINT flags);

namespace shell {

// Fixed pictures of the system image list, at the same index in both sizes.
constexpr int kDocumentIcon = 0;
constexpr int kFolderIcon = 1;
constexpr int kOpenFolderIcon = 2;
constexpr int kProgramIcon = 3;

// The system image list of small (SM_CXSMICON) or large (SM_CXICON) icons at the current dpi.
// It lives as long as the device; programs never destroy it.
HIMAGELIST SystemImageList(bool small);

} // namespace shell
