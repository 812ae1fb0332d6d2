// talvo-menu render run as a user runs it: its pictures against the device's own screenshots of
// the same menu, skin and settings, what it refuses, and its temporary device folder, which is
// gone however the command ends.
#include "platform/gdi/picture.h"
#include "tests/support/device_run.h"
#include "tests/support/temp_dir.h"
#include "tests/tools/tool_run.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using testing_support::DeviceFolder;
using testing_support::ProgramRun;
using testing_support::TempDir;
using testing_support::TestDataPath;

// A submenu, a separator and a built-in command: few enough entries for one page.
const std::string kRenderSmallMenu =
    "popup \"Talvo\"\n"
    "  command \"Contacts\" \"\\Windows\\Start Menu\\Contacts.lnk\"\n"
    "  popup \"Programs\"\n"
    "    command \"Notes\" \"\\Windows\\Start Menu\\Notes.lnk\"\n"
    "  separator\n"
    "  builtin \"Switch Backlight\" backlight\n"
    "  command \"Talvo Editor\" \"\\Program Files\\Talvo\\talvo.exe\"\n";

// Fourteen entries on the top level: two pages at the program's 10 rows, four at 4.
std::string RenderLongMenu() {
    std::string text = "popup \"Long\"\n";
    for (int i = 1; i <= 14; ++i)
        text += "  command \"Entry " + std::to_string(i) + "\" \"\\Windows\\notes.exe\"\n";
    return text;
}

std::filesystem::path RenderDeviceBinary() {
    return tool_run::MenuToolBinary().parent_path() / "talvo-device";
}

std::string SampleSkinPath(const std::string& name) {
    // The command runs in a folder of the test, so the path must not depend on the working one.
    return std::filesystem::absolute(TestDataPath("../talvo/res/skins/" + name)).string();
}

// The .reg line that gives a menu the skin of that file in the device's skin folder.
std::string SkinSetting(const std::string& value, const std::string& file) {
    return "\"" + value + "\"=\"\\\\Program Files\\\\Talvo\\\\skins\\\\" + file + "\"\n";
}

gdi::PixelBuffer DecodedPng(const std::string& bytes) {
    std::string why;
    std::optional<gdi::PixelBuffer> pixels = gdi::DecodePicture(bytes, &why);
    EXPECT_TRUE(pixels) << why;
    return pixels ? std::move(*pixels) : gdi::PixelBuffer();
}

// Where two screens differ between the strips (the taskbar with its clock on top, the soft-key
// bar below, each 26 pixels high at 96 dpi); empty when they do not.
std::string DifferenceBetweenStrips(const gdi::PixelBuffer& a, const gdi::PixelBuffer& b,
                                    int scale) {
    if (a.Width() != b.Width() || a.Height() != b.Height())
        return "sizes differ: " + std::to_string(a.Width()) + "x" + std::to_string(a.Height()) +
               " against " + std::to_string(b.Width()) + "x" + std::to_string(b.Height());
    const int strip = 26 * scale;
    int differing = 0;
    std::string first;
    for (int y = strip; y < a.Height() - strip; ++y) {
        for (int x = 0; x < a.Width(); ++x) {
            if (a.At(x, y) == b.At(x, y))
                continue;
            if (differing++ == 0)
                first = std::to_string(x) + "," + std::to_string(y);
        }
    }
    if (differing == 0)
        return {};
    return std::to_string(differing) + " pixels differ, the first at " + first;
}

// A device prepared as the scripts prepare one: a first boot makes the default image, then the
// menu and the skin's files are put in place, and a second run shows the menu and takes a shot.
struct RenderDeviceSetup {
    std::string settings;
    std::string menuFile = "default.menu";
    // Files of the device's skin folder taken out, and files put in, by name.
    std::vector<std::string> skinRemoved;
    std::vector<std::pair<std::string, std::string>> skinFiles;
    std::string screen = "240x320";
    // After the icons are loaded: the soft key and the keys to the page shown.
    std::string keys = "press softright\n";
};

