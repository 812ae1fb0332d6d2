// How the device wakes the talvo-device window's loop for a new frame.
#pragma once

#include <SDL.h>

#include <optional>

namespace frontend {

// How the device tells the window's loop that it has a new frame. On X11 the loop waits on the X
// connection and on an event counter of its own, so that a frame wakes it at once; elsewhere the
// frame is an SDL event, which SDL's X11 driver would carry to the waiting loop as a message sent
// through the X server and back (a tenth of a millisecond more on every frame).
class FrameWaker {
public:
    struct Woken {
        bool received = false; // an SDL event is in hand
        bool frame = false;    // the device asked for a frame
    };

    FrameWaker(Uint32 frameEvent, int xConnection);
    ~FrameWaker();
    FrameWaker(const FrameWaker&) = delete;
    FrameWaker& operator=(const FrameWaker&) = delete;

    // On a device thread.
    void Wake() const;

    bool IsFrame(const SDL_Event& event) const { return event.type == frameEvent_; }

    // Waits for an SDL event, a frame or the timeout, whichever comes first.
    Woken Wait(SDL_Event& event, std::optional<Uint32> timeout) const;

private:
    bool TakeFrame() const;

    Uint32 frameEvent_;
    int xConnection_ = -1;
    int counter_ = -1;
};

} // namespace frontend
