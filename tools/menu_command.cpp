// talvo-menu: the commands, their messages and their exit statuses.
#include "tools/menu_command.h"

#include "tools/csv_import.h"
#include "tools/host_files.h"
#include "tools/menu_bytes.h"
#include "tools/menu_text.h"

#include <algorithm>
#include <filesystem>
#include <ostream>

namespace {

constexpr const char* kHelp =
    R"(talvo-menu: Talvo's menu files (default.menu, left.menu) as text, on the PC.

  talvo-menu show FILE          print the menu as text, one entry a line
  talvo-menu build TEXT OUT     write the menu file OUT from menu text
  talvo-menu check FILE         say whether FILE is whole, or where it is damaged and
                                what the program keeps of it (exit status 0 / 1)
  talvo-menu import-csv [--root CAPTION] CSV OUT
                                write the menu file OUT from a CSV desktop menu
                                ("caption,command" lines, ^tag()/^checkout() submenus);
                                the root popup is captioned CAPTION (default "Talvo")
  talvo-menu --help             this text

FILE, TEXT or CSV "-" reads standard input, OUT "-" writes standard output. OUT is
replaced atomically, and is left as it was when the input is refused; a symbolic link
at OUT is followed to the file it names, and an OUT that is neither a regular file nor
missing (a folder, a FIFO, a device) is refused.

Menu text, one entry a line, two spaces of indentation a level:
  popup "Talvo"
    command "Notes" "\Windows\Start Menu\Notes.lnk"
    command "New SMS" "\Windows\tmail.exe" "-service ""SMS"" -to """""
    separator
    popup "Games"
      command "Lights" "\Windows\Start Menu\Games\Lights.lnk"
    command "Switch Backlight" "|\u{4}"
A command has a caption, a path and an optional parameter; a popup holds the entries
indented below it; "entry N" gives any other kind by number. In a text, "" is a quote
and \u{HEX} a character by its code; every other character stands for itself, so a
backslash in a path is written as it is. Lines starting with # are comments.

Exit status: 0 done, 1 refused (the reason on standard error, with its line) or a
damaged file, 2 a wrong command line.
)";

constexpr const char* kUsage = "usage: talvo-menu show FILE | build TEXT OUT | check FILE | "
                               "import-csv [--root CAPTION] CSV OUT | --help\n";

std::vector<BYTE> BytesOf(const std::string& text) {
    return std::vector<BYTE>(text.begin(), text.end());
}

std::string Name(const std::string& path) {
    return path == "-" ? std::string("standard input") : path;
}

// Reads the file, or says why not.
bool Read(const std::string& path, std::string& bytes, std::ostream& err) {
    HostFile file = ReadHostFile(path);
    if (!file.error.empty()) {
        err << "talvo-menu: " << file.error << '\n';
        return false;
    }
    bytes = std::move(file.bytes);
    return true;
}

int Write(const std::string& path, const std::vector<MenuTextEntry>& entries,
          const std::string& source, std::ostream& err) {
    const BuiltMenu built = BuildMenuBytes(entries);
    if (built.error) {
        err << "talvo-menu: " << source << ": " << built.error->Describe() << "; nothing written\n";
        return kMenuToolRefused;
    }
    const std::string bytes(built.bytes.begin(), built.bytes.end());
    const std::string problem = WriteHostFileAtomically(path, bytes);
    if (!problem.empty()) {
        err << "talvo-menu: " << problem << '\n';
        return kMenuToolRefused;
    }
    return kMenuToolDone;
}

std::string Plural(std::size_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// Where a damaged file stops, for a person: the byte, the entry and the pop-ups around it.
std::string DamagePlace(const MenuFileReport& report) {
    std::string place = "at byte " + std::to_string(report.offset) + ", entry " +
                        std::to_string(report.entries + 1);
    if (!report.openPopups.empty()) {
        place += " (in ";
        for (std::size_t i = 0; i < report.openPopups.size(); ++i) {
            if (i > 0)
                place += " > ";
            place += QuoteMenuText(report.openPopups[i]);
        }
        place += ")";
    }
    return place;
}

// What check and show say of a menu that bytes follow.
std::string TrailingBytes(const MenuFileReport& report, const ReadMenu& menu) {
    return "the menu ends at byte " + std::to_string(report.end) + " and " +
           Plural(report.trailing, "byte follows", "bytes follow") +
           ", which the program does not read; it keeps all " +
           Plural(menu.entries.size(), "entry", "entries") +
           " and drops those bytes when it next saves the menu";
}

int Show(const std::string& path, std::ostream& out, std::ostream& err) {
    std::string bytes;
    if (!Read(path, bytes, err))
        return kMenuToolRefused;
    const std::vector<BYTE> data = BytesOf(bytes);
    const ReadMenu menu = ReadMenuBytes(data);
    out << FormatMenuText(menu.entries);
    if (menu.entries.empty()) {
        err << "talvo-menu: " << Name(path) << " holds no menu"
            << (menu.damaged ? " the program can read" : "") << '\n';
        return kMenuToolRefused;
    }
    if (menu.damaged) {
        err << "talvo-menu: " << Name(path) << " is damaged; shown is what the program keeps of "
            << "it (talvo-menu check tells where)\n";
        return kMenuToolRefused;
    }
    // The reader stops at the menu's end, so only the walk over the bytes sees what follows.
    const MenuFileReport report = InspectMenuBytes(data);
    if (report.state == MenuFileReport::State::Trailing) {
        err << "talvo-menu: " << Name(path) << " is not whole: " << TrailingBytes(report, menu)
            << '\n';
        return kMenuToolRefused;
    }
    return kMenuToolDone;
}

int Build(const std::string& textPath, const std::string& outPath, std::ostream& err) {
    std::string text;
    if (!Read(textPath, text, err))
        return kMenuToolRefused;
    const MenuTextResult parsed = ParseMenuText(text);
    if (parsed.error) {
        err << "talvo-menu: " << Name(textPath) << ": " << parsed.error->Describe()
            << "; nothing written\n";
        return kMenuToolRefused;
    }
    return Write(outPath, parsed.entries, Name(textPath), err);
}

int Check(const std::string& path, std::ostream& out, std::ostream& err) {
    using State = MenuFileReport::State;
    std::string bytes;
    if (!Read(path, bytes, err))
        return kMenuToolRefused;
    const std::vector<BYTE> data = BytesOf(bytes);
    const MenuFileReport report = InspectMenuBytes(data);
    const ReadMenu menu = ReadMenuBytes(data);
    const std::string name = Name(path);
    switch (report.state) {
    case State::Whole: {
        out << name << ": whole: " << Plural(menu.entries.size(), "entry", "entries") << ", nested "
            << Plural(static_cast<std::size_t>(report.deepest), "level", "levels")
            << " below the root\n";
        // A record may carry bytes its texts do not use, and a path may end in a "%" with no
        // parameter after it; the reader drops both, so the next save writes other bytes.
        const std::vector<BYTE> rebuilt = BuildMenuBytes(menu.entries).bytes;
        if (rebuilt != data) {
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
    case State::Empty:
        out << name << ": holds no menu (" << Plural(bytes.size(), "byte", "bytes")
            << ", no entry); the program shows no menu for it\n";
        return kMenuToolRefused;
    case State::Damaged:
        break;
    }
    out << name << ": damaged " << DamagePlace(report) << ": " << report.reason << '\n';
    if (menu.entries.empty()) {
        out << name << ": the program keeps no menu of it\n";
    } else {
        out << name << ": the program keeps the " << Plural(menu.entries.size(), "entry", "entries")
            << " before that";
        // Reading a damaged file in its place, the program also copies it beside itself.
        if (path != "-")
            out << " (and keeps the file as " << std::filesystem::path(path).filename().string()
                << ".damaged)";
        out << ":\n";
        out << FormatMenuText(menu.entries);
    }
    return kMenuToolRefused;
}

int ImportCsv(const std::string& csvPath, const std::string& outPath, const std::string& root,
              std::ostream& err) {
    std::string csv;
    if (!Read(csvPath, csv, err))
        return kMenuToolRefused;
    const std::optional<WideStr> caption = WideOfUtf8(root);
    if (!caption) {
        err << "talvo-menu: --root: not UTF-8 text\n";
        return kMenuToolUsage;
    }
    const CsvImport imported = ImportCsvMenu(csv, *caption);
    for (const std::string& note : imported.notes)
        err << "talvo-menu: " << Name(csvPath) << ": " << note << '\n';
    if (imported.error) {
        err << "talvo-menu: " << Name(csvPath) << ": " << imported.error->Describe()
            << "; nothing written\n";
        return kMenuToolRefused;
    }
    return Write(outPath, imported.entries, Name(csvPath), err);
}

// Why out did not take the text: the reason its descriptor gave, when it is one.
std::string OutputFailure(const std::ostream& out) {
    const auto* host = dynamic_cast<const HostOutput*>(out.rdbuf());
    if (host && !host->Error().empty())
        return host->Error();
    return "cannot write standard output";
}

int RunCommand(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
    if (arguments.empty()) {
        err << kUsage;
        return kMenuToolUsage;
    }
    const std::string& command = arguments[0];
    const std::size_t count = arguments.size() - 1;
    if (command == "--help" || command == "-h" || command == "help") {
        out << kHelp;
        return kMenuToolDone;
    }
    if (command == "show" && count == 1)
        return Show(arguments[1], out, err);
    if (command == "build" && count == 2)
        return Build(arguments[1], arguments[2], err);
    if (command == "check" && count == 1)
        return Check(arguments[1], out, err);
    if (command == "import-csv") {
        std::string root = "Talvo";
        std::size_t first = 1;
        if (count >= 2 && arguments[1] == "--root") {
            root = arguments[2];
            first = 3;
        } else if (count >= 1 && arguments[1].starts_with("--root=")) {
            root = arguments[1].substr(7);
            first = 2;
        }
        if (arguments.size() - first == 2)
            return ImportCsv(arguments[first], arguments[first + 1], root, err);
    }
    err << kUsage;
    return kMenuToolUsage;
}

} // namespace

int RunMenuTool(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
    const int status = RunCommand(arguments, out, err);
    // The printed text is the command's result, so a standard output that cannot take it (a full
    // disk) fails the command, as a failed write of OUT "-" does.
    if (!out.flush()) {
        err << "talvo-menu: " << OutputFailure(out) << '\n';
        return kMenuToolRefused;
    }
    return status;
}
