// The device journal: one JSON object a line, appended and flushed as each side effect happens.
#pragma once

#include "platform/text/wide.h"

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace journal {

// A field's value: device text (written as UTF-8), a number, or a truth value.
struct Value {
    Value(std::string_view text) : data(std::string(text)) {}
    Value(const char* text) : data(std::string(text)) {}
    Value(const std::string& text) : data(text) {}
    Value(WideView text) : data(WideToUtf8(text)) {}
    Value(const WCHAR* text) : data(WideToUtf8(text ? WideView(text) : WideView())) {}
    Value(const WideStr& text) : data(WideToUtf8(text)) {}
    Value(long long number) : data(static_cast<std::int64_t>(number)) {}
    Value(unsigned long long number) : data(static_cast<std::int64_t>(number)) {}
    Value(int number) : data(static_cast<std::int64_t>(number)) {}
    Value(unsigned number) : data(static_cast<std::int64_t>(number)) {}
    Value(long number) : data(static_cast<std::int64_t>(number)) {}
    Value(unsigned long number) : data(static_cast<std::int64_t>(number)) {}
    Value(bool truth) : data(truth) {}
    std::variant<std::string, std::int64_t, bool> data;
};
struct Field {
    std::string_view key;
    Value value;
};

// Starts writing to the file (appending). Without an open journal, events go only to the
// in-memory record below. Only a regular file (or none, which is created) is a journal: a FIFO,
// a device or a folder of that name is refused without waiting on it. False with the reason in
// *error when the journal cannot be opened.
bool Open(const std::filesystem::path& file, std::string* error = nullptr);
void Close();

// Writes {"t": <device ms>, "event": event, fields...} as one line.
void Write(std::string_view event, std::initializer_list<Field> fields = {});

// The lines written since the last ClearRecent, kept for tests and the script runner.
std::vector<std::string> Recent();
void ClearRecent();

// The JSON text of one line, without the newline (exposed for tests).
std::string FormatLine(std::uint64_t t, std::string_view event,
                       std::initializer_list<Field> fields);

} // namespace journal
