// The fallback faces' lookup at start-up and the device folder's cache of what it found, for
// the platform's start and stop; without the text stack's headers, so that they can call it.
#pragma once

#include <filesystem>

namespace gdi::text {

// Sorts the fallback faces on a thread of its own, started once per process; a lookup meanwhile
// waits for it. With a cache file (see KeepFallbackFaces) whose every font file and folder is
// still there with the size and time it lists, the faces come from it and fontconfig is not
// started; a cache that is missing, damaged, empty or out of date is passed over.
void LoadFallbackFacesInBackground(const std::filesystem::path& cache = {});

// Waits for the fallback faces, then writes them to the cache file, replacing it atomically,
// unless it already holds them. False when the file cannot be written.
bool KeepFallbackFaces(const std::filesystem::path& cache);

// Where the fallback faces of the process came from.
enum class FallbackSource { NotLoaded, Cache, Fontconfig };
FallbackSource FallbackFacesSource();

// Test hook: forgets the fallback faces and loads them again at once, from the cache if it is
// valid, else from fontconfig.
void ReloadFallbackFaces(const std::filesystem::path& cache);

} // namespace gdi::text
