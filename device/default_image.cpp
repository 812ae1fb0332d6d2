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

struct ProgramFile {
    const WCHAR* path;
    std::string_view image;
};

constexpr std::array kPrograms{
    ProgramFile{kShellProgram, "shell"},     ProgramFile{kNotesProgram, "notes"},
    ProgramFile{kMessagingProgram, "tmail"}, ProgramFile{kContactsProgram, "contacts"},
    ProgramFile{kCalculatorProgram, "calc"}, ProgramFile{kGameProgram, "lights"},
    ProgramFile{kTalvoProgram, "talvo"},
};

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

constexpr std::array kFolders{
    u"\\Windows",          u"\\Windows\\Start Menu",  u"\\Windows\\Start Menu\\Games",
    u"\\Windows\\StartUp", u"\\My Documents",         u"\\My Documents\\Notes",
    u"\\Program Files",    u"\\Program Files\\Talvo", u"\\Program Files\\Talvo\\skins",
};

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

void Note(std::string& problems, const std::string& what) {
    if (!problems.empty())
        problems += "; ";
    problems += what;
}

// Sets a string value unless the key already has a value of that name.
bool AddMissingValue(const RegistryDefault& value) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(value.root, value.key, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                        nullptr, &key, nullptr) != ERROR_SUCCESS)
        return false;
    DWORD size = 0;
    bool ok = true;
    if (RegQueryValueExW(key, value.name, nullptr, nullptr, nullptr, &size) != ERROR_SUCCESS) {
        const WideView data(value.data);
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
        if (!CreateDirectoryW(folder, nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
            Note(problems, "cannot create " + WideToUtf8(folder));
    }
    for (const ProgramFile& program : kPrograms) {
        const std::string contents = platform::ProgramFileContents(program.image);
        if (!storage::WriteFileAtomically(program.path, contents.data(), contents.size()))
            Note(problems, "cannot write " + WideToUtf8(program.path));
    }
    for (const TextFile& document : kDocuments) {
        if (!storage::WriteFileAtomically(document.path, document.text.data(),
                                          document.text.size()))
            Note(problems, "cannot write " + WideToUtf8(document.path));
    }
    for (const ImageFile& file : ImageFiles()) {
        if (!storage::WriteFileAtomically(file.devicePath, file.bytes, file.size))
            Note(problems, "cannot write " + WideToUtf8(file.devicePath));
    }
    for (const ShortcutFile& shortcut : kShortcuts) {
        WideStr path(shortcut.path);
        WideStr target(shortcut.target);
        if (!SHCreateShortcut(path.data(), target.data()))
            Note(problems, "cannot write " + WideToUtf8(shortcut.path));
    }
    registry::SaveBatch batch;
    for (const RegistryDefault& value : RegistryDefaults()) {
        if (!AddMissingValue(value))
            Note(problems, "cannot set registry value in " + WideToUtf8(value.key));
    }
    return problems;
}

} // namespace device
