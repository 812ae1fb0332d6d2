// The compositor: windows, taskbar and soft-key bar into one frame.
#include "device/screen.h"

#include "device/paint_helpers.h"
#include "device/tray.h"
#include "device/wall_clock.h"
#include "platform/gdi/picture.h"
#include "platform/gdi/surface_dc.h"
#include "platform/kernel/scheduler.h"
#include "platform/shell/full_screen.h"
#include "platform/shell/power.h"
#include "platform/shell/screen_areas.h"
#include "platform/window/window_manager.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace device {
namespace {

// Builds the device's picture and hands it to the backend only when it has changed. Update
// compares generation counters and the state of the bars with the last run, then composes the
// windows, lays the taskbar and soft-key bar over them, adds the topmost windows and dims the
// result. Two caches save work: the drawn bars are kept until their state changes, and the last
// presented frame is compared with the new one. Separately, a frame can be written to disk as a
// PNG.
constexpr COLORREF kTaskbarColour = RGB(0, 40, 110);

// Order counts as well as content. A button property that changes the drawing has to be compared
// here, or PutStrips would go on copying the old bar.
bool SameButtons(const std::vector<shell::SoftKeyBar::Button>& a,
                 const std::vector<shell::SoftKeyBar::Button>& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].text != b[i].text || a[i].enabled != b[i].enabled ||
            a[i].dropDown != b[i].dropDown || a[i].open != b[i].open)
            return false;
    }
    return true;
}

bool SamePixels(const gdi::PixelBuffer& a, const gdi::PixelBuffer& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height())
        return false;
    const std::size_t count =
        static_cast<std::size_t>(a.Width()) * static_cast<std::size_t>(a.Height());
    // The count is tested first because memcmp may not be given a null pointer, even for no bytes.
    // A 240x320 frame compares 76,800 pixels, or 307,200 bytes.
    return count == 0 || std::memcmp(a.Data(), b.Data(), count * sizeof(std::uint32_t)) == 0;
}

// A DC that draws on the whole frame; freed with the scope.
class FrameDc {
public:
    // The DC keeps a pointer to the frame, so the frame has to outlive this object and must not be
    // replaced meanwhile.
    explicit FrameDc(gdi::PixelBuffer& frame)
        : dc_(gdi::CreateSurfaceDC(&frame, POINT{0, 0}, frame.Bounds())) {}
    ~FrameDc() {
        if (dc_)
            DeleteDC(dc_);
    }
    FrameDc(const FrameDc&) = delete;
    FrameDc& operator=(const FrameDc&) = delete;
    HDC Get() const { return dc_; }

private:
    HDC dc_;
};

} // namespace

std::optional<ScreenMode> ParseScreenMode(std::string_view text) {
    if (text == "240x320")
        return ScreenMode{240, 320, 96};
    if (text == "480x640")
        return ScreenMode{480, 640, 192};
    return std::nullopt;
}

// Decides both whether Update may return early and whether PutStrips may reuse its pixels, so
// whatever the bars show has to be part of it.
bool Compositor::StripState::operator==(const StripState& other) const {
    return window == other.window && title == other.title && done == other.done &&
           SameButtons(keys, other.keys) && time == other.time && volume == other.volume &&
           backlight == other.backlight;
}

Compositor::Compositor(ScreenBackend& backend) : backend_(backend) {}

RECT Compositor::TaskbarRect() const {
    return RECT{0, 0, window::ScreenWidth(), shell::TaskbarHeight()};
}

RECT Compositor::SoftKeyBarRect() const {
    return shell::SoftKeyBarRect();
}

RECT Compositor::DoneButtonRect() const {
    const RECT bar = TaskbarRect();
    // At 96 dpi on a 240-pixel screen this is x 210 to 240, over the bar's full height.
    return RECT{bar.right - Px(30), bar.top, bar.right, bar.bottom};
}

// Leaves keys unset; Update adds them from the same SoftKeyBarView it later draws. With no chrome
// window the title stays empty and there is no "ok" button.
Compositor::StripState Compositor::ReadStripState() const {
    StripState state;
    state.window = ChromeWindow();
    if (state.window) {
        WCHAR title[128] = {};
        // The size includes the ending zero, so at most 127 characters of a title are kept.
        GetWindowTextW(state.window, title, 128);
        state.title = title;
        state.done = shell::HasDoneButton(state.window);
    }
    state.time = FormatTimeOfDay(CurrentWallTime());
    state.volume = DeviceVolume();
    state.backlight = static_cast<int>(shell::BacklightPowerState());
    return state;
}

