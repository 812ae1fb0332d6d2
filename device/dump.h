// The "dump" texts of the script language: windows, open menus, the focus, the editor's tree and
// the dialog in front.
#pragma once

#include <string>

namespace device {

// Each function returns lines ending in "\n", in the formats docs/device.md documents.
std::string DumpWindows();
std::string DumpMenus();
std::string DumpFocus();
std::string DumpTree();
std::string DumpDialog();

// A text in double quotes, with \" \\ \n \r \t and other control characters escaped.
std::string Quoted(const std::string& utf8);

} // namespace device
