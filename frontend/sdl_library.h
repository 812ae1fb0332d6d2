// SDL2, opened at run time when the window is made, so that a headless run never loads it.
#pragma once

#include <SDL.h>
#include <SDL_syswm.h>

#include <string>

// The SDL functions the window uses, each a pointer named after the function without "SDL_".
#define TALVO_SDL_FUNCTIONS(X)                                                                     \
    X(Init)                                                                                        \
    X(Quit)                                                                                        \
    X(GetError)                                                                                    \
    X(GetCurrentVideoDriver)                                                                       \
    X(GetHint)                                                                                     \
    X(SetHint)                                                                                     \
    X(GetDesktopDisplayMode)                                                                       \
    X(CreateWindow)                                                                                \
    X(DestroyWindow)                                                                               \
    X(ShowWindow)                                                                                  \
    X(GetWindowSurface)                                                                            \
    X(UpdateWindowSurfaceRects)                                                                    \
    X(CreateRGBSurfaceWithFormatFrom)                                                              \
    X(FreeSurface)                                                                                 \
    X(FillRect)                                                                                    \
    X(UpperBlit)                                                                                   \
    X(UpperBlitScaled)                                                                             \
    X(RegisterEvents)                                                                              \
    X(PushEvent)                                                                                   \
    X(PollEvent)                                                                                   \
    X(PeepEvents)                                                                                  \
    X(WaitEvent)                                                                                   \
    X(WaitEventTimeout)                                                                            \
    X(StartTextInput)                                                                              \
    X(GetWindowWMInfo)                                                                             \
    X(GetTicks)

struct SdlLibrary {
#define TALVO_SDL_POINTER(name) decltype(&::SDL_##name) name = nullptr;
    TALVO_SDL_FUNCTIONS(TALVO_SDL_POINTER)
#undef TALVO_SDL_POINTER
};

// Opens SDL2 once and finds every function above; false with the reason when the library is not
// installed or lacks one of them.
bool OpenSdl(std::string& error);
// Whether OpenSdl succeeded.
bool SdlOpened();
// The opened library; only after OpenSdl succeeded.
const SdlLibrary& Sdl();

// The file descriptor of the X connection that SDL made for window, or -1 when the window is not
// on X11: the window's loop waits on it itself.
int XConnectionOf(SDL_Window* window);

// Whether an X server answers on $DISPLAY, found in a fraction of the time SDL takes to start: a
// local server's socket takes the connection, or libxcb (a library that SDL's X11 driver loads
// anyway) connects to a server on another host. Kept until Close: an X server that sees its last
// client go resets itself, and one that only this connection used would do so just as SDL
// connects. Not while SDL connects on another thread: both read the X authority file through the
// same library.
class XServerConnection {
public:
    // Connects; nothing is connected without $DISPLAY or libxcb.
    XServerConnection();
    ~XServerConnection() { Close(); }
    XServerConnection(const XServerConnection&) = delete;
    XServerConnection& operator=(const XServerConnection&) = delete;

    // Whether the server took the connection.
    bool Answered() const { return answered_; }
    void Close();

private:
    int socket_ = -1;
    void* connection_ = nullptr;
    void (*disconnect_)(void*) = nullptr;
    bool answered_ = false;
};
