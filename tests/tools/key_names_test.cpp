// The tools' key names are the device's: each key's name reads back as that key in the device's
// scripts and in the tools' texts alike.
#include "tools/key_names.h"

#include "device/keys.h"

#include <gtest/gtest.h>

namespace {

std::string Lowered(std::string text) {
    for (char& c : text)
        c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    return text;
}

TEST(KeyNamesTest, EveryKeyHasTheNameTheDeviceGivesIt) {
    for (int code = 1; code <= 254; ++code) {
        const auto key = static_cast<BYTE>(code);
        const std::string name = NameOfKey(key);
        EXPECT_EQ(Lowered(name), Lowered(device::KeyName(key))) << code;
        EXPECT_EQ(KeyOfName(name), key) << name;
        EXPECT_EQ(KeyOfName(device::KeyName(key)), key) << device::KeyName(key);
        EXPECT_EQ(device::ParseKeyName(name), key) << name;
    }
    EXPECT_EQ(NameOfKey(0xC1), "App1");
    EXPECT_EQ(NameOfKey('A'), "A");
    EXPECT_EQ(KeyOfName("pagedown"), KeyOfName("PageDown"));
    // A lone digit is the digit's key; a number of more digits is a code.
    EXPECT_EQ(KeyOfName("5"), BYTE{'5'});
    EXPECT_EQ(KeyOfName("53"), BYTE{53});
    for (const char* none : {"", "00", "256", "0x", "0x100", "-1", "+5", "App5", "sideways"})
        EXPECT_FALSE(KeyOfName(none).has_value()) << none;
}

} // namespace
