// The window's session as a script: each line is written when what it stands for is complete
// (a key when it comes up, a run of typed text when something else happens), with the device
// time that passed before it as a wait line.
#include "device/session_recorder.h"

#include "device/keys.h"
#include "platform/text/wide.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace device {
namespace {

// What a path that is not a plain file is, for a message.
std::string KindOf(std::filesystem::file_type type) {
    switch (type) {
    case std::filesystem::file_type::directory:
        return "a folder";
    case std::filesystem::file_type::fifo:
        return "a FIFO";
    case std::filesystem::file_type::symlink:
        return "a symbolic link";
    case std::filesystem::file_type::socket:
        return "a socket";
    case std::filesystem::file_type::block:
    case std::filesystem::file_type::character:
        return "a device file";
    default:
        return "not a regular file";
    }
}

// A word of the replay command as a shell reads it: quoted when it holds anything but letters,
// digits and a few marks.
std::string ShellWord(const std::string& word) {
    const bool plain = !word.empty() && std::all_of(word.begin(), word.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               std::strchr("+-./:=@_%,", c) != nullptr;
    });
    if (plain)
        return word;
    std::string quoted = "'";
    for (const char c : word)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

} // namespace

SessionRecorder::~SessionRecorder() {
    Close();
}

void SessionRecorder::Close() {
    if (fd_ < 0)
        return;
    ::close(fd_);
    fd_ = -1;
}

bool SessionRecorder::Open(const std::filesystem::path& path, const ScreenMode& screen,
                           DWORD osMajorVersion, std::uint64_t start, std::string& error) {
    Close();
    path_ = path;
    partial_ = path;
    partial_ += ".recording";
    writeError_ = 0;
    held_.reset();
    text_.clear();
    const auto fail = [&](const std::string& why) {
        error = "cannot record the session to " + path.string() + ": " + why;
        return false;
    };
    // The finished recording is renamed over `path`, which only a file can be replaced by.
    std::error_code ignored;
    const auto target = std::filesystem::status(path, ignored).type();
    if (target != std::filesystem::file_type::not_found &&
        target != std::filesystem::file_type::none && target != std::filesystem::file_type::regular)
        return fail("it is " + KindOf(target));
    const auto beside = std::filesystem::symlink_status(partial_, ignored).type();
    if (beside != std::filesystem::file_type::not_found &&
        beside != std::filesystem::file_type::none && beside != std::filesystem::file_type::regular)
        return fail(partial_.string() + " is " + KindOf(beside));
    // Without blocking and without following a link, so that a FIFO or a link put there after
    // the look above neither holds the window up nor sends the lines elsewhere.
    const int fd = ::open(partial_.c_str(),
                          O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
    if (fd < 0)
        return fail(std::strerror(errno));
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return fail(partial_.string() + " is not a regular file");
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    fd_ = fd;
    last_ = start;
    const std::string screenName =
        std::to_string(screen.width) + "x" + std::to_string(screen.height);
    const std::string version = std::to_string(osMajorVersion);
    Line("# A session recorded in the talvo-device window; replay it with");
    Line("#   talvo-device --headless --device DIR --screen " + screenName + " --os-version " +
         version + " --script " + ShellWord(path.filename().string()));
    // The replay stops here, saying which option it lacks, on a device unlike the window's:
    // every position and picture after this line is one of this screen.
    Line("device screen " + screenName + " os-version " + version);
    return true;
}

void SessionRecorder::Line(const std::string& line) {
    if (fd_ < 0 || writeError_ != 0)
        return;
    // Each line goes out at once, so that a session that ends badly keeps what it did.
    const std::string bytes = line + '\n';
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0) {
            writeError_ = wrote < 0 ? errno : EIO;
            return;
        }
        done += static_cast<std::size_t>(wrote);
    }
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
        // Down and up with nothing between: one press, held as long as the user held it. A
        // press takes no device time in the replay, so the time it was held stays in the wait
        // that follows it.
        const std::uint64_t since = held_->since;
        held_.reset();
        WaitUntil(since);
        const std::uint64_t millis = now > since ? now - since : 0;
        if (millis < kShortestHoldMillis) {
            Line("press " + KeyName(virtualKey));
            return;
        }
        Line("hold " + KeyName(virtualKey) + " " + std::to_string(millis));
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

void SessionRecorder::Drag(int x1, int y1, int x2, int y2, std::uint64_t now) {
    FlushText();
    FlushHeldKey();
    WaitUntil(now);
    Line("drag " + std::to_string(x1) + " " + std::to_string(y1) + " " + std::to_string(x2) + " " +
         std::to_string(y2));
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
    if (fd_ < 0) {
        error = "no recording is open";
        return false;
    }
    FlushText();
    FlushHeldKey();
    WaitUntil(now);
    const int closed = ::close(fd_);
    fd_ = -1;
    if (writeError_ == 0 && closed != 0)
        writeError_ = errno;
    if (writeError_ != 0) {
        // What was written stays beside the file, as after a session that ended badly.
        error = "cannot write the recording " + path_.string() + ": " + std::strerror(writeError_);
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
