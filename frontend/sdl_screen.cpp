// The talvo-device window's picture: the device's frame and the case buttons below it, copied to
// the window's surface.
#include "frontend/sdl_screen.h"

#include "device/keys.h"
#include "device/paint_helpers.h"
#include "frontend/sdl_library.h"
#include "platform/gdi/surface_dc.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

namespace frontend {
namespace {

// The buttons below the screen, three rows of five, as the device's case has them, each with the
// PC key that presses it, which the button shows while the pointer is on it.
struct CaseButton {
    const WCHAR* label;
    const WCHAR* pcKey;
    BYTE virtualKey;
};
// The order is row by row, and a button's number is its index here: OK is 7, row 1 and column 2.
// ButtonCell and ButtonAt count the same way, so moving an entry moves the button on the case.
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

} // namespace

// Makes the window hidden, for ShowWhenFramed to show. On failure, whatever was already made is
// left for the destructor to free.
bool SdlScreen::Open(const std::string& title, std::optional<int> chosen, std::string& error) {
    SDL_DisplayMode display{};
    int scale = chosen.value_or(1);
    if (!chosen && Sdl().GetDesktopDisplayMode(0, &display) == 0) {
        // Finds the largest whole scale that keeps the picture within nine tenths of the desktop
        // both ways. A picture of 240x400, buttons included, on a 1920x1080 desktop gets 2: at 3
        // it would be 1200 high, over the limit of 972.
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
    // The surface uses the canvas's own pixels without copying them, so what is drawn in the
    // canvas is there for the next blit. The canvas must keep its memory in place for as long as
    // source_ exists.
    source_ =
        Sdl().CreateRGBSurfaceWithFormatFrom(canvas_.Data(), canvas_.Width(), canvas_.Height(), 32,
                                             canvas_.Width() * 4, SDL_PIXELFORMAT_RGB888);
    if (!source_) {
        error = Sdl().GetError();
        return false;
    }
    // The window's surface (its shared memory on X11) is made now, while the device may
    // still be booting, rather than with the first frame; a resize makes it again.
    Sdl().GetWindowSurface(window_);
    return true;
}

void SdlScreen::DrawPanel() {
    for (int i = 0; i < static_cast<int>(kCaseButtons.size()); ++i)
        DrawButton(i, false);
}

// A negative number means no button. Going from 3 to 7 redraws 3 with its label and 7 with its PC
// key; before the window is shown, only the canvas changes.
void SdlScreen::HoverButton(int button) {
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

// Both pointers are still null when SDL could not be started, and the tests then keep Sdl() from
// being called before the library is open.
SdlScreen::~SdlScreen() {
    if (source_)
        Sdl().FreeSurface(source_);
    if (window_)
        Sdl().DestroyWindow(window_);
}

void SdlScreen::Present(const gdi::PixelBuffer& frame) {
    if (frame.Width() != width_ || frame.Height() != height_)
        return;
    // One copy moves all the rows, which needs frame and canvas to be equally wide. The buttons'
    // pixels further down are left as they are.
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

void SdlScreen::ShowWhenFramed() {
    if (shown_ || !framed_)
        return;
    // Set before Show, which returns at once while this is false.
    shown_ = true;
    Sdl().ShowWindow(window_);
    Show();
}

void SdlScreen::Show() {
    if (!shown_)
        return;
    // Asked for anew each time, since a resize makes SDL drop the old surface.
    SDL_Surface* surface = Sdl().GetWindowSurface(window_);
    if (!surface)
        return;
    // Comes before Copy, which reads the scale and position worked out here.
    Place(surface->w, surface->h);
    Sdl().FillRect(surface, nullptr, 0);
    Copy(SDL_Rect{0, 0, width_, height_ + panelHeight_});
}

// The range is tested before dividing because division rounds towards zero: with the picture at 40
// and a scale of 2, x = 39 would otherwise become column 0 instead of -1.
int SdlScreen::DeviceX(int x) const {
    return x < placed_.x || x >= placed_.x + placed_.w ? -1 : (x - placed_.x) / scale_;
}

// The range includes the button panel, so a result of height_ or more is a place for ButtonAt.
int SdlScreen::DeviceY(int y) const {
    return y < placed_.y || y >= placed_.y + placed_.h ? -1 : (y - placed_.y) / scale_;
}

// Takes device coordinates, and the -1 of DeviceX or DeviceY gives no button. At a width of 240, x
// = 100 is in column 2.
int SdlScreen::ButtonAt(int x, int y) const {
    if (y < height_ || y >= height_ + panelHeight_ || x < 0 || x >= width_)
        return -1;
    const int column = x * kButtonColumns / width_;
    const int row = (y - height_) / window::Scaled(kButtonRowHeight);
    return row < kButtonRows ? row * kButtonColumns + column : -1;
}

SDL_Rect SdlScreen::ButtonCell(int i) const {
    const int column = i % kButtonColumns;
    const int row = i / kButtonColumns;
    const int rowHeight = window::Scaled(kButtonRowHeight);
    // Both edges come from the full width, so neighbours meet and the last cell takes up the
    // remainder: a width of 176 gives edges at 0, 35, 70, 105, 140 and 176.
    const int left = column * width_ / kButtonColumns;
    const int right = (column + 1) * width_ / kButtonColumns;
    return SDL_Rect{left, height_ + row * rowHeight, right - left, rowHeight};
}

void SdlScreen::DrawButton(int i, bool hovered) {
    const SDL_Rect cell = ButtonCell(i);
    gdi::PixelBuffer face(cell.w, cell.h, 0x303848);
    HDC dc = gdi::CreateSurfaceDC(&face, POINT{0, 0}, face.Bounds());
    {
        // The inner block ends the font and its selection while the device context still exists.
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
    // Copied row by row, as a cell is narrower than the canvas.
    for (int y = 0; y < cell.h; ++y)
        std::memcpy(canvas_.Row(cell.y + y) + cell.x, face.Row(y),
                    static_cast<std::size_t>(cell.w) * 4);
}

void SdlScreen::Place(int windowWidth, int windowHeight) {
    const int total = height_ + panelHeight_;
    // A 500x900 window gives a 240x400 picture a scale of 2 and margins of 10 and 50. In a window
    // smaller than the picture the scale stays 1 and the offsets turn negative, cutting the
    // picture evenly at both sides.
    scale_ = std::max(1, std::min(windowWidth / width_, windowHeight / total));
    placed_ = SDL_Rect{(windowWidth - width_ * scale_) / 2, (windowHeight - total * scale_) / 2,
                       width_ * scale_, total * scale_};
}

// The part is in canvas pixels, before scaling.
void SdlScreen::Copy(SDL_Rect part) {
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
    // The blit has already clipped target to the surface, so only the area really drawn is sent to
    // the window.
    Sdl().UpdateWindowSurfaceRects(window_, &target, 1);
}

// The button must be a valid index: ButtonAt's -1 has to be ruled out first, as the array access
// does not check it.
BYTE SdlScreen::ButtonKey(int button) {
    return kCaseButtons[static_cast<std::size_t>(button)].virtualKey;
}

} // namespace frontend