gdi::PixelBuffer DeviceShotOf(const RenderDeviceSetup& setup, const std::string& menuBytes) {
    const DeviceFolder device(RenderDeviceBinary(), setup.settings);
    const std::vector<std::string> screen = {"--screen", setup.screen};
    const ProgramRun first = device.Run("wait 1000\n", screen);
    EXPECT_EQ(first.exitCode, 0) << first.err;
    const std::filesystem::path program = device.ProgramFolder();
    device.WriteHostFile(program / setup.menuFile, menuBytes);
    for (const std::string& name : setup.skinRemoved)
        std::filesystem::remove(program / "skins" / name);
    for (const auto& [name, bytes] : setup.skinFiles)
        device.WriteHostFile(program / "skins" / name, bytes);
    const ProgramRun shot = device.Run("wait 30000\n" + setup.keys + "shot shot.png\n", screen);
    EXPECT_EQ(shot.exitCode, 0) << shot.err;
    return DecodedPng(testing_support::ReadHostFile(device.HostFile("shot.png")));
}

class RenderTest : public ::testing::Test {
protected:
    void SetUp() override { std::filesystem::create_directory(Temporary()); }
    // Whatever a run did, it left no device folder behind.
    void TearDown() override {
        EXPECT_TRUE(std::filesystem::is_empty(Temporary())) << "a device folder was left behind";
    }

    std::filesystem::path Temporary() const { return work.Path() / "tmp"; }
    std::filesystem::path File(const std::string& name) const { return work.Path() / name; }

    // talvo-menu in the test's folder, making its temporary folders in Temporary(); its standard
    // input is the file input of that folder (none when empty).
    ProgramRun Tool(const std::vector<std::string>& arguments, const std::string& input = {}) {
        std::vector<std::string> command = {tool_run::MenuToolBinary().string()};
        if (!input.empty())
            command = {"sh", "-c", "exec \"$0\" \"$@\" <\"$TALVO_TOOL_INPUT\"", command[0]};
        testing_support::ProgramStart start{.arguments = command, .folder = work.Path()};
        start.arguments.insert(start.arguments.end(), arguments.begin(), arguments.end());
        start.set.push_back("TMPDIR=" + Temporary().string());
        if (!input.empty())
            start.set.push_back("TALVO_TOOL_INPUT=" + input);
        return testing_support::RunProgram(start);
    }

    // The menu file of a menu text, built by the command, in the test's folder.
    std::string Menu(const std::string& text, const std::string& name) {
        work.WriteFile(name + ".txt", text);
        const ProgramRun built = Tool({"build", name + ".txt", name});
        EXPECT_EQ(built.exitCode, 0) << built.err;
        return work.ReadFile(name);
    }

    TempDir work;
};

