// talvo-menu render: its options, its checks of the menu and the skin, and the child process that
// runs the device in a temporary folder which never outlives the command.
#include "tools/render_command.h"

#include "platform/gdi/picture.h"
#include "talvo/app/talvo_image.h"
#include "tools/command_io.h"
#include "tools/menu_bytes.h"
#include "tools/menu_command.h"
#include "tools/render_device.h"

#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <limits>
#include <optional>
#include <ostream>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Checks a render command line and its input files, then draws the menu in a forked child and
// hands on the child's exit status. Render builds a RenderRequest and from it a RenderSetup, with
// the menu and skin already read, so that refusable input is turned down before a folder or
// process exists. RunChild owns the temporary folder and the signal mask, and RenderInChild boots
// the device, encodes the picture and writes it. The order in RunChild matters: signals are
// blocked before the folder is made, and the folder is removed before they are let through again.
constexpr std::string_view kRenderSynopsis = "render MENU [--skin FILE] [--screen 240x320|480x640] "
                                             "[--left] [--rows N] [--page N] --out FILE.png";

constexpr std::string_view kRenderHelp =
    R"(Draws the pop-up menu the device shows for the menu file MENU (default.menu,
left.menu; "-" reads standard input) and writes the screen as a PNG picture, FILE.png
("-" writes standard output). A headless device with the default image boots with the
menu, the skin and the settings in place, waits until the program has loaded the
menu's icons, and presses the soft key; the picture is the whole screen, as
talvo-device's shot command writes it, so that a menu or a skin made on the PC is seen
before it goes on the device.

  --skin FILE     the skin file (NAME.cfg) to draw the menu with, and beside it the
                  pictures the device would load for it: NAME.gif, NAME.jpg or NAME.bmp,
                  and with bit 0 of its Option also NAME2.gif, .jpg or .bmp. Without it,
                  the default look.
  --screen SIZE   240x320 (the default) or 480x640
  --left          the left soft key's menu (left.menu, and its skin); without it the
                  right one's (default.menu)
  --rows N        page the menu by N rows, 2 to 20, as the Options dialog's "Paging"
  --page N        show page N of the menu, each page's "More" entry opened up to it;
                  paged by 10 rows unless --rows says otherwise
  --out FILE.png  the picture to write

Refused, with exit status 1 and FILE.png not written: a damaged menu file, one with
bytes after its menu or none in it; a skin file that cannot be read, that has no
[Talvo] section or that is not one byte a character (UTF-16); a picture the device
would try for the skin that is there but does not load; a page the menu does not
have. The device's folder is made under $TMPDIR and removed when the command ends.
)";

// The whole text must be the number: from_chars stops at the x of "5x", which leaves end short of
// the text's end. An empty text, a leading plus or space, and a value too large for an int fail as
// well.
std::optional<int> WholeNumber(std::string_view text, int low, int high) {
    int value = 0;
    const auto [end, failed] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (failed != std::errc() || end != text.data() + text.size() || value < low || value > high)
        return std::nullopt;
    return value;
}

struct RenderRequest {
    std::string menuPath;
    std::string outPath;
    std::optional<std::string> skinPath;
    device::ScreenMode screen;
    bool left = false;
    // Zero means that no paging was asked for, and the device then gets no paging settings.
    int rows = 0;
    int page = 1;
    bool verbose = false;
};

