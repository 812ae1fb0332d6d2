/*
 * Turns journal text into JSON objects and answers questions about them. Text from a file, a
 * string or split lines goes through AddLine one line at a time, so blank and malformed lines are
 * treated alike whatever the source. The queries walk the resulting vector in journal order,
 * matching an event's name through TextField and its other fields through HasFields. No state is
 * kept between calls, so the Events overloads that take lines or a path parse their source anew.
 */
#include "tests/support/journal_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace testing_support {

namespace {

void AddLine(JournalEvents& events, std::string_view line) {
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    if (line.find_first_not_of(" \t") == std::string_view::npos)
        return;
    // With exceptions turned off, malformed text comes back as a discarded value, so one bad line
    // does not stop the lines after it from being read.
    JournalEvent event = nlohmann::json::parse(line, nullptr, false);
    if (event.is_discarded() || !event.is_object()) {
        ADD_FAILURE() << "journal line is not a JSON object: " << line;
        return;
    }
    events.push_back(std::move(event));
}

} // namespace

JournalEvents ParseJournal(std::string_view text) {
    JournalEvents events;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        AddLine(events, text.substr(0, end));
        // The last line may lack its newline; substr has then already taken the whole rest.
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return events;
}

JournalEvents ParseJournal(const std::vector<std::string>& lines) {
    JournalEvents events;
    for (const std::string& line : lines)
        AddLine(events, line);
    return events;
}

JournalEvents ReadJournal(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    // A file that did not open inserts nothing, which leaves the text empty and gives no events.
    text << in.rdbuf();
    return ParseJournal(text.str());
}

JournalEvents Events(const JournalEvents& events, std::string_view event) {
    JournalEvents found;
    for (const JournalEvent& one : events)
        if (TextField(one, "event") == event)
            found.push_back(one);
    return found;
}

JournalEvents Events(const std::vector<std::string>& lines, std::string_view event) {
    return Events(ParseJournal(lines), event);
}

JournalEvents Events(const std::filesystem::path& path, std::string_view event) {
    return Events(ReadJournal(path), event);
}

bool HasFields(const JournalEvent& event, const nlohmann::json& fields) {
    if (!event.is_object())
        return false;
    // Empty fields match any object, which is how the default argument selects by name alone.
    for (const auto& [name, value] : fields.items()) {
        const auto at = event.find(name);
        if (at == event.end() || *at != value)
            return false;
    }
    return true;
}

bool HasEvent(const JournalEvents& events, std::string_view event, const nlohmann::json& fields) {
    return CountEvents(events, event, fields) > 0;
}

std::size_t CountEvents(const JournalEvents& events, std::string_view event,
                        const nlohmann::json& fields) {
    std::size_t count = 0;
    for (const JournalEvent& one : events)
        count += TextField(one, "event") == event && HasFields(one, fields);
    return count;
}

bool EventsInOrder(const JournalEvents& events, const std::vector<ExpectedEvent>& expected) {
    auto at = events.begin();
    for (const ExpectedEvent& next : expected) {
        at = std::find_if(at, events.end(), [&next](const JournalEvent& event) {
            return TextField(event, "event") == next.event && HasFields(event, next.fields);
        });
        if (at == events.end()) {
            ADD_FAILURE() << "missing in order: " << next.event << " " << next.fields.dump();
            return false;
        }
        // Steps past the match so that one event cannot meet two expectations: expecting A, A
        // against A, B fails on the second A.
        ++at;
    }
    return true;
}

std::string TextField(const JournalEvent& event, std::string_view name) {
    if (!event.is_object())
        return {};
    const auto at = event.find(name);
    return at != event.end() && at->is_string() ? at->get<std::string>() : std::string();
}

long long NumberField(const JournalEvent& event, std::string_view name) {
    if (!event.is_object())
        return -1;
    const auto at = event.find(name);
    // A fraction such as 2.5 or a number in quotes also gives -1, and a stored -1 looks the same
    // as a missing field.
    return at != event.end() && at->is_number_integer() ? at->get<long long>() : -1;
}

std::string Describe(const JournalEvents& events) {
    std::string text;
    for (const JournalEvent& event : events)
        text += event.dump() + "\n";
    return text;
}

} // namespace testing_support