// Returns true only when a frame went to the backend. With force, both the early return and the
// pixel comparison are passed over.
bool Compositor::Update(bool force) {
    // The counters are read before anything is composed. A change that arrives during the
    // composing then differs from the stored number, and the next call picks it up.
    const std::uint64_t generation = window::ScreenGeneration();
    const std::uint64_t menuBarGeneration = shell::MenuBarGeneration();
    StripState state = ReadStripState();
    SoftKeyBarView keys = CurrentSoftKeyBar();
    state.keys = keys.bar.buttons;
    if (!force && composed_ && generation == generation_ &&
        menuBarGeneration == menuBarGeneration_ && state == strips_)
        return false;
    generation_ = generation;
    menuBarGeneration_ = menuBarGeneration;
    strips_ = std::move(state);
    keys_ = std::move(keys);
    composed_ = true;

    if (frame_.Width() != window::ScreenWidth() || frame_.Height() != window::ScreenHeight())
        frame_ = gdi::PixelBuffer(window::ScreenWidth(), window::ScreenHeight());
    window::ComposeScreen(frame_);
    // The order matters: the bars cover the windows, pop-ups cover the bars, and the dimming comes
    // last to reach them all. PutStrips has saved its copy by then, so the cached bars stay
    // undimmed and are not darkened twice.
    PutStrips();
    // Pop-up menus open over the bars, as a soft-key menu sits just above the soft keys.
    window::ComposeWindowsAbove(frame_, WS_EX_TOPMOST | WS_EX_NOACTIVATE);
    DimForBacklight(strips_.backlight);
    if (!force && SamePixels(frame_, presented_))
        return false;
    // Swapping avoids a copy: presented_ now holds what the backend gets and what the next call
    // compares with, and the old buffer is reused for composing.
    std::swap(frame_, presented_);
    backend_.Present(presented_);
    return true;
}

void Compositor::PutStrips() {
    const RECT areas[] = {TaskbarRect(), SoftKeyBarRect()};
    // Copies the bar areas between two buffers, which must have the same size, as only the
    // target's is used for clamping. An area that is empty or outside the frame copies nothing.
    const auto copyAreas = [&](const gdi::PixelBuffer& from, gdi::PixelBuffer& to) {
        for (const RECT& area : areas) {
            const int left = std::clamp<int>(area.left, 0, to.Width());
            const int right = std::clamp<int>(area.right, left, to.Width());
            const int top = std::clamp<int>(area.top, 0, to.Height());
            const int bottom = std::clamp<int>(area.bottom, top, to.Height());
            for (int y = top; y < bottom; ++y)
                std::memcpy(to.Row(y) + left, from.Row(y) + left,
                            static_cast<std::size_t>(right - left) * sizeof(std::uint32_t));
        }
    };
    const bool sameSize =
        stripPixels_.Width() == frame_.Width() && stripPixels_.Height() == frame_.Height();
    // drawnStrips_ is empty until the first drawing, and a changed frame size makes the saved
    // pixels useless, so both lead to a fresh drawing.
    if (sameSize && drawnStrips_ && *drawnStrips_ == strips_) {
        copyAreas(stripPixels_, frame_);
        return;
    }
    {
        FrameDc dc(frame_);
        DrawTaskbar(dc.Get(), strips_);
        shell::DrawSoftKeyBar(keys_.bar, dc.Get(), SoftKeyBarRect());
    }
    if (!sameSize)
        stripPixels_ = gdi::PixelBuffer(frame_.Width(), frame_.Height());
    copyAreas(frame_, stripPixels_);
    drawnStrips_ = strips_;
}

std::optional<std::uint64_t> Compositor::MillisUntilClockChange() const {
    // Only the real clock gets a wake-up time. With 12,000 ms left in the minute the answer is
    // 12,020.
    if (kernel::GetClockMode() != kernel::ClockMode::Real)
        return std::nullopt;
    // A little after the turn, as std::time may read a coarse clock a few milliseconds behind.
    constexpr std::uint64_t kMargin = 20;
    return MillisUntilNextMinute() + kMargin;
}

