// Saving a rendered picture for a person to look at, when TALVO_SHELL_SHOTS names a folder.
#pragma once

#include "platform/gdi/picture.h"

#include <cstdlib>
#include <fstream>
#include <string>

inline void KeepShot(const gdi::PixelBuffer& pixels, const std::string& name) {
    const char* folder = std::getenv("TALVO_SHELL_SHOTS");
    if (!folder)
        return;
    std::string png;
    if (gdi::EncodePng(pixels, png))
        std::ofstream(std::string(folder) + "/" + name, std::ios::binary) << png;
}
