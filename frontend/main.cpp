// talvo-device: the emulated Pocket PC, in an SDL window or headless with a script.
#include "app/talvo_image.h"
#include "device/device.h"
#include "device/headless.h"
#include "device/keys.h"
#include "device/options.h"
#include "device/paint_helpers.h"
#include "device/session_recorder.h"
#include "platform/gdi/surface_dc.h"
#include "platform/kernel/host_threads.h"
#include "platform/kernel/scheduler.h"
#include "platform/window/window_manager.h"

#include "frontend/sdl_library.h"

#include <poll.h>
#include <strings.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace {

// The buttons below the screen, three rows of five, as the device's case has them, each with the
// PC key that presses it, which the button shows while the pointer is on it.
struct CaseButton {
    const WCHAR* label;
    const WCHAR* pcKey;
    BYTE virtualKey;
};
constexpr int kButtonColumns = 5;
constexpr int kButtonRows = 3;
constexpr int kButtonRowHeight = 22; // at 96 dpi
constexpr std::array<CaseButton, kButtonColumns * kButtonRows> kCaseButtons{{
    {u"Soft 1", u"F1", VK_TSOFT1},
    {u"App 1", u"F3", VK_APP1},
    {u"\u25B2", u"Up", VK_UP},
    {u"App 2", u"F4", VK_APP2},
    {u"Soft 2", u"F2", VK_TSOFT2},
    {u"\u25C0", u"Left", VK_LEFT},
    {u"App 3", u"F5", VK_APP3},
    {u"OK", u"Enter", VK_RETURN},
    {u"App 4", u"F8", VK_APP4},
    {u"\u25B6", u"Right", VK_RIGHT},
    {u"Vol -", u"F7", VK_TVOLUMEDOWN},
    {u"Vol +", u"F6", VK_TVOLUMEUP},
    {u"\u25BC", u"Down", VK_DOWN},
    {u"Rec", u"F10", VK_TRECORD},
    {u"Back", u"Esc", VK_ESCAPE},
}};

// PC keys and the device keys they stand for, beside the letters, the digits and the keypad's
// digits (DeviceKeyOf).
struct KeyMapping {
    SDL_Keycode key;
    BYTE virtualKey;
};
constexpr std::array kKeyMappings{
    KeyMapping{SDLK_F1, VK_TSOFT1},     KeyMapping{SDLK_F2, VK_TSOFT2},
    KeyMapping{SDLK_UP, VK_UP},         KeyMapping{SDLK_DOWN, VK_DOWN},
    KeyMapping{SDLK_LEFT, VK_LEFT},     KeyMapping{SDLK_RIGHT, VK_RIGHT},
    KeyMapping{SDLK_RETURN, VK_RETURN}, KeyMapping{SDLK_KP_ENTER, VK_RETURN},
    KeyMapping{SDLK_ESCAPE, VK_ESCAPE}, KeyMapping{SDLK_BACKSPACE, VK_ESCAPE},
    KeyMapping{SDLK_F6, VK_TVOLUMEUP},  KeyMapping{SDLK_F7, VK_TVOLUMEDOWN},
    KeyMapping{SDLK_F10, VK_TRECORD},   KeyMapping{SDLK_F3, VK_APP1},
    KeyMapping{SDLK_F4, VK_APP2},       KeyMapping{SDLK_F5, VK_APP3},
    KeyMapping{SDLK_F8, VK_APP4},       KeyMapping{SDLK_F9, VK_F9},
    KeyMapping{SDLK_TAB, VK_TAB},       KeyMapping{SDLK_SPACE, VK_SPACE},
    KeyMapping{SDLK_HOME, VK_HOME},     KeyMapping{SDLK_END, VK_END},
    KeyMapping{SDLK_DELETE, VK_DELETE}, KeyMapping{SDLK_INSERT, VK_INSERT},
    KeyMapping{SDLK_PAGEUP, VK_PRIOR},  KeyMapping{SDLK_PAGEDOWN, VK_NEXT},
    KeyMapping{SDLK_LSHIFT, VK_SHIFT},  KeyMapping{SDLK_RSHIFT, VK_SHIFT},
    KeyMapping{SDLK_LCTRL, VK_CONTROL}, KeyMapping{SDLK_RCTRL, VK_CONTROL},
};

