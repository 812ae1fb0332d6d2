// Dialogs 127 (a batch step) and 109 (the key capture window), and the identifiers of their
// controls.
#pragma once

#include "platform/kernel/process.h"

#include <span>

constexpr UINT IDD_BATCH_STEP = 127;
constexpr UINT IDD_KEY_CAPTURE = 109;

constexpr int IDC_STEP_FIRST_BOX = 1002;     // edit: the first parameter
constexpr int IDC_STEP_FIRST_BROWSE = 1003;  // button: browse, or capture a key
constexpr int IDC_STEP_SECOND_BROWSE = 1004; // button: browse for the second parameter
constexpr int IDC_STEP_SECOND_BOX = 1012;    // edit: the second parameter
constexpr int IDC_STEP_KIND_SPINNER = 1013;  // up-down: steps the kind list
constexpr int IDC_STEP_KIND_LIST = 1014;     // list box: the step kinds, one shown at a time
constexpr int IDC_KEY_CAPTURE_TEXT = 1017;   // static: "Press Any Key..."
constexpr int IDC_STEP_FIRST_LABEL = 1019;   // static: above the first parameter
constexpr int IDC_STEP_SECOND_LABEL = 1020;  // static: above the second parameter

// The two dialogs' templates, for the program image's resource table.
std::span<const kernel::Resource> BatchStepDialogResources();
