// What the commands of talvo-menu share: reading their input, writing OUT, and naming files in
// messages.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

// The program's name, which starts each of its messages.
inline constexpr std::string_view kToolName = "talvo-menu";

// A file in messages: its path, or "<stdin>" and "<stdout>" for "-".
std::string InputName(const std::string& path);
std::string OutputName(const std::string& path);

// Reads the file whole ("-": standard input) into bytes; false, after saying why on err, when it
// cannot.
bool ReadInput(const std::string& path, std::string& bytes, std::ostream& err);

// Replaces the file at path with bytes, atomically ("-": writes standard output); false, after
// saying why on err, when it cannot.
bool WriteOutput(const std::string& path, std::string_view bytes, std::ostream& err);
