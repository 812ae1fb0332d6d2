// The window loop's wake-up: an event counter beside the X connection, or an SDL event.
#include "frontend/frame_waker.h"

#include "frontend/sdl_library.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

namespace frontend {

FrameWaker::FrameWaker(Uint32 frameEvent, int xConnection) : frameEvent_(frameEvent) {
    if (xConnection < 0)
        return;
    counter_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (counter_ >= 0)
        xConnection_ = xConnection;
}

FrameWaker::~FrameWaker() {
    if (counter_ >= 0)
        close(counter_);
}

void FrameWaker::Wake() const {
    if (counter_ >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = write(counter_, &one, sizeof one);
        return;
    }
    SDL_Event event{};
    event.type = frameEvent_;
    Sdl().PushEvent(&event);
}

FrameWaker::Woken FrameWaker::Wait(SDL_Event& event, std::optional<Uint32> timeout) const {
    if (counter_ < 0) {
        const bool received = timeout ? Sdl().WaitEventTimeout(&event, static_cast<int>(*timeout))
                                      : Sdl().WaitEvent(&event);
        return {received, false};
    }
    // What SDL has read already, or finds on the connection now, comes first: once its queue
    // is empty, nothing is left in Xlib's either, and a new X event makes the connection
    // readable.
    if (Sdl().PollEvent(&event))
        return {true, TakeFrame()};
    pollfd waited[2] = {{xConnection_, POLLIN, 0}, {counter_, POLLIN, 0}};
    const int wait = timeout ? static_cast<int>(*timeout) : -1;
    // A signal ends the wait too: SDL turns SIGINT and SIGTERM into its quit event.
    poll(waited, 2, wait);
    const bool frame = TakeFrame();
    return {Sdl().PollEvent(&event) == 1, frame};
}

bool FrameWaker::TakeFrame() const {
    std::uint64_t count = 0;
    return counter_ >= 0 && read(counter_, &count, sizeof count) == sizeof count && count > 0;
}

} // namespace frontend
