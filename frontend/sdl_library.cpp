// Opening SDL2 with dlopen and finding its functions.
#include "frontend/sdl_library.h"

#include <cassert>
#include <cstdlib>
#include <dlfcn.h>

namespace {

SdlLibrary library;
bool opened = false;

} // namespace

bool OpenSdl(std::string& error) {
    if (opened)
        return true;
    // The name of the library's run-time package, the one a program linked to it would load.
    // Its libraries' functions are bound as they are first called, as in a program linked to it:
    // binding all of them at once (the sound and codec libraries SDL is linked to included)
    // would cost a millisecond of the window's start.
    void* handle = dlopen("libSDL2-2.0.so.0", RTLD_LAZY | RTLD_LOCAL);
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

XServerConnection::XServerConnection() {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
        return;
    // Left open: SDL's X11 driver uses the same library.
    void* xcb = dlopen("libxcb.so.1", RTLD_LAZY | RTLD_LOCAL);
    if (!xcb)
        return;
    // xcb_connect, xcb_connection_has_error and xcb_disconnect, with the connection opaque.
    using Connect = void* (*)(const char*, int*);
    using HasError = int (*)(void*);
    const auto connect = reinterpret_cast<Connect>(dlsym(xcb, "xcb_connect"));
    const auto hasError = reinterpret_cast<HasError>(dlsym(xcb, "xcb_connection_has_error"));
    disconnect_ = reinterpret_cast<void (*)(void*)>(dlsym(xcb, "xcb_disconnect"));
    if (!connect || !hasError || !disconnect_)
        return;
    // Never null: a connection that failed is one in an error state, which disconnect frees.
    connection_ = connect(nullptr, nullptr);
    answered_ = hasError(connection_) == 0;
}

void XServerConnection::Close() {
    if (connection_)
        disconnect_(connection_);
    connection_ = nullptr;
}

const SdlLibrary& Sdl() {
    assert(opened && "SDL2 is used before OpenSdl succeeded");
    return library;
}
