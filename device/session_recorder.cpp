// The window's session as a script: each line is written when what it stands for is complete
// (a key when it comes up, a run of typed text when something else happens), with the device
// time that passed before it as a wait line.
#include "device/session_recorder.h"

#include "device/keys.h"
#include "platform/text/wide.h"

#include <algorithm>
#include <system_error>

namespace device {

bool SessionRecorder::Open(const std::filesystem::path& path, std::uint64_t start,
                           std::string& error) {
    path_ = path;
    partial_ = path;
    partial_ += ".recording";
    out_.open(partial_, std::ios::binary | std::ios::trunc);
    if (!out_) {
        error = "cannot write the recording " + partial_.string();
        return false;
    }
    last_ = start;
    Line("# A session recorded in the talvo-device window; replay it with");
    Line("#   talvo-device --headless --device DIR --script " + path.filename().string());
    return true;
}

void SessionRecorder::Line(const std::string& line) {
    if (!out_.is_open())
        return;
    out_ << line << '\n';
    // Each line goes out at once, so that a session that ends badly keeps what it did.
    out_.flush();
}

void SessionRecorder::WaitUntil(std::uint64_t now) {
    if (now <= last_)
        return;
    Line("wait " + std::to_string(now - last_));
    last_ = now;
}

void SessionRecorder::FlushHeldKey() {
    if (!held_)
        return;
    WaitUntil(held_->since);
    Line("down " + KeyName(held_->virtualKey));
    held_.reset();
}

void SessionRecorder::FlushText() {
    if (text_.empty())
        return;
    Line("type " + WideToUtf8(text_));
    text_.clear();
    last_ = std::max(last_, textAt_);
}

void SessionRecorder::KeyDown(BYTE virtualKey, std::uint64_t now) {
    FlushText();
    FlushHeldKey();
    held_ = HeldKey{virtualKey, now};
}

void SessionRecorder::KeyUp(BYTE virtualKey, std::uint64_t now) {
    FlushText();
    if (held_ && held_->virtualKey == virtualKey) {
        // Down and up with nothing between: one press, held as long as the user held it.
        const std::uint64_t since = held_->since;
        held_.reset();
        WaitUntil(since);
        const std::uint64_t millis = now > since ? now - since : 0;
        Line(millis == 0 ? "press " + KeyName(virtualKey)
                         : "hold " + KeyName(virtualKey) + " " + std::to_string(millis));
        last_ = std::max(last_, now);
        return;
    }
    FlushHeldKey();
    WaitUntil(now);
    Line("up " + KeyName(virtualKey));
}

void SessionRecorder::Tap(int x, int y, std::uint64_t now) {
    FlushText();
    FlushHeldKey();
    WaitUntil(now);
    Line("tap " + std::to_string(x) + " " + std::to_string(y));
}

void SessionRecorder::TapAndHold(int x, int y, std::uint64_t now) {
    FlushText();
    FlushHeldKey();
    WaitUntil(now);
    Line("taphold " + std::to_string(x) + " " + std::to_string(y));
}

void SessionRecorder::Type(char16_t character, std::uint64_t now) {
    // The window types no control characters; a line could not hold a line end anyway.
    if (character < 0x20 || character == 0x7F)
        return;
    FlushHeldKey();
    if (text_.empty())
        WaitUntil(now);
    text_ += character;
    textAt_ = now;
}

void SessionRecorder::Shot(const std::string& fileName, std::uint64_t now) {
    FlushText();
    FlushHeldKey();
    WaitUntil(now);
    Line("shot " + fileName);
}

bool SessionRecorder::Finish(std::uint64_t now, std::string& error) {
    if (!out_.is_open()) {
        error = "no recording is open";
        return false;
    }
    FlushText();
    FlushHeldKey();
    WaitUntil(now);
    out_.close();
    if (!out_) {
        error = "cannot write the recording " + partial_.string();
        return false;
    }
    std::error_code failed;
    std::filesystem::rename(partial_, path_, failed);
    if (failed) {
        error = "cannot put the recording in place as " + path_.string() + ": " + failed.message();
        return false;
    }
    return true;
}

} // namespace device
