// Journal lines as JSON, written under one lock so lines of different threads never mix.
#include "platform/kernel/journal.h"

#include "platform/kernel/scheduler.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace journal {
namespace {

std::mutex journalLock;
// Opened for appending: each line goes out in one write, so that a line is never split between
// two writes that a kill could come between.
int journalFd = -1;
// Never destroyed: detached device threads may still write while the host process ends.
std::vector<std::string>& recent = *new std::vector<std::string>;
constexpr std::size_t kRecentLimit = 10000;

void AppendQuoted(std::string& out, std::string_view text) {
    out += '"';
    for (unsigned char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20) {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\u%04x", c);
                out += escape;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    out += '"';
}

} // namespace

std::string FormatLine(std::uint64_t t, std::string_view event,
                       std::initializer_list<Field> fields) {
    std::string line = "{\"t\":" + std::to_string(t) + ",\"event\":";
    AppendQuoted(line, event);
    for (const Field& field : fields) {
        line += ',';
        AppendQuoted(line, field.key);
        line += ':';
        if (auto* text = std::get_if<std::string>(&field.value.data))
            AppendQuoted(line, *text);
        else if (auto* number = std::get_if<std::int64_t>(&field.value.data))
            line += std::to_string(*number);
        else
            line += std::get<bool>(field.value.data) ? "true" : "false";
    }
    line += '}';
    return line;
}

bool Open(const std::filesystem::path& file, std::string* error) {
    std::lock_guard guard(journalLock);
    if (journalFd >= 0)
        ::close(journalFd);
    journalFd = -1;
    auto fail = [&](const std::string& why) {
        if (error)
            *error = "cannot open the journal " + file.string() + ": " + why;
        return false;
    };
    // Non-blocking, so that opening a FIFO never waits for a reader.
    const int fd = ::open(file.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0644);
    if (fd < 0)
        return fail(std::strerror(errno));
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return fail("not a regular file");
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // A line cut short by a power loss is ended, so that the next line starts on its own.
    if (info.st_size > 0) {
        char last = '\n';
        if (::pread(fd, &last, 1, info.st_size - 1) == 1 && last != '\n') {
            const ssize_t written = ::write(fd, "\n", 1);
            static_cast<void>(written);
        }
    }
    journalFd = fd;
    return true;
}

void Close() {
    std::lock_guard guard(journalLock);
    if (journalFd >= 0)
        ::close(journalFd);
    journalFd = -1;
}

void Write(std::string_view event, std::initializer_list<Field> fields) {
    std::string line = FormatLine(kernel::Now(), event, fields);
    std::lock_guard guard(journalLock);
    if (journalFd >= 0) {
        line += '\n';
        const char* next = line.data();
        std::size_t left = line.size();
        while (left > 0) {
            const ssize_t written = ::write(journalFd, next, left);
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                break;
            next += written;
            left -= static_cast<std::size_t>(written);
        }
        line.pop_back();
    }
    if (recent.size() >= kRecentLimit)
        recent.erase(recent.begin(), recent.begin() + kRecentLimit / 2);
    recent.push_back(std::move(line));
}

std::vector<std::string> Recent() {
    std::lock_guard guard(journalLock);
    return recent;
}

void ClearRecent() {
    std::lock_guard guard(journalLock);
    recent.clear();
}

} // namespace journal
