// Opening SDL2 with dlopen and finding its functions.
#include "frontend/sdl_library.h"

#include <cassert>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>

#include <dlfcn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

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

bool SdlOpened() {
    return opened;
}

namespace {

// The display number of a local $DISPLAY (":0", ":0.1", "unix:0"), or -1 for one on another
// host or one that cannot be read.
int LocalDisplayNumber(const char* display) {
    const std::string text(display);
    const std::size_t colon = text.rfind(':');
    if (colon == std::string::npos)
        return -1;
    const std::string host = text.substr(0, colon);
    if (!host.empty() && host != "unix")
        return -1;
    int number = 0;
    std::size_t at = colon + 1;
    if (at >= text.size() || text[at] < '0' || text[at] > '9')
        return -1;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        number = number * 10 + (text[at] - '0');
        if (number > 65535)
            return -1;
    }
    if (at < text.size() && text[at] != '.')
        return -1;
    return number;
}

// A connection to the local X server's socket: its abstract name first, as the server listens
// on both, then the file.
int ConnectLocal(int number) {
    const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
    for (const bool abstract : {true, false}) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::size_t offset = abstract ? 1 : 0;
        if (path.size() + offset >= sizeof address.sun_path)
            return -1;
        std::memcpy(address.sun_path + offset, path.data(), path.size());
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return -1;
        const auto length =
            static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size());
        if (connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0)
            return fd;
        close(fd);
    }
    return -1;
}

} // namespace

XServerConnection::XServerConnection() {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
        return;
    // A local server is asked at its socket: no library to load, no handshake to wait for.
    if (const int number = LocalDisplayNumber(display); number >= 0) {
        socket_ = ConnectLocal(number);
        answered_ = socket_ >= 0;
        return;
    }
    // Another host's is asked through libxcb, which SDL's X11 driver loads anyway.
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
    if (socket_ >= 0)
        close(socket_);
    socket_ = -1;
}

int XConnectionOf(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (Sdl().GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11)
        return -1;
    // Xlib is loaded with SDL's X11 driver; only its function that reads the descriptor is found.
    void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL | RTLD_NOLOAD);
    if (!xlib)
        return -1;
    using ConnectionNumber = int (*)(void*);
    const auto number = reinterpret_cast<ConnectionNumber>(dlsym(xlib, "XConnectionNumber"));
    const int fd = number ? number(info.info.x11.display) : -1;
    dlclose(xlib);
    return fd;
}

const SdlLibrary& Sdl() {
    assert(opened && "SDL2 is used before OpenSdl succeeded");
    return library;
}
