// The window's loop: the PC's keys, mouse and text into the device, its frames onto the window.
#include "frontend/window_frontend.h"

#include "device/keys.h"
#include "device/paint_helpers.h"
#include "frontend/pc_keys.h"
#include "frontend/sdl_library.h"
#include "platform/kernel/scheduler.h"
#include "platform/text/wide.h"
#include "platform/window/window_manager.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <utility>

namespace frontend {
namespace {

// How long the mouse button must stay down for a tap-and-hold, in host milliseconds.
constexpr Uint32 kHoldMillis = 600;
// How far the pointer may move, in device pixels, while the button is down for a tap.
constexpr int kDragSlop = 2;

std::filesystem::path NextScreenshotPath(const std::filesystem::path& folder) {
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    for (int n = 1;; ++n) {
        auto path = folder / ("shot-" + std::to_string(n) + ".png");
        if (!std::filesystem::exists(path, ignored))
            return path;
    }
}

} // namespace

int WindowFrontend::Run() {
    Sdl().StartTextInput();
    // What the device drew before the loop listened (its boot, say) is shown at once.
    Compose();
    for (;;) {
        SDL_Event event;
        const FrameWaker::Woken woken = waker_.Wait(event, NextTimeout());
        // A timeout is the taskbar's minute or a hold, both seen by the checks below.
        bool compose = !woken.received || woken.frame;
        inputHanded_ = false;
        if (woken.received) {
            do {
                if (event.type == SDL_QUIT)
                    return 0;
                if (waker_.IsFrame(event))
                    compose = true;
                else
                    Handle(event);
            } while (Sdl().PollEvent(&event));
        }
        CheckHold();
        if (!device_.HandleExitRequest())
            return 0;
        // The device's threads draw into their windows while they handle what was just handed to
        // them, and the frame is composed from those windows: it waits for the device to go idle
        // again, which wakes the loop (HandInput let the next idle ask for a frame).
        if (compose && !inputHanded_)
            Compose();
    }
}

void WindowFrontend::HandInput() {
    inputHanded_ = true;
    FramePending().store(false);
}

std::atomic<bool>& WindowFrontend::FramePending() {
    static std::atomic<bool> pending{false};
    return pending;
}

void WindowFrontend::Compose() {
    // Cleared before composing: the device going idle again meanwhile asks again.
    FramePending().store(false);
    device_.Screen().Update();
    screen_.ShowWhenFramed();
}

std::optional<Uint32> WindowFrontend::NextTimeout() const {
    std::optional<Uint32> timeout;
    if (const auto clock = device_.Screen().MillisUntilClockChange())
        timeout = static_cast<Uint32>(std::min<std::uint64_t>(*clock, 60000 + 1000));
    if (stylusDown_ && !held_) {
        const Uint32 elapsed = Sdl().GetTicks() - stylusTime_;
        const Uint32 left = elapsed >= kHoldMillis ? 0 : kHoldMillis - elapsed;
        timeout = timeout ? std::min(*timeout, left) : left;
    }
    return timeout;
}

void WindowFrontend::Handle(const SDL_Event& event) {
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        OnKey(event.key);
        break;
    case SDL_TEXTINPUT:
        // The character of a key the device typed itself.
        if (!dropText_.empty()) {
            const bool same = dropText_ == event.text.text;
            dropText_.clear();
            if (same)
                break;
        }
        for (const WCHAR c : Utf8ToWide(event.text.text)) {
            if (recorder_)
                recorder_->Type(c, kernel::Now());
            HandInput();
            window::TypeCharacter(c);
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
        if (event.button.button == SDL_BUTTON_LEFT)
            OnMouseDown(screen_.DeviceX(event.button.x), screen_.DeviceY(event.button.y));
        break;
    case SDL_MOUSEBUTTONUP:
        if (event.button.button == SDL_BUTTON_LEFT)
            OnMouseUp(screen_.DeviceX(event.button.x), screen_.DeviceY(event.button.y));
        break;
    case SDL_MOUSEMOTION:
        OnMouseMove(screen_.DeviceX(event.motion.x), screen_.DeviceY(event.motion.y));
        break;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_LEAVE)
            screen_.HoverButton(-1);
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
            event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
            screen_.Show();
        break;
    default:
        break;
    }
}

