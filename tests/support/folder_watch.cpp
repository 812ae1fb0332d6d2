// Host folder events for tests, through inotify.
#include "tests/support/folder_watch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cstring>

namespace testing_support {

FolderWatch::FolderWatch() : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}

FolderWatch::~FolderWatch() {
    if (fd_ >= 0)
        ::close(fd_);
}

bool FolderWatch::Watch(const std::filesystem::path& folder) {
    if (fd_ < 0)
        return false;
    const int watch = ::inotify_add_watch(fd_, folder.c_str(),
                                          IN_ACCESS | IN_OPEN | IN_CREATE | IN_MOVED_TO |
                                              IN_MOVED_FROM | IN_DELETE | IN_ONLYDIR);
    if (watch < 0)
        return false;
    watches_.emplace_back(watch, folder);
    return true;
}

std::vector<FolderWatch::Happening> FolderWatch::Take() {
    std::vector<Happening> happenings;
    alignas(inotify_event) char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = fd_ < 0 ? -1 : ::read(fd_, buffer, sizeof buffer);
        if (got <= 0)
            break;
        for (ssize_t at = 0; at < got;) {
            inotify_event event;
            std::memcpy(&event, buffer + at, sizeof event);
            const char* name = buffer + at + sizeof event;
            for (const auto& [watch, folder] : watches_) {
                if (watch == event.wd)
                    happenings.push_back(Happening{
                        folder, event.len > 0 ? std::string(name) : std::string(), event.mask});
            }
            at += static_cast<ssize_t>(sizeof event + event.len);
        }
    }
    return happenings;
}

std::vector<std::filesystem::path> FolderWatch::Listed(const std::vector<Happening>& happenings) {
    std::vector<std::filesystem::path> listed;
    for (const Happening& happening : happenings) {
        if (happening.name.empty() && (happening.mask & IN_ACCESS) && (happening.mask & IN_ISDIR))
            listed.push_back(happening.folder);
    }
    return listed;
}

std::vector<std::string> FolderWatch::Created(const std::vector<Happening>& happenings,
                                              const std::filesystem::path& folder) {
    std::vector<std::string> created;
    for (const Happening& happening : happenings) {
        if (happening.folder == folder && (happening.mask & IN_CREATE))
            created.push_back(happening.name);
    }
    return created;
}

} // namespace testing_support
