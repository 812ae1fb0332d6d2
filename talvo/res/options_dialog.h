// Dialog 124, the Options dialog, and the identifiers of its controls.
#pragma once

#include "platform/kernel/process.h"

#include <span>

constexpr UINT IDD_OPTIONS = 124;

constexpr int IDC_OPTIONS_AUTO_RUN = 1040;       // check box: the start-up shortcut exists
constexpr int IDC_OPTIONS_USE_KEY = 1015;        // check box: AutoRegister
constexpr int IDC_OPTIONS_SOFT_KEYS = 1111;      // list box: UsingLeftKey
constexpr int IDC_OPTIONS_SOFT_KEY_SPIN = 40259; // up-down of the soft-key list
constexpr int IDC_OPTIONS_PAGING = 1035;         // check box: MultiRowsEnabled
constexpr int IDC_OPTIONS_ROWS = 1037;           // edit: RowsNum
constexpr int IDC_OPTIONS_DELAY = 1024;          // edit: Delay
constexpr int IDC_OPTIONS_RIGHT_GROUP = 1047;    // group box "Talvo Setting"
constexpr int IDC_OPTIONS_RIGHT_SKIN_ON = 1026;  // check box: OwnerDrawEnabled
constexpr int IDC_OPTIONS_RIGHT_SKIN = 1045;     // list box: SkinName
constexpr int IDC_OPTIONS_RIGHT_SKIN_SPIN = 1041;
constexpr int IDC_OPTIONS_RIGHT_HOTKEY_ON = 1021; // check box: Enabled
constexpr int IDC_OPTIONS_RIGHT_KEY = 1022;       // read-only edit: Key
constexpr int IDC_OPTIONS_RIGHT_CAPTURE = 1030;   // button "...": captures Key
constexpr int IDC_OPTIONS_LEFT_GROUP = 1048;      // group box "Left Menu Setting"
constexpr int IDC_OPTIONS_LEFT_SKIN_ON = 1027;    // check box: OwnerDrawEnabled2
constexpr int IDC_OPTIONS_LEFT_SKIN = 1046;       // list box: SkinName2
constexpr int IDC_OPTIONS_LEFT_SKIN_SPIN = 1042;
constexpr int IDC_OPTIONS_LEFT_HOTKEY_ON = 1023; // check box: Enabled2
constexpr int IDC_OPTIONS_LEFT_KEY = 1025;       // read-only edit: Key2
constexpr int IDC_OPTIONS_LEFT_CAPTURE = 1031;   // button "...": captures Key2

// The Options dialog's template, for the program image's resource table.
std::span<const kernel::Resource> OptionsDialogResources();
