// Button names, virtual keys and the application buttons' own programs.
#include "device/keys.h"

#include "device/shell_program.h"
#include "platform/window/window.h"
#include "platform/window/window_manager.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace device {
namespace {

// Translates between the key names that scripts use and virtual-key bytes, and gives the
// application buttons their programs. Parsing and naming both search one table first, so a row
// added there serves both directions; letters, digits and plain numbers are the fallback. Presses
// and releases go out through keybd_event, while the filter answers for application buttons and
// hands the matching command line to RunAsShell.
struct NamedKey {
    std::string_view name;
    BYTE virtualKey;
};

constexpr std::array kNamedKeys{
    NamedKey{"softleft", VK_TSOFT1},
    NamedKey{"softright", VK_TSOFT2},
    NamedKey{"up", VK_UP},
    NamedKey{"down", VK_DOWN},
    NamedKey{"left", VK_LEFT},
    NamedKey{"right", VK_RIGHT},
    NamedKey{"action", VK_RETURN},
    NamedKey{"back", VK_ESCAPE},
    NamedKey{"volup", VK_TVOLUMEUP},
    NamedKey{"voldown", VK_TVOLUMEDOWN},
    NamedKey{"record", VK_TRECORD},
    NamedKey{"app1", VK_APP1},
    NamedKey{"app2", VK_APP2},
    NamedKey{"app3", VK_APP3},
    NamedKey{"app4", VK_APP4},
    // The keys of the device's keyboard beside its letters and digits.
    NamedKey{"shift", VK_SHIFT},
    NamedKey{"ctrl", VK_CONTROL},
    NamedKey{"tab", VK_TAB},
    NamedKey{"space", VK_SPACE},
    NamedKey{"home", VK_HOME},
    NamedKey{"end", VK_END},
    NamedKey{"pageup", VK_PRIOR},
    NamedKey{"pagedown", VK_NEXT},
    NamedKey{"insert", VK_INSERT},
    NamedKey{"delete", VK_DELETE},
};

// What each application button starts when nothing holds it.
struct ButtonProgram {
    BYTE virtualKey;
    const WCHAR* commandLine;
};
// Needs a row for each key IsApplicationButton accepts: without one the filter still returns true
// but starts nothing.
constexpr std::array kButtonPrograms{
    ButtonProgram{VK_APP1, u"\\Windows\\contacts.exe"},
    ButtonProgram{VK_APP2, u"\\Windows\\notes.exe"},
    ButtonProgram{VK_APP3, u"\\Windows\\tmail.exe"},
    ButtonProgram{VK_APP4, u"\\Windows\\calc.exe"},
};

char ToLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

std::optional<BYTE> ParseKeyName(std::string_view name) {
    if (name.empty())
        return std::nullopt;
    // The table and the tests below are in lower case, so lowering the name first makes "Back" and
    // "BACK" match too.
    std::string lowered(name);
    std::transform(lowered.begin(), lowered.end(), lowered.begin(), ToLower);
    for (const NamedKey& key : kNamedKeys)
        if (key.name == lowered)
            return key.virtualKey;
    // A single character names a key, not a number: "5" gives the key '5' (0x35), while "05" falls
    // through to virtual key 5. Letters return to upper case because the virtual keys A to Z are
    // the capital ASCII codes; 'a' (0x61) would be VK_NUMPAD1.
    if (lowered.size() == 1) {
        const char c = lowered[0];
        if (c >= 'a' && c <= 'z')
            return static_cast<BYTE>(c - 'a' + 'A');
        if (c >= '0' && c <= '9')
            return static_cast<BYTE>(c);
    }
    int base = 10;
    std::string_view digits = lowered;
    if (digits.starts_with("0x")) {
        base = 16;
        digits.remove_prefix(2);
    }
    unsigned value = 0;
    const auto [end, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
    // The number has to use up the whole text: "0x1b" gives 27, but "12x" and a bare "0x" are
    // refused.
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() ||
        value < 1 || value > 254)
        return std::nullopt;
    return static_cast<BYTE>(value);
}

std::string KeyName(BYTE virtualKey) {
    for (const NamedKey& key : kNamedKeys)
        if (key.virtualKey == virtualKey)
            return std::string(key.name);
    if ((virtualKey >= 'A' && virtualKey <= 'Z') || (virtualKey >= '0' && virtualKey <= '9'))
        return std::string(
            1, static_cast<char>(virtualKey >= 'A' ? virtualKey - 'A' + 'a' : virtualKey));
    static constexpr char kHex[] = "0123456789ABCDEF";
    // High half first: 0x5B becomes "0x5B", which ParseKeyName reads back.
    return std::string("0x") + kHex[virtualKey >> 4] + kHex[virtualKey & 15];
}

bool IsApplicationButton(BYTE virtualKey) {
    // Relies on the four codes being consecutive.
    return virtualKey >= VK_APP1 && virtualKey <= VK_APP4;
}

void SendKeyDown(BYTE virtualKey) {
    keybd_event(virtualKey, 0, 0, 0);
}

void SendKeyUp(BYTE virtualKey) {
    keybd_event(virtualKey, 0, KEYEVENTF_KEYUP, 0);
}

bool ApplicationButtonFilter(BYTE virtualKey, bool up) {
    // An application button that no hotkey holds starts its own program on release, as the
    // buttons printed with a program's picture do, whoever sent the key.
    if (!IsApplicationButton(virtualKey))
        return false;
    // Only the release starts a program, so a held button that repeats its press starts nothing.
    if (up) {
        for (const ButtonProgram& button : kButtonPrograms)
            if (button.virtualKey == virtualKey)
                RunAsShell(button.commandLine);
    }
    return true;
}

} // namespace device