void WindowFrontend::OnKey(const SDL_KeyboardEvent& key) {
    const bool down = key.type == SDL_KEYDOWN;
    if (key.keysym.sym == SDLK_F12) {
        if (down && !key.repeat)
            Screenshot();
        return;
    }
    const auto code = static_cast<std::size_t>(key.keysym.scancode);
    if (code >= keyHeld_.size())
        return;
    if (!down) {
        const BYTE held = std::exchange(keyHeld_[code], 0);
        if (held == kTypedOnly || held == 0)
            return;
        if (IsModifierKey(held) && --modifierCount_[held == VK_SHIFT] > 0)
            return;
        KeyUp(held);
        return;
    }
    const std::optional<BYTE> virtualKey = DeviceKeyOf(key.keysym);
    if (!virtualKey)
        return;
    if (IsModifierKey(*virtualKey)) {
        // Both shift keys hold the one shift of the device; a held modifier does not repeat.
        if (key.repeat || keyHeld_[code] != 0)
            return;
        keyHeld_[code] = *virtualKey;
        if (modifierCount_[*virtualKey == VK_SHIFT]++ == 0)
            KeyDown(*virtualKey);
        return;
    }
    if (keyHeld_[code] == kTypedOnly)
        return;
    const bool control = modifierCount_[0] > 0;
    const WCHAR typed =
        control ? WCHAR{0} : window::CharacterOfKey(*virtualKey, modifierCount_[1] > 0);
    if (typed >= 0x20) {
        // SDL queues the key's text right behind the key itself.
        if (const std::optional<std::string> text = FollowingText()) {
            if (*text != WideToUtf8(WideStr(1, typed))) {
                keyHeld_[code] = kTypedOnly;
                return;
            }
            dropText_ = *text;
        }
    }
    keyHeld_[code] = *virtualKey;
    // A held key's repeats go down again, on the device and in the recording alike.
    KeyDown(*virtualKey);
}

std::optional<std::string> WindowFrontend::FollowingText() {
    SDL_Event next{};
    if (Sdl().PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_KEYDOWN, SDL_TEXTINPUT) != 1 ||
        next.type != SDL_TEXTINPUT)
        return std::nullopt;
    return std::string(next.text.text);
}

void WindowFrontend::KeyDown(BYTE virtualKey) {
    if (recorder_)
        recorder_->KeyDown(virtualKey, kernel::Now());
    HandInput();
    device::SendKeyDown(virtualKey);
}

void WindowFrontend::KeyUp(BYTE virtualKey) {
    if (recorder_)
        recorder_->KeyUp(virtualKey, kernel::Now());
    HandInput();
    device::SendKeyUp(virtualKey);
}

void WindowFrontend::OnMouseDown(int x, int y) {
    if (x < 0 || y < 0)
        return;
    const int button = screen_.ButtonAt(x, y);
    if (button >= 0) {
        pressedButton_ = button;
        KeyDown(SdlScreen::ButtonKey(button));
        return;
    }
    if (y >= screen_.PanelTop())
        return;
    stylusDown_ = true;
    held_ = false;
    stylusX_ = x;
    stylusY_ = y;
    stylusTime_ = Sdl().GetTicks();
}

void WindowFrontend::OnMouseMove(int x, int y) {
    screen_.HoverButton(x < 0 || y < 0 ? -1 : screen_.ButtonAt(x, y));
    if (!stylusDown_ || held_)
        return;
    const int lastRow = screen_.PanelTop() - 1;
    x = std::clamp(x, 0, screen_.Width() - 1);
    y = std::clamp(y < 0 ? lastRow : y, 0, lastRow);
    // The stylus goes down where the button did once the pointer has moved off that point:
    // a stroke, which an edit box takes as a selection. A shaky tap stays a tap.
    if (!dragging_) {
        if (std::abs(x - stylusX_) <= kDragSlop && std::abs(y - stylusY_) <= kDragSlop)
            return;
        dragging_ = true;
        HandInput();
        device_.StylusDown(stylusX_, stylusY_);
    }
    HandInput();
    device_.StylusMove(x, y);
    dragX_ = x;
    dragY_ = y;
}

void WindowFrontend::OnMouseUp(int x, int y) {
    if (pressedButton_ >= 0) {
        KeyUp(SdlScreen::ButtonKey(pressedButton_));
        pressedButton_ = -1;
        return;
    }
    if (!stylusDown_)
        return;
    stylusDown_ = false;
    if (held_)
        return;
    if (std::exchange(dragging_, false)) {
        if (recorder_)
            recorder_->Drag(stylusX_, stylusY_, dragX_, dragY_, kernel::Now());
        HandInput();
        device_.StylusUp(dragX_, dragY_);
        return;
    }
    // A script's tap lifts the stylus where it went down: the recording keeps that point.
    if (recorder_)
        recorder_->Tap(stylusX_, stylusY_, kernel::Now());
    HandInput();
    device_.StylusDown(stylusX_, stylusY_);
    device_.StylusUp(std::clamp(x, 0, screen_.PanelTop() - 1),
                     std::clamp(y, 0, screen_.PanelTop() - 1));
}

void WindowFrontend::CheckHold() {
    if (!stylusDown_ || held_ || dragging_ || Sdl().GetTicks() - stylusTime_ < kHoldMillis)
        return;
    held_ = true;
    if (recorder_)
        recorder_->TapAndHold(stylusX_, stylusY_, kernel::Now());
    HandInput();
    device_.TapAndHold(stylusX_, stylusY_);
}

void WindowFrontend::Screenshot() {
    device_.Screen().Update();
    const auto path = NextScreenshotPath(device_.Config().folder / "screenshots");
    std::string error;
    if (device::WritePng(device_.Screen().Frame(), path.string(), error)) {
        std::printf("talvo-device: screenshot %s\n", path.string().c_str());
        if (recorder_)
            recorder_->Shot(path.filename().string(), kernel::Now());
    } else
        std::fprintf(stderr, "talvo-device: %s\n", error.c_str());
    std::fflush(stdout);
}

} // namespace frontend
