// Identifiers of Talvo's resources: the texts of its string table.
#pragma once

#include "platform/types.h"

// String-table texts. Command identifiers are a name space of their own: command 40021 ("Insert
// Popup") is not string 40021 ("Insert Shortcut").

// File browser.
constexpr UINT IDS_COLUMN_FILENAME = 40005;    // "Filename"
constexpr UINT IDS_COLUMN_SIZE = 40006;        // "Size"
constexpr UINT IDS_ROW_UP = 40007;             // "Up"
constexpr UINT IDS_ROW_DIR = 40008;            // "Dir"
constexpr UINT IDS_PATH_MISSING = 40010;       // "%s doesn't exist. Please re-select!"
constexpr UINT IDS_OVERWRITE_QUESTION = 40012; // "%s exists. Do you want to overwrite it?"
constexpr UINT IDS_SELECT_FILE = 40013;        // "Select File"
constexpr UINT IDS_PATH_TOO_LONG = 40336;      // a path longer than 259 characters (ours)

// Message-box captions.
constexpr UINT IDS_WARNING = 40011; // "Warning"
constexpr UINT IDS_CONFIRM = 40035; // "Confirm"

// Menu-bar buttons and shared words.
constexpr UINT IDS_FILE = 40014;   // "File": the main menu bar's button and the browser's file rows
constexpr UINT IDS_SAVE = 40017;   // "Save"
constexpr UINT IDS_EDIT = 40020;   // "Edit"
constexpr UINT IDS_OK = 40032;     // "OK"
constexpr UINT IDS_CANCEL = 40033; // "Cancel"

// Main window and menus.
constexpr UINT IDS_APP_NAME = 40038;             // "Talvo": window title, right root, shortcut name
constexpr UINT IDS_LEFT_MENU = 40045;            // "Left Menu": the left root
constexpr UINT IDS_EDITOR_ENTRY = 40310;         // "Talvo Editor"
constexpr UINT IDS_MORE = 40359;                 // "More"
constexpr UINT IDS_INSERT_SHORTCUT = 40021;      // "Insert Shortcut": Setting dialog title
constexpr UINT IDS_INSERT_POPUP = 40365;         // "Insert Popup": Setting dialog title
constexpr UINT IDS_DELETE_ITEM_QUESTION = 40036; // "Do you want to delete this items?"
constexpr UINT IDS_DELETE_ALL_QUESTION = 40309;  // "Do you want to delete all items?"
constexpr UINT IDS_MENU_NOT_SAVED = 40325;       // a menu file that could not be written (ours)
constexpr UINT IDS_PATH_HOLDS_PERCENT = 40030;   // a shortcut with a "%" refused (ours)
constexpr UINT IDS_MENU_NOT_READ = 40034;        // a menu file that could not be read (ours)

// Captions of built-in and Toolkit entries.
constexpr UINT IDS_SHUT_DOWN = 40312;        // "Shut Down"
constexpr UINT IDS_RESTART = 40313;          // "Restart"
constexpr UINT IDS_CONTACTS = 40314;         // "Contacts"
constexpr UINT IDS_NEW_SMS = 40315;          // "New SMS"
constexpr UINT IDS_SWITCH_BACKLIGHT = 40316; // "Switch Backlight"
constexpr UINT IDS_COPY = 40317;             // "Copy"
constexpr UINT IDS_PASTE = 40318;            // "Paste"
constexpr UINT IDS_SHIFT = 40323;            // "Shift"

// Options dialog.
constexpr UINT IDS_ROWS_OUT_OF_RANGE = 40358; // "Row number should be between 2~20"
constexpr UINT IDS_RIGHT_SOFT_KEY = 40360;    // "Right Soft Key"
constexpr UINT IDS_LEFT_SOFT_KEY = 40361;     // "Left Soft Key"
constexpr UINT IDS_DEFAULT_SKIN = 40362;      // "Default"
constexpr UINT IDS_BOTH_SOFT_KEYS = 40363;    // "Left & Right Soft Key"

// Options: the saves of an accepted dialog that failed (ours).
constexpr UINT IDS_AUTO_RUN_NOT_SAVED = 40041; // the start-up shortcut not written or removed
constexpr UINT IDS_OPTIONS_NOT_SAVED = 40042;  // the settings not saved by the registry

