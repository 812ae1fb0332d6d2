// Parsing talvo-device's options.
#include "device/options.h"

namespace device {
namespace {

// "--name VALUE" or "--name=VALUE"; advances index past what it used.
std::optional<std::string> OptionValue(const std::vector<std::string>& arguments,
                                       std::size_t& index, const std::string& name,
                                       std::string& error) {
    // The "=" form is tried first and leaves index alone. Only the first "=" after the name
    // splits, so "--script=a=b" gives "a=b", and "--script=" gives an empty string, which the
    // caller has to judge.
    const std::string& argument = arguments[index];
    if (argument.size() > name.size() && argument.compare(0, name.size(), name) == 0 &&
        argument[name.size()] == '=')
        return argument.substr(name.size() + 1);
    // Nothing follows the name. The caller sees no value and skips its own checks, so this message
    // is the one that stays.
    if (index + 1 >= arguments.size()) {
        error = name + " needs a value";
        return std::nullopt;
    }
    // The next argument is taken whatever it looks like, which is how "--script -" gets its "-".
    // Moving index here keeps the loop in ParseOptions from reading the value as an option of its
    // own.
    return arguments[++index];
}

// True for both forms that OptionValue reads. The character after the name has to be "=", so
// "--scaled" is not taken for "--scale".
bool Is(const std::string& argument, const std::string& name) {
    return argument == name ||
           (argument.size() > name.size() && argument.compare(0, name.size(), name) == 0 &&
            argument[name.size()] == '=');
}

} // namespace

// Fills the options from left to right and stops at the first mistake. When error is set, the
// options hold only what was read before it, so callers have to look at error first. An option
// given twice keeps its last value.
ParsedOptions ParseOptions(const std::vector<std::string>& arguments) {
    ParsedOptions parsed;
    Options& options = parsed.options;
    // An alias into the result: what OptionValue or a branch below writes here is what the caller
    // gets, and it also ends the loop.
    std::string& error = parsed.error;
    for (std::size_t i = 0; i < arguments.size() && error.empty(); ++i) {
        const std::string& argument = arguments[i];
        // The plain switches are compared whole, so "--headless=1" matches none of them and ends
        // as an unknown option. Help and version do not end the parsing; a mistake after them is
        // still reported.
        if (argument == "--help" || argument == "-h") {
            options.help = true;
        } else if (argument == "--version") {
            options.version = true;
        } else if (argument == "--headless") {
            options.headless = true;
        } else if (Is(argument, "--device")) {
            if (auto value = OptionValue(arguments, i, "--device", error)) {
                // An empty value can come from "--device=" or from an empty argument; either is
                // refused, so the default folder is replaced only by a real name.
                if (value->empty())
                    error = "--device needs a folder";
                else
                    options.folder = *value;
            }
        } else if (Is(argument, "--script")) {
            if (auto value = OptionValue(arguments, i, "--script", error)) {
                if (value->empty())
                    error = "--script needs a file, or - for standard input";
                else
                    options.script = *value;
            }
        } else if (Is(argument, "--record")) {
            if (auto value = OptionValue(arguments, i, "--record", error)) {
                if (value->empty())
                    error = "--record needs a file to write the session to";
                else
                    options.record = std::filesystem::path(*value);
            }
        } else if (Is(argument, "--screen")) {
            if (auto value = OptionValue(arguments, i, "--screen", error)) {
                // ParseScreenMode sets width, height and dpi together, so a size never comes with
                // the wrong dpi.
                if (auto mode = ParseScreenMode(*value))
                    options.screen = *mode;
                else
                    error = "--screen must be 240x320 or 480x640";
            }
        } else if (Is(argument, "--os-version")) {
            if (auto value = OptionValue(arguments, i, "--os-version", error)) {
                // Compared as text, so "05" or "5.0" is refused. What passes is one digit, and '5'
                // - '0' gives 5.
                if (*value == "4" || *value == "5")
                    options.osMajorVersion = static_cast<DWORD>((*value)[0] - '0');
                else
                    error = "--os-version must be 4 or 5";
            }
        } else if (Is(argument, "--scale")) {
            if (auto value = OptionValue(arguments, i, "--scale", error)) {
                // The length test comes first: it refuses "10", whose first character alone would
                // pass, and keeps an empty value from being indexed.
                if (value->size() == 1 && (*value)[0] >= '1' && (*value)[0] <= '8')
                    options.scale = (*value)[0] - '0';
                else
                    error = "--scale must be a whole number from 1 to 8";
            }
        } else if (Is(argument, "--clock")) {
            if (auto value = OptionValue(arguments, i, "--clock", error)) {
                // Without this option the clock stays unset, and RunHeadless then picks the
                // virtual one.
                if (*value == "real")
                    options.clock = kernel::ClockMode::Real;
                else if (*value == "virtual")
                    options.clock = kernel::ClockMode::Virtual;
                else
                    error = "--clock must be real or virtual";
            }
        } else {
            error = "unknown option \"" + argument + "\"";
        }
    }
    // Checked after the loop so that the order of the options does not matter: "--scale 2
    // --headless" and "--headless --scale 2" fail alike. Testing error first keeps an earlier
    // message from being replaced, here and in the next check.
    if (error.empty() && options.scale && options.headless)
        error = "--scale sizes the window; a headless run has none";
    if (error.empty() && options.record && options.headless)
        error = "--record writes down a session in the window; a headless run already has its "
                "script";
    return parsed;
}

// Kept apart from UsageText so that a wrong command line can show just these lines. The text ends
// in a line break, which UsageText builds on.
std::string UsageLines() {
    return R"(usage: talvo-device [--device DIR] [--headless] [--script FILE|-] [--screen 240x320|480x640]
                    [--os-version 4|5] [--clock real|virtual] [--record FILE] [--scale N]
       talvo-device --help | --version
)";
}

