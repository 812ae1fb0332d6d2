// Pictures that tests write for a person to look at: only when TALVO_TEST_SHOTS names a folder,
// and then all of them in that folder.
#pragma once

#include "platform/gdi/pixel_buffer.h"

#include <filesystem>
#include <string_view>

namespace testing_support {

// The variable that switches the pictures on.
inline constexpr const char* kShotsVariable = "TALVO_TEST_SHOTS";

// The folder the variable names, made when it is missing, or null when no pictures are wanted.
const char* ShotFolder();
// Where the picture `name` goes in that folder, or an empty path when no pictures are wanted.
std::filesystem::path ShotPath(std::string_view name);
// Writes pixels as the PNG file `name` in that folder, when pictures are wanted. False only when
// a wanted picture could not be written.
bool WriteShot(const gdi::PixelBuffer& pixels, std::string_view name);

} // namespace testing_support
