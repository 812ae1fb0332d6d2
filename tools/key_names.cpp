// The key names of the tools' texts, the same names the device's scripts use.
#include "tools/key_names.h"

#include "device/keys.h"
#include "platform/window/window.h"

namespace {

struct NamedKey {
    std::string_view name;
    BYTE key;
};

// The device's buttons, then the keys of its keyboard beside the letters and digits, spelled
// for reading. Lowered, each name is the one the device's scripts give the key.
constexpr NamedKey kNamedKeys[] = {
    {"SoftLeft", VK_TSOFT1},     {"SoftRight", VK_TSOFT2}, {"Up", VK_UP},
    {"Down", VK_DOWN},           {"Left", VK_LEFT},        {"Right", VK_RIGHT},
    {"Action", VK_RETURN},       {"Back", VK_ESCAPE},      {"VolUp", VK_TVOLUMEUP},
    {"VolDown", VK_TVOLUMEDOWN}, {"Record", VK_TRECORD},   {"App1", VK_APP1},
    {"App2", VK_APP2},           {"App3", VK_APP3},        {"App4", VK_APP4},
    {"Shift", VK_SHIFT},         {"Ctrl", VK_CONTROL},     {"Tab", VK_TAB},
    {"Space", VK_SPACE},         {"Home", VK_HOME},        {"End", VK_END},
    {"PageUp", VK_PRIOR},        {"PageDown", VK_NEXT},    {"Insert", VK_INSERT},
    {"Delete", VK_DELETE},
};

} // namespace

std::optional<BYTE> KeyOfName(std::string_view name) {
    // The device's own reading of a key name, which takes every spelling above in any case; a
    // batch file may also hold code 255, which no script names.
    if (const std::optional<BYTE> key = device::ParseKeyName(name))
        return key;
    std::string lowered(name);
    for (char& c : lowered)
        c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    return lowered == "255" || lowered == "0xff" ? std::optional<BYTE>(255) : std::nullopt;
}

std::string NameOfKey(BYTE key) {
    for (const NamedKey& named : kNamedKeys)
        if (named.key == key)
            return std::string(named.name);
    if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9'))
        return std::string(1, static_cast<char>(key));
    constexpr char kHex[] = "0123456789ABCDEF";
    return std::string("0x") + kHex[key >> 4] + kHex[key & 15];
}
