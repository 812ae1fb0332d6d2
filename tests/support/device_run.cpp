// Starting host programs for the tests, and talvo-device runs on a device folder.
#include "tests/support/device_run.h"

#include <algorithm>
#include <array>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Starts host programs with fork and exec for the tests. RunProgram waits for the end and collects
// the output, while BackgroundProgram leaves its child running until Stop. Both build a Launch
// before they fork, and the child then goes straight into Launch::Exec. DeviceFolder puts together
// talvo-device command lines for RunProgram, and VirtualDisplay keeps an Xvfb running in the
// background and hands its display number to xdotool through DISPLAY.
extern char** environ;

namespace testing_support {
namespace {

// Everything the child needs, built before fork: the test runs threads of its own, so between
// fork and exec the child may only make calls that allocate nothing.
class Launch {
public:
    explicit Launch(const ProgramStart& start) : folder_(start.folder.string()) {
        for (const std::string& argument : start.arguments)
            arguments_.push_back(argument);
        for (char** variable = environ; *variable; ++variable) {
            const std::string_view entry(*variable);
            const std::string_view name = entry.substr(0, entry.find('='));
            // Inherited entries that are also in start.set are dropped here, so that no name
            // appears twice. A name in both lists ends up set, because start.set is added
            // afterwards without a check.
            if (!Unset(start, name) && !Replaced(start, name))
                environment_.emplace_back(entry);
        }
        for (const std::string& variable : start.set)
            environment_.push_back(variable);
        // Pointers are taken only once the vector is complete. A later push_back could move the
        // strings and leave the pointers dangling.
        for (std::string& argument : arguments_)
            argv_.push_back(argument.data());
        argv_.push_back(nullptr);
        for (std::string& variable : environment_)
            envp_.push_back(variable.data());
        envp_.push_back(nullptr);
    }

    // In the child: the standard descriptors, the folder, then the program.
    [[noreturn]] void Exec(int out, int err, int keepFd) const {
        const int input = open("/dev/null", O_RDONLY);
        // dup2 leaves close-on-exec off on the copies, so 0, 1 and 2 survive the exec though the
        // pipe ends themselves do not.
        dup2(input, 0);
        dup2(out, 1);
        dup2(err, 2);
        // Closes what the test process had open. A stray copy of a pipe's write end in this child
        // would keep its reader from ever seeing the end.
        for (int fd = 3; fd < 1024; ++fd)
            if (fd != keepFd)
                close(fd);
        if (!folder_.empty() && chdir(folder_.c_str()) != 0)
            _exit(127);
        // The program is looked up in the PATH of the test process, not in one given through
        // start.set.
        execvpe(argv_[0], argv_.data(), envp_.data());
        // Reached only when exec fails. _exit skips the exit handlers and the stdio buffers copied
        // from the test process.
        _exit(127);
    }

private:
    static bool Unset(const ProgramStart& start, std::string_view name) {
        return std::find(start.unset.begin(), start.unset.end(), name) != start.unset.end();
    }
    // Compares whole names up to "=": "DISPLAY=:5" replaces "DISPLAY=:0" but leaves "DISPLAY_X=1"
    // alone.
    static bool Replaced(const ProgramStart& start, std::string_view name) {
        return std::any_of(start.set.begin(), start.set.end(), [name](const std::string& entry) {
            return std::string_view(entry).substr(0, entry.find('=')) == name;
        });
    }

