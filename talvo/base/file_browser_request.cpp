// The file browser BrowseForFile runs, as the application installed it.
#include "talvo/base/file_browser_request.h"

#include "platform/kernel/process.h"
#include "platform/shell/shell.h"
#include "platform/text/wide.h"
#include "talvo/util/util.h"

#include <iterator>

namespace {

kernel::ProcessLocal<FileBrowserFunction> installed;

// The extension of the file named at the end of path, or the empty text; a dot in a folder's
// name is no extension.
const WCHAR* FileExtensionOf(const WCHAR* path) {
    const WCHAR* slash = WideFindLastChar(path, u'\\');
    return ExtensionOf(slash ? slash + 1 : path);
}

} // namespace

bool BrowseFromPath(HWND owner, const WCHAR* current, const WCHAR* filters, WCHAR* chosen) {
    WCHAR folder[kPathSize] = {0};
    WCHAR filter[kPathSize] = {0};
    if (!current || current[0] == 0) {
        SHGetSpecialFolderPath(owner, folder, CSIDL_STARTMENU, FALSE);
    } else {
        const WCHAR* extension = FileExtensionOf(current);
        if (*extension)
            WideFormat(filter, std::size(filter), u"*.%s", extension);
        WideCopy(folder, std::size(folder), current);
        ParentFolder(folder);
    }
    FileBrowserRequest request;
    request.openMode = 1;
    request.mustExist = 1;
    request.path = chosen;
    request.initialFolder = folder;
    request.filters = filters;
    request.initialFilter = filter;
    return BrowseForFile(&request, owner);
}

bool BrowseForFile(FileBrowserRequest* request, HWND parent) {
    FileBrowserFunction browser = installed.Get();
    if (!browser || !request || !request->path)
        return false;
    return browser(request, parent);
}

void InstallFileBrowser(FileBrowserFunction browser) {
    installed.Get() = browser;
}
