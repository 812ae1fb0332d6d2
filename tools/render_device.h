// The device part of talvo-menu render: a headless device made in a folder, given the menu, the
// skin and the settings, and its screen with the soft key's menu open.
#pragma once

#include "device/screen.h"
#include "platform/gdi/pixel_buffer.h"
#include "tools/render_skin.h"

#include <filesystem>
#include <string>

struct RenderSetup {
    // An empty host folder, which becomes the device folder.
    std::filesystem::path folder;
    // The menu file's bytes, read whole by the program on the device.
    std::string menu;
    // The skin file and its pictures; no files for the default look.
    HostSkin skin;
    device::ScreenMode screen;
    // The left soft key's menu (left.menu and its skin), else the right one's (default.menu).
    bool left = false;
    // Rows a page when the menu is paged; 0 for no paging, as on a new device.
    int rows = 0;
    // The page shown: 1 is the menu as it opens, each further one the "More" entry of the one
    // before it opened beside it.
    int page = 1;
};

struct RenderedScreen {
    gdi::PixelBuffer frame;
    // Empty when the frame shows the page asked for, else why it does not.
    std::string error;
    // Whether the error is the menu's (the device shows no menu for it, or not the page asked
    // for) rather than the device's or its folder's.
    bool menuRefused = false;
};

// Makes the default device image in setup.folder, puts the menu, the skin and the settings in
// place, boots the device again with them, waits until the program has loaded its icons, opens
// the menu with its soft key and goes to the page asked for; then the device powers off. The
// program's image must be registered (RegisterTalvoProgram), and the process must run no other
// device.
RenderedScreen RenderOnDevice(const RenderSetup& setup);
