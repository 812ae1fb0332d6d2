// The default device image: built-in programs, Start-menu shortcuts, sample documents, Talvo.
#include "device/default_image.h"

#include "device/image_files.h"

#include "platform/boot.h"
#include "platform/registry/registry.h"
#include "platform/shell/shortcut.h"
#include "platform/storage/storage.h"

#include <array>

namespace device {
namespace {

// Fills a device with its folders, program files, sample documents, further image files, shortcuts
// and registry values, most of them from constant tables. InstallDefaultImage takes them in that
// order and adds only what is absent, so it can run again over a partly filled device. A failure
// does not stop it: Note gathers each one into a single string, and only an empty string lets the
// image be marked as installed. Device::Boot calls it after the platform has started and before it
// launches the shell, whose program file is among those written.
struct ProgramFile {
    const WCHAR* path;
    std::string_view image;
};

// Each name goes into the program file's contents and has to match the name its program image is
// registered under, as "notes" and "tmail" do in NotesImage and MessagingImage.
constexpr std::array kPrograms{
    ProgramFile{kShellProgram, "shell"},     ProgramFile{kNotesProgram, "notes"},
    ProgramFile{kMessagingProgram, "tmail"}, ProgramFile{kContactsProgram, "contacts"},
    ProgramFile{kCalculatorProgram, "calc"}, ProgramFile{kGameProgram, "lights"},
    ProgramFile{kTalvoProgram, "talvo"},
};

// The target is a command line rather than a bare path: it may carry arguments, and a path with
// blanks in it is then quoted, as in the StartUp entry.
struct ShortcutFile {
    const WCHAR* path;
    const WCHAR* target;
};

constexpr std::array kShortcuts{
    ShortcutFile{u"\\Windows\\Start Menu\\Contacts.lnk", kContactsProgram},
    ShortcutFile{u"\\Windows\\Start Menu\\Notes.lnk", kNotesProgram},
    ShortcutFile{u"\\Windows\\Start Menu\\Messaging.lnk", kMessagingProgram},
    ShortcutFile{u"\\Windows\\Start Menu\\Calculator.lnk", kCalculatorProgram},
    ShortcutFile{u"\\Windows\\Start Menu\\Games\\Lights.lnk", kGameProgram},
    ShortcutFile{u"\\Windows\\StartUp\\Osmik.lnk",
                 u"\"\\Program Files\\Talvo\\talvo.exe\" -startup"},
};

// A parent has to stand before its children, because CreateDirectoryW makes only the last folder
// of a path.
constexpr std::array kFolders{
    u"\\Windows",          u"\\Windows\\Start Menu",  u"\\Windows\\Start Menu\\Games",
    u"\\Windows\\StartUp", u"\\My Documents",         u"\\My Documents\\Notes",
    u"\\Program Files",    u"\\Program Files\\Talvo", u"\\Program Files\\Talvo\\skins",
};

// The text is written by its view's size, so the file gets no terminating zero.
struct TextFile {
    const WCHAR* path;
    std::string_view text;
};

constexpr std::array kDocuments{
    TextFile{u"\\My Documents\\Welcome.txt",
             "Welcome to your Pocket PC.\r\n\r\nPress the right soft key on the Today screen to "
             "open Contacts, or the left one for the Start launcher.\r\n"},
    TextFile{u"\\My Documents\\Notes\\Shopping list.txt", "Milk\r\nBread\r\nBatteries\r\n"},
};

struct RegistryDefault {
    HKEY root;
    const WCHAR* key;
    const WCHAR* name; // null: the default value
    const WCHAR* data;
};

// The "Open" value repeats the path of the Contacts shortcut in kShortcuts, so the two have to
// change together. The array's size is written out and has to grow with a new entry.
const std::array<RegistryDefault, 4>& RegistryDefaults() {
    static const std::array<RegistryDefault, 4> defaults{
        RegistryDefault{HKEY_CURRENT_USER, kRightSoftKeyKey, nullptr, u"Contacts"},
        RegistryDefault{HKEY_CURRENT_USER, kRightSoftKeyKey, u"Open",
                        u"\\Windows\\Start Menu\\Contacts.lnk"},
        RegistryDefault{HKEY_LOCAL_MACHINE, kLeftSoftKeyKey, u"1", kStartLauncherCommand},
        // Text documents open in notes.
        RegistryDefault{HKEY_LOCAL_MACHINE, u"\\Software\\Classes\\.txt", nullptr, kNotesProgram},
    };
    return defaults;
}

// True for folders as well as files. A path whose attributes cannot be read for whatever reason
// counts as missing.
bool Exists(const WCHAR* path) {
    return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES;
}

// Joins the entries with "; " and puts none before the first, so an empty string still means that
// nothing went wrong.
void Note(std::string& problems, const std::string& what) {
    if (!problems.empty())
        problems += "; ";
    problems += what;
}

// Sets a string value unless the key already has a value of that name.
bool AddMissingValue(const RegistryDefault& value) {
    // Opens the key if it exists and creates it otherwise, so a key left without the value
    // afterwards is possible when the write fails.
    HKEY key = nullptr;
    if (RegCreateKeyExW(value.root, value.key, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                        nullptr, &key, nullptr) != ERROR_SUCCESS)
        return false;
    DWORD size = 0;
    bool ok = true;
    // With no data buffer the query only tells whether the value is there. An existing value is
    // kept whatever its type or content, and counts as success.
    if (RegQueryValueExW(key, value.name, nullptr, nullptr, nullptr, &size) != ERROR_SUCCESS) {
        const WideView data(value.data);
        // The registry wants the size in bytes with the terminator included: "Contacts" has 8
        // characters, so 9 * 2 = 18 bytes. Reading one past the view's end is valid because it was
        // made from a terminated string.
        ok = RegSetValueExW(key, value.name, 0, REG_SZ, reinterpret_cast<const BYTE*>(data.data()),
                            static_cast<DWORD>((data.size() + 1) * sizeof(WCHAR))) == ERROR_SUCCESS;
    }
    RegCloseKey(key);
    return ok;
}

} // namespace

std::string InstallDefaultImage() {
    std::string problems;
    for (const WCHAR* folder : kFolders) {
        // A folder left by an earlier run is no problem, only one that could not be made.
        if (!CreateDirectoryW(folder, nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
            Note(problems, "cannot create " + WideToUtf8(folder));
    }
    // Only missing files are written: after an install that was cut short, the files already
    // in place are whole (each was written atomically) and may be the user's by now.
    auto writeMissing = [&problems](const WCHAR* path, const void* bytes, std::size_t size) {
        // The check comes before the write because an atomic write would replace the file that is
        // there.
        if (Exists(path))
            return;
        if (!storage::WriteFileAtomically(path, bytes, size))
            Note(problems, "cannot write " + WideToUtf8(path));
    };
    for (const ProgramFile& program : kPrograms) {
        const std::string contents = platform::ProgramFileContents(program.image);
        writeMissing(program.path, contents.data(), contents.size());
    }
    for (const TextFile& document : kDocuments)
        writeMissing(document.path, document.text.data(), document.text.size());
    for (const ImageFile& file : ImageFiles())
        writeMissing(file.devicePath, file.bytes, file.size);
    for (const ShortcutFile& shortcut : kShortcuts) {
        if (Exists(shortcut.path))
            continue;
        // SHCreateShortcut takes writable strings, so it gets copies of the constants.
        WideStr path(shortcut.path);
        WideStr target(shortcut.target);
        if (!SHCreateShortcut(path.data(), target.data()))
            Note(problems, "cannot write " + WideToUtf8(shortcut.path));
    }
    {
        // The braces end the batch before Flush is called.
        registry::SaveBatch batch;
        for (const RegistryDefault& value : RegistryDefaults()) {
            if (!AddMissingValue(value))
                Note(problems, "cannot set registry value in " + WideToUtf8(value.key));
        }
    }
    // Runs even if some values could not be set, so that the others are still saved.
    if (!registry::Flush())
        Note(problems, "cannot save the registry's default values");
    // With anything missing, the image stays marked unfinished, and the next boot tries again.
    if (problems.empty() && !platform::FinishImageInstall())
        Note(problems, "cannot mark the default image as installed");
    return problems;
}

} // namespace device