// The device key a PC key presses, or none. Letters and digits press the device's letter and
// digit keys (the layout's letter, as the key is labelled); the keypad's digits press the same
// digit keys, whatever the state of Num Lock, since the device has no keypad of its own.
std::optional<BYTE> DeviceKeyOf(const SDL_Keysym& keysym) {
    if (keysym.scancode >= SDL_SCANCODE_KP_1 && keysym.scancode <= SDL_SCANCODE_KP_9)
        return static_cast<BYTE>('1' + (keysym.scancode - SDL_SCANCODE_KP_1));
    if (keysym.scancode == SDL_SCANCODE_KP_0)
        return static_cast<BYTE>('0');
    if (keysym.sym >= SDLK_a && keysym.sym <= SDLK_z)
        return static_cast<BYTE>('A' + (keysym.sym - SDLK_a));
    if (keysym.sym >= SDLK_0 && keysym.sym <= SDLK_9)
        return static_cast<BYTE>('0' + (keysym.sym - SDLK_0));
    for (const KeyMapping& mapping : kKeyMappings)
        if (mapping.key == keysym.sym)
            return mapping.virtualKey;
    return std::nullopt;
}

bool IsModifierKey(BYTE virtualKey) {
    return virtualKey == VK_SHIFT || virtualKey == VK_CONTROL;
}

// How long the mouse button must stay down for a tap-and-hold, in host milliseconds.
constexpr Uint32 kHoldMillis = 600;
// How far the pointer may move, in device pixels, while the button is down for a tap.
constexpr int kDragSlop = 2;

// The SDL window as a screen back end: the device's frame above its buttons, scaled by a whole
// factor so that pixels stay crisp. A 240x320 picture needs no GPU: the frame is copied into
// the window's own surface (shared memory on X11), which starts in a fraction of the time a
// renderer takes. The window stays hidden until the device's first complete frame, so that
// nothing half-drawn is ever shown.
//
// The device boots on a thread of its own while SDL makes the window, so the canvas (frame and
// panel) exists before the window does: the device's first frame and the panel may be drawn
// into it on that thread, and the window thread shows it once both are done (ShowWhenFramed).
class SdlScreen : public device::ScreenBackend {
public:
    // The screen's size and dpi must be set (window::SetScreen) before: the panel's height
    // follows the dpi.
    SdlScreen(int width, int height)
        : canvas_(width, height + window::Scaled(kButtonRowHeight) * kButtonRows, 0), width_(width),
          height_(height), panelHeight_(canvas_.Height() - height) {}

    // Makes the hidden window and its surface; SDL calls only, so that it may run while the
    // device boots.
    // With a scale, the window is that many times the device's size; without, the largest whole
    // factor that fits the display.
    bool Open(const std::string& title, std::optional<int> chosen, std::string& error) {
        SDL_DisplayMode display{};
        int scale = chosen.value_or(1);
        if (!chosen && Sdl().GetDesktopDisplayMode(0, &display) == 0) {
            while ((scale + 1) * width_ <= display.w * 9 / 10 &&
                   (scale + 1) * (height_ + panelHeight_) <= display.h * 9 / 10)
                ++scale;
        }
        window_ = Sdl().CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                     width_ * scale, (height_ + panelHeight_) * scale,
                                     SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
        if (!window_) {
            error = Sdl().GetError();
            return false;
        }
        source_ =
            Sdl().CreateRGBSurfaceWithFormatFrom(canvas_.Data(), canvas_.Width(), canvas_.Height(),
                                                 32, canvas_.Width() * 4, SDL_PIXELFORMAT_RGB888);
        if (!source_) {
            error = Sdl().GetError();
            return false;
        }
        // The window's surface (its shared memory on X11) is made now, while the device may
        // still be booting, rather than with the first frame; a resize makes it again.
        Sdl().GetWindowSurface(window_);
        return true;
    }

    // The buttons are drawn with the device's own text, so that they match its look: all of
    // them once, and one again when the pointer comes onto it or leaves it.
    void DrawPanel() {
        for (int i = 0; i < static_cast<int>(kCaseButtons.size()); ++i)
            DrawButton(i, false);
    }

