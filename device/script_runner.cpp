// Running script commands and whole scripts.
#include "device/script_runner.h"

#include "device/dump.h"
#include "device/keys.h"
#include "device/shell_program.h"
#include "platform/kernel/kernel.h"
#include "platform/window/window_manager.h"

#include <utility>
#include <vector>

namespace device {
namespace {

// Carries out parsed commands on a Device and runs whole scripts from a stream. RunScript gets its
// commands either all at once before the first one runs or line by line, and before taking each
// one lets the device handle an exit request, which can end the script or boot the device again.
// ScriptRunner::Execute then does one command and waits until the device is idle, so that the next
// command meets a settled device. The first command that fails ends the script with its line
// number.
bool OnScreen(int x, int y) {
    return x < window::ScreenWidth() && y < window::ScreenHeight();
}

std::string OffScreen(int x, int y) {
    return "position " + std::to_string(x) + " " + std::to_string(y) + " is off the " +
           std::to_string(window::ScreenWidth()) + "x" + std::to_string(window::ScreenHeight()) +
           " screen";
}

// The moves of a drag between its down and its up: enough for a control that follows the
// stylus to see it pass, as a hand's stroke gives a few moves on the way.
constexpr int kDragSteps = 4;

std::string LineError(int line, const std::string& why) {
    return "line " + std::to_string(line) + ": " + why;
}

// Why a device line does not hold on this device, naming the options the script needs, or
// nothing when it holds.
std::string MissingOptions(const ScriptCommand& command, const DeviceConfig& config) {
    std::string needed;
    std::string present;
    // A size or version of 0 means the line does not name it, so it is not compared. needed and
    // present grow together: a script for 480x640 on a 240x320 device gives "this script needs
    // --screen 480x640 (this device has --screen 240x320); run it with --screen 480x640".
    if (command.screenWidth != 0 && (command.screenWidth != config.screen.width ||
                                     command.screenHeight != config.screen.height)) {
        needed += " --screen " + std::to_string(command.screenWidth) + "x" +
                  std::to_string(command.screenHeight);
        present += " --screen " + std::to_string(config.screen.width) + "x" +
                   std::to_string(config.screen.height);
    }
    if (command.osMajorVersion != 0 && command.osMajorVersion != config.osMajorVersion) {
        needed += " --os-version " + std::to_string(command.osMajorVersion);
        present += " --os-version " + std::to_string(config.osMajorVersion);
    }
    if (needed.empty())
        return {};
    return "this script needs" + needed + " (this device has" + present + "); run it with" + needed;
}

} // namespace

// On failure it returns false with error set and skips the idle wait at the end; the caller adds
// the line number.
bool ScriptRunner::Execute(const ScriptCommand& command, std::string& error) {
    switch (command.kind) {
    case CommandKind::Press:
        SendKeyDown(command.key);
        // The device works off the key down before the key up is sent, so the two are not queued
        // together.
        device_.WaitUntilIdle();
        SendKeyUp(command.key);
        break;
    case CommandKind::Down:
        // The key stays down across the following lines until the script has an "up" for it.
        SendKeyDown(command.key);
        break;
    case CommandKind::Up:
        SendKeyUp(command.key);
        break;
    case CommandKind::Hold:
        SendKeyDown(command.key);
        device_.WaitUntilIdle();
        Sleep(command.millis);
        SendKeyUp(command.key);
        break;
    case CommandKind::Type:
        for (const WCHAR c : Utf8ToWide(command.text))
            window::TypeCharacter(c);
        break;
    case CommandKind::Tap:
    case CommandKind::TapHold:
        // Only the upper bounds need a test, as the parser lets no negative number through. On a
        // 240x320 screen x 239 is the last column and 240 is refused.
        if (!OnScreen(command.x, command.y)) {
            error = OffScreen(command.x, command.y);
            return false;
        }
        if (command.kind == CommandKind::Tap)
            device_.Tap(command.x, command.y);
        else
            device_.TapAndHold(command.x, command.y);
        break;
    case CommandKind::Drag:
        // Both ends are checked before the stylus goes down, so a bad end point cannot leave it
        // down in the middle of a drag.
        for (const auto& [x, y] :
             {std::pair{command.x, command.y}, std::pair{command.x2, command.y2}}) {
            if (!OnScreen(x, y)) {
                error = OffScreen(x, y);
                return false;
            }
        }
        device_.StylusDown(command.x, command.y);
        device_.WaitUntilIdle();
        for (int step = 1; step <= kDragSteps; ++step) {
            // Multiplying before dividing keeps the steps even and puts the last one exactly on
            // the end: from 10 to 20 the moves go to 12, 15, 17 and 20. Dividing first would stop
            // at 18.
            device_.StylusMove(command.x + (command.x2 - command.x) * step / kDragSteps,
                               command.y + (command.y2 - command.y) * step / kDragSteps);
            device_.WaitUntilIdle();
        }
        device_.StylusUp(command.x2, command.y2);
        break;
    case CommandKind::Wait:
        // "wait 0" skips the sleep but still gets the idle wait below.
        if (command.millis > 0)
            Sleep(command.millis);
        break;
    case CommandKind::Run:
        if (!RunAsShell(Utf8ToWide(command.text))) {
            error = "the shell is not running";
            return false;
        }
        break;
    case CommandKind::Shot:
        // Frame returns the frame presented last, so without this call the picture could be older
        // than what the windows show now. The result does not matter: when nothing new is
        // presented, the last frame is still the right one.
        device_.Screen().Update();
        if (!WritePng(device_.Screen().Frame(), command.text, error))
            return false;
        break;
    case CommandKind::Dump:
        switch (command.dump) {
        case DumpKind::Windows:
            out_ << DumpWindows();
            break;
        case DumpKind::Menu:
            out_ << DumpMenus();
            break;
        case DumpKind::Focus:
            out_ << DumpFocus();
            break;
        case DumpKind::Tree:
            out_ << DumpTree();
            break;
        case DumpKind::Dialog:
            out_ << DumpDialog();
            break;
        }
        out_.flush();
        break;
    case CommandKind::DeviceCheck:
        // Changes nothing on the device; it lets the script go on or stops it with the options to
        // run it with.
        if (const std::string missing = MissingOptions(command, device_.Config());
            !missing.empty()) {
            error = missing;
            return false;
        }
        break;
    }
    device_.WaitUntilIdle();
    return true;
}

// With validateFirst a mistake in the last line is found before any command has run; without it,
// the commands ahead of a bad line have already taken effect. Outcome 2 stands for a bad or failed
// line, 1 for a device that did not boot again.
ScriptOutcome RunScript(Device& device, std::istream& script, bool validateFirst, std::ostream& out,
                        std::ostream& messages) {
    // Blank and comment lines are not stored, so a command's place in the list does not give its
    // line number.
    struct Numbered {
        int line;
        ScriptCommand command;
    };
    std::vector<Numbered> commands;
    int lineNumber = 0;
    std::string text;
    if (validateFirst) {
        while (ReadScriptLine(script, text)) {
            ++lineNumber;
            ParsedLine parsed = ParseScriptLine(text);
            if (!parsed.error.empty())
                return ScriptOutcome{2, LineError(lineNumber, parsed.error)};
            if (parsed.command)
                commands.push_back(Numbered{lineNumber, std::move(*parsed.command)});
        }
    }

    ScriptRunner runner(device, out);
    device.WaitUntilIdle();
    std::size_t next = 0;
    for (;;) {
        BootResult reboot;
        // Set beforehand so that a false return can be told apart: with ok still true the device
        // simply ended, and the commands left are dropped without an error; with ok false a new
        // boot failed.
        reboot.ok = true;
        if (!device.HandleExitRequest(&reboot)) {
            if (!reboot.ok)
                return ScriptOutcome{1, "the device did not boot again: " + reboot.report};
            return ScriptOutcome{};
        }
        // Goes to messages, not to out, so it does not mix with the dumps.
        if (!reboot.report.empty())
            messages << "talvo-device: " << reboot.report << "\n";

        Numbered current;
        if (validateFirst) {
            if (next >= commands.size())
                break;
            current = commands[next++];
        } else {
            if (!ReadScriptLine(script, text))
                break;
            ++lineNumber;
            ParsedLine parsed = ParseScriptLine(text);
            if (!parsed.error.empty())
                return ScriptOutcome{2, LineError(lineNumber, parsed.error)};
            // Going round again also checks for an exit request before the next line is read.
            if (!parsed.command)
                continue;
            current = Numbered{lineNumber, std::move(*parsed.command)};
        }
        std::string error;
        // Uses current.line because with validateFirst lineNumber already stands at the script's
        // last line.
        if (!runner.Execute(current.command, error))
            return ScriptOutcome{2, LineError(current.line, error)};
    }
    BootResult last;
    last.ok = true;
    device.HandleExitRequest(&last);
    return ScriptOutcome{};
}

} // namespace device
