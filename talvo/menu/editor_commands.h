// The commands of menu 103: the editor's File and Edit menus, which the Edit menu also opens as
// the tree's context menu. Command identifiers are a name space apart from the string ids.
#pragma once

#include "platform/types.h"

enum EditorCommand : UINT {
    kCommandDone = 1,
    kCommandPreview = 40015,
    kCommandHide = 40029,
    kCommandOption = 40321,
    kCommandImportShortcut = 40044,
    kCommandAbout = 40028,
    kCommandExit = 40012,
    kCommandInsertShortcut = 40022,
    kCommandInsertPopup = 40021,
    kCommandInsertSeparator = 40365,
    kCommandDelete = 40023,
    kCommandEdit = 40024,
    kCommandCut = 40036,
    kCommandPaste = 40037,
    kCommandUp = 40026,
    kCommandDown = 40027,
    kCommandDeleteAll = 40025,
    kCommandBatchEditor = 40326,
    kCommandInsertShutDown = 40311,
    kCommandInsertRestart = 40314,
    kCommandInsertNewSms = 40316,
    kCommandInsertBacklight = 40317,
    kCommandInsertContacts = 40318,
    kCommandInsertCopy = 40319,
    kCommandInsertPaste = 40320,
    kCommandInsertShift = 40322,
};

// The menu bar's buttons, which WM_INITMENUPOPUP names when their drop-down opens.
constexpr WORD kFileButton = 40013;
constexpr WORD kEditButton = 40019;
