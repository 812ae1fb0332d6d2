// The command line of a host tool with commands ("talvo-menu show FILE"): options anywhere on
// the line, in the long forms "--name VALUE" and "--name=VALUE" or as a bare "--name", "-" as a
// file name, and "--" before names that start with "-".
#pragma once

#include <map>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct CommandSpec {
    std::string_view name;
    // The names of the files it takes, in order ("TEXT", "OUT").
    std::vector<std::string_view> operands;
    // The options it takes with a value ("--root"), each with the value's name.
    std::vector<std::pair<std::string_view, std::string_view>> valueOptions;
    // What it does, for the list of commands: the line after "talvo-menu".
    std::string_view synopsis;
    // Its own --help text.
    std::string_view help;
    // The options it takes without a value ("--left"), beside the ones every command takes.
    std::vector<std::string_view> flagOptions;
};

struct CommandLine {
    // The command named; null for none (with help or version set, or an error).
    const CommandSpec* command = nullptr;
    std::vector<std::string> operands;
    // The value of each option given, by its name ("--root").
    std::map<std::string, std::string, std::less<>> values;
    // The options without a value that were given ("--left").
    std::set<std::string, std::less<>> flags;
    bool help = false;
    bool version = false;
    bool verbose = false;
    // What is wrong with the line; empty when nothing is. With an error, command is the one
    // named, if any, so that its usage can follow.
    std::string error;
};

// Reads arguments (the program's name left out) against the commands. "--help" (or "-h"),
// "--version" and "--verbose" (or "-v") go with every command; "help COMMAND" is
// "COMMAND --help". The operands must be exactly the command's, unless help or version is asked.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments,
                             std::span<const CommandSpec> commands);

// "usage: PROGRAM " and the command's synopsis.
std::string CommandUsage(std::string_view program, const CommandSpec& command);
