// Opening SDL2 with dlopen and finding its functions.
#include "frontend/sdl_library.h"

#include <cassert>
#include <dlfcn.h>

namespace {

SdlLibrary library;
bool opened = false;

} // namespace

bool OpenSdl(std::string& error) {
    if (opened)
        return true;
    // The name of the library's run-time package, the one a program linked to it would load.
    void* handle = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        error = std::string("SDL2 is not installed (") + (why ? why : "libSDL2-2.0.so.0") + ")";
        return false;
    }
#define TALVO_SDL_FIND(name)                                                                       \
    library.name = reinterpret_cast<decltype(library.name)>(dlsym(handle, "SDL_" #name));          \
    if (!library.name) {                                                                           \
        error = "the installed SDL2 has no SDL_" #name;                                            \
        dlclose(handle);                                                                           \
        return false;                                                                              \
    }
    TALVO_SDL_FUNCTIONS(TALVO_SDL_FIND)
#undef TALVO_SDL_FIND
    // The library stays open for the rest of the program.
    opened = true;
    return true;
}

const SdlLibrary& Sdl() {
    assert(opened && "SDL2 is used before OpenSdl succeeded");
    return library;
}
