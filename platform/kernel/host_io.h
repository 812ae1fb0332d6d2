// The host calls that change files on the host's disk (writes, renames, flushes), counted in one
// place so that a test can make any one of them fail as a full disk would, and the names of the
// temporary files whole-file replacements are written to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace kernel::host_io {

// As ::write, ::fsync, ::renameat and ::renameat2; each call is one step. A failed step sets
// errno as the host call would.
ssize_t Write(int fd, const void* data, std::size_t size);
int Flush(int fd);
int RenameAt(int fromFolder, const char* from, int toFolder, const char* to);
int RenameAt2(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags);

// Replaces the host file path with bytes: a temporary file of its own beside it (a unique name),
// written and flushed, then renamed over it and the folder flushed, every step counted. A crash
// leaves either the old file or the new one; a failure removes the temporary, keeps the old file
// and sets errno.
bool ReplaceFile(const std::filesystem::path& path, std::string_view bytes);

// A name for a temporary file beside the one it will replace: "~tmp", the host process id, a
// counter and a random number, then ".tmp". Two writers in one process or in two processes on
// the same folder never get the same name.
std::string TemporaryName();
bool IsTemporaryName(std::string_view name);

// Test hook: the nth step from now (1 is the next one) fails with ENOSPC, once; 0 disarms. The
// count covers every thread.
void FailStep(std::uint64_t nth);
// Test hook: the process ends at once (exit status kExitedAtStep, nothing flushed, no destructor
// run) when it comes to its nth step from now, before taking it, as a process killed there would;
// 0 disarms. For a test's child process.
constexpr int kExitedAtStep = 86;
void ExitAtStep(std::uint64_t nth);
// The steps taken so far, and how many armed failures have fired.
std::uint64_t StepsTaken();
std::uint64_t FailuresInjected();

} // namespace kernel::host_io
