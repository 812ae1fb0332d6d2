// Dialogs 125 (the batch editor) and 126 (the batch manager), and the identifiers of their
// controls.
#pragma once

#include "platform/kernel/process.h"

#include <span>

constexpr UINT IDD_BATCH_EDITOR = 125;
constexpr UINT IDD_BATCH_MANAGER = 126;

constexpr int IDC_BATCH_LIST = 1026; // list view: the batches, or the steps of one batch
constexpr int IDC_BATCH_NAME = 1028; // edit: the batch's name, in the editor
constexpr int IDC_BATCH_LINE = 1029; // static: the line under the name box

// The batch dialogs' templates, for the program image's resource table.
std::span<const kernel::Resource> BatchDialogResources();
