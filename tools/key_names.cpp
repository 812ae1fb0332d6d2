// The key names of the tools' texts, the same names the device's scripts use.
#include "tools/key_names.h"

#include "platform/window/window.h"

#include <charconv>

namespace {

struct NamedKey {
    std::string_view name;
    BYTE key;
};

// The device's buttons, then the keys of its keyboard beside the letters and digits. Lowered,
// each name is the one the device's scripts give the key.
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

char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i]))
            return false;
    return true;
}

} // namespace

std::optional<BYTE> KeyOfName(std::string_view name) {
    for (const NamedKey& named : kNamedKeys)
        if (SameIgnoringCase(name, named.name))
            return named.key;
    if (name.size() == 1) {
        const char c = Lower(name[0]);
        if (c >= 'a' && c <= 'z')
            return static_cast<BYTE>(c - 'a' + 'A');
        if (c >= '0' && c <= '9')
            return static_cast<BYTE>(c);
    }
    int base = 10;
    if (name.size() > 2 && name[0] == '0' && Lower(name[1]) == 'x') {
        base = 16;
        name.remove_prefix(2);
    }
    unsigned value = 0;
    const char* last = name.data() + name.size();
    const auto [end, error] = std::from_chars(name.data(), last, value, base);
    if (name.empty() || error != std::errc() || end != last || value < 1 || value > 255)
        return std::nullopt;
    return static_cast<BYTE>(value);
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