// Skins.
constexpr UINT IDS_SKIN_FONT_FACE = 40364; // "MS Sans Serif"

// Batch manager.
constexpr UINT IDS_BATCH_COPY_NAME = 40324;       // "copy %s": the name of a copied batch
constexpr UINT IDS_BATCH_EMPTY_ROW = 40345;       // "Please Add Batch Command"
constexpr UINT IDS_BATCH_DELETE_QUESTION = 40346; // "Do you want to delete the command?"

// Batch editor.
constexpr UINT IDS_NEW_BATCH_NAME = 40343;     // "New Batch Command"
constexpr UINT IDS_ENTRY_TOO_LONG = 40344;     // an entry too long for the menu file (ours)
constexpr UINT IDS_NOT_IMPORTED = 40337;       // how many entries an import left out (ours)
constexpr UINT IDS_BATCH_NAME_MISSING = 40355; // "Please input filename!"
constexpr UINT IDS_BATCH_FILE_EXISTS = 40356;  // "The file exists, overwrite it?"
constexpr UINT IDS_BATCH_WRITE_ERROR = 40357;  // "Write file error!"

// Batch editor: lines longer than a step's text (ours).
constexpr UINT IDS_BATCH_STEP_TOO_LONG = 40039; // an over-long step, which cannot be edited
constexpr UINT IDS_BATCH_LINE_NOT_KEPT = 40040; // a line too long for the editor to keep

// Batch step dialog: the command-type list, the field labels and the check message.
constexpr UINT IDS_STEP_RUN = 40338;             // "Run"
constexpr UINT IDS_STEP_PRESS_KEY = 40339;       // "Press Key"
constexpr UINT IDS_STEP_KEY_DOWN = 40340;        // "Key Down"
constexpr UINT IDS_STEP_KEY_UP = 40341;          // "Key Up"
constexpr UINT IDS_STEP_SLEEP = 40342;           // "Sleep"
constexpr UINT IDS_STEP_DELETE = 40352;          // "Delete"
constexpr UINT IDS_STEP_COPY_FILE = 40353;       // "Copy file"
constexpr UINT IDS_STEP_BEEP = 40354;            // "Beep"
constexpr UINT IDS_LABEL_PATH = 40347;           // "Path"
constexpr UINT IDS_LABEL_KEY_VALUE = 40348;      // "Key Value"
constexpr UINT IDS_LABEL_TIME = 40349;           // "Time(ms)"
constexpr UINT IDS_LABEL_PARAMETER = 40350;      // "Parameter"
constexpr UINT IDS_STEP_CONTENT_MISSING = 40351; // "Please input content!"

// Icons (16 and 32 pixels each) and the bitmap of batch-step images. They share numbers with
// dialogs, which is no clash: resources are found by type and id.
constexpr UINT IDI_PROGRAM = 107;       // the program's picture, as the About dialog shows it
constexpr UINT IDI_DOCUMENT = 108;      // a generic program or document
constexpr UINT IDI_PARENT_FOLDER = 111; // a folder with an upward arrow
constexpr UINT IDI_PROGRAM_SMALL = 114; // the program's picture beside the editor's roots
constexpr UINT IDI_SEPARATOR = 116;     // a separator line
constexpr UINT IDI_KEY = 117;           // a key: Restart
constexpr UINT IDI_POWER = 119;         // a power button: Shut Down
constexpr UINT IDI_LIGHT_BULB = 121;    // a light bulb: the backlight
constexpr UINT IDI_COPY = 122;          // two pages: Copy
constexpr UINT IDI_PASTE = 123;         // a clipboard: Paste
constexpr UINT IDI_BATCH = 128;         // a command prompt: batch files
// Eight 16x16 images side by side, pure white transparent, one per batch step kind in the order
// Run, Sleep, Press Key, Key Down, Key Up, Copy File, Delete File, Beep.
constexpr UINT IDB_BATCH_STEPS = 126;

// Every string id lies in this range.
constexpr UINT IDS_FIRST = 40005;
constexpr UINT IDS_LAST = 40366;