    // Shows the PC key of the button under the pointer (-1: none) instead of its label. On the
    // window's thread, once the window is shown.
    void HoverButton(int button) {
        if (button == hovered_)
            return;
        const int left = std::exchange(hovered_, button);
        for (const int i : {left, button}) {
            if (i < 0)
                continue;
            DrawButton(i, i == button);
            if (shown_)
                Copy(ButtonCell(i));
        }
    }

    ~SdlScreen() override {
        if (source_)
            Sdl().FreeSurface(source_);
        if (window_)
            Sdl().DestroyWindow(window_);
    }

    void Present(const gdi::PixelBuffer& frame) override {
        if (frame.Width() != width_ || frame.Height() != height_)
            return;
        std::memcpy(canvas_.Data(), frame.Data(),
                    static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4);
        // The first frame may come on the boot thread, before the window is made: it waits in
        // the canvas for ShowWhenFramed.
        if (!shown_) {
            framed_ = true;
            return;
        }
        Copy(SDL_Rect{0, 0, width_, height_});
    }

    // Maps the window with the first complete frame once the device has presented one. On the
    // window's thread.
    void ShowWhenFramed() {
        if (shown_ || !framed_)
            return;
        shown_ = true;
        Sdl().ShowWindow(window_);
        Show();
    }

    // Shows the whole canvas again: after the window was uncovered or resized.
    void Show() {
        if (!shown_)
            return;
        SDL_Surface* surface = Sdl().GetWindowSurface(window_);
        if (!surface)
            return;
        Place(surface->w, surface->h);
        Sdl().FillRect(surface, nullptr, 0);
        Copy(SDL_Rect{0, 0, width_, height_ + panelHeight_});
    }

    // A window position in device pixels, or -1 outside the device's picture.
    int DeviceX(int x) const {
        return x < placed_.x || x >= placed_.x + placed_.w ? -1 : (x - placed_.x) / scale_;
    }
    int DeviceY(int y) const {
        return y < placed_.y || y >= placed_.y + placed_.h ? -1 : (y - placed_.y) / scale_;
    }
    int PanelTop() const { return height_; }
    int Width() const { return width_; }
    SDL_Window* Window() const { return window_; }
    // The case button under a point of the panel (device pixels), or -1.
    int ButtonAt(int x, int y) const {
        if (y < height_ || y >= height_ + panelHeight_ || x < 0 || x >= width_)
            return -1;
        const int column = x * kButtonColumns / width_;
        const int row = (y - height_) / window::Scaled(kButtonRowHeight);
        return row < kButtonRows ? row * kButtonColumns + column : -1;
    }

private:
    // A button's cell on the canvas, in device pixels.
    SDL_Rect ButtonCell(int i) const {
        const int column = i % kButtonColumns;
        const int row = i / kButtonColumns;
        const int rowHeight = window::Scaled(kButtonRowHeight);
        const int left = column * width_ / kButtonColumns;
        const int right = (column + 1) * width_ / kButtonColumns;
        return SDL_Rect{left, height_ + row * rowHeight, right - left, rowHeight};
    }

    void DrawButton(int i, bool hovered) {
        const SDL_Rect cell = ButtonCell(i);
        gdi::PixelBuffer face(cell.w, cell.h, 0x303848);
        HDC dc = gdi::CreateSurfaceDC(&face, POINT{0, 0}, face.Bounds());
        {
            device::Font font(10, true);
            device::Selection select(dc, font.Get());
            const RECT inner{2, 2, cell.w - 2, cell.h - 2};
            const CaseButton& button = kCaseButtons[static_cast<std::size_t>(i)];
            device::FillColour(dc, inner, hovered ? RGB(120, 132, 160) : RGB(88, 96, 116));
            device::DrawLine(dc, hovered ? button.pcKey : button.label, inner,
                             DT_CENTER | DT_VCENTER | DT_SINGLELINE,
                             hovered ? RGB(255, 255, 200) : RGB(240, 240, 240));
        }
        DeleteDC(dc);
        for (int y = 0; y < cell.h; ++y)
            std::memcpy(canvas_.Row(cell.y + y) + cell.x, face.Row(y),
                        static_cast<std::size_t>(cell.w) * 4);
    }

    // The largest whole scale that fits the window, centred.
    void Place(int windowWidth, int windowHeight) {
        const int total = height_ + panelHeight_;
        scale_ = std::max(1, std::min(windowWidth / width_, windowHeight / total));
        placed_ = SDL_Rect{(windowWidth - width_ * scale_) / 2, (windowHeight - total * scale_) / 2,
                           width_ * scale_, total * scale_};
    }

