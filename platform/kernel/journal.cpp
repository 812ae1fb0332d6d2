// Journal lines as JSON, written under one lock so lines of different threads never mix.
#include "platform/kernel/journal.h"

#include "platform/kernel/scheduler.h"

#include <cstdio>
#include <mutex>

namespace journal {
namespace {

std::mutex journalLock;
std::FILE* journalFile = nullptr;
// Never destroyed: detached device threads may still write while the host process ends.
std::vector<std::string>& recent = *new std::vector<std::string>;
constexpr std::size_t kRecentLimit = 10000;

void AppendQuoted(std::string& out, std::string_view text) {
    out += '"';
    for (unsigned char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20) {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\u%04x", c);
                out += escape;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    out += '"';
}

} // namespace

std::string FormatLine(std::uint64_t t, std::string_view event,
                       std::initializer_list<Field> fields) {
    std::string line = "{\"t\":" + std::to_string(t) + ",\"event\":";
    AppendQuoted(line, event);
    for (const Field& field : fields) {
        line += ',';
        AppendQuoted(line, field.key);
        line += ':';
        if (auto* text = std::get_if<std::string>(&field.value.data))
            AppendQuoted(line, *text);
        else if (auto* number = std::get_if<std::int64_t>(&field.value.data))
            line += std::to_string(*number);
        else
            line += std::get<bool>(field.value.data) ? "true" : "false";
    }
    line += '}';
    return line;
}

bool Open(const std::filesystem::path& file) {
    std::lock_guard guard(journalLock);
    if (journalFile)
        std::fclose(journalFile);
    journalFile = std::fopen(file.c_str(), "ab");
    return journalFile != nullptr;
}

void Close() {
    std::lock_guard guard(journalLock);
    if (journalFile)
        std::fclose(journalFile);
    journalFile = nullptr;
}

void Write(std::string_view event, std::initializer_list<Field> fields) {
    std::string line = FormatLine(kernel::Now(), event, fields);
    std::lock_guard guard(journalLock);
    if (journalFile) {
        std::fputs(line.c_str(), journalFile);
        std::fputc('\n', journalFile);
        std::fflush(journalFile);
    }
    if (recent.size() >= kRecentLimit)
        recent.erase(recent.begin(), recent.begin() + kRecentLimit / 2);
    recent.push_back(std::move(line));
}

std::vector<std::string> Recent() {
    std::lock_guard guard(journalLock);
    return recent;
}

void ClearRecent() {
    std::lock_guard guard(journalLock);
    recent.clear();
}

} // namespace journal