TEST_F(RenderTest, ThePictureIsTheDevicesScreenForTheSameMenuSkinAndSettings) {
    const std::string smallMenu = Menu(kRenderSmallMenu, "small.menu");
    const std::string longMenu = Menu(RenderLongMenu(), "long.menu");
    const std::string paged = "\"MultiRowsEnabled\"=dword:00000001\n";
    const std::string upRight = "press softright\npress up\npress right\n";
    struct Case {
        std::string what;
        std::vector<std::string> options;
        const std::string& menu;
        RenderDeviceSetup device;
    };
    const Case cases[] = {
        {"the default look", {}, smallMenu, {}},
        {"a sample skin",
         {"--skin", SampleSkinPath("Glacier.cfg")},
         smallMenu,
         {.settings = SkinSetting("SkinName", "Glacier.cfg")}},
        {"the left soft key's menu",
         {"--left", "--skin", SampleSkinPath("Ledger.cfg")},
         smallMenu,
         {.settings = SkinSetting("SkinName2", "Ledger.cfg") + "\"UsingLeftKey\"=dword:00000002\n",
          .menuFile = "left.menu",
          .keys = "press softleft\n"}},
        {"the larger screen, page 2 by 4 rows, a skin with a second picture",
         {"--screen", "480x640", "--rows", "4", "--page", "2", "--skin",
          SampleSkinPath("Ember.cfg")},
         longMenu,
         {.settings = paged + "\"RowsNum\"=dword:00000004\n" + SkinSetting("SkinName", "Ember.cfg"),
          .screen = "480x640",
          .keys = upRight}},
        {"a page by the program's 10 rows",
         {"--page", "2"},
         longMenu,
         {.settings = paged, .keys = upRight}},
    };
    for (const Case& c : cases) {
        work.WriteFile("in.menu", c.menu);
        std::vector<std::string> arguments = {"render", "-", "--out", "menu.png"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        const ProgramRun run = Tool(arguments, "in.menu");
        ASSERT_EQ(run.exitCode, 0) << c.what << ": " << run.err;
        EXPECT_EQ(run.out + run.err, "") << c.what;
        const gdi::PixelBuffer rendered = DecodedPng(work.ReadFile("menu.png"));
        const int scale = c.device.screen == "480x640" ? 2 : 1;
        EXPECT_EQ(rendered.Width(), 240 * scale) << c.what;
        EXPECT_EQ(rendered.Height(), 320 * scale) << c.what;
        EXPECT_EQ(DifferenceBetweenStrips(rendered, DeviceShotOf(c.device, c.menu), scale), "")
            << c.what;
    }
}

// A skin written on the PC, named like a sample skin of the device: its own pictures are shown,
// found beside it whatever their letters' case, and the sample's picture, which the device would
// try first, is not used.
TEST_F(RenderTest, ASkinMadeOnThePcIsShownWithItsOwnPictures) {
    const std::string menu = Menu(kRenderSmallMenu, "small.menu");
    const std::string skin = "[Talvo]\nTextColor=255,255,255\nTextSelectedColor=0,0,0\n"
                             "BackGroundSelectedColor=255,220,0\nOption=2561\n";
    auto picture = [](std::uint32_t top, std::uint32_t bottom) {
        gdi::PixelBuffer pixels(90, 60);
        for (int y = 0; y < pixels.Height(); ++y)
            for (int x = 0; x < pixels.Width(); ++x)
                pixels.Set(x, y, y < 30 ? top : bottom);
        std::string png;
        EXPECT_TRUE(gdi::EncodePng(pixels, png));
        return png;
    };
    // The device reads pictures by their content, so PNG files stand under these names.
    const std::vector<std::pair<std::string, std::string>> files = {
        {"Glacier.cfg", skin},
        {"glacier.JPG", picture(0x203060, 0x406090)},
        {"GLACIER2.gif", picture(0x602020, 0x904040)},
    };
    for (const auto& [name, bytes] : files)
        work.WriteFile("skin/" + name, bytes);
    const ProgramRun run =
        Tool({"render", "small.menu", "--skin", "skin/Glacier.cfg", "--out", "menu.png"});
    ASSERT_EQ(run.exitCode, 0) << run.err;

    // The submenu is not open in the render; the device is shown the same.
    const RenderDeviceSetup device{.settings = SkinSetting("SkinName", "Glacier.cfg"),
                                   .skinRemoved = {"Glacier.cfg", "Glacier.gif"},
                                   .skinFiles = files};
    const gdi::PixelBuffer rendered = DecodedPng(work.ReadFile("menu.png"));
    EXPECT_EQ(DifferenceBetweenStrips(rendered, DeviceShotOf(device, menu), 1), "");
    const ProgramRun sample =
        Tool({"render", "small.menu", "--skin", SampleSkinPath("Glacier.cfg"), "--out", "s.png"});
    ASSERT_EQ(sample.exitCode, 0) << sample.err;
    EXPECT_NE(DifferenceBetweenStrips(rendered, DecodedPng(work.ReadFile("s.png")), 1), "");
}

// What the device would not show as it is given, or what the command cannot write, is refused
// with exit status 1: the picture is not written and an old one stays as it was.
TEST_F(RenderTest, WhatCannotBeShownOrWrittenIsRefusedAndNothingIsWritten) {
    const std::string menu = Menu(kRenderSmallMenu, "small.menu");
    Menu(RenderLongMenu(), "long.menu");
    work.WriteFile("truncated.menu", menu.substr(0, menu.size() / 2));
    work.WriteFile("empty.menu", "");
    Menu("popup \"Alone\"\n", "alone.menu");
    work.WriteFile("NoSection.cfg", "TextColor=1,2,3\n[talvo]\nOffset=4\n");
    work.WriteFile("Wide.cfg", std::string("\xFF\xFE[\0T\0a\0l\0v\0o\0]\0", 16));
    work.WriteFile("Broken.cfg", "[Talvo]\n");
    work.WriteFile("Broken.gif", "GIF89a, and then nothing of a picture");
    work.WriteFile("Named.cfg", "[Talvo]\n");
    std::string png;
    ASSERT_TRUE(gdi::EncodePng(gdi::PixelBuffer(4, 4), png));
    work.WriteFile("Named.bmp", png);
    std::filesystem::create_directory(File("folder.png"));
    struct Case {
        std::vector<std::string> arguments;
        std::string says;
    };
    const Case cases[] = {
        {{"render", "truncated.menu"}, "truncated.menu: damaged at byte"},
        {{"render", "empty.menu"}, "empty.menu: holds no menu"},
        {{"render", "alone.menu"}, "alone.menu: its root holds no entry"},
        {{"render", "missing.menu"}, "cannot open missing.menu: No such file or directory"},
        {{"render", "small.menu", "--skin", "Missing.cfg"},
         "cannot open Missing.cfg: No such file or directory"},
        {{"render", "small.menu", "--skin", "NoSection.cfg"},
         "NoSection.cfg: no line starts with [Talvo]"},
        {{"render", "small.menu", "--skin", "Wide.cfg"}, "Wide.cfg: the file is not one byte"},
        {{"render", "small.menu", "--skin", "Broken.cfg"},
         "Broken.gif: the device cannot load this picture"},
        {{"render", "small.menu", "--skin", "Named.cfg"},
         "Named.bmp: the device cannot load this picture: it is not a BMP picture"},
        {{"render", "long.menu", "--rows", "4", "--page", "9"},
         "long.menu: there is no page 9: at 4 rows a page, its top level has 5 pages"},
    };
    for (const Case& c : cases) {
        work.WriteFile("old.png", "old");
        std::vector<std::string> arguments = c.arguments;
        arguments.insert(arguments.end(), {"--out", "old.png"});
        const ProgramRun run = Tool(arguments);
        EXPECT_EQ(run.exitCode, 1) << c.says;
        EXPECT_TRUE(run.err.starts_with("talvo-menu: " + c.says)) << run.err;
        EXPECT_TRUE(work.ReadFile("old.png") == "old") << c.says;
    }
    const std::pair<std::string, std::string> outputs[] = {
        {"no-folder/menu.png", "cannot create a file beside no-folder/menu.png"},
        {"folder.png", "cannot write folder.png: it is a folder, not a regular file"},
    };
    for (const auto& [out, says] : outputs) {
        const ProgramRun run = Tool({"render", "small.menu", "--out", out});
        EXPECT_EQ(run.exitCode, 1) << out;
        EXPECT_TRUE(run.err.starts_with("talvo-menu: " + says)) << run.err;
    }
    EXPECT_FALSE(std::filesystem::exists(File("no-folder")));
}

// The device looks for the second picture only with bit 0 of Option, so only then does a damaged
// one refuse the skin.
TEST_F(RenderTest, ASecondPictureCountsOnlyWhereTheDeviceLooksForIt) {
    Menu(kRenderSmallMenu, "small.menu");
    work.WriteFile("Dusk2.gif", "not a picture");
    for (const auto& [option, status] : {std::pair{"Option=0", 0}, std::pair{"Option=1", 1}}) {
        work.WriteFile("Dusk.cfg", std::string("[Talvo]\n") + option + "\n");
        const ProgramRun run =
            Tool({"render", "small.menu", "--skin", "Dusk.cfg", "--out", "d.png"});
        EXPECT_EQ(run.exitCode, status) << option << ": " << run.err;
    }
}

TEST_F(RenderTest, AWrongCommandLineIsToldWithTheUsage) {
    Menu(kRenderSmallMenu, "small.menu");
    struct Case {
        std::vector<std::string> arguments;
        std::string says;
    };
    const Case cases[] = {
        {{"render", "small.menu"}, "render needs --out FILE.png"},
        {{"render", "--out", "a.png"}, "render needs MENU"},
        {{"render", "small.menu", "--out", "a.png", "--screen", "320x240"},
         "--screen takes 240x320 or 480x640, not \"320x240\""},
        {{"render", "small.menu", "--out", "a.png", "--rows", "1"},
         "--rows takes a number of rows from 2 to 20, not \"1\""},
        {{"render", "small.menu", "--out", "a.png", "--rows", "21"}, "--rows takes a number"},
        {{"render", "small.menu", "--out", "a.png", "--page", "0"},
         "--page takes a page number from 1 on, not \"0\""},
        {{"render", "small.menu", "--out", "a.png", "--page", "2x"}, "--page takes a page number"},
        {{"render", "small.menu", "--out", "a.png", "--skin", "-"}, "--skin takes a skin file"},
        {{"render", "small.menu", "--out", "a.png", "--left=yes"}, "--left takes no value"},
        {{"show", "small.menu", "--left"}, "show takes no --left"},
    };
    for (const Case& c : cases) {
        const ProgramRun run = Tool(c.arguments);
        EXPECT_EQ(run.exitCode, 2) << c.says;
        EXPECT_TRUE(run.err.starts_with("talvo-menu: " + c.says)) << run.err;
        EXPECT_NE(run.err.find("\nusage: talvo-menu " + c.arguments[0]), std::string::npos)
            << run.err;
    }
    EXPECT_FALSE(std::filesystem::exists(File("a.png")));
}

TEST_F(RenderTest, VerboseSaysWhatWasWritten) {
    Menu(RenderLongMenu(), "long.menu");
    const ProgramRun run = Tool({"-v", "render", "long.menu", "--left", "--page", "2", "--screen",
                                 "480x640", "--out", "-"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(run.out.starts_with("\x89PNG\r\n"));
    EXPECT_EQ(run.err, "talvo-menu: wrote <stdout>: the left soft key's menu, page 2 at 10 rows "
                       "a page, on a 480x640 screen, in the default look, " +
                           std::to_string(run.out.size()) + " bytes\n");
}

// A signal that ends the command while the device runs stops the device, removes its folder and
// then ends the command as it would have. The command is held in its last write: its standard
// output is a pipe of one page (less than the picture) that nothing reads.
TEST_F(RenderTest, AnEndingSignalLeavesNoDeviceFolderBehind) {
    Menu(kRenderSmallMenu, "small.menu");
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        int pipeFds[2];
        ASSERT_EQ(::pipe(pipeFds), 0);
        ASSERT_GE(::fcntl(pipeFds[1], F_SETPIPE_SZ, 4096), 0);
        std::vector<std::string> arguments = {tool_run::MenuToolBinary().string(), "render",
                                              File("small.menu").string(), "--out", "-"};
        std::vector<std::string> variables = {"TMPDIR=" + Temporary().string()};
        for (char** variable = environ; *variable; ++variable)
            if (!std::string_view(*variable).starts_with("TMPDIR="))
                variables.emplace_back(*variable);
        // Everything the child needs is made before the fork, which it only runs from.
        auto pointers = [](std::vector<std::string>& texts) {
            std::vector<char*> list;
            for (std::string& text : texts)
                list.push_back(text.data());
            list.push_back(nullptr);
            return list;
        };
        const std::vector<char*> argv = pointers(arguments);
        const std::vector<char*> envp = pointers(variables);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::dup2(pipeFds[1], STDOUT_FILENO);
            for (const int reset : {SIGTERM, SIGINT, SIGHUP})
                std::signal(reset, SIG_DFL);
            ::execve(argv[0], argv.data(), envp.data());
            ::_exit(127);
        }
        ::close(pipeFds[1]);
        const bool booted = testing_support::WaitFor([this] {
            for (const auto& folder : std::filesystem::directory_iterator(Temporary()))
                if (std::filesystem::exists(folder.path() / "fs"))
                    return true;
            return false;
        });
        EXPECT_TRUE(booted) << "no device folder was made";
        ::kill(pid, signal);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ::close(pipeFds[0]);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
        EXPECT_TRUE(std::filesystem::is_empty(Temporary())) << signal;
    }
}

} // namespace