// The request of a command line, or what is wrong with its options.
std::optional<RenderRequest> ReadRequest(const CommandLine& line, std::string& error) {
    RenderRequest request;
    // Relies on the command line having been accepted for this command, which guarantees the MENU
    // operand.
    request.menuPath = line.operands[0];
    request.left = line.flags.contains("--left");
    request.verbose = line.verbose;
    // Tells an option that was not given from one given with some value, so that defaults apply
    // only to the former.
    auto value = [&line](std::string_view name) -> std::optional<std::string> {
        const auto found = line.values.find(name);
        if (found == line.values.end())
            return std::nullopt;
        return found->second;
    };
    const std::optional<std::string> out = value("--out");
    if (!out) {
        error = "render needs --out FILE.png";
        return std::nullopt;
    }
    request.outPath = *out;
    if (const auto screen = value("--screen")) {
        const std::optional<device::ScreenMode> mode = device::ParseScreenMode(*screen);
        if (!mode) {
            error = "--screen takes 240x320 or 480x640, not \"" + *screen + "\"";
            return std::nullopt;
        }
        request.screen = *mode;
    }
    if (const auto rows = value("--rows")) {
        const std::optional<int> number = WholeNumber(*rows, 2, 20);
        if (!number) {
            error = "--rows takes a number of rows from 2 to 20, not \"" + *rows + "\"";
            return std::nullopt;
        }
        request.rows = *number;
    }
    // There is no upper limit here, as the number of pages is known only once the device shows the
    // menu. Even --page 1 turns paging on, while --page 3 --rows 5 keeps its 5 rows.
    if (const auto page = value("--page")) {
        const std::optional<int> number = WholeNumber(*page, 1, std::numeric_limits<int>::max());
        if (!number) {
            error = "--page takes a page number from 1 on, not \"" + *page + "\"";
            return std::nullopt;
        }
        request.page = *number;
        // A page is one of a paged menu: paging goes on, by the program's default rows.
        if (request.rows == 0)
            request.rows = 10;
    }
    if (const auto skin = value("--skin")) {
        // The pictures are looked for beside the skin file, and standard input has no folder to
        // look in.
        if (*skin == "-") {
            error = "--skin takes a skin file, whose pictures lie beside it, not standard input";
            return std::nullopt;
        }
        request.skinPath = *skin;
    }
    return request;
}

// Why the program would not show the menu file as it is, or nothing when it would.
std::optional<std::string> MenuProblem(const std::string& bytes) {
    const std::vector<BYTE> data(bytes.begin(), bytes.end());
    const MenuFileReport report = InspectMenuBytes(data);
    switch (report.state) {
    case MenuFileReport::State::Whole:
        // A count of 1 is refused as well as 0, since a root without entries still gives a menu
        // with nothing to show.
        if (report.entries <= 1)
            return std::string("its root holds no entry, and the program shows no menu for it");
        return std::nullopt;
    case MenuFileReport::State::Trailing:
        return "not whole: the menu ends at byte " + std::to_string(report.end) + " and " +
               std::to_string(report.trailing) + " more bytes follow";
    case MenuFileReport::State::Empty:
        return std::string("holds no menu");
    // Leaves the switch for the return below it, so that the function ends with a result on every
    // path.
    case MenuFileReport::State::Damaged:
        break;
    }
    return "damaged " + DamagePlace(report) + ": " + report.reason;
}

// A fresh folder under the system's temporary folder, removed with everything in it when the
// object goes.
class TemporaryFolder {
public:
    // A constructor has no return value, so failure is told through error. path_ then stays empty,
    // and the destructor has nothing to remove.
    explicit TemporaryFolder(std::string& error) {
        std::error_code failed;
        const std::filesystem::path base = std::filesystem::temp_directory_path(failed);
        if (failed) {
            error = "cannot find the temporary folder: " + failed.message();
            return;
        }
        // mkdtemp replaces the six X characters in place with a unique ending, so it needs a
        // writable string that ends in exactly these.
        std::string pattern = (base / "talvo-menu-render.XXXXXX").string();
        if (!::mkdtemp(pattern.data())) {
            error = "cannot make a folder in " + base.string() + ": " + std::strerror(errno);
            return;
        }
        path_ = pattern;
    }
    ~TemporaryFolder() { Remove(); }
    // A copy would name the same folder, and the first of the two to go would delete it under the
    // other.
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    // May be called more than once: the path is cleared after the first time, so the destructor
    // does nothing after an explicit call.
    void Remove() {
        if (path_.empty())
            return;
        // With an error code, remove_all reports a failure here instead of throwing a filesystem
        // error, which must not leave a destructor. What cannot be deleted is left behind.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
        path_.clear();
    }

private:
    std::filesystem::path path_;
};

std::string ScreenName(const device::ScreenMode& screen) {
    return std::to_string(screen.width) + "x" + std::to_string(screen.height);
}

