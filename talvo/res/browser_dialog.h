// Dialog 106, the file browser, and the identifiers of its controls.
#pragma once

#include "platform/kernel/process.h"

#include <span>

constexpr UINT IDD_FILE_BROWSER = 106;

constexpr int IDC_BROWSER_FOLDER = 1001;  // static: the current folder
constexpr int IDC_BROWSER_LIST = 1008;    // list view: the folder's contents
constexpr int IDC_BROWSER_NAME = 1009;    // edit: the name being chosen
constexpr int IDC_BROWSER_FILTER = 1010;  // list box: the filters, one shown at a time
constexpr int IDC_BROWSER_SPINNER = 1011; // up-down: steps the filter list

// The browser's dialog template, for the program image's resource table.
std::span<const kernel::Resource> BrowserDialogResources();
