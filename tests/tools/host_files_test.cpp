// The replacement of a file the host tools write: what each kind of name at OUT becomes, what a
// link's target becomes, and that nothing else is left in OUT's folder.
#include "tools/host_files.h"

#include "tests/support/device_run.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

// What stands at a name, in a form a test can compare: a file with its bytes, a link with its
// target's text, or the kind of anything else.
std::string WhatIsAt(const fs::path& path) {
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0)
        return "nothing";
    if (S_ISLNK(info.st_mode))
        return "link to " + fs::read_symlink(path).string();
    if (S_ISREG(info.st_mode))
        return "file \"" + testing_support::ReadHostFile(path) + "\"";
    if (S_ISFIFO(info.st_mode))
        return "FIFO";
    if (S_ISDIR(info.st_mode))
        return "folder";
    if (S_ISCHR(info.st_mode))
        return "character device";
    return "other";
}

// Every name below a folder, so that a temporary left anywhere in it shows.
std::vector<std::string> NamesBelow(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        names.push_back(entry.path().lexically_relative(folder).string());
    std::sort(names.begin(), names.end());
    return names;
}

struct OutKind {
    const char* name;
    // Puts what the case is about at "out.menu" in the folder; false when this machine cannot
    // (making a device node needs the right to).
    std::function<bool(const TempDir&)> make;
    // The words of the refusal besides OUT's name; empty when the write goes through.
    std::string refusal;
    std::string atOut;
    // What a link at OUT names, and what is there afterwards; empty for no link.
    std::string target;
    std::string atTarget;
    std::vector<std::string> names;
};

bool MakeLink(const TempDir& folder, const char* target, const char* name = "out.menu") {
    fs::create_symlink(target, folder.Path() / name);
    return true;
}

const std::vector<OutKind>& OutKinds() {
    static const std::vector<OutKind> kinds = {
        {"missing", [](const TempDir&) { return true; }, "", "file \"new\"", "", "", {"out.menu"}},
        {"regular",
         [](const TempDir& folder) {
             folder.WriteFile("out.menu", "old");
             return true;
         },
         "",
         "file \"new\"",
         "",
         "",
         {"out.menu"}},
        // The link's target is relative to the link's own folder, not to the working folder.
        {"link to a regular file",
         [](const TempDir& folder) {
             folder.WriteFile("target.menu", "old");
             return MakeLink(folder, "target.menu");
         },
         "",
         "link to target.menu",
         "target.menu",
         "file \"new\"",
         {"out.menu", "target.menu"}},
        {"link to a missing file",
         [](const TempDir& folder) { return MakeLink(folder, "target.menu"); },
         "",
         "link to target.menu",
         "target.menu",
         "file \"new\"",
         {"out.menu", "target.menu"}},
        {"link to a link in another folder",
         [](const TempDir& folder) {
             folder.WriteFile("target.menu", "old");
             fs::create_directory(folder.Path() / "sub");
             return MakeLink(folder, "../target.menu", "sub/next.menu") &&
                    MakeLink(folder, "sub/next.menu");
         },
         "",
         "link to sub/next.menu",
         "target.menu",
         "file \"new\"",
         {"out.menu", "sub", "sub/next.menu", "target.menu"}},
        {"link to itself",
         [](const TempDir& folder) { return MakeLink(folder, "out.menu"); },
         "symbolic links",
         "link to out.menu",
         "",
         "",
         {"out.menu"}},
        {"FIFO",
         [](const TempDir& folder) {
             return ::mkfifo((folder.Path() / "out.menu").c_str(), 0644) == 0;
         },
         "it is a named pipe (FIFO), not a regular file",
         "FIFO",
         "",
         "",
         {"out.menu"}},
        {"folder",
         [](const TempDir& folder) { return fs::create_directory(folder.Path() / "out.menu"); },
         "it is a folder, not a regular file",
         "folder",
         "",
         "",
         {"out.menu"}},
        {"link to /dev/null",
         [](const TempDir& folder) { return MakeLink(folder, "/dev/null"); },
         "it links to /dev/null, which is a character device, not a regular file",
         "link to /dev/null",
         "/dev/null",
         "character device",
         {"out.menu"}},
        {"character device",
         [](const TempDir& folder) {
             return ::mknod((folder.Path() / "out.menu").c_str(), S_IFCHR | 0666, makedev(1, 3)) ==
                    0;
         },
         "it is a character device, not a regular file",
         "character device",
         "",
         "",
         {"out.menu"}},
    };
    return kinds;
}

TEST(HostFilesTest, OutIsReplacedOnlyWhereItIsOrNamesARegularFile) {
    for (const HostTemporary temporary : {HostTemporary::Unnamed, HostTemporary::Named}) {
        for (const OutKind& kind : OutKinds()) {
            SCOPED_TRACE(std::string(kind.name) +
                         (temporary == HostTemporary::Named ? ", named temporary" : ""));
            const TempDir folder;
            if (!kind.make(folder)) {
                std::printf("skipped: %s cannot be made here\n", kind.name);
                continue;
            }
            const fs::path out = folder.Path() / "out.menu";
            const std::string error = WriteHostFileAtomically(out.string(), "new", temporary);
            if (kind.refusal.empty()) {
                EXPECT_EQ(error, "");
            } else {
                EXPECT_EQ(error.find("cannot write " + out.string() + ": "), 0u) << error;
                EXPECT_NE(error.find(kind.refusal), std::string::npos) << error;
            }
            EXPECT_EQ(WhatIsAt(out), kind.atOut);
            if (!kind.target.empty()) {
                const fs::path target = fs::path(kind.target).is_absolute()
                                            ? fs::path(kind.target)
                                            : folder.Path() / kind.target;
                EXPECT_EQ(WhatIsAt(target), kind.atTarget);
            }
            EXPECT_EQ(NamesBelow(folder.Path()), kind.names);
        }
    }
}

} // namespace
