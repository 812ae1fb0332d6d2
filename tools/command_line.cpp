// Reading a host tool's command line into its command, files and options.
#include "tools/command_line.h"

namespace {

// Reads a host tool's arguments in one pass into a CommandLine, then checks that against the
// command it names. Options may stand before the command, so the pass asks only whether some
// command takes an option, which tells whether a value follows; whether this command takes it is
// settled after the loop. The first error ends the reading. The result points into the caller's
// specs, which must outlive it.
const CommandSpec* Find(std::span<const CommandSpec> commands, std::string_view name) {
    for (const CommandSpec& command : commands)
        if (command.name == name)
            return &command;
    return nullptr;
}

// The option of a command that takes a value, named by an argument "--name" or "--name=value".
bool TakesValue(std::span<const CommandSpec> commands, std::string_view name) {
    for (const CommandSpec& command : commands)
        for (const auto& [option, value] : command.valueOptions)
            if (option == name)
                return true;
    return false;
}

// The option of a command that takes no value ("--left").
bool IsFlag(std::span<const CommandSpec> commands, std::string_view name) {
    for (const CommandSpec& command : commands)
        for (std::string_view flag : command.flagOptions)
            if (flag == name)
                return true;
    return false;
}

bool Takes(const CommandSpec& command, std::string_view name) {
    for (const auto& [option, value] : command.valueOptions)
        if (option == name)
            return true;
    for (std::string_view flag : command.flagOptions)
        if (flag == name)
            return true;
    return false;
}

// Joins names for a message: "A", "A and B" or "A, B and C". The "and" goes before the last name,
// where i + 1 equals the count.
std::string ListOf(const std::vector<std::string_view>& names) {
    std::string list;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0)
            list += i + 1 == names.size() ? " and " : ", ";
        list += names[i];
    }
    return list;
}

} // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments,
                             std::span<const CommandSpec> commands) {
    CommandLine line;
    bool optionsEnded = false;
    bool helpWord = false;
    for (std::size_t i = 0; i < arguments.size() && line.error.empty(); ++i) {
        const std::string& argument = arguments[i];
        // A lone "-" is a file name, so an option needs a second character. After "--" nothing is
        // an option, even "-x".
        const bool option = !optionsEnded && argument.size() > 1 && argument[0] == '-';
        if (!option) {
            if (line.command) {
                line.operands.push_back(argument);
                continue;
            }
            // Only the first "help" before a command is taken this way; a second one is looked up
            // as a command's name.
            if (!helpWord && argument == "help") {
                helpWord = true;
                line.help = true;
                continue;
            }
            line.command = Find(commands, argument);
            if (!line.command)
                line.error = "unknown command \"" + argument + "\"";
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "--help" || argument == "-h") {
            line.help = true;
        } else if (argument == "--version") {
            line.version = true;
        } else if (argument == "--verbose" || argument == "-v") {
            line.verbose = true;
        } else {
            // The split is at the first "=", so "--root=a=b" gives "--root" and "a=b". Without
            // one, substr takes the whole argument.
            const std::size_t equals = argument.find('=');
            const std::string name = argument.substr(0, equals);
            if (name.starts_with("--") && IsFlag(commands, name)) {
                if (equals != std::string::npos)
                    line.error = name + " takes no value";
                else
                    line.flags.insert(name);
            } else if (!name.starts_with("--") || !TakesValue(commands, name)) {
                line.error = "unknown option \"" + argument + "\"";
            } else if (equals != std::string::npos) {
                line.values[name] = argument.substr(equals + 1);
            } else if (i + 1 < arguments.size()) {
                // The next argument is the value whatever it looks like, even "--help"; stepping i
                // keeps the loop from reading it again.
                line.values[name] = arguments[++i];
            } else {
                line.error = name + " needs a value";
            }
        }
    }
    if (!line.error.empty() || line.version)
        return line;
    if (!line.command) {
        if (!line.help)
            line.error = "no command given";
        return line;
    }
    std::vector<std::string_view> given;
    for (const auto& [name, value] : line.values)
        given.push_back(name);
    given.insert(given.end(), line.flags.begin(), line.flags.end());
    // Help does not skip this check, so another command's option is an error with --help too.
    for (std::string_view name : given) {
        if (!Takes(*line.command, name)) {
            line.error = std::string(line.command->name) + " takes no " + std::string(name);
            return line;
        }
    }
    if (line.help)
        return line;
    const std::vector<std::string_view>& wanted = line.command->operands;
    if (line.operands.size() < wanted.size()) {
        // Names just the files still missing: with TEXT and OUT wanted and one operand given, the
        // list starts at index 1 and holds OUT.
        const std::vector<std::string_view> missing(wanted.begin() + line.operands.size(),
                                                    wanted.end());
        line.error = std::string(line.command->name) + " needs " + ListOf(missing);
    } else if (line.operands.size() > wanted.size()) {
        line.error = std::string(line.command->name) + " takes " + ListOf(wanted) +
                     " and nothing more, but \"" + line.operands[wanted.size()] + "\" follows";
    }
    return line;
}

std::string CommandUsage(std::string_view program, const CommandSpec& command) {
    return "usage: " + std::string(program) + ' ' + std::string(command.synopsis) + '\n';
}
