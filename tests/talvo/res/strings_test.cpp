// Talvo's string table: its shape and the texts other parts of the program depend on.
#include "talvo/res/resource_ids.h"
#include "talvo/res/resources.h"

#include "platform/kernel/resources.h"
#include "platform/text/wide.h"

#include <gtest/gtest.h>

namespace {

TEST(StringTable, IdsAscendWithinTheRangeAndNoTextIsEmpty) {
    const kernel::ResourceTable& table = TalvoResources();
    ASSERT_NE(table.strings, nullptr);
    ASSERT_GT(table.stringCount, 0u);
    for (std::size_t i = 0; i < table.stringCount; ++i) {
        const kernel::StringResource& entry = table.strings[i];
        SCOPED_TRACE(entry.id);
        EXPECT_GE(entry.id, IDS_FIRST);
        EXPECT_LE(entry.id, IDS_LAST);
        if (i > 0) {
            EXPECT_LT(table.strings[i - 1].id, entry.id);
        }
        ASSERT_NE(entry.text, nullptr);
        EXPECT_GT(WideLength(entry.text), 0u);
    }
}

// Texts that other code matches on or that the user sees in a fixed place. Several ids are
// also command ids with another text (40021, 40036, 40314, 40343, 40365), which is easy to mix up.
TEST(StringTable, HoldsTheTextsThatMatter) {
    struct Case {
        UINT id;
        const WCHAR* text;
    };
    const Case cases[] = {
        {40038, u"Talvo"},
        {40045, u"Left Menu"},
        {40310, u"Talvo Editor"},
        {40359, u"More"},
        {40032, u"OK"},
        {40033, u"Cancel"},
        {40014, u"File"},
        {40021, u"Insert Shortcut"},
        {40365, u"Insert Popup"},
        {40036, u"Do you want to delete this items?"},
        {40314, u"Contacts"},
        {40343, u"New Batch Command"},
        {40363, u"Left & Right Soft Key"},
        {40010, u"%s doesn't exist. Please re-select!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const WCHAR* text = FindStringResource(TalvoResources(), c.id);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(WideView(text), WideView(c.text));
    }
}

} // namespace
