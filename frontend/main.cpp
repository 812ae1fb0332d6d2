// talvo-device: the emulated Pocket PC, in an SDL window or headless with a script.
#include "app/talvo_image.h"
#include "device/device.h"
#include "device/headless.h"
#include "device/keys.h"
#include "device/options.h"
#include "device/paint_helpers.h"
#include "platform/gdi/surface_dc.h"
#include "platform/window/window_manager.h"

#include <SDL.h>

#include <array>
#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The buttons below the screen, three rows of five, as the device's case has them.
struct CaseButton {
    const WCHAR* label;
    BYTE virtualKey;
};
constexpr int kButtonColumns = 5;
constexpr int kButtonRows = 3;
constexpr int kButtonRowHeight = 22; // at 96 dpi
constexpr std::array<CaseButton, kButtonColumns * kButtonRows> kCaseButtons{{
    {u"Soft 1", VK_TSOFT1},
    {u"App 1", VK_APP1},
    {u"\u25B2", VK_UP},
    {u"App 2", VK_APP2},
    {u"Soft 2", VK_TSOFT2},
    {u"\u25C0", VK_LEFT},
    {u"App 3", VK_APP3},
    {u"OK", VK_RETURN},
    {u"App 4", VK_APP4},
    {u"\u25B6", VK_RIGHT},
    {u"Vol -", VK_TVOLUMEDOWN},
    {u"Vol +", VK_TVOLUMEUP},
    {u"\u25BC", VK_DOWN},
    {u"Rec", VK_TRECORD},
    {u"Back", VK_ESCAPE},
}};

// PC keys and the device keys they stand for.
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
};

// How long the mouse button must stay down for a tap-and-hold, in host milliseconds.
constexpr Uint32 kHoldMillis = 600;

// The SDL window as a screen back end: the device's frame above its buttons, scaled by a whole
// factor so that pixels stay crisp.
class SdlScreen : public device::ScreenBackend {
public:
    bool Open(int width, int height, std::string& error) {
        width_ = width;
        height_ = height;
        panelHeight_ = window::Scaled(kButtonRowHeight) * kButtonRows;
        SDL_DisplayMode display{};
        int scale = 1;
        if (SDL_GetDesktopDisplayMode(0, &display) == 0) {
            while ((scale + 1) * width <= display.w * 9 / 10 &&
                   (scale + 1) * (height + panelHeight_) <= display.h * 9 / 10)
                ++scale;
        }
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
        window_ =
            SDL_CreateWindow("talvo-device", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             width * scale, (height + panelHeight_) * scale, SDL_WINDOW_RESIZABLE);
        if (!window_) {
            error = SDL_GetError();
            return false;
        }
        renderer_ = SDL_CreateRenderer(window_, -1, 0);
        if (!renderer_) {
            error = SDL_GetError();
            return false;
        }
        SDL_RenderSetLogicalSize(renderer_, width, height + panelHeight_);
        SDL_RenderSetIntegerScale(renderer_, SDL_TRUE);
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                     width, height + panelHeight_);
        if (!texture_) {
            error = SDL_GetError();
            return false;
        }
        DrawPanel();
        return true;
    }

    ~SdlScreen() override {
        if (texture_)
            SDL_DestroyTexture(texture_);
        if (renderer_)
            SDL_DestroyRenderer(renderer_);
        if (window_)
            SDL_DestroyWindow(window_);
    }

    void Present(const gdi::PixelBuffer& frame) override {
        const SDL_Rect screenArea{0, 0, width_, height_};
        SDL_UpdateTexture(texture_, &screenArea, frame.Data(), frame.Width() * 4);
        Show();
    }

    void Show() {
        SDL_RenderClear(renderer_);
        SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
        SDL_RenderPresent(renderer_);
    }

    // A window position in device pixels (the renderer's logical size maps it).
    int PanelTop() const { return height_; }
    // The case button under a point of the panel, or -1.
    int ButtonAt(int x, int y) const {
        if (y < height_ || y >= height_ + panelHeight_ || x < 0 || x >= width_)
            return -1;
        const int column = x * kButtonColumns / width_;
        const int row = (y - height_) / window::Scaled(kButtonRowHeight);
        return row < kButtonRows ? row * kButtonColumns + column : -1;
    }