std::string UsageText() {
    // The literal opens with a line break, which leaves one blank line after the usage lines.
    // Being raw, it holds quotes and backslashes as they are. Nothing ties it to the code: a new
    // option in ParseOptions or a new key name in kNamedKeys has to be written here by hand.
    return UsageLines() + R"(
The emulated Pocket PC. Without --headless, and with a display, it opens a window (real clock);
otherwise it runs headless (virtual clock) and reads a script from FILE or, with - or without
--script, from standard input.

  --device DIR          the device folder: fs/, registry.reg, journal.jsonl (default: ./device);
                        a folder without fs/ gets the default device image
  --headless            no window: run the script
  --script FILE|-       the script for a headless run
  --screen SIZE         240x320 at 96 dpi (default) or 480x640 at 192 dpi
  --os-version 4|5      the system version programs see (default 5)
  --clock real|virtual  the device clock (default: real in the window, virtual headless)
  --record FILE         write what is done in the window to FILE as a script that
                        --headless --script FILE replays with the same --screen and
                        --os-version (its first lines say so); F12's screenshots become shot lines
  --scale N             the window's pixels per device pixel, 1 to 8 (default: the largest
                        whole factor that fits the display)
  --help                this text
  --version             the program's version

Keys in the window (each button below the screen shows its key while the pointer is on it):
  F1 / F2               left / right soft key
  arrow keys, Enter     the D-pad and its action button
  Escape, Backspace     Back
  F6 / F7               volume up / down
  F10                   record
  F3 F4 F5 F8           application buttons 1 to 4
  F9                    the F9 key
  A-Z, 0-9, keypad 0-9  the device's letter and digit keys, typing their characters
  Tab Space Home End Page Up/Down Insert Delete Shift Ctrl
                        the device's keys of the same names
  other typing          typed into the focused control as characters
  F12                   screenshot into DIR/screenshots/
  mouse                 the stylus (hold the button for tap-and-hold, drag to select text); the
                        soft-key bar and the buttons below the screen can be clicked

Script commands, one a line, each once the device is idle; # starts a comment:
  press KEY | down KEY | up KEY | hold KEY MS
                        KEY: softleft softright up down left right action back volup voldown
                        record app1..app4 shift ctrl tab space home end pageup pagedown insert
                        delete, a letter or digit, or a virtual-key number
  type TEXT             the rest of the line (blanks at its end too), typed into the focused
                        control
  tap X Y | taphold X Y the stylus at a screen pixel
  drag X1 Y1 X2 Y2      the stylus down at X1 Y1, moved to X2 Y2 and lifted there
  wait MS               let device time pass
  run COMMAND LINE      started as the shell would: run "\Program Files\Talvo\talvo.exe" -showmenul
  shot FILE.png         the screen as it is now
  dump windows | dump menu | dump focus | dump tree | dump dialog
  device screen SIZE os-version N
                        stops the script unless the device has that --screen and --os-version
A script error prints the line number and why, and exits with status 2.
)";
}

} // namespace device
