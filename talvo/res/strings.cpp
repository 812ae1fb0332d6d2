// Talvo's string table: every user-visible text that the program loads by id.
#include "talvo/res/resources.h"

#include "talvo/res/batch_dialogs.h"
#include "talvo/res/batch_step_dialogs.h"
#include "talvo/res/browser_dialog.h"
#include "talvo/res/dialogs.h"
#include "talvo/res/icons.h"
#include "talvo/res/menus.h"
#include "talvo/res/options_dialog.h"
#include "talvo/res/resource_ids.h"

#include <iterator>
#include <span>
#include <vector>

namespace {

// Kept sorted by id: the loader finds a text by binary search.
constexpr kernel::StringResource kStrings[] = {
    {IDS_COLUMN_FILENAME, u"Filename"},
    {IDS_COLUMN_SIZE, u"Size"},
    {IDS_ROW_UP, u"Up"},
    {IDS_ROW_DIR, u"Dir"},
    {IDS_PATH_MISSING, u"%s doesn't exist. Please re-select!"},
    {IDS_WARNING, u"Warning"},
    {IDS_OVERWRITE_QUESTION, u"%s exists. Do you want to overwrite it?"},
    {IDS_SELECT_FILE, u"Select File"},
    {IDS_FILE, u"File"},
    {IDS_SAVE, u"Save"},
    {IDS_EDIT, u"Edit"},
    {IDS_INSERT_SHORTCUT, u"Insert Shortcut"},
    {IDS_PATH_HOLDS_PERCENT,
     u"The shortcut cannot hold \"%\": in the menu file it ends the shortcut, and what follows it "
     u"becomes the parameter. Please remove it, or put what follows it into Parameter."},
    {IDS_OK, u"OK"},
    {IDS_CANCEL, u"Cancel"},
    {IDS_MENU_NOT_READ, u"The menu file %s could not be read, so the default menu is shown in its "
                        u"place. The file was left as it is."},
    {IDS_CONFIRM, u"Confirm"},
    {IDS_DELETE_ITEM_QUESTION, u"Do you want to delete this items?"},
    {IDS_APP_NAME, u"Talvo"},
    {IDS_BATCH_STEP_TOO_LONG, u"This step is longer than 519 characters, more than the step dialog "
                              u"holds. It never runs; it is kept as it is, and can be moved or "
                              u"deleted."},
    {IDS_BATCH_LINE_NOT_KEPT, u"The batch has a line longer than 1048576 characters, which the "
                              u"editor cannot keep, so it is not opened. The file was left as it "
                              u"is."},
    {IDS_AUTO_RUN_NOT_SAVED, u"Auto Run could not be changed: the start-up shortcut could not be "
                             u"written or removed. The storage may be full or read-only."},
    {IDS_OPTIONS_NOT_SAVED, u"The options could not be saved: the storage may be full or "
                            u"read-only. They apply now, but may be lost when the device "
                            u"restarts."},
    {IDS_LEFT_MENU, u"Left Menu"},
    {IDS_DELETE_ALL_QUESTION, u"Do you want to delete all items?"},
    {IDS_EDITOR_ENTRY, u"Talvo Editor"},
    {IDS_SHUT_DOWN, u"Shut Down"},
    {IDS_RESTART, u"Restart"},
    {IDS_CONTACTS, u"Contacts"},
    {IDS_NEW_SMS, u"New SMS"},
    {IDS_SWITCH_BACKLIGHT, u"Switch Backlight"},
    {IDS_COPY, u"Copy"},
    {IDS_PASTE, u"Paste"},
    {IDS_SHIFT, u"Shift"},
    {IDS_BATCH_COPY_NAME, u"copy %s"},
    {IDS_MENU_NOT_SAVED, u"The menu could not be saved: its file may be read-only, or the storage "
                         u"full. The menu file was not changed."},
    {IDS_PATH_TOO_LONG, u"\"%s\" makes a path longer than 259 characters. Please choose a shorter "
                        u"name or a folder nearer the top."},
    {IDS_NOT_IMPORTED,
     u"Entries left out of the import: %d. Their names or paths are too long for the menu file, "
     u"their paths hold a \"%%\", or their folders lie too deep or lead back into a folder above "
     u"them."},
    {IDS_STEP_RUN, u"Run"},
    {IDS_STEP_PRESS_KEY, u"Press Key"},
    {IDS_STEP_KEY_DOWN, u"Key Down"},
    {IDS_STEP_KEY_UP, u"Key Up"},
    {IDS_STEP_SLEEP, u"Sleep"},
    {IDS_NEW_BATCH_NAME, u"New Batch Command"},
    {IDS_ENTRY_TOO_LONG, u"\"%s\" is too long to be saved: caption, path and parameter may hold "
                         u"317 characters together. The menu file was not changed."},
    {IDS_BATCH_EMPTY_ROW, u"Please Add Batch Command"},
    {IDS_BATCH_DELETE_QUESTION, u"Do you want to delete the command?"},
    {IDS_LABEL_PATH, u"Path"},
    {IDS_LABEL_KEY_VALUE, u"Key Value"},
    {IDS_LABEL_TIME, u"Time(ms)"},
    {IDS_LABEL_PARAMETER, u"Parameter"},
    {IDS_STEP_CONTENT_MISSING, u"Please input content!"},
    {IDS_STEP_DELETE, u"Delete"},
    {IDS_STEP_COPY_FILE, u"Copy file"},
    {IDS_STEP_BEEP, u"Beep"},
    {IDS_BATCH_NAME_MISSING, u"Please input filename!"},
    {IDS_BATCH_FILE_EXISTS, u"The file exists, overwrite it?"},
    {IDS_BATCH_WRITE_ERROR, u"Write file error!"},
    {IDS_ROWS_OUT_OF_RANGE, u"Row number should be between 2~20"},
    {IDS_MORE, u"More"},
    {IDS_RIGHT_SOFT_KEY, u"Right Soft Key"},
    {IDS_LEFT_SOFT_KEY, u"Left Soft Key"},
    {IDS_DEFAULT_SKIN, u"Default"},
    {IDS_BOTH_SOFT_KEYS, u"Left & Right Soft Key"},
    {IDS_SKIN_FONT_FACE, u"MS Sans Serif"},
    {IDS_INSERT_POPUP, u"Insert Popup"},
};

constexpr bool IdsAscend() {
    for (std::size_t i = 1; i < std::size(kStrings); ++i)
        if (kStrings[i - 1].id >= kStrings[i].id)
            return false;
    return true;
}
static_assert(IdsAscend(), "string table ids must be unique and in ascending order");

// Every resource but the strings, gathered once from the files that define them.
const std::vector<kernel::Resource>& OtherResources() {
    static const std::vector<kernel::Resource> gathered = [] {
        std::vector<kernel::Resource> all;
        for (std::span<const kernel::Resource> part :
             {IconResources(), DialogResources(), MenuResources(), BrowserDialogResources(),
              BatchStepDialogResources(), OptionsDialogResources(), BatchDialogResources()})
            all.insert(all.end(), part.begin(), part.end());
        return all;
    }();
    return gathered;
}

} // namespace

const kernel::ResourceTable& TalvoResources() {
    static const kernel::ResourceTable table{kStrings, std::size(kStrings), OtherResources().data(),
                                             OtherResources().size()};
    return table;
}
