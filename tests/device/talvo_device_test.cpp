// The talvo-device program itself: a headless run from a script, and the window under Xvfb.
#include "platform/gdi/picture.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

const char* kBinary = TALVO_DEVICE_BINARY;

std::string ReadHostFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string Shell(const std::string& text) {
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

struct RunResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Starts the device folder with a registry in which the launcher, which starts at boot, is told
// not to take the soft keys over: the Today screen keeps the device's own right soft key.
void KeepTheSoftKeys(const testing_support::TempDir& dir) {
    std::filesystem::create_directories(dir.Path() / "device");
    dir.WriteFile("device/registry.reg", "Windows Registry Editor Version 5.00\n\n"
                                         "[HKEY_CURRENT_USER\\software\\Osmik]\n"
                                         "\"AutoRegister\"=dword:00000000\n");
}

// Runs talvo-device headless with a script file, capturing what it prints.
RunResult RunHeadless(const testing_support::TempDir& dir, const std::string& script,
                      const std::string& extra = {}) {
    dir.WriteFile("script.txt", script);
    const auto base = dir.Path();
    const std::string command = Shell(kBinary) + " --headless --device " +
                                Shell((base / "device").string()) + " --script " +
                                Shell((base / "script.txt").string()) + " " + extra + " >" +
                                Shell((base / "out.txt").string()) + " 2>" +
                                Shell((base / "err.txt").string()) + " </dev/null";
    const int status = std::system(command.c_str());
    RunResult result;
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = ReadHostFile(base / "out.txt");
    result.err = ReadHostFile(base / "err.txt");
    return result;
}

// A child process that is ended when the test is done with it.
class Child {
public:
    Child(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
          int keepFd = -1) {
        pid_ = fork();
        if (pid_ != 0)
            return;
        for (const std::string& variable : environment)
            putenv(const_cast<char*>(variable.c_str()));
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        for (int fd = 3; fd < 256; ++fd)
            if (fd != keepFd)
                close(fd);
        std::vector<char*> argv;
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    ~Child() { Stop(); }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // Asks the child to end, waits for it (at most a few seconds) and returns its exit code.
    int Stop() {
        if (pid_ <= 0)
            return exitCode_;
        kill(pid_, SIGTERM);
        for (int i = 0; i < 100; ++i) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                pid_ = 0;
                return exitCode_;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = 0;
        return exitCode_;
    }

private:
    pid_t pid_ = -1;
    int exitCode_ = -1;
};

bool HaveProgram(const char* name) {
    return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

// Polls a condition for up to ten seconds of host time.
template <class Condition> bool WaitFor(Condition condition) {
    for (int i = 0; i < 200; ++i) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

} // namespace

TEST(TalvoDeviceTest, AHeadlessScriptOpensContactsFromTheRightSoftKey) {
    testing_support::TempDir dir;
    KeepTheSoftKeys(dir);
    const RunResult run = RunHeadless(dir, "press softright\n"
                                           "dump windows\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("window class=\"DesktopExplorerWindow\""), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("window class=\"Tray\" title=\"Tray\""), std::string::npos) << run.out;
    const std::string journal = ReadHostFile(dir.Path() / "device/journal.jsonl");
    const auto execute = journal.find(
        "\"event\":\"shell.execute\",\"file\":\"\\\\Windows\\\\Start Menu\\\\Contacts.lnk\"");
    const auto opened = journal.find("\"event\":\"app.open\",\"app\":\"contacts\"");
    ASSERT_NE(execute, std::string::npos) << journal;
    ASSERT_NE(opened, std::string::npos) << journal;
    EXPECT_LT(execute, opened);
    // Every line is one JSON object.
    std::istringstream lines(journal);
    for (std::string line; std::getline(lines, line);)
        EXPECT_TRUE(line.starts_with("{\"t\":") && line.ends_with("}")) << line;
}

TEST(TalvoDeviceTest, TheRightSoftKeyPopsUpTheLaunchersMenuAboveIt) {
    testing_support::TempDir dir;
    // Plain menus, so that the dump shows the captions.
    std::filesystem::create_directories(dir.Path() / "device");
    dir.WriteFile("device/registry.reg", "Windows Registry Editor Version 5.00\n\n"
                                         "[HKEY_CURRENT_USER\\software\\Osmik]\n"
                                         "\"OwnerDrawEnabled\"=dword:00000000\n"
                                         "\"OwnerDrawEnabled2\"=dword:00000000\n");
    const RunResult run = RunHeadless(dir, "wait 1000\n"
                                           "press softright\n"
                                           "dump menu\n"
                                           "press back\n"
                                           "run \"\\Program Files\\Talvo\\talvo.exe\" -showmenul\n"
                                           "dump menu\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("Talvo Editor"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Contacts"), std::string::npos) << run.out;
    const std::string journal = ReadHostFile(dir.Path() / "device/journal.jsonl");
    // The soft key started a second instance, which handed its request over and ended.
    EXPECT_NE(journal.find("\"cmdline\":\"-showmenu\""), std::string::npos) << journal;
    EXPECT_NE(journal.find("\"cmdline\":\"-showmenul\""), std::string::npos) << journal;
}

TEST(TalvoDeviceTest, AScriptErrorExitsWithTwoAndTheLineBeforeAnythingRuns) {
    testing_support::TempDir dir;
    const RunResult run = RunHeadless(dir, "press back\n\npress sideways\n");
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("line 3: unknown key \"sideways\""), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "device")) << "the device was not booted";
}

