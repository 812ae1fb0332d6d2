// The file browser BrowseForFile runs, as the application installed it.
#include "app/base/file_browser_request.h"

#include "platform/kernel/process.h"

namespace {

kernel::ProcessLocal<FileBrowserFunction> installed;

} // namespace

bool BrowseForFile(FileBrowserRequest* request, HWND parent) {
    FileBrowserFunction browser = installed.Get();
    if (!browser || !request || !request->path)
        return false;
    return browser(request, parent);
}

void InstallFileBrowser(FileBrowserFunction browser) {
    installed.Get() = browser;
}