// Lays the bar out from the right: "right" is the free edge, moved left by the button, then by the
// time. The title gets what remains.
void Compositor::DrawTaskbar(HDC dc, const StripState& state) {
    const RECT bar = TaskbarRect();
    FillColour(dc, bar, kTaskbarColour);
    // Declared before the selections, so the fonts are destroyed after the DC has its previous
    // font back.
    Font titleFont(12, true);
    Font smallFont(11, false);
    int right = bar.right - Px(4);
    if (state.done) {
        const RECT cell = DoneButtonRect();
        const int inset = Px(3);
        const RECT box{cell.left + inset, cell.top + inset, cell.right - inset,
                       cell.bottom - inset};
        FillColour(dc, box, kAccentText);
        // Filling all but the outermost pixel leaves a one-pixel outline, at either dpi.
        FillColour(dc, RECT{box.left + 1, box.top + 1, box.right - 1, box.bottom - 1},
                   kTaskbarColour);
        Selection select(dc, smallFont.Get());
        DrawLine(dc, u"ok", box, DT_CENTER | DT_VCENTER | DT_SINGLELINE, kAccentText);
        right = cell.left - Px(2);
    }
    {
        Selection select(dc, smallFont.Get());
        SIZE extent{};
        // The width is that of the selected font, so the selection has to come first.
        GetTextExtentPoint32W(dc, state.time.c_str(), static_cast<int>(state.time.size()), &extent);
        const RECT timeRect{right - extent.cx, bar.top, right, bar.bottom};
        DrawLine(dc, state.time.c_str(), timeRect, DT_RIGHT | DT_VCENTER | DT_SINGLELINE,
                 kAccentText);
        right = timeRect.left - Px(6);
    }
    // The speaker: one bar a volume step, growing to the right.
    const int step = Px(3);
    const int barBottom = bar.bottom - Px(6);
    const int left = right - kMaxVolume * step;
    for (int i = 0; i < kMaxVolume; ++i) {
        // At 96 dpi the bars are 3, 5, 7 and so on pixels high and 2 wide, with a gap of 1. Volume
        // 0 lights none.
        const int height = Px(3) + i * Px(2);
        const RECT level{left + i * step, barBottom - height, left + i * step + step - 1,
                         barBottom};
        FillColour(dc, level, i < state.volume ? kAccentText : RGB(70, 100, 160));
    }
    Selection select(dc, titleFont.Get());
    const RECT titleRect{bar.left + Px(6), bar.top, left - Px(4), bar.bottom};
    DrawLine(dc, state.title.c_str(), titleRect,
             DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS, kAccentText);
}

void Compositor::DimForBacklight(int powerState) {
    // Without its backlight the screen is still readable, only dark.
    if (powerState <= D0)
        return;
    // D1 and D2 keep 60 percent, D3 and beyond 20. White (255 a channel) becomes 153 or 51.
    const std::uint32_t keep = powerState >= D3 ? 20 : 60; // percent
    std::uint32_t* pixel = frame_.Data();
    const std::size_t count =
        static_cast<std::size_t>(frame_.Width()) * static_cast<std::size_t>(frame_.Height());
    for (std::size_t i = 0; i < count; ++i) {
        // Each channel is scaled by itself, rounding down, so none spills into its neighbour; the
        // top byte ends as zero.
        const std::uint32_t p = pixel[i];
        const std::uint32_t r = ((p >> 16) & 0xFF) * keep / 100;
        const std::uint32_t g = ((p >> 8) & 0xFF) * keep / 100;
        const std::uint32_t b = (p & 0xFF) * keep / 100;
        pixel[i] = (r << 16) | (g << 8) | b;
    }
}

bool WritePng(const gdi::PixelBuffer& frame, const std::string& hostPath, std::string& error) {
    std::string bytes;
    if (!gdi::EncodePng(frame, bytes)) {
        error = "the screen is empty";
        return false;
    }
    // The picture goes to a file beside its place and is renamed over it, so that no reader
    // sees half of one. What failed is said of the file asked for, with the system's reason.
    const std::filesystem::path target(hostPath);
    std::filesystem::path temporary = target;
    // "a.png" is first written as "a.png.partial" in the same folder, since a rename cannot cross
    // file systems.
    temporary += ".partial";
    // "made" says whether the temporary is this call's to delete. It is false until the file is
    // known to be a regular one, so something else found under that name is left alone.
    const auto fail = [&](const std::string& why, bool made) {
        error = "cannot write " + hostPath + ": " + why;
        if (made)
            ::unlink(temporary.c_str());
        return false;
    };
    // Without blocking and without following a link: a FIFO or a link in the temporary's place
    // neither holds the run up nor sends the picture elsewhere.
    const int fd = ::open(temporary.c_str(),
                          O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
    if (fd < 0)
        return fail(std::strerror(errno), false);
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return fail(temporary.string() + " is in the way and is not a regular file", false);
    }
    std::size_t done = 0;
    int why = 0;
    // A write may take only part of the data, so the loop goes on from "done". An interrupted
    // write is tried again; one that takes nothing counts as EIO, which keeps the loop from
    // running forever.
    while (done < bytes.size() && why == 0) {
        const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote > 0)
            done += static_cast<std::size_t>(wrote);
        else if (wrote == 0 || errno != EINTR)
            why = wrote == 0 ? EIO : errno;
    }
    // Closing can report a write error that came late. An earlier reason is kept, as it came
    // first.
    if (::close(fd) != 0 && why == 0)
        why = errno;
    if (why != 0)
        return fail(std::strerror(why), true);
    // Reached only with every byte written, so a failure before this leaves an existing picture as
    // it was.
    if (::rename(temporary.c_str(), target.c_str()) != 0)
        return fail(std::strerror(errno), true);
    return true;
}

} // namespace device