TEST(TalvoDeviceTest, BadOptionsAndHelp) {
    testing_support::TempDir dir;
    EXPECT_EQ(RunHeadless(dir, "", "--screen 100x100").exitCode, 2);
    EXPECT_EQ(RunHeadless(dir, "", "--os-version 6").exitCode, 2);
    const int help = std::system((Shell(kBinary) + " --help >/dev/null").c_str());
    EXPECT_EQ(WIFEXITED(help) ? WEXITSTATUS(help) : -1, 0);
}

TEST(TalvoDeviceTest, WithoutADisplayItSaysHowToRunHeadless) {
    testing_support::TempDir dir;
    const std::string command =
        "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 " + Shell(kBinary) + " --device " +
        Shell((dir.Path() / "device").string()) + " 2>" + Shell((dir.Path() / "err.txt").string());
    const int status = std::system(command.c_str());
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 1);
    EXPECT_NE(ReadHostFile(dir.Path() / "err.txt").find("--headless"), std::string::npos);
}

TEST(TalvoDeviceTest, TheWindowTakesRealKeysAndItsScreenshotShowsTheDevice) {
    if (!HaveProgram("Xvfb") || !HaveProgram("xdotool"))
        GTEST_SKIP() << "Xvfb and xdotool are needed";
    testing_support::TempDir dir;

    // Xvfb picks a free display and writes its number to the pipe.
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    Child xvfb({"Xvfb", "-displayfd", std::to_string(pipeFds[1]), "-screen", "0", "800x1000x24",
                "-nolisten", "tcp"},
               {}, pipeFds[1]);
    close(pipeFds[1]);
    std::string number;
    pollfd readable{pipeFds[0], POLLIN, 0};
    while (poll(&readable, 1, 10000) > 0) {
        char c = 0;
        if (read(pipeFds[0], &c, 1) != 1 || c == '\n')
            break;
        number += c;
    }
    close(pipeFds[0]);
    ASSERT_FALSE(number.empty()) << "Xvfb did not start";
    const std::string display = ":" + number;

    const auto folder = dir.Path() / "device";
    KeepTheSoftKeys(dir);
    // The display's client libraries keep some allocations to the end of the program, which a
    // sanitizer build would report as leaks of talvo-device; they are not looked for here.
    Child talvo({kBinary, "--device", folder.string()},
                {"DISPLAY=" + display, "SDL_VIDEODRIVER=x11",
                 "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1"});
    const std::string xdotool = "DISPLAY=" + display + " xdotool ";
    const auto windowId = dir.Path() / "window.txt";
    ASSERT_TRUE(WaitFor([&] {
        return std::system((xdotool + "search --name '^talvo-device$' >" +
                            Shell(windowId.string()) + " 2>/dev/null")
                               .c_str()) == 0;
    })) << "no talvo-device window";
    const std::string id = ReadHostFile(windowId).substr(0, ReadHostFile(windowId).find('\n'));
    ASSERT_EQ(std::system((xdotool + "windowfocus --sync " + id).c_str()), 0);
    // Once the launcher has started at boot (told not to take the soft keys over), the right
    // soft key opens Contacts.
    ASSERT_TRUE(WaitFor([&] {
        return ReadHostFile(folder / "journal.jsonl").find("\"cmdline\":\"-startup\"") != std::string::npos;
    }));
    ASSERT_EQ(std::system((xdotool + "key F2").c_str()), 0);
    ASSERT_TRUE(WaitFor([&] {
        return ReadHostFile(folder / "journal.jsonl").find("\"app\":\"contacts\"") !=
               std::string::npos;
    })) << ReadHostFile(folder / "journal.jsonl");
    // The same screen headless: the window area (between the strips, which show the time) must
    // match.
    testing_support::TempDir headlessDir;
    KeepTheSoftKeys(headlessDir);
    const RunResult run =
        RunHeadless(headlessDir, "press softright\nshot " +
                                     (headlessDir.Path() / "shot.png").string() + "\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    auto expected = gdi::DecodePicture(ReadHostFile(headlessDir.Path() / "shot.png"), nullptr);
    ASSERT_TRUE(expected);

    // The window draws on its own thread, so a shot may come before the last paint; a few
    // shots are taken until one shows the contacts.
    int differing = -1;
    for (int n = 1; n <= 10 && differing != 0; ++n) {
        const auto shot = folder / ("screenshots/shot-" + std::to_string(n) + ".png");
        ASSERT_EQ(std::system((xdotool + "key F12").c_str()), 0);
        ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(shot); }))
            << "no screenshot " << n;
        auto picture = gdi::DecodePicture(ReadHostFile(shot), nullptr);
        ASSERT_TRUE(picture);
        ASSERT_EQ(picture->Width(), 240);
        ASSERT_EQ(picture->Height(), 320);
        differing = 0;
        for (int y = 26; y < 294; ++y)
            for (int x = 0; x < 240; ++x)
                differing += picture->At(x, y) != expected->At(x, y);
    }
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(talvo.Stop(), 0) << "the window ends with a power off";
}
