// A skin on the PC for talvo-menu render: its file and the pictures beside it that the device
// would load, checked before a device is started, and the names it takes on the device.
#pragma once

#include <string>
#include <vector>

// The device folder the skins are kept in, with its closing backslash, as UTF-8.
inline constexpr const char* kDeviceSkinFolder = "\\Program Files\\Talvo\\skins\\";

struct SkinFileCopy {
    // Its name on the host, which it keeps on the device (the device finds names whatever their
    // case, so a picture named in other letters is found there as here).
    std::string name;
    std::string bytes;
};

struct HostSkin {
    // The skin file first, then each picture the device would load, in the order it tries them.
    std::vector<SkinFileCopy> files;
    // Every name the device looks up for this skin (the file and all its picture names, in its
    // letters), so that files of those names already in the device's skin folder can be taken
    // out of the way first.
    std::vector<std::string> lookedUp;
    // Empty when the skin can be shown, else what is wrong with it, naming the file.
    std::string error;
};

// Reads the skin file at path (a host path) and the pictures the device would look for beside
// it: the first picture's names always, the second picture's when bit 0 of its Option is set.
// The skin is refused when the file cannot be read, when the device could not name it, when it
// holds no [Talvo] section (a file saved as UTF-16 holds none the device can read), and when a
// picture the device would try is there but does not load.
HostSkin ReadHostSkin(const std::string& path);
