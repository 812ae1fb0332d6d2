// talvo-menu: the command line, the menu commands, their messages and their exit statuses.
#include "tools/menu_command.h"

#include "tools/batch_command.h"
#include "tools/command_io.h"
#include "tools/command_line.h"
#include "tools/csv_import.h"
#include "tools/host_files.h"
#include "tools/menu_bytes.h"
#include "tools/menu_text.h"
#include "tools/render_command.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <ostream>

#ifndef TALVO_VERSION
#error "TALVO_VERSION is set by the build from the project's version"
#endif

namespace {

// Turns an argument list into the run of one subcommand and gives the result as an exit status.
// RunMenuTool hands the arguments to RunCommand, which parses them against kCommands and then
// prints help or calls a handler picked by the command's name. The menu handlers read their input
// whole and decode it to a list of entries, which they print as text or rebuild into bytes. Build
// and ImportCsv both end in Write or ReportRefusal, so a refused text is told the same way for
// either. A command's result, Check's verdict included, goes to out, while errors and verbose
// notes go to err. The handlers share no changing state, just the constant tables and help texts.
constexpr std::string_view kMenuTextHelp =
    R"(Menu text, one entry a line, two spaces of indentation a level:
  popup "Talvo"
    command "Notes" "\Windows\Start Menu\Notes.lnk"
    command "New SMS" "\Windows\tmail.exe" "-service ""SMS"" -to """""
    separator
    popup "Games"
      command "Lights" "\Windows\Start Menu\Games\Lights.lnk"
    builtin "Switch Backlight" backlight
A command has a caption, a path and an optional parameter. builtin has a caption and
one of the built-in commands: shutdown, restart, sms, backlight, copy, paste, shift
(a command with the path "|\u{1}" to "|\u{7}" is the same entry). A popup holds the
entries indented below it; "entry N" gives any other kind by number. In a text, ""
is a quote and \u{HEX} a character by its code; every other character stands for
itself, so a backslash in a path is written as it is. Lines starting with # are
comments.
)";

// RunCommand adds this after the help of batch-show and batch-build, the two commands that print
// or take this text. As with the other raw literals here, the text ends at the first closing
// parenthesis directly followed by a double quote, so that pair must not occur inside it.
constexpr std::string_view kBatchTextHelp =
    R"(Batch text, one line for each line of the file:
  run "\Windows\notes.exe"        start a program
  run "\Windows\pword.exe" "\My Documents\todo.pwd"
                                  ... with its parameters
  sleep 1000                      wait, in milliseconds
  press App1                      press and release a key
  down Shift / up Shift           hold a key down / let it go
  copy "\My Documents\a.txt" "\Storage Card\a.txt"
                                  copy a file, over the one there
  delete "\Temp\old.txt"          delete a file
  beep                            the default sound
  raw "Qtext" [lf|eof]            a line kept as it is: its characters, then CR LF, a
                                  line feed alone (lf) or nothing (eof, the last line)
A key is a name (SoftLeft SoftRight Up Down Left Right Action Back VolUp VolDown
Record App1 App2 App3 App4 Shift Ctrl Tab Space Home End PageUp PageDown Insert
Delete, in any case), a letter or digit, or a code from 1 to 255 (0x5B, or 91; a
single digit is that digit's key). A path or parameter holds no comma, which the file
puts between fields. batch-show writes as raw each line that is not a step in the form
the device writes. A file that does not start with the mark FF FE starts its text
with "mark 0xNN 0xNN" ("mark none" when it is empty), and one that ends in half a
character ends with "odd-byte 0xNN". Texts are quoted as in menu text; lines
starting with # are comments.
)";

// RunCommand prints this below the command's usage and an empty line. The statuses it promises are
// the returns of Show, so a change to either needs the other.
constexpr std::string_view kShowHelp =
    R"(Prints the menu file FILE (default.menu, left.menu) as menu text, one entry a line.
For a damaged file it prints what Talvo keeps of it, says on standard error that the
file is damaged, and exits 1; for a file with bytes after its menu it prints the menu,
says so and exits 1.
)";
constexpr std::string_view kBuildHelp =
    R"(Writes the menu file OUT from the menu text TEXT. Each line that is not well-formed,
and each entry a menu file cannot hold (texts over 317 UTF-16 units together, a popup
nested deeper than 256 levels, a "%" in a path), is reported as TEXT:LINE: message,
and nothing is written then. show then build gives back the bytes of any file Talvo
writes.
)";
constexpr std::string_view kCheckHelp =
    R"(Says whether the menu file FILE is whole (exit status 0), or where it is damaged and
what Talvo keeps of it, or that bytes follow its menu, or that it holds none (exit
status 1).
)";
constexpr std::string_view kImportHelp =
    R"(Writes the menu file OUT from a CSV desktop menu: "caption,command" lines, a
^tag(name) line starting the entries of a submenu and an entry ^checkout(name)
opening it. The root popup is captioned CAPTION (default "Talvo"). What has no
counterpart on the device is left out, each with a CSV:LINE: line on standard error;
each line that cannot become a menu is reported so, and nothing is written then.
)";
constexpr std::string_view kBatchShowHelp =
    R"(Prints the batch file FILE (toolkit\NAME.btr) as batch text. Every file has a text,
which batch-build makes into the same bytes again.
)";
constexpr std::string_view kBatchBuildHelp =
    R"(Writes the batch file OUT from the batch text TEXT: UTF-16 with the mark FF FE, each
line ended by CR LF, as the device writes it. Each line that is not well-formed, or
whose step the device would read otherwise (a comma in a path, a text longer than
the 519 characters a step holds), is reported as TEXT:LINE: message, and nothing is
written then.
)";
constexpr std::string_view kBatchCheckHelp =
    R"(Reads the batch file FILE as the device does and prints, as FILE:LINE: message, each
line that does nothing there (sleep 0, a letter that is no step's, a copy with one
path, a line too long to run) or that is not written as the device writes it (an
upper-case letter, a line feed alone, a number with more than its digits), with what
the device does with it; then a line that counts the steps. Exit status 0 when it
told of no line, 1 when it did.
)";

// ParseCommandLine checks the arguments against this table, and Usage lists the commands in its
// order. RunCommand then compares the names as plain strings, so a name changed or added here
// needs its own branch there; the last line of RunCommand runs CheckBatch for whatever name is
// left. The operand lists matter too: the handlers index files[0] and files[1] on the strength of
// them.
const std::array kCommands{
    CommandSpec{"show", {"FILE"}, {}, "show FILE", kShowHelp},
    CommandSpec{"build", {"TEXT", "OUT"}, {}, "build TEXT OUT", kBuildHelp},
    CommandSpec{"check", {"FILE"}, {}, "check FILE", kCheckHelp},
    CommandSpec{"import-csv",
                {"CSV", "OUT"},
                {{"--root", "CAPTION"}},
                "import-csv [--root CAPTION] CSV OUT",
                kImportHelp},
    RenderCommandSpec(),
    CommandSpec{"batch-show", {"FILE"}, {}, "batch-show FILE", kBatchShowHelp},
    CommandSpec{"batch-build", {"TEXT", "OUT"}, {}, "batch-build TEXT OUT", kBatchBuildHelp},
    CommandSpec{"batch-check", {"FILE"}, {}, "batch-check FILE", kBatchCheckHelp},
};

// The commands and options are written out by hand here, while Usage builds its lines from
// kCommands. A new command or option therefore has to be added in both places.
constexpr std::string_view kHelp =
    R"(talvo-menu: Talvo's menu files (default.menu, left.menu) and batch files (.btr) as
text, and menus as the device shows them, on the PC.

  talvo-menu show FILE          print the menu file FILE as menu text
  talvo-menu build TEXT OUT     write the menu file OUT from menu text
  talvo-menu check FILE         say whether the menu file FILE is whole, or where it is
                                damaged and what Talvo keeps of it
  talvo-menu import-csv [--root CAPTION] CSV OUT
                                write the menu file OUT from a CSV desktop menu
  talvo-menu render MENU [--skin FILE] [--screen SIZE] [--left] [--rows N]
                    [--page N] --out FILE.png
                                draw the pop-up the device shows for the menu file
                                MENU (and a skin) as a PNG picture of its screen
  talvo-menu batch-show FILE    print the batch file FILE as batch text
  talvo-menu batch-build TEXT OUT
                                write the batch file OUT from batch text
  talvo-menu batch-check FILE   tell each line of the batch file FILE that does nothing
                                on the device or is not as the device writes it
  talvo-menu COMMAND --help     what COMMAND does, with its text form

Options, anywhere on the line:
  --root CAPTION    import-csv: the root popup's caption (default "Talvo")
  --skin FILE, --screen SIZE, --left, --rows N, --page N, --out FILE.png
                    render: the skin, the screen (240x320 or 480x640), the left soft
                    key's menu, paging, the page shown and the picture written
  --verbose, -v     build, batch-build, import-csv, render: say what was written
  --help, -h        this text, or with a command that command's
  --version         the program's version
  --                what follows is a file, even when its name starts with -

FILE, MENU, TEXT or CSV "-" reads standard input, OUT and --out "-" write standard
output. OUT is replaced atomically, and is left as it was when the input is refused; a
symbolic link at OUT is followed to the file it names, and an OUT that is neither a
regular file nor missing (a folder, a FIFO, a device) is refused. On success nothing
is printed but the command's own output, what import-csv leaves out, and what
--verbose asks for. Each error of a text is told as FILE:LINE: message, the first 20
of them.

Exit status: 0 done; 1 bad data (a text or file refused, a damaged file, a file check
or batch-check finds fault with, a skin or page render refuses) or a file or standard
output that could not be read or written; 2 a wrong command line.
)";

// The short usage printed after a wrong command line.
std::string Usage() {
    // The string is empty just for the first command, which gets "usage: "; the later ones get
    // seven spaces, the same width, so that the synopses line up.
    std::string usage;
    for (const CommandSpec& command : kCommands)
        usage += (usage.empty() ? "usage: " : "       ") + std::string(kToolName) + ' ' +
                 std::string(command.synopsis) + '\n';
    usage += "       " + std::string(kToolName) + " [COMMAND] --help | --version\n";
    return usage;
}

// Gives the menu readers the unsigned bytes they take. The conversion keeps the bit pattern, so a
// char of value -1 becomes the byte 255 even where char is signed.
std::vector<BYTE> BytesOf(const std::string& text) {
    return std::vector<BYTE>(text.begin(), text.end());
}

// Just a count of 1 takes the singular, so nothing is told as "0 entries". The caller may put the
// verb into both forms to make it agree as well.
std::string Plural(std::size_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// Reports what is wrong with a text's entries, in line order, and says that nothing was written.
void ReportRefusal(std::vector<TextError> errors, const std::string& source,
                   const std::string& outPath, std::ostream& err) {
    std::stable_sort(errors.begin(), errors.end(),
                     [](const TextError& a, const TextError& b) { return a.line < b.line; });
    ReportTextErrors(err, source, errors);
    err << kToolName << ": " << OutputName(outPath) << " not written\n";
}

// The last step of Build and ImportCsv for entries that parsed without error. The whole file is
// built in memory first, so entries that are refused never reach WriteOutput and path is left
// alone. source is the input's name for messages; the line numbers in them come from the entries.
int Write(const std::string& path, const std::vector<MenuTextEntry>& entries,
          const std::string& source, bool verbose, std::ostream& err) {
    const BuiltMenu built = BuildMenuBytes(entries);
    if (!built.errors.empty()) {
        ReportRefusal(built.errors, source, path, err);
        return kMenuToolRefused;
    }
    const std::string bytes(built.bytes.begin(), built.bytes.end());
    // A failed write gives the same status as a refused text; nothing is added here, since
    // WriteOutput is handed err.
    if (!WriteOutput(path, bytes, err))
        return kMenuToolRefused;
    // The note goes to err because path may be "-", and then standard output carries the menu's
    // own bytes.
    if (verbose)
        err << kToolName << ": wrote " << OutputName(path) << ": "
            << Plural(entries.size(), "entry", "entries") << ", " << bytes.size() << " bytes\n";
    return kMenuToolDone;
}

// What check and show say of a menu that bytes follow.
std::string TrailingBytes(const MenuFileReport& report, const ReadMenu& menu) {
    // Meant for a report in the Trailing state, where the reader has kept the complete menu; that
    // is what lets the sentence say "all". With end 120 and trailing 1 it begins "the menu ends at
    // byte 120 and 1 byte follows".
    return "the menu ends at byte " + std::to_string(report.end) + " and " +
           Plural(report.trailing, "byte follows", "bytes follow") +
           ", which the program does not read; it keeps all " +
           Plural(menu.entries.size(), "entry", "entries") +
           " and drops those bytes when it next saves the menu";
}

// Prints first and judges afterwards: the entries that could be read go to out even when the
// status is kMenuToolRefused. The tests run from the worst case down, no entries, then damage,
// then trailing bytes, and each returns, so one file gets one message.
int Show(const std::string& path, std::ostream& out, std::ostream& err) {
    std::string bytes;
    if (!ReadInput(path, bytes, err))
        return kMenuToolRefused;
    const std::vector<BYTE> data = BytesOf(bytes);
    const ReadMenu menu = ReadMenuBytes(data);
    out << FormatMenuText(menu.entries);
    // This has to come before the test for damage: a file damaged so early that no entry survives
    // is both empty and damaged, and the later message would say that something is shown.
    if (menu.entries.empty()) {
        err << kToolName << ": " << InputName(path) << " holds no menu"
            << (menu.damaged ? " the program can read" : "") << '\n';
        return kMenuToolRefused;
    }
    if (menu.damaged) {
        err << kToolName << ": " << InputName(path)
            << " is damaged; shown is what the program keeps of it (talvo-menu check tells "
               "where)\n";
        return kMenuToolRefused;
    }
    // The reader stops at the menu's end, so only the walk over the bytes sees what follows.
    const MenuFileReport report = InspectMenuBytes(data);
    // Such a file reads as a complete and undamaged menu, so without this test it would end with
    // kMenuToolDone.
    if (report.state == MenuFileReport::State::Trailing) {
        err << kToolName << ": " << InputName(path)
            << " is not whole: " << TrailingBytes(report, menu) << '\n';
        return kMenuToolRefused;
    }
    return kMenuToolDone;
}

int Build(const std::string& textPath, const std::string& outPath, bool verbose,
          std::ostream& err) {
    std::string text;
    if (!ReadInput(textPath, text, err))
        return kMenuToolRefused;
    const MenuTextResult parsed = ParseMenuText(text);
    const std::string source = InputName(textPath);
    if (!parsed.errors.empty()) {
        // What the well-formed lines' entries cannot hold is told with the text's own errors.
        std::vector<TextError> errors = parsed.errors;
        for (TextError& error : CheckMenuEntries(parsed.entries))
            errors.push_back(std::move(error));
        ReportRefusal(std::move(errors), source, outPath, err);
        return kMenuToolRefused;
    }
    return Write(outPath, parsed.entries, source, verbose, err);
}

// Asks two readers about the same bytes: InspectMenuBytes decides the state and the place of any
// damage, and ReadMenuBytes gives the entries the program would keep. The verdict goes to out in
// each state, since it is what the command was asked for; err is used for a failed read. Whole is
// the one state that returns kMenuToolDone.
int Check(const std::string& path, std::ostream& out, std::ostream& err) {
    using State = MenuFileReport::State;
    std::string bytes;
    if (!ReadInput(path, bytes, err))
        return kMenuToolRefused;
    const std::vector<BYTE> data = BytesOf(bytes);
    const MenuFileReport report = InspectMenuBytes(data);
    const ReadMenu menu = ReadMenuBytes(data);
    const std::string name = InputName(path);
    // The cases return by themselves except Damaged, which breaks out to the longer report below
    // the switch. A state added without a case would also land there and be told as damage.
    switch (report.state) {
    case State::Whole: {
        out << name << ": whole: " << Plural(menu.entries.size(), "entry", "entries") << ", nested "
            << Plural(static_cast<std::size_t>(report.deepest), "level", "levels")
            << " below the root\n";
        // A record may carry bytes its texts do not use, and a path may end in a "%" with no
        // parameter after it; the reader drops both, so the next save writes other bytes.
        const std::vector<BYTE> rebuilt = BuildMenuBytes(menu.entries).bytes;
        // A difference adds a line to the report but does not change the status: the file is still
        // whole, as the same entries come back from it.
        if (rebuilt != data) {
            // With both ends given, the search stops at the end of the shorter sequence. A file of
            // 100 bytes rebuilt as 98 equal ones is thus told as differing from byte 98, and
            // nothing is read past either end. The offset counts from 0.
            const auto differ =
                std::mismatch(data.begin(), data.end(), rebuilt.begin(), rebuilt.end());
            out << name << ": from byte " << (differ.first - data.begin())
                << " on, the program would save it with other bytes (a record longer than its "
                << "texts, or a path ending in \"%\" with no parameter), holding the same "
                << "entries\n";
        }
        return kMenuToolDone;
    }
    case State::Trailing:
        out << name << ": not whole: " << TrailingBytes(report, menu) << '\n';
        return kMenuToolRefused;
    // The size tells a file of 0 bytes from one that has bytes and yet no entry.
    case State::Empty:
        out << name << ": holds no menu (" << Plural(bytes.size(), "byte", "bytes")
            << ", no entry); the program shows no menu for it\n";
        return kMenuToolRefused;
    case State::Damaged:
        break;
    }
    // Just the Damaged state gets here. The first line says where and why; what follows says how
    // much of the menu is left.
    out << name << ": damaged " << DamagePlace(report) << ": " << report.reason << '\n';
    // Damage in the very first record leaves no entry to show, so the listing and its heading are
    // skipped.
    if (menu.entries.empty()) {
        out << name << ": the program keeps no menu of it\n";
    } else {
        out << name << ": the program keeps the " << Plural(menu.entries.size(), "entry", "entries")
            << " before that";
        // Reading a damaged file in its place, the program also copies it beside itself.
        if (path != "-")
            out << " (and keeps the file as " << std::filesystem::path(path).filename().string()
                << ".damaged)";
        // The colon is written apart because the note in parentheses before it is optional. The
        // entries below it are in the form that Build reads, so they can be taken as the start of
        // a repaired text.
        out << ":\n";
        out << FormatMenuText(menu.entries);
    }
    return kMenuToolRefused;
}

// Differs from Build in its parser, its notes and the root caption, which is checked before any
// input is read: a bad --root is a wrong command line (kMenuToolUsage) even when the CSV file
// cannot be read either.
int ImportCsv(const std::string& csvPath, const std::string& outPath, const std::string& root,
              bool verbose, std::ostream& err) {
    const std::optional<WideStr> caption = WideOfUtf8(root);
    if (!caption) {
        err << kToolName << ": --root: not UTF-8 text\n" << Usage();
        return kMenuToolUsage;
    }
    std::string csv;
    if (!ReadInput(csvPath, csv, err))
        return kMenuToolRefused;
    const CsvImport imported = ImportCsvMenu(csv, *caption);
    const std::string source = InputName(csvPath);
    // Notes tell what was left out and are no errors: they are printed whether or not the import
    // goes on, and by themselves they leave the status at kMenuToolDone. They come before the
    // errors and are not sorted in with them.
    ReportTextErrors(err, source, imported.notes);
    // As in Build, the entries are checked just for more messages here, because a list with lines
    // missing is not the menu that was meant.
    if (!imported.errors.empty()) {
        std::vector<TextError> errors = imported.errors;
        for (TextError& error : CheckMenuEntries(imported.entries))
            errors.push_back(std::move(error));
        ReportRefusal(std::move(errors), source, outPath, err);
        return kMenuToolRefused;
    }
    return Write(outPath, imported.entries, source, verbose, err);
}

// Why out did not take the text: the reason its descriptor gave, when it is one.
std::string OutputFailure(const std::ostream& out) {
    // The cast gives null when out has some other buffer, such as a string stream's, or none at
    // all. Then, and also when a HostOutput has recorded no reason, the general sentence below is
    // used.
    const auto* host = dynamic_cast<const HostOutput*>(out.rdbuf());
    if (host && !host->Error().empty())
        return host->Error();
    return "cannot write standard output";
}

// Settles the line in a fixed order: a parse error first, then --version, then --help, then the
// command itself. When both flags are set, the version is printed and the help is not.
int RunCommand(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
    const CommandLine line = ParseCommandLine(arguments, kCommands);
    if (!line.error.empty()) {
        err << kToolName << ": " << line.error << '\n';
        // Once the command is known, its own usage is enough; the list of all commands is for a
        // line whose command is missing or unknown.
        if (line.command)
            err << CommandUsage(kToolName, *line.command);
        else
            err << Usage();
        err << "(" << kToolName << " --help tells more)\n";
        return kMenuToolUsage;
    }
    if (line.version) {
        out << kToolName << ' ' << TALVO_VERSION << '\n';
        return kMenuToolDone;
    }
    if (line.help) {
        // Help without a command is the general text. This test also protects the lines after it,
        // which dereference line.command.
        if (!line.command) {
            out << kHelp;
            return kMenuToolDone;
        }
        out << CommandUsage(kToolName, *line.command) << '\n' << line.command->help;
        // The syntax of menu text follows the help of the commands that write or read it; check
        // and import-csv deal in it too little to need it.
        if (line.command->name == "show" || line.command->name == "build")
            out << '\n' << kMenuTextHelp;
        if (line.command->name == "batch-show" || line.command->name == "batch-build")
            out << '\n' << kBatchTextHelp;
        return kMenuToolDone;
    }
    // From here on the code relies on ParseCommandLine: with no error, no --version and no --help,
    // line.command must be set and operands must hold as many files as the command's entry in
    // kCommands names.
    const std::string_view command = line.command->name;
    const std::vector<std::string>& files = line.operands;
    if (command == "show")
        return Show(files[0], out, err);
    if (command == "build")
        return Build(files[0], files[1], line.verbose, err);
    if (command == "check")
        return Check(files[0], out, err);
    if (command == "import-csv") {
        // The default caption applies when the option is absent from the map; a value that was
        // given is passed on as it stands, and ImportCsv checks its encoding.
        const auto root = line.values.find("--root");
        return ImportCsv(files[0], files[1], root == line.values.end() ? "Talvo" : root->second,
                         line.verbose, err);
    }
    // Render gets the whole parsed line, because it has options of its own besides its operand.
    if (command == "render")
        return Render(line, err);
    if (command == "batch-show")
        return ShowBatch(files[0], out, err);
    if (command == "batch-build")
        return BuildBatch(files[0], files[1], line.verbose, err);
    // Reached for batch-check, the one name in kCommands that has no test above.
    return CheckBatch(files[0], out, err);
}

} // namespace

// Runs the command and then makes sure that its output has really left the program, which the
// command's own status cannot tell.
int RunMenuTool(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
    const int status = RunCommand(arguments, out, err);
    // The printed text is the command's result, so a standard output that cannot take it (a full
    // disk) fails the command, as a failed write of OUT "-" does.
    if (!out.flush()) {
        err << kToolName << ": " << OutputFailure(out) << '\n';
        return kMenuToolRefused;
    }
    return status;
}
