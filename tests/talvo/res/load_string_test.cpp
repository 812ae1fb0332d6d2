// LoadStringW through a program image's resources, and the table lookup behind it.
#include "talvo/res/resource_ids.h"
#include "talvo/res/resources.h"

#include "platform/kernel/process.h"
#include "platform/kernel/resources.h"
#include "platform/text/wide.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <iterator>

namespace {

// Checks what LoadStringW writes and returns, and tests FindStringResource on small tables of its
// own. The LoadStringW tests attach a process to an image, so that its module handle can name the
// strings to read. Where it matters, buffers start with this mark, so a cut text, a lone
// terminator and an untouched buffer can be told apart.
constexpr WCHAR kSentinel = u'#';

const kernel::ProgramImage* StringsImage() {
    static const kernel::ProgramImage* image = [] {
        kernel::RegisterProgramImage({"res-test-talvo", nullptr, &TalvoResources()});
        kernel::RegisterProgramImage({"res-test-bare", nullptr, nullptr});
        return kernel::FindProgramImage("res-test-talvo");
    }();
    return image;
}

// Calls StringsImage first because that is where both images are registered.
const kernel::ProgramImage* BareImage() {
    StringsImage();
    return kernel::FindProgramImage("res-test-bare");
}

TEST(LoadString, CopiesAndCutsToTheBuffer) {
    ASSERT_NE(StringsImage(), nullptr);
    kernel::AttachedProcess attached(u"\\Program Files\\Talvo\\talvo.exe", {}, StringsImage());
    const HINSTANCE instance = attached.Get().Module();

    struct Case {
        UINT id;
        int bufferMax;
        int result;
        const WCHAR* text;
    };
    // Results leave out the terminator: "Talvo" fits whole into 6, is cut to 4 letters by 5, and a
    // buffer of 1 gets just the terminator. Unknown ids give 0 and an empty text.
    const Case cases[] = {
        {IDS_APP_NAME, 512, 5, u"Talvo"},
        {IDS_APP_NAME, 6, 5, u"Talvo"},
        {IDS_APP_NAME, 5, 4, u"Talv"},
        {IDS_APP_NAME, 1, 0, u""},
        {IDS_BOTH_SOFT_KEYS, 512, 21, u"Left & Right Soft Key"},
        {40009, 512, 0, u""},
        {1, 512, 0, u""},
        {0xFFFFFFFFu, 512, 0, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << " into " << c.bufferMax);
        // Larger than the largest bufferMax of 512, so the element just past the allowed ones can
        // be read below.
        std::array<WCHAR, 600> buffer;
        buffer.fill(kSentinel);
        EXPECT_EQ(LoadStringW(instance, c.id, buffer.data(), c.bufferMax), c.result);
        EXPECT_EQ(WideView(buffer.data()), WideView(c.text));
        EXPECT_EQ(buffer[static_cast<std::size_t>(c.bufferMax)], kSentinel)
            << "written past the buffer";
    }
}

TEST(LoadString, NullInstanceIsTheCallingProcess) {
    // Attaching comes first, since a null instance is resolved through the attached process.
    kernel::AttachedProcess attached(u"\\Program Files\\Talvo\\talvo.exe", {}, StringsImage());
    WCHAR buffer[32];
    EXPECT_EQ(LoadStringW(nullptr, IDS_MORE, buffer, 32), 4);
    EXPECT_EQ(WideView(buffer), u"More");
}

void ExpectNoText(HINSTANCE module) {
    WCHAR buffer[8] = {kSentinel, kSentinel};
    EXPECT_EQ(LoadStringW(module, IDS_APP_NAME, buffer, 8), 0);
    // The mark is gone, so an empty text was written and not merely a 0 returned.
    EXPECT_EQ(buffer[0], 0);
}

// The instance names the module to read, whatever process the caller belongs to.
TEST(LoadString, UnknownModuleOrModuleWithoutResourcesGivesAnEmptyText) {
    {
        // The inner block detaches this process before the next one is attached.
        kernel::AttachedProcess attached(u"\\Program Files\\Talvo\\talvo.exe", {}, StringsImage());
        SCOPED_TRACE("a handle no process has");
        ExpectNoText(reinterpret_cast<HINSTANCE>(static_cast<std::uintptr_t>(0x5A5A0)));
    }
    kernel::AttachedProcess attached(u"\\Windows\\bare.exe", {}, BareImage());
    SCOPED_TRACE("an image without resources");
    ExpectNoText(attached.Get().Module());
}

TEST(LoadString, RefusesAMissingBufferWithoutWriting) {
    kernel::AttachedProcess attached(u"\\Program Files\\Talvo\\talvo.exe", {}, StringsImage());
    const HINSTANCE instance = attached.Get().Module();
    EXPECT_EQ(LoadStringW(instance, IDS_APP_NAME, nullptr, 16), 0);
    for (int bufferMax : {0, -1}) {
        WCHAR buffer[4] = {kSentinel, kSentinel, kSentinel, kSentinel};
        // Unlike an unknown id, a size of 0 or less writes not even a terminator.
        EXPECT_EQ(LoadStringW(instance, IDS_APP_NAME, buffer, bufferMax), 0);
        EXPECT_EQ(buffer[0], kSentinel);
    }
}

TEST(FindStringResource, FindsEveryEntryAndNothingBetween) {
    // Ids ascend with gaps, so the cases can probe below the first, inside a gap (15), next to an
    // entry (29, 31) and far past the last.
    const kernel::StringResource strings[] = {{10, u"ten"}, {20, u"twenty"}, {30, u"thirty"}};
    const kernel::ResourceTable table{strings, std::size(strings)};
    struct Case {
        UINT id;
        const WCHAR* text;
    };
    const Case cases[] = {
        {10, u"ten"},  {20, u"twenty"}, {30, u"thirty"}, {0, nullptr},
        {15, nullptr}, {29, nullptr},   {31, nullptr},   {0xFFFFFFFFu, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const WCHAR* found = FindStringResource(table, c.id);
        if (!c.text) {
            EXPECT_EQ(found, nullptr);
            continue;
        }
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(WideView(found), WideView(c.text));
    }
    // A table without entries must give null as well.
    EXPECT_EQ(FindStringResource(kernel::ResourceTable{}, 10), nullptr);
}

} // namespace