    std::string folder_;
    std::vector<std::string> arguments_;
    std::vector<std::string> environment_;
    // Point into arguments_ and environment_, which must not change once these are filled.
    std::vector<char*> argv_;
    std::vector<char*> envp_;
};

// A program ended by a signal has no exit code and gives -1.
int ExitCodeOf(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

ProgramRun RunProgram(const ProgramStart& start, std::chrono::milliseconds limit) {
    ProgramRun run;
    if (start.arguments.empty())
        return run;
    const Launch launch(start);
    int outPipe[2], errPipe[2];
    if (pipe2(outPipe, O_CLOEXEC) != 0)
        return run;
    if (pipe2(errPipe, O_CLOEXEC) != 0) {
        close(outPipe[0]);
        close(outPipe[1]);
        return run;
    }
    const pid_t pid = fork();
    if (pid == 0)
        launch.Exec(outPipe[1], errPipe[1], start.keepFd);
    // The parent must give up its write ends, or the reads below would never reach the end of the
    // output.
    close(outPipe[1]);
    close(errPipe[1]);

    // Both pipes are read as the program writes, so that it never blocks on a full one.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::array<pollfd, 2> pipes{pollfd{outPipe[0], POLLIN, 0}, pollfd{errPipe[0], POLLIN, 0}};
    std::array<std::string*, 2> texts{&run.out, &run.err};
    // After a failed fork there is nothing to read; the pipes are closed and the default exit code
    // of -1 is returned.
    int openPipes = pid > 0 ? 2 : 0;
    // Runs until both pipes are closed at the far end, so a process the program leaves behind with
    // its output open also holds the loop, up to the limit.
    while (openPipes > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            run.timedOut = true;
            break;
        }
        // An interrupted poll is simply repeated, with the time left worked out anew.
        if (poll(pipes.data(), pipes.size(), static_cast<int>(left.count())) < 0)
            continue;
        for (std::size_t i = 0; i < pipes.size(); ++i) {
            // A hang-up may come without POLLIN. It still has to lead to a read, whose result of 0
            // closes the pipe.
            if (pipes[i].fd < 0 || !(pipes[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            char buffer[4096];
            const ssize_t got = read(pipes[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                texts[i]->append(buffer, static_cast<std::size_t>(got));
                continue;
            }
            close(pipes[i].fd);
            // poll ignores negative descriptors, so the finished pipe can stay in the array.
            pipes[i].fd = -1;
            --openPipes;
        }
    }
    for (const pollfd& stream : pipes)
        if (stream.fd >= 0)
            close(stream.fd);
    if (pid <= 0)
        return run;
    if (run.timedOut)
        kill(pid, SIGKILL);
    int status = 0;
    // Also collects a killed child, so that no zombie is left.
    waitpid(pid, &status, 0);
    run.exitCode = run.timedOut ? -1 : ExitCodeOf(status);
    return run;
}

BackgroundProgram::BackgroundProgram(const ProgramStart& start) {
    if (start.arguments.empty())
        return;
    const Launch launch(start);
    const int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
    pid_ = fork();
    if (pid_ == 0)
        launch.Exec(nowhere, nowhere, start.keepFd);
    close(nowhere);
}

BackgroundProgram::~BackgroundProgram() {
    Stop();
}

// Can be called again: once pid_ is 0 it returns the stored code, which lets the destructor follow
// an explicit Stop.
int BackgroundProgram::Stop() {
    if (pid_ <= 0)
        return exitCode_;
    kill(pid_, SIGTERM);
    // 100 rounds of 50 ms give the program about five seconds to end.
    for (int i = 0; i < 100; ++i) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            exitCode_ = ExitCodeOf(status);
            pid_ = 0;
            return exitCode_;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // After a kill exitCode_ keeps its initial -1.
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = 0;
    return exitCode_;
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string ReadHostFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool HaveProgram(const std::string& name) {
    // The name is passed as $0 and not pasted into the command, so the shell does not interpret
    // characters in it.
    return RunProgram({.arguments = {"sh", "-c", "command -v \"$0\"", name}}).exitCode == 0;
}

bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        // Looked at only after a failed check, so the condition is tried at least once even with a
        // limit of zero.
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

DeviceFolder::DeviceFolder(std::filesystem::path binary, std::string_view settings)
    : binary_(std::move(binary)) {
    if (!settings.empty())
        host_.WriteFile("device/registry.reg", "Windows Registry Editor Version 5.00\n\n"
                                               "[HKEY_CURRENT_USER\\software\\Osmik]\n" +
                                                   std::string(settings));
}

ProgramStart DeviceFolder::Start(const std::vector<std::string>& options) const {
    ProgramStart start{.arguments = {binary_.string(), "--device", Folder().string()}};
    start.arguments.insert(start.arguments.end(), options.begin(), options.end());
    return start;
}

ProgramRun DeviceFolder::Run(const std::string& script,
                             const std::vector<std::string>& options) const {
    // Each call writes the same script.txt, so it holds the script of the latest Run.
    host_.WriteFile("script.txt", script);
    return RunFile(HostFile("script.txt"), options);
}

ProgramRun DeviceFolder::RunFile(const std::filesystem::path& script,
                                 const std::vector<std::string>& options) const {
    std::vector<std::string> headless = {"--headless", "--script", script.string()};
    headless.insert(headless.end(), options.begin(), options.end());
    ProgramStart start = Start(headless);
    start.folder = Host();
    return RunProgram(start);
}

VirtualDisplay::VirtualDisplay() {
    // Each early return leaves number_ empty, which Ready() reports as false.
    if (!HaveProgram("Xvfb") || !HaveProgram("xdotool"))
        return;
    // Xvfb picks a free display and writes its number to the pipe.
    int pipeFds[2];
    // Made without close-on-exec, because Xvfb has to inherit the write end, which keepFd spares
    // from the closing in Exec.
    if (pipe(pipeFds) != 0)
        return;
    server_ = std::make_unique<BackgroundProgram>(
        ProgramStart{.arguments = {"Xvfb", "-displayfd", std::to_string(pipeFds[1]), "-screen", "0",
                                   "800x1000x24", "-nolisten", "tcp"},
                     .keepFd = pipeFds[1]});
    // With this copy closed, an Xvfb that dies ends the loop below at once instead of after the
    // wait of ten seconds.
    close(pipeFds[1]);
    std::string number;
    pollfd readable{pipeFds[0], POLLIN, 0};
    // Takes one byte at a time up to the line end: "7" and a newline give number_ "7" and so
    // "DISPLAY=:7".
    while (poll(&readable, 1, 10000) > 0) {
        char c = 0;
        if (read(pipeFds[0], &c, 1) != 1 || c == '\n')
            break;
        number += c;
    }
    close(pipeFds[0]);
    number_ = number;
}

ProgramRun VirtualDisplay::Xdotool(std::vector<std::string> arguments) const {
    arguments.insert(arguments.begin(), "xdotool");
    return RunProgram({.arguments = std::move(arguments), .set = {Variable()}});
}

} // namespace testing_support
