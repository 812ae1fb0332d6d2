// The device's screen: back ends that show a frame, and the compositor that makes the frames.
#pragma once

#include "device/soft_key_bar.h"
#include "platform/gdi/pixel_buffer.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace device {

// Where finished frames go: a pixel buffer for headless runs, a host window for the SDL front
// end. Present is called only when the frame changed.
class ScreenBackend {
public:
    virtual ~ScreenBackend() = default;
    virtual void Present(const gdi::PixelBuffer& frame) = 0;
};

// Keeps the last frame; nothing is shown.
class HeadlessScreen : public ScreenBackend {
public:
    void Present(const gdi::PixelBuffer& frame) override {
        frame_ = frame;
        ++presented_;
    }
    const gdi::PixelBuffer& Frame() const { return frame_; }
    std::uint64_t PresentedFrames() const { return presented_; }

private:
    gdi::PixelBuffer frame_;
    std::uint64_t presented_ = 0;
};

// Screen sizes the device offers.
struct ScreenMode {
    int width = 240;
    int height = 320;
    int dpi = 96;
};
// "240x320" or "480x640"; nothing for any other text.
std::optional<ScreenMode> ParseScreenMode(std::string_view text);

// Composes the windows and the device's strips (taskbar on top, soft-key bar at the bottom)
// into one frame, only when something on the screen changed.
class Compositor {
public:
    explicit Compositor(ScreenBackend& backend);

    // Makes a new frame when the windows or the strips changed since the last one, and presents
    // it unless it shows exactly what the last presented frame showed; true when it presented.
    // force makes and presents a frame in any case.
    bool Update(bool force = false);
    // The frame presented last.
    const gdi::PixelBuffer& Frame() const { return presented_; }

    // With the real clock, the host milliseconds until the taskbar's time of day shows another
    // minute: the one change of the strips that no device thread makes. Nothing with the virtual
    // clock, which moves only while the device runs.
    std::optional<std::uint64_t> MillisUntilClockChange() const;

    // The strips' areas, in screen pixels.
    RECT TaskbarRect() const;
    RECT SoftKeyBarRect() const;
    // The Done button's cell in the taskbar, where it shows when the window in front has one.
    RECT DoneButtonRect() const;

private:
    // Everything the strips show; a frame is made when it differs from the last one.
    struct StripState {
        HWND window = nullptr;
        WideStr title;
        bool done = false;
        std::vector<shell::SoftKeyBar::Button> keys;
        WideStr time;
        int volume = 0;
        int backlight = 0;
        bool operator==(const StripState& other) const;
    };
    StripState ReadStripState() const;
    void DrawTaskbar(HDC dc, const StripState& state);
    void DimForBacklight(int powerState);

    // Draws the strips into frame_, or copies them from the last frame that drew them when
    // they show the same.
    void PutStrips();

    ScreenBackend& backend_;
    // The frame being made. Each frame covers every pixel, so the buffer of the frame presented
    // before is made again into the next one.
    gdi::PixelBuffer frame_;
    // What the back end shows, so that a frame drawn again with the same pixels (a window
    // repainted without a change) is not presented twice.
    gdi::PixelBuffer presented_;
    // The strips' pixels as drawn for drawnStrips_ (the rest of the buffer is unused).
    gdi::PixelBuffer stripPixels_;
    std::optional<StripState> drawnStrips_;
    std::uint64_t generation_ = 0;
    std::uint64_t menuBarGeneration_ = 0;
    StripState strips_;
    SoftKeyBarView keys_;
    bool composed_ = false;
};

// Writes a frame as a PNG file on the host, replacing the file atomically. False with a reason.
bool WritePng(const gdi::PixelBuffer& frame, const std::string& hostPath, std::string& error);

} // namespace device
