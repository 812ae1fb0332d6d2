// The one reader of the journal for the tests: the device's journal.jsonl, or the lines the
// journal keeps in memory, parsed as JSON objects, so that a test compares fields by value (a
// path with backslashes as the device spells it, not as the journal escapes it).
#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

// One journal line as an object: "t", "event" and the event's own fields.
using JournalEvent = nlohmann::json;
using JournalEvents = std::vector<JournalEvent>;

// Every event of journal text, one JSON object a line; blank lines are skipped. A line that is
// not a JSON object fails the test, naming the line, and is left out.
JournalEvents ParseJournal(std::string_view text);
// The same for lines already split, such as the journal's memory (journal::Recent()).
JournalEvents ParseJournal(const std::vector<std::string>& lines);
// The events of a journal file; none when the file is missing.
JournalEvents ReadJournal(const std::filesystem::path& path);

// The events of one name, in order.
JournalEvents Events(const JournalEvents& events, std::string_view event);
JournalEvents Events(const std::vector<std::string>& lines, std::string_view event);
JournalEvents Events(const std::filesystem::path& path, std::string_view event);

// True when the event has each of the given fields with the same value (same type too: 2 is not
// "2"); fields it is not given are not looked at. Names its own event with "event".
bool HasFields(const JournalEvent& event, const nlohmann::json& fields);
// Whether any event of that name has those fields.
bool HasEvent(const JournalEvents& events, std::string_view event,
              const nlohmann::json& fields = nlohmann::json::object());
// How many events of that name have those fields.
std::size_t CountEvents(const JournalEvents& events, std::string_view event,
                        const nlohmann::json& fields = nlohmann::json::object());

// One event a test expects: its name and some of its fields.
struct ExpectedEvent {
    std::string event;
    nlohmann::json fields = nlohmann::json::object();
};
// Whether the events hold the expected ones in that order, with others allowed between them.
// The first one missing fails the test, naming it.
bool EventsInOrder(const JournalEvents& events, const std::vector<ExpectedEvent>& expected);

// A field's text, or "" when the event has no such text field.
std::string TextField(const JournalEvent& event, std::string_view name);
// A field's number, or -1 when the event has no such number field.
long long NumberField(const JournalEvent& event, std::string_view name);

// The events one a line, for a failure message.
std::string Describe(const JournalEvents& events);

} // namespace testing_support