private:
    // The buttons are drawn once, with the device's own text so that they match its look.
    void DrawPanel() {
        gdi::PixelBuffer panel(width_, panelHeight_, 0x303848);
        HDC dc = gdi::CreateSurfaceDC(&panel, POINT{0, 0}, panel.Bounds());
        {
            device::Font font(10, true);
            device::Selection select(dc, font.Get());
            const int rowHeight = window::Scaled(kButtonRowHeight);
            for (int i = 0; i < static_cast<int>(kCaseButtons.size()); ++i) {
                const int column = i % kButtonColumns;
                const int row = i / kButtonColumns;
                const RECT cell{column * width_ / kButtonColumns, row * rowHeight,
                                (column + 1) * width_ / kButtonColumns, (row + 1) * rowHeight};
                const RECT face{cell.left + 2, cell.top + 2, cell.right - 2, cell.bottom - 2};
                device::FillColour(dc, face, RGB(88, 96, 116));
                device::DrawLine(dc, kCaseButtons[static_cast<std::size_t>(i)].label, face,
                                 DT_CENTER | DT_VCENTER | DT_SINGLELINE, RGB(240, 240, 240));
            }
        }
        DeleteDC(dc);
        const SDL_Rect panelArea{0, height_, width_, panelHeight_};
        SDL_UpdateTexture(texture_, &panelArea, panel.Data(), panel.Width() * 4);
    }

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    int panelHeight_ = 0;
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

// The window's event loop: keys and mouse into the device, a frame whenever the screen changed.
class WindowFrontend {
public:
    WindowFrontend(device::Device& device, SdlScreen& screen) : device_(device), screen_(screen) {}

    int Run() {
        SDL_StartTextInput();
        device_.Screen().Update(true);
        for (;;) {
            SDL_Event event;
            if (SDL_WaitEventTimeout(&event, 15)) {
                do {
                    if (event.type == SDL_QUIT)
                        return 0;
                    Handle(event);
                } while (SDL_PollEvent(&event));
            }
            CheckHold();
            if (!device_.HandleExitRequest())
                return 0;
            if (!device_.Screen().Update())
                continue;
        }
    }

private:
    void Handle(const SDL_Event& event) {
        switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            OnKey(event.key);
            break;
        case SDL_TEXTINPUT:
            for (const WCHAR c : Utf8ToWide(event.text.text))
                window::TypeCharacter(c);
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.button == SDL_BUTTON_LEFT)
                OnMouseDown(event.button.x, event.button.y);
            break;
        case SDL_MOUSEBUTTONUP:
            if (event.button.button == SDL_BUTTON_LEFT)
                OnMouseUp(event.button.x, event.button.y);
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                screen_.Show();
            break;
        default:
            break;
        }
    }

    void OnKey(const SDL_KeyboardEvent& key) {
        const bool down = key.type == SDL_KEYDOWN;
        if (key.keysym.sym == SDLK_F12) {
            if (down && !key.repeat)
                Screenshot();
            return;
        }
        for (const KeyMapping& mapping : kKeyMappings) {
            if (mapping.key != key.keysym.sym)
                continue;
            if (down)
                device::SendKeyDown(mapping.virtualKey);
            else
                device::SendKeyUp(mapping.virtualKey);
            return;
        }
    }

    void OnMouseDown(int x, int y) {
        const int button = screen_.ButtonAt(x, y);
        if (button >= 0) {
            pressedButton_ = button;
            device::SendKeyDown(kCaseButtons[static_cast<std::size_t>(button)].virtualKey);
            return;
        }
        if (y >= screen_.PanelTop())
            return;
        stylusDown_ = true;
        held_ = false;
        stylusX_ = x;
        stylusY_ = y;
        stylusTime_ = SDL_GetTicks();
    }

    void OnMouseUp(int x, int y) {
        if (pressedButton_ >= 0) {
            device::SendKeyUp(kCaseButtons[static_cast<std::size_t>(pressedButton_)].virtualKey);
            pressedButton_ = -1;
            return;
        }
        if (!stylusDown_)
            return;
        stylusDown_ = false;
        if (held_)
            return;
        device_.StylusDown(stylusX_, stylusY_);
        device_.StylusUp(std::min(x, screen_.PanelTop() - 1), std::min(y, screen_.PanelTop() - 1));
    }

    void CheckHold() {
        if (!stylusDown_ || held_ || SDL_GetTicks() - stylusTime_ < kHoldMillis)
            return;
        held_ = true;
        device_.TapAndHold(stylusX_, stylusY_);
    }

    void Screenshot() {
        device_.Screen().Update();
        const auto path = NextScreenshotPath(device_.Config().folder / "screenshots");
        std::string error;
        if (device::WritePng(device_.Screen().Frame(), path.string(), error))
            std::printf("talvo-device: screenshot %s\n", path.string().c_str());
        else
            std::fprintf(stderr, "talvo-device: %s\n", error.c_str());
        std::fflush(stdout);
    }

    device::Device& device_;
    SdlScreen& screen_;
    int pressedButton_ = -1;
    bool stylusDown_ = false;
    bool held_ = false;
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
    return SDL_strcasecmp(driver.c_str(), "offscreen") == 0 ||
           SDL_strcasecmp(driver.c_str(), "dummy") == 0;
}