    // Copies a part of the canvas (device pixels) to the window and shows that part.
    void Copy(SDL_Rect part) {
        SDL_Surface* surface = Sdl().GetWindowSurface(window_);
        if (!surface)
            return;
        if (placed_.w == 0)
            Place(surface->w, surface->h);
        SDL_Rect target{placed_.x + part.x * scale_, placed_.y + part.y * scale_, part.w * scale_,
                        part.h * scale_};
        if (scale_ == 1)
            Sdl().UpperBlit(source_, &part, surface, &target);
        else
            Sdl().UpperBlitScaled(source_, &part, surface, &target);
        Sdl().UpdateWindowSurfaceRects(window_, &target, 1);
    }

    // The device's frame above the panel, and an SDL view of the same pixels.
    gdi::PixelBuffer canvas_;
    SDL_Window* window_ = nullptr;
    SDL_Surface* source_ = nullptr;
    SDL_Rect placed_{0, 0, 0, 0};
    int scale_ = 1;
    int width_ = 0;
    int height_ = 0;
    int panelHeight_ = 0;
    // A frame waits in the canvas; the window shows the canvas.
    bool framed_ = false;
    bool shown_ = false;
    // The button showing its PC key, or -1.
    int hovered_ = -1;
};

std::filesystem::path NextScreenshotPath(const std::filesystem::path& folder) {
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    for (int n = 1;; ++n) {
        auto path = folder / ("shot-" + std::to_string(n) + ".png");
        if (!std::filesystem::exists(path, ignored))
            return path;
    }
}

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

    FrameWaker(Uint32 frameEvent, int xConnection) : frameEvent_(frameEvent) {
        if (xConnection < 0)
            return;
        counter_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (counter_ >= 0)
            xConnection_ = xConnection;
    }
    ~FrameWaker() {
        if (counter_ >= 0)
            close(counter_);
    }
    FrameWaker(const FrameWaker&) = delete;
    FrameWaker& operator=(const FrameWaker&) = delete;

    // On a device thread.
    void Wake() const {
        if (counter_ >= 0) {
            const std::uint64_t one = 1;
            [[maybe_unused]] const ssize_t written = write(counter_, &one, sizeof one);
            return;
        }
        SDL_Event event{};
        event.type = frameEvent_;
        Sdl().PushEvent(&event);
    }

    bool IsFrame(const SDL_Event& event) const { return event.type == frameEvent_; }

    // Waits for an SDL event, a frame or the timeout, whichever comes first.
    Woken Wait(SDL_Event& event, std::optional<Uint32> timeout) const {
        if (counter_ < 0) {
            const bool received = timeout
                                      ? Sdl().WaitEventTimeout(&event, static_cast<int>(*timeout))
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

private:
    bool TakeFrame() const {
        std::uint64_t count = 0;
        return counter_ >= 0 && read(counter_, &count, sizeof count) == sizeof count && count > 0;
    }

    Uint32 frameEvent_;
    int xConnection_ = -1;
    int counter_ = -1;
};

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

    int Run() {
        Sdl().StartTextInput();
        // What the device drew before the loop listened (its boot, say) is shown at once.
        Compose();
        for (;;) {
            SDL_Event event;
            const FrameWaker::Woken woken = waker_.Wait(event, NextTimeout());
            // A timeout is the taskbar's minute or a hold, both seen by the checks below.
            bool compose = !woken.received || woken.frame;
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
            if (compose)
                Compose();
        }
    }

    // Set while a frame event is on its way, so that a device going idle many times before the
    // loop composes queues one event, not many.
    static std::atomic<bool>& FramePending() {
        static std::atomic<bool> pending{false};
        return pending;
    }

private:
    void Compose() {
        // Cleared before composing: the device going idle again meanwhile asks again.
        FramePending().store(false);
        device_.Screen().Update();
        screen_.ShowWhenFramed();
    }

    std::optional<Uint32> NextTimeout() const {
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

    void Handle(const SDL_Event& event) {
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

    // A PC key that is a device key goes down and up on the device, which makes its character
    // itself, as the device's message translation does; the character the PC typed for the same
    // key is then dropped. When the PC's keyboard types something else for the key than the
    // device's would (another layout, a shifted digit), the PC's character is typed alone and
    // the key does not reach the device, so that nothing is typed twice.
    void OnKey(const SDL_KeyboardEvent& key) {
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

    // The text of the text event right behind the key event just taken, if that is what follows.
    static std::optional<std::string> FollowingText() {
        SDL_Event next{};
        if (Sdl().PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_KEYDOWN, SDL_TEXTINPUT) != 1 ||
            next.type != SDL_TEXTINPUT)
            return std::nullopt;
        return std::string(next.text.text);
    }

    void KeyDown(BYTE virtualKey) {
        if (recorder_)
            recorder_->KeyDown(virtualKey, kernel::Now());
        device::SendKeyDown(virtualKey);
    }
    void KeyUp(BYTE virtualKey) {
        if (recorder_)
            recorder_->KeyUp(virtualKey, kernel::Now());
        device::SendKeyUp(virtualKey);
    }

    void OnMouseDown(int x, int y) {
        if (x < 0 || y < 0)
            return;
        const int button = screen_.ButtonAt(x, y);
        if (button >= 0) {
            pressedButton_ = button;
            KeyDown(kCaseButtons[static_cast<std::size_t>(button)].virtualKey);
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

    void OnMouseMove(int x, int y) {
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
            device_.StylusDown(stylusX_, stylusY_);
        }
        device_.StylusMove(x, y);
        dragX_ = x;
        dragY_ = y;
    }

    void OnMouseUp(int x, int y) {
        if (pressedButton_ >= 0) {
            KeyUp(kCaseButtons[static_cast<std::size_t>(pressedButton_)].virtualKey);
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
            device_.StylusUp(dragX_, dragY_);
            return;
        }
        // A script's tap lifts the stylus where it went down: the recording keeps that point.
        if (recorder_)
            recorder_->Tap(stylusX_, stylusY_, kernel::Now());
        device_.StylusDown(stylusX_, stylusY_);
        device_.StylusUp(std::clamp(x, 0, screen_.PanelTop() - 1),
                         std::clamp(y, 0, screen_.PanelTop() - 1));
    }

    void CheckHold() {
        if (!stylusDown_ || held_ || dragging_ || Sdl().GetTicks() - stylusTime_ < kHoldMillis)
            return;
        held_ = true;
        if (recorder_)
            recorder_->TapAndHold(stylusX_, stylusY_, kernel::Now());
        device_.TapAndHold(stylusX_, stylusY_);
    }

    void Screenshot() {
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

void ReportNoDisplay(const std::string& why) {
    std::fprintf(stderr,
                 "talvo-device: no display to open a window on (%s).\n"
                 "Run it headless instead, with a script of commands:\n"
                 "  talvo-device --headless --script FILE    (see talvo-device --help)\n",
                 why.c_str());
}

// SDL's "offscreen" and "dummy" drivers draw into memory. SDL falls back on them when no display
// answers, and the window would then run unseen and never end.
bool ShowsNothing(const std::string& driver) {
    return strcasecmp(driver.c_str(), "offscreen") == 0 || strcasecmp(driver.c_str(), "dummy") == 0;
}

// Whether the user named the driver in SDL_VIDEODRIVER, a comma-separated list of drivers.
bool AskedFor(const std::string& driver) {
    const char* hint = Sdl().GetHint(SDL_HINT_VIDEODRIVER);
    std::string_view names = hint ? hint : "";
    while (!names.empty()) {
        const std::size_t comma = names.find(',');
        const std::string name(names.substr(0, comma));
        if (strcasecmp(name.c_str(), driver.c_str()) == 0)
            return true;
        names = comma == std::string_view::npos ? std::string_view() : names.substr(comma + 1);
    }
    return false;
}

// The host threads a boot starts: the fallback faces' loader and the first programs' threads.
constexpr int kBootThreads = 6;

// What SDL is told before it starts, so that the window starts in a few milliseconds.
// Environment variables first, set before any other thread runs (a variable set while another
// thread reads the environment may pull the list from under it), then SDL's hints.
void PrepareSdlEnvironment() {
    // Without a session bus, libdbus would launch one for SDL's input-method and screen-saver
    // calls, a process forked at every start. An address with no known transport makes those
    // calls fail at once; a desktop session that has a bus sets the variable, and keeps it.
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);
    // With no input method named, Xlib's own one reads and compiles the locale's whole Compose
    // table when SDL starts, over ten milliseconds, for dead keys and compose sequences that the
    // device's keyboard has no use for. An input-method server that no one runs leaves SDL
    // without one: typed text still comes, each key's characters looked up by Xlib. A user who
    // names an input method (XMODIFIERS=@im=none is Xlib's own, with the Compose table) keeps it.
    setenv("XMODIFIERS", "@im=talvo-device-none", 0);
}

void PrepareSdlHints() {
    // The window's surface is copied to the screen by the X server (shared memory), not through
    // an OpenGL texture: for a 240x320 picture a GL context only costs start-up time and threads.
    Sdl().SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    Sdl().SetHint(SDL_HINT_RENDER_DRIVER, "software");
    // Without a Wayland display named, SDL's Wayland driver would still try the default one and
    // its library print an error of its own when there is no session folder; the window then
    // needs an X display, and says so once when there is none.
    if (!std::getenv("SDL_VIDEODRIVER") && !std::getenv("WAYLAND_DISPLAY"))
        Sdl().SetHint(SDL_HINT_VIDEODRIVER, "x11");
}

// The device's boot, on a thread of its own, while SDL loads, starts and makes the window on the
// main thread: the two take about as long. A device is only booted when there is a display to
// show it (without one talvo-device says how to run headless and leaves the folder alone), so
// the thread boots only once the main thread has found one (Go), and never after Cancel. Before
// that it draws the window's panel, and after the boot it composes the device's first frame
// into the canvas. Nothing here calls SDL or X; and the boot uses nothing of the C library's
// locale, which SDL sets and sets back while it starts.
class BootThread {
public:
    BootThread(device::Device& device, SdlScreen& screen) : device_(device), screen_(screen) {
        thread_ = std::thread([this] { Run(); });
    }
    ~BootThread() { Cancel(); }
    BootThread(const BootThread&) = delete;
    BootThread& operator=(const BootThread&) = delete;

    // There is a display: the device boots.
    void Go() { Decide(true); }
    // No display: the device does not boot if it has not yet; waits for the thread.
    void Cancel() {
        Decide(false);
        if (thread_.joinable())
            thread_.join();
    }
    // Waits for the boot; only after Go.
    const device::BootResult& Finish() {
        if (thread_.joinable())
            thread_.join();
        return result_;
    }

private:
    void Run() {
        screen_.DrawPanel();
        {
            std::unique_lock lock(mutex_);
            decided_.wait(lock, [this] { return decision_.has_value(); });
            if (!*decision_)
                return;
        }
        result_ = device_.Boot();
        if (result_.ok)
            device_.Screen().Update();
    }

    void Decide(bool boot) {
        {
            std::lock_guard guard(mutex_);
            if (!decision_)
                decision_ = boot;
        }
        decided_.notify_one();
    }

    device::Device& device_;
    SdlScreen& screen_;
    std::mutex mutex_;
    std::condition_variable decided_;
    std::optional<bool> decision_;
    device::BootResult result_;
    std::thread thread_;
};

// The window's title names the device folder and the screen, so that two devices side by side
// can be told apart.
std::string WindowTitle(const device::Options& options) {
    std::error_code ignored;
    const std::filesystem::path absolute = std::filesystem::absolute(options.folder, ignored);
    return "talvo-device - " + (absolute.empty() ? options.folder : absolute).string() + " (" +
           std::to_string(options.screen.width) + "x" + std::to_string(options.screen.height) + ")";
}

int RunWindow(const device::Options& options) {
    PrepareSdlEnvironment();
    device::DeviceConfig config;
    config.folder = options.folder;
    config.screen = options.screen;
    config.osMajorVersion = options.osMajorVersion;
    config.clock = options.clock.value_or(kernel::ClockMode::Real);
    // The screen's size and dpi must be set before the panel is measured and drawn at that dpi.
    window::SetScreen(config.screen.width, config.screen.height, config.screen.dpi);
    int code = 1;
    {
        // Destroyed in this order: the boot thread ends first, then the device (a power off),
        // then the window.
        SdlScreen screen(config.screen.width, config.screen.height);
        device::Device device(config, screen);
        BootThread boot(device, screen);
        // An X server that answers is a display: the device boots while SDL is loaded and
        // started on it (loading SDL and the libraries it is linked to is a third of the
        // window's start). The connection is closed once SDL has its own.
        XServerConnection display;
        if (display.Answered()) {
            // While SDL's libraries are loaded no thread can be made, so the threads the boot
            // starts its programs on are made first.
            kernel::host_threads::Reserve(kBootThreads);
            boot.Go();
        }
        std::string missing;
        if (!OpenSdl(missing)) {
            // A boot under way ends as the device powers off.
            boot.Cancel();
            ReportNoDisplay(missing);
            return 1;
        }
        PrepareSdlHints();
        const int started = Sdl().Init(SDL_INIT_VIDEO);
        display.Close();
        if (started != 0) {
            boot.Cancel();
            const char* named = std::getenv("DISPLAY");
            if (!named || !*named)
                ReportNoDisplay("DISPLAY is not set");
            else if (!display.Answered())
                ReportNoDisplay(std::string("the X display ") + named + " does not answer");
            else
                ReportNoDisplay(Sdl().GetError());
            return 1;
        }
        const char* current = Sdl().GetCurrentVideoDriver();
        const std::string driver = current ? current : "";
        if (ShowsNothing(driver) && !AskedFor(driver)) {
            boot.Cancel();
            Sdl().Quit();
            ReportNoDisplay("SDL found only its \"" + driver +
                            "\" video driver, which shows nothing");
            return 1;
        }
        boot.Go();
        std::string error;
        const bool opened = screen.Open(WindowTitle(options), options.scale, error);
        const device::BootResult result = boot.Finish();
        // The recording's place is checked before the window is shown, so that a session is not
        // done in vain; its time starts with the booted device's clock.
        device::SessionRecorder recorder;
        std::string recordError;
        const bool refused = opened && result.ok && options.record &&
                             !recorder.Open(*options.record, config.screen, config.osMajorVersion,
                                            kernel::Now(), recordError);
        if (refused) {
            std::fprintf(stderr, "talvo-device: %s\n", recordError.c_str());
        } else if (!opened) {
            std::fprintf(stderr, "talvo-device: cannot open the window: %s\n", error.c_str());
        } else {
            if (!result.report.empty())
                std::fprintf(stderr, "talvo-device: %s\n", result.report.c_str());
            if (result.ok) {
                // Set once the boot is over: the loop composes what the boot drew when it starts,
                // and each time the device goes idle after that.
                // Shared with the observer, which the device may still call as it powers off.
                const auto waker = std::make_shared<FrameWaker>(Sdl().RegisterEvents(1),
                                                                XConnectionOf(screen.Window()));
                device.SetIdleObserver([waker] {
                    if (WindowFrontend::FramePending().exchange(true))
                        return;
                    waker->Wake();
                });
                std::printf("talvo-device: running the device in %s\n",
                            options.folder.string().c_str());
                std::fflush(stdout);
                const bool recording = recorder.IsOpen();
                {
                    WindowFrontend frontend(device, screen, *waker,
                                            recording ? &recorder : nullptr);
                    code = frontend.Run();
                }
                if (recording) {
                    if (recorder.Finish(kernel::Now(), error)) {
                        std::printf("talvo-device: the session is in %s\n",
                                    options.record->string().c_str());
                    } else {
                        std::fprintf(stderr, "talvo-device: %s\n", error.c_str());
                        code = 1;
                    }
                }
            }
        }
    }
    Sdl().Quit();
    return code;
}

} // namespace

int main(int argc, char** argv) {
    const device::ParsedOptions parsed =
        device::ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "talvo-device: %s (see talvo-device --help)\n", parsed.error.c_str());
        return 2;
    }
    const device::Options& options = parsed.options;
    if (options.help) {
        std::fputs(device::UsageText().c_str(), stdout);
        return 0;
    }
    // "\Program Files\Talvo\talvo.exe" of the device runs the program itself.
    RegisterTalvoProgram();
    if (options.headless)
        return device::RunHeadless(options, std::cout, std::cerr);
    if (options.script)
        std::fprintf(stderr, "talvo-device: the script is read only with --headless\n");
    return RunWindow(options);
}