// The child's part: the device, the picture and its file. Returns the exit status.
int RenderInChild(const RenderRequest& request, RenderSetup& setup, std::ostream& err) {
    // Done here, in the child, before the device that is to run the program is booted.
    RegisterTalvoProgram();
    const RenderedScreen rendered = RenderOnDevice(setup);
    if (!rendered.error.empty()) {
        err << kToolName << ": ";
        // Only an error met while opening the menu or its page is put down to the menu file; a
        // failed boot or file copy is reported without its name.
        if (rendered.menuRefused)
            err << InputName(request.menuPath) << ": ";
        err << rendered.error << '\n'
            << kToolName << ": " << OutputName(request.outPath) << " not written\n";
        return kMenuToolRefused;
    }
    std::string png;
    if (!gdi::EncodePng(rendered.frame, png)) {
        err << kToolName << ": the device's screen is empty; " << OutputName(request.outPath)
            << " not written\n";
        return kMenuToolRefused;
    }
    if (!WriteOutput(request.outPath, png, err))
        return kMenuToolRefused;
    if (request.verbose) {
        err << kToolName << ": wrote " << OutputName(request.outPath) << ": the "
            << (request.left ? "left" : "right") << " soft key's menu";
        if (request.rows > 0)
            err << ", page " << request.page << " at " << request.rows << " rows a page";
        // The first of the skin's files is the one whose name goes into the device's settings; an
        // empty list means the default look.
        err << ", on a " << ScreenName(request.screen) << " screen, "
            << (setup.skin.files.empty() ? "in the default look"
                                         : "with the skin " + setup.skin.files.front().name)
            << ", " << png.size() << " bytes\n";
    }
    return kMenuToolDone;
}

// The signals that end the command and that it does not ignore: their default would leave the
// device's folder behind.
sigset_t EndingSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        struct sigaction action {};
        // With no new action, sigaction only asks for the current one. Under nohup, for example,
        // SIGHUP is ignored; were it waited for, it would stop a command that was meant to outlive
        // it.
        if (::sigaction(signal, nullptr, &action) == 0 && action.sa_handler == SIG_IGN)
            continue;
        sigaddset(&signals, signal);
    }
    return signals;
}

