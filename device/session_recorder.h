// A session in the window, written down as a script that a headless run replays: the keys with
// how long each was held, the stylus taps, taps-and-holds and drags, the typed text, the
// screenshots, and the device time that passed between them.
#pragma once

#include "device/screen.h"
#include "platform/types.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace device {

// A key that comes up sooner than this after it went down is written as a press. No program on
// the device tells such a key from a press: the shortest hold the launcher's hotkeys take for a
// hold (its "Delay" setting) is 50 ms.
inline constexpr std::uint64_t kShortestHoldMillis = 50;

class SessionRecorder {
public:
    SessionRecorder() = default;
    // An unfinished recording stays beside the file as it was written so far.
    ~SessionRecorder();
    SessionRecorder(const SessionRecorder&) = delete;
    SessionRecorder& operator=(const SessionRecorder&) = delete;

    // Starts a recording that will become `path` when it is finished. Until then the lines go to
    // a file beside it (path + ".recording"), so that an earlier recording of that name is kept
    // until this one is whole, and a session that ends badly still leaves what it did. `screen`
    // and `osMajorVersion` are the device's: the recording names them, in its replay command
    // and in a line that refuses a replay on a device without them. `start` is the device time
    // the session begins at. Refuses, with the reason in `error`, a place where the recording
    // could not be written or put in place (a missing folder, a folder or a FIFO in the way), so
    // that the window is refused before the session starts rather than when it ends.
    bool Open(const std::filesystem::path& path, const ScreenMode& screen, DWORD osMajorVersion,
              std::uint64_t start, std::string& error);
    bool IsOpen() const { return fd_ >= 0; }

    // What the user did, each at the device time `now` (milliseconds, never going back).
    void KeyDown(BYTE virtualKey, std::uint64_t now);
    void KeyUp(BYTE virtualKey, std::uint64_t now);
    void Tap(int x, int y, std::uint64_t now);
    void TapAndHold(int x, int y, std::uint64_t now);
    // The stylus went down at x1 y1 and was lifted at x2 y2; `now` is when it was lifted.
    void Drag(int x1, int y1, int x2, int y2, std::uint64_t now);
    void Type(char16_t character, std::uint64_t now);
    // A screenshot the window took; the replay takes it as `fileName` in its own folder.
    void Shot(const std::string& fileName, std::uint64_t now);

    // Writes what is still pending, up to the device time `now`, and puts the file in place.
    bool Finish(std::uint64_t now, std::string& error);

private:
    void Line(const std::string& line);
    void Close();
    // The wait from the last line's time to `now`, when any time passed.
    void WaitUntil(std::uint64_t now);
    // A key that went down and is not up yet is written as a key of its own ("down KEY") once
    // anything else happens while it is held.
    void FlushHeldKey();
    void FlushText();

    std::filesystem::path path_;
    std::filesystem::path partial_;
    int fd_ = -1;
    // The first write that failed (an errno), after which nothing more is written: a script
    // with a line missing would replay to something else.
    int writeError_ = 0;
    std::uint64_t last_ = 0;
    struct HeldKey {
        BYTE virtualKey;
        std::uint64_t since;
    };
    std::optional<HeldKey> held_;
    // Characters typed one after another become one type line (kept in UTF-16 until then, so
    // that a pair of surrogates is written as one character).
    std::u16string text_;
    std::uint64_t textAt_ = 0;
};

} // namespace device
