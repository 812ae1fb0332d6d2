// The clipboard calls: opening and closing, who may open it, and the blocks it holds.
#include "platform/kernel/kernel.h"
#include "platform/kernel/process.h"
#include "platform/kernel/scheduler.h"
#include "platform/window/clipboard.h"
#include "platform/window/window.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace clipboard_calls {
namespace {

// Checks the clipboard calls against the one clipboard that all threads of the process share. The
// fixture resets that clipboard around each test. Tests open it, change or read it, and close it,
// building their own data with TextBlock, while OnAnotherThread makes the same calls from a second
// thread to show who is refused. A block belongs to the test until SetClipboardData accepts it, so
// only refused blocks are freed here.
HLOCAL TextBlock(WideView text) {
    HLOCAL block = LocalAlloc(LMEM_FIXED, static_cast<UINT>((text.size() + 1) * sizeof(WCHAR)));
    std::memcpy(block, text.data(), text.size() * sizeof(WCHAR));
    static_cast<WCHAR*>(block)[text.size()] = 0;
    return block;
}

// Runs the call on a device thread of its own and gives back what it returned and its error.
struct Answer {
    BOOL result;
    DWORD error;
};
Answer OnAnotherThread(std::function<BOOL()> call) {
    struct Work {
        std::function<BOOL()> call;
        Answer answer{};
    } work{std::move(call)};
    HANDLE thread = CreateThread(
        nullptr, 0,
        [](LPVOID parameter) -> DWORD {
            auto* w = static_cast<Work*>(parameter);
            // The last error is kept per thread, so it must be cleared and read on this thread;
            // the caller's GetLastError would not show it.
            SetLastError(0);
            w->answer.result = w->call();
            w->answer.error = GetLastError();
            return 0;
        },
        &work, 0, nullptr);
    // The thread works on a local of this function, so returning before it ends would leave it a
    // dangling pointer and an unfinished answer.
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    return work.answer;
}

class ClipboardTest : public ::testing::Test {
protected:
    void SetUp() override {
        kernel::SetClockMode(kernel::ClockMode::Virtual);
        window::ForgetClipboard();
    }
    void TearDown() override {
        // A failed ASSERT leaves a test early with the clipboard still open. After a test that
        // closed it this call merely fails, so its result is ignored.
        CloseClipboard();
        window::ForgetClipboard();
    }

    // As a member, it is attached before SetUp runs and detached after TearDown, so the calls in
    // both have a process.
    kernel::AttachedProcess self{u"\\Windows\\clipboardtest.exe"};
};

TEST_F(ClipboardTest, CallsOnAClipboardThatIsNotOpenFail) {
    HLOCAL block = TextBlock(u"text");
    struct Case {
        const char* what;
        std::function<bool()> call; // true when it failed
    };
    const Case cases[] = {
        {"EmptyClipboard", [] { return !EmptyClipboard(); }},
        {"SetClipboardData", [block] { return !SetClipboardData(CF_UNICODETEXT, block); }},
        {"GetClipboardData", [] { return !GetClipboardData(CF_UNICODETEXT); }},
        {"CloseClipboard", [] { return !CloseClipboard(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case expects the same error, so without this reset the code left by one case could
        // pass for the next one's.
        SetLastError(0);
        EXPECT_TRUE(c.call());
        EXPECT_EQ(GetLastError(), ERROR_CLIPBOARD_NOT_OPEN);
    }
    // The block was not taken over; it is still the program's to free.
    EXPECT_EQ(LocalFree(block), nullptr);
}

TEST_F(ClipboardTest, TheBlockSetIsTheOneGotAndTheControlsText) {
    HWND owner = CreateWindowExW(0, u"Dialog", u"owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                 nullptr, nullptr);
    ASSERT_TRUE(OpenClipboard(owner));
    // Emptying makes the window passed to OpenClipboard the owner, which still holds after the
    // close below.
    ASSERT_TRUE(EmptyClipboard());
    HLOCAL block = TextBlock(u"Hello");
    // From here the clipboard owns the block, so the test doesn't free it.
    EXPECT_EQ(SetClipboardData(CF_UNICODETEXT, block), block);
    ASSERT_TRUE(CloseClipboard());
    EXPECT_EQ(GetClipboardOwner(), owner);
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_EQ(window::ClipboardText(), WideStr(u"Hello"));

    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_EQ(GetClipboardData(CF_UNICODETEXT), block);
    EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr);
    ASSERT_TRUE(CloseClipboard());

    // The controls' copy replaces it, in a block of the clipboard's own.
    EXPECT_TRUE(window::PutClipboardText(u"copied"));
    ASSERT_TRUE(OpenClipboard(nullptr));
    HANDLE copied = GetClipboardData(CF_UNICODETEXT);
    ASSERT_NE(copied, nullptr);
    // The text must be read before EmptyClipboard, which ends the life of this block.
    EXPECT_EQ(WideStr(static_cast<const WCHAR*>(copied)), u"copied");
    // Emptying frees what the clipboard held.
    ASSERT_TRUE(EmptyClipboard());
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_UNICODETEXT));
    EXPECT_EQ(window::ClipboardText(), std::nullopt);
    EXPECT_TRUE(CloseClipboard());
    DestroyWindow(owner);
}

TEST_F(ClipboardTest, OnlyTheThreadThatHasItOpenUsesIt) {
    window::PutClipboardText(u"kept");
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_TRUE(OpenClipboard(nullptr)); // the same thread may open it again
    const Answer other = OnAnotherThread([] { return OpenClipboard(nullptr); });
    EXPECT_FALSE(other.result);
    EXPECT_EQ(other.error, ERROR_ACCESS_DENIED);
    const Answer otherCopy = OnAnotherThread([] { return window::PutClipboardText(u"x"); });
    EXPECT_FALSE(otherCopy.result);
    // One close undoes both opens: they are not counted, or the other thread's open below would be
    // refused.
    ASSERT_TRUE(CloseClipboard());
    // The refused copy of "x" left the earlier text in place.
    EXPECT_EQ(window::ClipboardText(), WideStr(u"kept"));

    // The same thread closes what it opened, and TRUE means that both calls worked.
    const Answer afterClose =
        OnAnotherThread([] { return OpenClipboard(nullptr) && CloseClipboard(); });
    EXPECT_TRUE(afterClose.result);
}

TEST_F(ClipboardTest, SetClipboardDataRefusesWhatIsNoBlock) {
    // Without this, each case would fail with ERROR_CLIPBOARD_NOT_OPEN before its arguments
    // mattered. TearDown does the closing.
    ASSERT_TRUE(OpenClipboard(nullptr));
    int notABlock = 0;
    struct Case {
        const char* what;
        UINT format;
        HANDLE data;
        DWORD error;
    };
    const Case cases[] = {
        {"rendering on request", CF_UNICODETEXT, nullptr, ERROR_INVALID_PARAMETER},
        {"no format", 0, TextBlock(u"x"), ERROR_INVALID_PARAMETER},
        {"a pointer", CF_UNICODETEXT, &notABlock, ERROR_INVALID_HANDLE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetLastError(0);
        EXPECT_EQ(SetClipboardData(c.format, c.data), nullptr);
        EXPECT_EQ(GetLastError(), c.error);
        EXPECT_FALSE(IsClipboardFormatAvailable(c.format));
    }
    // The index is tied to the table's order: entry 1 holds the only real block, still the test's
    // because format 0 was refused.
    LocalFree(cases[1].data);
    // LocalFree returns null on success and the handle itself on failure.
    EXPECT_EQ(LocalFree(&notABlock), &notABlock);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

} // namespace
} // namespace clipboard_calls