// Runs the device in a child process, in a fresh temporary folder, and waits for it; the folder
// is removed however the child ends. An ending signal that reaches this process meanwhile stops
// the child, removes the folder and then ends this process by that signal, as it would have
// ended it.
int RunChild(const RenderRequest& request, RenderSetup& setup, std::ostream& err) {
    const sigset_t ending = EndingSignals();
    sigset_t waited = ending;
    // The child's end is waited for in the same call as the ending signals, so one loop serves
    // both. As SIGCHLD is blocked, it stays pending even when the child ends before the loop is
    // reached.
    sigaddset(&waited, SIGCHLD);
    sigset_t before;
    // From before the folder is made, so that no signal comes between its making and the wait.
    sigprocmask(SIG_BLOCK, &waited, &before);
    std::string error;
    // The destructor runs only after the mask is restored at a return, when a pending signal may
    // already have ended the process. Every path that made the folder therefore calls Remove
    // before it restores the mask.
    TemporaryFolder folder(error);
    if (!error.empty()) {
        sigprocmask(SIG_SETMASK, &before, nullptr);
        err << kToolName << ": " << error << '\n';
        return kMenuToolRefused;
    }
    setup.folder = folder.Path();
    // Taken before the fork, so that the child can tell whether its parent is still the same
    // process. A parent that died before the prctl call would never trigger the death signal.
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child < 0) {
        err << kToolName << ": cannot start the device's process: " << std::strerror(errno) << '\n';
        folder.Remove();
        sigprocmask(SIG_SETMASK, &before, nullptr);
        return kMenuToolRefused;
    }
    if (child == 0) {
        // The mask is inherited over the fork; without this the child would keep the ending
        // signals blocked.
        sigprocmask(SIG_SETMASK, &before, nullptr);
        // The child ends with this process, even when it is killed; and a standard output that
        // is closed is told of as a failed write instead of ending the child.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent)
            ::_exit(kMenuToolRefused);
        std::signal(SIGPIPE, SIG_IGN);
        const int status = RenderInChild(request, setup, err);
        // _exit flushes no streams, so messages still held in err would be lost. It runs no
        // destructors either, which leaves the folder for the parent to remove.
        err.flush();
        ::_exit(status);
    }
    int status = 0;
    for (;;) {
        siginfo_t info{};
        const int signal = ::sigwaitinfo(&waited, &info);
        // An interrupted wait has taken no signal, so it simply starts again.
        if (signal < 0)
            continue;
        if (signal == SIGCHLD) {
            // SIGCHLD also comes when the child is stopped or continued. waitpid then gives 0
            // because of WNOHANG, and the wait goes on.
            if (::waitpid(child, &status, WNOHANG) == child)
                break;
            continue;
        }
        ::kill(child, SIGKILL);
        // Waits until the killed child is really gone, so that it cannot put new files into the
        // folder while this is being deleted.
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR)
            continue;
        folder.Remove();
        // The default action must be in place and the signal unblocked before it is raised, so
        // that it ends the process at once. The caller then sees a death by that signal; a shell,
        // for instance, reports 130 for SIGINT.
        std::signal(signal, SIG_DFL);
        sigprocmask(SIG_SETMASK, &before, nullptr);
        ::raise(signal);
        // Only a signal that was blocked before the command started comes back here.
        return kMenuToolRefused;
    }
    folder.Remove();
    sigprocmask(SIG_SETMASK, &before, nullptr);
    // A normal end passes the child's own status on, and its messages are already written. Only an
    // end by a signal needs a message from here.
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    err << kToolName << ": the device's process ended by signal " << WTERMSIG(status) << " ("
        << strsignal(WTERMSIG(status)) << "); " << OutputName(request.outPath) << " not written\n";
    return kMenuToolRefused;
}

} // namespace

// The options that take a value and the flags are separate lists, and ReadRequest looks them up
// apart, in values and in flags. A name changed here must be changed there too.
CommandSpec RenderCommandSpec() {
    return CommandSpec{"render",
                       {"MENU"},
                       {{"--skin", "FILE"},
                        {"--screen", "SIZE"},
                        {"--rows", "N"},
                        {"--page", "N"},
                        {"--out", "FILE.png"}},
                       kRenderSynopsis,
                       kRenderHelp,
                       {"--left"}};
}

int Render(const CommandLine& line, std::ostream& err) {
    std::string error;
    // A mistake in the options ends with the usage status and the synopsis; whatever is wrong with
    // the files ends with the refused status.
    const std::optional<RenderRequest> request = ReadRequest(line, error);
    if (!request) {
        err << kToolName << ": " << error << '\n'
            << CommandUsage(kToolName, *line.command) << "(" << kToolName
            << " --help tells more)\n";
        return kMenuToolUsage;
    }
    // The setup's folder is still unset here; RunChild fills it in once the folder exists.
    RenderSetup setup;
    setup.screen = request->screen;
    setup.left = request->left;
    setup.rows = request->rows;
    setup.page = request->page;
    // The menu is read whole in this process, standard input included, and the child gets the
    // bytes with its copy of the memory.
    if (!ReadInput(request->menuPath, setup.menu, err))
        return kMenuToolRefused;
    if (const std::optional<std::string> problem = MenuProblem(setup.menu)) {
        err << kToolName << ": " << InputName(request->menuPath) << ": " << *problem
            << " (talvo-menu check tells more)\n"
            << kToolName << ": " << OutputName(request->outPath) << " not written\n";
        return kMenuToolRefused;
    }
    if (request->skinPath) {
        // Without --skin the setup keeps its empty list of files, which stands for the default
        // look further on.
        setup.skin = ReadHostSkin(*request->skinPath);
        if (!setup.skin.error.empty()) {
            err << kToolName << ": " << setup.skin.error << '\n'
                << kToolName << ": " << OutputName(request->outPath) << " not written\n";
            return kMenuToolRefused;
        }
    }
    return RunChild(*request, setup, err);
}
