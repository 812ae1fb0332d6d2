// The tests' journal reader: fields come back as the device spells them, and a line that is not
// a JSON object fails the test that reads it instead of being skipped without a word.
#include "tests/support/journal_reader.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace {

using testing_support::JournalEvents;

TEST(JournalReaderTest, FieldsAreComparedUnescapedAndByType) {
    const JournalEvents events =
        testing_support::ParseJournal("{\"t\":5,\"event\":\"file.delete\",\"path\":\"\\\\My "
                                      "Documents\\\\\\\"Q\\\" \\u00e9.txt\"}\r\n"
                                      "\n"
                                      "{\"t\":6,\"event\":\"exitwindows\",\"flags\":2}\n");
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(testing_support::TextField(events[0], "path"), "\\My Documents\\\"Q\" \xC3\xA9.txt");
    EXPECT_TRUE(testing_support::HasEvent(events, "exitwindows", {{"flags", 2}}));
    EXPECT_FALSE(testing_support::HasEvent(events, "exitwindows", {{"flags", "2"}}));
    EXPECT_FALSE(testing_support::HasEvent(events, "exitwindows", {{"code", 2}}));
    EXPECT_EQ(testing_support::NumberField(events[1], "t"), 6);
    EXPECT_EQ(testing_support::NumberField(events[1], "event"), -1);
}

TEST(JournalReaderTest, ALineThatIsNotAnObjectFailsTheTestAndIsLeftOut) {
    for (const char* bad : {"{\"event\":\"beep\"", "[1,2]", "\"beep\"", "beep"}) {
        JournalEvents events;
        EXPECT_NONFATAL_FAILURE(
            events = testing_support::ParseJournal(std::string(bad) +
                                                   "\n{\"t\":1,\"event\":\"beep\",\"type\":0}\n"),
            "not a JSON object");
        ASSERT_EQ(events.size(), 1u) << bad;
        EXPECT_EQ(testing_support::TextField(events[0], "event"), "beep");
    }
}

} // namespace
