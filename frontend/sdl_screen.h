// The talvo-device window as a screen back end: the device's frame above its case buttons.
#pragma once

#include "device/screen.h"
#include "platform/gdi/pixel_buffer.h"
#include "platform/types.h"
#include "platform/window/window_manager.h"

#include <SDL.h>

#include <optional>
#include <string>

namespace frontend {

// The buttons below the screen, three rows of five, at 96 dpi.
constexpr int kButtonColumns = 5;
constexpr int kButtonRows = 3;
constexpr int kButtonRowHeight = 22;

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
    bool Open(const std::string& title, std::optional<int> chosen, std::string& error);

    // The buttons are drawn with the device's own text, so that they match its look: all of
    // them once, and one again when the pointer comes onto it or leaves it.
    void DrawPanel();

    // Shows the PC key of the button under the pointer (-1: none) instead of its label. On the
    // window's thread, once the window is shown.
    void HoverButton(int button);

    ~SdlScreen() override;

    void Present(const gdi::PixelBuffer& frame) override;

    // Maps the window with the first complete frame once the device has presented one. On the
    // window's thread.
    void ShowWhenFramed();

    // Shows the whole canvas again: after the window was uncovered or resized.
    void Show();

    // A window position in device pixels, or -1 outside the device's picture.
    int DeviceX(int x) const;
    int DeviceY(int y) const;
    int PanelTop() const { return height_; }
    int Width() const { return width_; }
    SDL_Window* Window() const { return window_; }
    // The case button under a point of the panel (device pixels), or -1.
    int ButtonAt(int x, int y) const;
    // The device key of a case button.
    static BYTE ButtonKey(int button);

private:
    // A button's cell on the canvas, in device pixels.
    SDL_Rect ButtonCell(int i) const;

    void DrawButton(int i, bool hovered);

    // The largest whole scale that fits the window, centred.
    void Place(int windowWidth, int windowHeight);

    // Copies a part of the canvas (device pixels) to the window and shows that part.
    void Copy(SDL_Rect part);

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

} // namespace frontend