// Whether the user named the driver in SDL_VIDEODRIVER, a comma-separated list of drivers.
bool AskedFor(const std::string& driver) {
    const char* hint = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    std::string_view names = hint ? hint : "";
    while (!names.empty()) {
        const std::size_t comma = names.find(',');
        const std::string name(names.substr(0, comma));
        if (SDL_strcasecmp(name.c_str(), driver.c_str()) == 0)
            return true;
        names = comma == std::string_view::npos ? std::string_view() : names.substr(comma + 1);
    }
    return false;
}

int RunWindow(const device::Options& options) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        ReportNoDisplay(SDL_GetError());
        return 1;
    }
    const char* current = SDL_GetCurrentVideoDriver();
    const std::string driver = current ? current : "";
    if (ShowsNothing(driver) && !AskedFor(driver)) {
        SDL_Quit();
        ReportNoDisplay("SDL found only its \"" + driver + "\" video driver, which shows nothing");
        return 1;
    }
    int code = 1;
    {
        device::DeviceConfig config;
        config.folder = options.folder;
        config.screen = options.screen;
        config.osMajorVersion = options.osMajorVersion;
        config.clock = options.clock.value_or(kernel::ClockMode::Real);
        // The screen's size and dpi must be set before the panel is drawn at that dpi.
        window::SetScreen(config.screen.width, config.screen.height, config.screen.dpi);
        SdlScreen screen;
        std::string error;
        if (!screen.Open(config.screen.width, config.screen.height, error)) {
            std::fprintf(stderr, "talvo-device: cannot open the window: %s\n", error.c_str());
        } else {
            device::Device device(config, screen);
            const device::BootResult boot = device.Boot();
            if (!boot.report.empty())
                std::fprintf(stderr, "talvo-device: %s\n", boot.report.c_str());
            if (boot.ok) {
                std::printf("talvo-device: running the device in %s\n",
                            options.folder.string().c_str());
                std::fflush(stdout);
                WindowFrontend frontend(device, screen);
                code = frontend.Run();
            }
        }
    }
    SDL_Quit();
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
