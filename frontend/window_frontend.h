// The talvo-device window's event loop.
#pragma once

#include "device/device.h"
#include "device/session_recorder.h"
#include "frontend/frame_waker.h"
#include "frontend/sdl_screen.h"

#include <SDL.h>

#include <array>
#include <atomic>
#include <optional>
#include <string>

namespace frontend {

// The window's event loop: keys and mouse into the device, and a frame each time the device has
// drawn one. The device wakes the loop through the FrameWaker when it goes idle, so the loop
// sleeps with no timeout but the next thing only it must do by itself: the taskbar's minute, or
// the end of a stylus hold. While nothing changes it never wakes.
class WindowFrontend {
public:
    // With a recorder, what the user does is written down as it is handed to the device.
    WindowFrontend(device::Device& device, SdlScreen& screen, const FrameWaker& waker,
                   device::SessionRecorder* recorder)
        : device_(device), screen_(screen), waker_(waker), recorder_(recorder) {}

    int Run();

    // Set while a frame event is on its way, so that a device going idle many times before the
    // loop composes queues one event, not many.
    static std::atomic<bool>& FramePending();

private:
    void Compose();
    // Before anything of the user's goes to the device: this round composes nothing, and the
    // device's next idle asks for a frame.
    void HandInput();
    std::optional<Uint32> NextTimeout() const;
    void Handle(const SDL_Event& event);

    // A PC key that is a device key goes down and up on the device, which makes its character
    // itself, as the device's message translation does; the character the PC typed for the same
    // key is then dropped. When the PC's keyboard types something else for the key than the
    // device's would (another layout, a shifted digit), the PC's character is typed alone and
    // the key does not reach the device, so that nothing is typed twice.
    void OnKey(const SDL_KeyboardEvent& key);

    // The text of the text event right behind the key event just taken, if that is what follows.
    static std::optional<std::string> FollowingText();

    void KeyDown(BYTE virtualKey);
    void KeyUp(BYTE virtualKey);

    void OnMouseDown(int x, int y);
    void OnMouseMove(int x, int y);
    void OnMouseUp(int x, int y);
    void CheckHold();
    void Screenshot();

    device::Device& device_;
    SdlScreen& screen_;
    const FrameWaker& waker_;
    device::SessionRecorder* recorder_;
    // The device key each PC key (by scan code) holds down, kTypedOnly for a key whose character
    // was typed without it, 0 for none.
    static constexpr BYTE kTypedOnly = 0xFF;
    std::array<BYTE, SDL_NUM_SCANCODES> keyHeld_{};
    // How many PC keys hold the device's control [0] and shift [1] keys.
    std::array<int, 2> modifierCount_{};
    // The text event to drop: the character of the key the device was just given.
    std::string dropText_;
    bool inputHanded_ = false;
    int pressedButton_ = -1;
    bool stylusDown_ = false;
    bool held_ = false;
    // A stroke: the stylus went down on the device and follows the pointer.
    bool dragging_ = false;
    int dragX_ = 0;
    int dragY_ = 0;
    int stylusX_ = 0;
    int stylusY_ = 0;
    Uint32 stylusTime_ = 0;
};

} // namespace frontend
